// config tests
// ConfigRequestsTest: the configuration operations manager's request dispatch, menus, device-list
// order and states, search guard, device web page, home page, help, version, settings files and
// diagnostic text, with the manager started over the built resources and the loopback simulator.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QDDeviceInfo.h"
#include "QDNIFListColumn.h"
#include "QDOperateLog.h"
#include "support/RequestsFixture.h"

namespace
{
using TCall = std::vector<std::string>;

// Adds helpers for the menu tests to the shared fixture. Each test starts the manager with
// StartRequests, drives it through m_pRequests, and judges it by the calls that m_Window recorded.
class ConfigRequests : public CRequestsFixture
{
protected:
    // The SetMenuEnabled calls since the last ClearCalls, as "id:enabled:flag".
    std::vector<std::string> MenuStates()
    {
        // Turns each recorded call text into a compact form that Expected can build too:
        // "SetMenuEnabled(2010, true, false)" becomes "2010:true:false". The order of the calls is
        // kept, so a comparison also checks the sequence.
        std::vector<std::string> states;
        for (const std::string& call : CallsOf("SetMenuEnabled"))
        {
            // "SetMenuEnabled(2010, true, false)"
            std::string inner = call.substr(std::string("SetMenuEnabled(").size());
            // Drops the closing parenthesis, which is the last character of a recorded call.
            inner.pop_back();
            std::string state;
            for (char c : inner)
                if (c != ' ')
                    state += c == ',' ? ':' : c;
            states.push_back(state);
        }
        return states;
    }
    // The menu states for the flags N, A, B, C and P, in the order UpdateMenus sets them.
    static std::vector<std::string> Expected(bool n, bool a, bool b, bool c, bool p)
    {
        // Builds the same "id:enabled:flag" text that MenuStates produces, so s(2010, true, false)
        // gives "2010:true:false".
        auto s = [](int id, bool on, bool flag) {
            return std::to_string(id) + ":" + (on ? "true" : "false") + ":" + (flag ? "true" : "false");
        };
        // The 18 entries have to stay in the order in which UpdateMenus makes its calls, because
        // the vectors are compared element by element. Items 5010 and 5020 are enabled in every
        // state. The last field is true just for the four items that follow p: 2030, 2040, 8030
        // and 8040. A new menu item needs an entry here and a new count in the second-search test.
        return {s(2010, a, false), s(2020, b, false), s(3010, n, false), s(4010, n, false), s(4020, n, false),
                s(5010, true, false), s(5020, true, false), s(5040, n, false), s(9999, n, false),
                s(2030, p, true),  s(2040, p, true),  s(1050, n, false), s(2050, c, false), s(8010, a, false),
                s(8020, b, false), s(8030, p, true),  s(8040, p, true),  s(8050, c, false)};
    }
    // A record as a search leaves one reached by unicast over UDP.
    CStateRecord* UnicastRecord(const std::string& strAddress = "192.0.2.7")
    {
        // Both the unicast mark and the UDP flag are needed for the full menu. The menu cases
        // clear one at a time, and either is enough to turn b off.
        CStateRecord* pRecord = NewRecord({{"IPAddress", strAddress}, {"MACAddress", "02:00:00:64:00:01"}});
        pRecord->SetUnicast(true);
        pRecord->SetFlag("UnicastFlagForUDP", true);
        return pRecord;
    }
    // The number of searches started so far (each one rebuilds the columns).
    int Searches() { return m_Window.CountOf("ResetColumnList"); }
};
} // namespace

// ---- menus ------------------------------------------------------------------------------------

TEST_F(ConfigRequests, MenusFollowTheSelectedOrTheEditedDevice)
{
    // Every record starts as the same good unicast device and then differs in one property, so a
    // changed menu state can be put down to that property alone.
    StartRequests();
    CStateRecord* pNormal = UnicastRecord();
    CStateRecord* pRebooting = UnicastRecord();
    pRebooting->SetRebootingFlags(true, false);
    CStateRecord* pRebootError = UnicastRecord();
    pRebootError->SetRebootingFlags(false, true);
    CStateRecord* pBroadcast = UnicastRecord();
    pBroadcast->SetUnicast(false);
    CStateRecord* pNoUDP = UnicastRecord();
    pNoUDP->SetFlag("UnicastFlagForUDP", false);
    CStateRecord* pDoubled = UnicastRecord();
    pDoubled->SetDoubling(true);
    CStateRecord* pEdited = UnicastRecord();
    pEdited->SetEditMode(true);
    // A cached row is not a state record: it has stored properties but no unicast, reboot or edit
    // state. It therefore enables the p items beyond the n items, but none of a, b or c.
    CCachedRow cached(std::map<std::string, std::string>{{"MACAddress", "02:00:00:64:00:09"}});

    // pSelected is the row chosen in the window and pSetting the record claimed for editing. With
    // pNormal selected and pEdited claimed, the result is that of pEdited, (false, false, false,
    // true, true), and not the all-true state of pNormal, which shows that the claimed record is
    // judged first.
    const struct
    {
        const char* szCase;
        IQDNIFInfoIF* pSelected;
        CQDCfgNIFInfo* pSetting;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing selected", nullptr, nullptr, Expected(true, false, false, false, false)},
        {"a cached device", &cached, nullptr, Expected(true, false, false, false, true)},
        {"a unicast device", pNormal, nullptr, Expected(true, true, true, true, true)},
        {"a rebooting device", pRebooting, nullptr, Expected(true, false, false, false, true)},
        {"a device whose reboot failed", pRebootError, nullptr, Expected(true, false, false, false, true)},
        {"a device found by broadcast", pBroadcast, nullptr, Expected(true, true, false, true, true)},
        {"a device without the UDP unicast flag", pNoUDP, nullptr, Expected(true, true, false, true, true)},
        {"a device with a doubled address", pDoubled, nullptr, Expected(true, true, false, true, true)},
        {"a device being edited", pEdited, nullptr, Expected(false, false, false, true, true)},
        {"the edited device judged before the selected one", pNormal, pEdited, Expected(false, false, false, true, true)},
        {"the edited device with nothing selected", nullptr, pEdited, Expected(false, false, false, true, true)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        m_Window.SetSelectedNIFInfo(c.pSelected);
        // Gives up the claim of the case before, so that a case without pSetting really runs with
        // no edited device.
        m_pRequests->ReleaseSettingNIFInfo();
        if (c.pSetting != nullptr)
        {
            ASSERT_TRUE(m_pRequests->ClaimSettingNIFInfo(c.pSetting));
        }
        // Cleared after the selection and the claim are set, so that just the calls of the
        // UpdateMenus below are compared.
        m_Window.ClearCalls();
        m_pRequests->UpdateMenus();
        EXPECT_EQ(MenuStates(), c.expected);
    }
}

TEST_F(ConfigRequests, MenusWithoutAWindowAreLeftAlone)
{
    StartRequests();
    // The manager loses its window while m_Window itself lives on, so a call that still reached it
    // would show up in its records. The three requests must return quietly without a window to
    // work on.
    m_pRequests->SetMainWindow(nullptr);
    m_Window.ClearCalls();
    m_pRequests->UpdateMenus();
    m_pRequests->ShowVersion();
    m_pRequests->StartDeviceWebBrowserSetting();
    EXPECT_TRUE(m_Window.GetCallTexts().empty());
    // Puts the window back, so that whatever runs after the test body finds the manager connected
    // again.
    m_pRequests->SetMainWindow(&m_Window);
}

// ---- request dispatch -------------------------------------------------------------------------

namespace
{
// The run steps of the request codes, recorded instead of run.
class CDispatchManager : public CRequestsManager
{
public:
    // The names of the steps run since the last clear, in order. The overrides replace the real
    // steps, so DispatchRequest can be tested without a window, a device or a started manager.
    std::vector<std::string> steps;
    void StartSendDetailSequence() override { steps.push_back("StartSendDetailSequence"); }
    void EndDialogDeviceSetting() override { steps.push_back("EndDialogDeviceSetting"); }
    void LoginForSettingNIF() override { steps.push_back("LoginForSettingNIF"); }
    void CheckViewRefresh() override { steps.push_back("CheckViewRefresh"); }
    void ChoiceExecCommand() override { steps.push_back("ChoiceExecCommand"); }
    void CheckDeviceState() override { steps.push_back("CheckDeviceState"); }
    void StartGetDetailSequence() override { steps.push_back("StartGetDetailSequence"); }
    void ShowDeviceSetting() override { steps.push_back("ShowDeviceSetting"); }
    // The argument is recorded too, because two codes share this step and differ only in it: code
    // 9 passes 1 and code 13 passes 2.
    void StartExtendFactReset(int nCommand) override
    {
        steps.push_back("StartExtendFactReset(" + std::to_string(nCommand) + ")");
    }
    void StartExtendExecBuiltinCommand() override { steps.push_back("StartExtendExecBuiltinCommand"); }
    void StartGetStatusListInfoSequence() override { steps.push_back("StartGetStatusListInfoSequence"); }
    void ShowDeviceStatusList() override { steps.push_back("ShowDeviceStatusList"); }
    void StartExtendResetScanFolder() override { steps.push_back("StartExtendResetScanFolder"); }
    void StartExtendExecPeculiarOperation() override { steps.push_back("StartExtendExecPeculiarOperation"); }
};
} // namespace

TEST(ConfigRequestsDispatch, EachCodeRunsItsStepAndCodesPastTheTableNothing)
{
    // The index in this list is the request code, and an empty text means that no step may run.
    // The last two entries are codes outside the table: 16 lies just past its end, and the slot
    // for 17 is used to send -1 instead. Adding a code means inserting its step at the right index
    // and moving these two along.
    const std::vector<std::string> expected = {
        "StartSendDetailSequence", "EndDialogDeviceSetting", "", "LoginForSettingNIF", "CheckViewRefresh",
        "ChoiceExecCommand", "CheckDeviceState", "StartGetDetailSequence", "ShowDeviceSetting",
        "StartExtendFactReset(1)", "StartExtendExecBuiltinCommand", "StartGetStatusListInfoSequence",
        "ShowDeviceStatusList", "StartExtendFactReset(2)", "StartExtendResetScanFolder",
        "StartExtendExecPeculiarOperation", "", ""};
    CDispatchManager manager;
    for (int code = 0; code < static_cast<int>(expected.size()); ++code)
    {
        SCOPED_TRACE(code);
        manager.steps.clear();
        // Code 2 ends the send-progress dialog, which is not showing: nothing runs.
        manager.DispatchRequest(code == 17 ? -1 : code);
        // Compares the whole list and not just its first entry, so a code that ran a second step
        // as well would fail.
        EXPECT_EQ(manager.steps, expected[code].empty() ? std::vector<std::string>() : std::vector<std::string>{expected[code]});
    }
}

// ---- device list order and record states ------------------------------------------------------

TEST_F(ConfigRequests, RowsCompareByTheirColumnsTextOrAddressBytes)
{
    StartRequests();
    CQDNIFListColumnList& columns = m_pRequests->GetColumns();
    // The built-in columns are replaced by two known ones, so that the column numbers in the cases
    // are fixed: 0 compares as text and 1 as an IPv4 address.
    columns.RemoveAll();
    CQDNIFListColumn* pName = columns.AddNew("NodeName");
    pName->SetType("String");
    CQDNIFListColumn* pAddress = columns.AddNew("TCPIP_IPAddress");
    pAddress->SetType("IPv4Address");
    // The text a row shows when it has no address. It must not be empty, or the cases without an
    // address would test an empty text and not this placeholder.
    const std::string none = Text("NIFLIST_ITEM_NONE");
    ASSERT_FALSE(none.empty());

    const struct
    {
        const char* szCase;
        int nColumn;
        std::string a;
        std::string b;
        bool bAscending;
        int nSign;
    } cases[] = {
        {"texts unit by unit", 0, "abc", "abd", true, -1},
        {"a shorter text first", 0, "ab", "abc", true, -1},
        {"an empty text first", 0, "", "a", true, -1},
        {"equal texts", 0, "same", "same", true, 0},
        {"descending turns the order", 0, "abc", "abd", false, 1},
        {"addresses by their bytes, not their text", 1, "10.0.0.2", "10.0.0.10", true, -1},
        {"addresses descending", 1, "10.0.0.2", "10.0.0.10", false, 1},
        {"equal addresses", 1, "192.0.2.7", "192.0.2.7", true, 0},
        {"no address before an address", 1, none, "10.0.0.1", true, -1},
        {"an address after no address", 1, "10.0.0.1", none, true, 1},
        {"two rows without address", 1, none, none, true, 0},
        {"a column past the end", 2, "a", "b", true, 0},
        {"a negative column", -1, "a", "b", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        // The same value goes into both properties, so one pair of texts serves whichever column
        // the case compares.
        CCachedRow a({{"NodeName", c.a}, {"TCPIP_IPAddress", c.a}});
        CCachedRow b({{"NodeName", c.b}, {"TCPIP_IPAddress", c.b}});
        const int result = m_pRequests->CompareNIFListItems(&a, &b, c.nColumn, c.bAscending);
        // Reduces the result to -1, 0 or 1, since only its sign matters: a result of 5 gives 1 - 0
        // = 1.
        EXPECT_EQ((result > 0) - (result < 0), c.nSign) << result;
    }
}

TEST_F(ConfigRequests, RecordStatesAreTakenInTheirOrder)
{
    StartRequests();
    // Several flags are set at once to show which one wins. A failed reboot gives 4 even while
    // rebooting; then rebooting gives 3, a record that is not unicast gives 1, a doubled address
    // gives 2, and otherwise the state is 0. The numbers are thus not in order of priority: a
    // doubled record that is not unicast gives 1, not 2.
    const struct
    {
        const char* szCase;
        bool bRebooting;
        bool bRebootError;
        bool bUnicast;
        bool bDoubled;
        int nState;
    } cases[] = {
        {"rebooting after a failed reboot", true, true, true, false, 4},
        {"a failed reboot before everything else", false, true, false, true, 4},
        {"rebooting", true, false, false, true, 3},
        {"not a unicast record", false, false, false, true, 1},
        {"a doubled address", false, false, true, true, 2},
        {"normal", false, false, true, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        CStateRecord* pRecord = NewRecord();
        pRecord->SetRebootingFlags(c.bRebooting, c.bRebootError);
        pRecord->SetUnicast(c.bUnicast);
        pRecord->SetDoubling(c.bDoubled);
        EXPECT_EQ(m_pRequests->GetRecordState(pRecord), c.nState);
    }
    // A missing record counts as normal and must not be dereferenced.
    EXPECT_EQ(m_pRequests->GetRecordState(nullptr), 0);
}

// ---- search -----------------------------------------------------------------------------------

TEST_F(ConfigRequests, ASecondSearchWithinTheIntervalOnlyUpdatesTheMenus)
{
    StartRequests();
    m_pRequests->Reprobe();
    EXPECT_EQ(Searches(), 1);
    EXPECT_EQ(CallsOf("SetStatusBarProbeStatus"), std::vector<std::string>{"SetStatusBarProbeStatus(false)"});
    // Both waits below are measured from this one point with sleep_until, so the time spent
    // between them does not add up and push the later check further out.
    const auto start = std::chrono::steady_clock::now();

    std::this_thread::sleep_until(start + std::chrono::milliseconds(1500));
    // Searches counts the recorded calls, so clearing them also sets that count back to 0.
    m_Window.ClearCalls();
    m_pRequests->Reprobe();
    EXPECT_EQ(Searches(), 0) << "1.5 s after the first search (interval 2 s)";
    // A refused search still runs one full pass of UpdateMenus, which is 18 calls, one for each
    // entry in Expected.
    EXPECT_EQ(m_Window.CountOf("SetMenuEnabled"), 18);

    std::this_thread::sleep_until(start + std::chrono::milliseconds(2500));
    // This also shows that the refused call did not restart the interval. It came only about 1 s
    // earlier, so had it counted, this search would be refused as well.
    m_pRequests->Reprobe();
    EXPECT_EQ(Searches(), 1) << "2.5 s after the first search";
}

TEST_F(ConfigRequests, AChangedSearchOptionOffersANewSearchAfterTheOptions)
{
    StartRequests();
    const std::string question =
        "ShowQuestionMessage(" + NIFText(m_pRequests->GetAppCaption()) + ", " + Text("QUESTION_VIEW_REFRESH") + ")";
    const struct
    {
        // The answer matters only when an option changed. The last case expects a search straight
        // after another one, so a refresh that the user agreed to is not held back by the 2 s
        // interval.
        const char* szCase;
        bool bChanged;
        bool bAnswer;
        int nQuestions;
        int nSearches;
    } cases[] = {
        {"no search option changed", false, true, 0, 0},
        {"changed, the user says no", true, false, 1, 0},
        {"changed, the user says yes", true, true, 1, 1},
    };
    int nChecks = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        // A search has just started: the guard would refuse a refresh.
        m_pRequests->Reprobe();
        // Forgets the search just started above, so that nSearches counts only what the refresh
        // check starts.
        m_Window.ClearCalls();
        m_pRequests->SetProbeOptionChanged(c.bChanged);
        // An answer is queued only where a question is expected; one left over would be taken by
        // the next case.
        if (c.nQuestions > 0)
            m_Window.QueueQuestionAnswer(c.bAnswer);
        m_pRequests->PostCheckViewRefresh();
        // The check is posted and comes back later, so the test has to wait before it looks at the
        // calls. The awaited number is a running total over all cases, hence the increment.
        ASSERT_TRUE(m_pRequests->WaitViewRefreshChecks(++nChecks)) << "the request did not come back";
        EXPECT_EQ(CallsOf("ShowQuestionMessage"), std::vector<std::string>(c.nQuestions, question));
        EXPECT_EQ(Searches(), c.nSearches);
    }
}

// ---- device web page, home page, help ---------------------------------------------------------

TEST_F(ConfigRequests, TheDevicePageOpensOnlyForANumericAddressWithOneArgument)
{
    StartRequests();
    const std::string error = "ShowErrorMessage(" + NIFText(m_pRequests->GetAppCaption()) + ", " +
                              Text("ERROR_FAILED_START_BROWSER") + ", false)";
    const struct
    {
        const char* szAddress;
        const char* szOpened; // null: nothing opens and one error box shows
    } cases[] = {
        {"192.0.2.7", "http://192.0.2.7/"},
        {"2001:db8::1", "http://[2001:db8::1]/"},
        {"2001:0db8:0:0:0:0:0:1", "http://[2001:db8::1]/"},
        {"1.2.3.4/x", nullptr},
        {"a;b", nullptr},
        {"$(id)", nullptr},
        {"192.0.2.7 --help", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szAddress);
        // Removes the opener's log of the previous case, so that OpenerCalls reports this case
        // alone. On the first round there may be no file yet, and the failed removal does not
        // matter.
        std::remove(m_Home.Join("open.log").c_str());
        m_Window.ClearCalls();
        CStateRecord* pRecord = UnicastRecord(c.szAddress);
        m_Window.SetSelectedNIFInfo(pRecord);
        m_Window.QueueQuestionAnswer(true);
        m_pRequests->StartDeviceWebBrowserSetting();
        // The question is asked for every address, even one that is then refused, so the address
        // is judged after the user agrees.
        EXPECT_EQ(CallsOf("ShowQuestionMessage").size(), 1u);
        if (c.szOpened != nullptr)
        {
            // The outer vector holds the calls and the inner one the arguments of a call. Equality
            // therefore means one call with exactly one argument.
            EXPECT_EQ(OpenerCalls(), std::vector<TCall>{TCall{c.szOpened}});
            EXPECT_TRUE(CallsOf("ShowErrorMessage").empty());
        }
        else
        {
            EXPECT_TRUE(OpenerCalls().empty());
            EXPECT_EQ(CallsOf("ShowErrorMessage"), std::vector<std::string>{error});
        }
    }
}

TEST_F(ConfigRequests, TheDevicePageAsksFirstAndNeedsAFoundDevice)
{
    StartRequests();
    CCachedRow cached(std::map<std::string, std::string>{{"IPAddress", "192.0.2.8"}});
    CStateRecord* pRecord = UnicastRecord();
    // With no selection or just a cached row the request ends before the question. Only the found
    // record gets as far as asking, and there the answer no stops it without an error box.
    const struct
    {
        const char* szCase;
        IQDNIFInfoIF* pSelected;
        int nQuestions;
    } cases[] = {
        {"nothing selected", nullptr, 0},
        {"a cached device", &cached, 0},
        {"the user says no", pRecord, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        m_Window.ClearCalls();
        m_Window.SetSelectedNIFInfo(c.pSelected);
        m_Window.QueueQuestionAnswer(false);
        m_pRequests->StartDeviceWebBrowserSetting();
        EXPECT_EQ(static_cast<int>(CallsOf("ShowQuestionMessage").size()), c.nQuestions);
        EXPECT_TRUE(OpenerCalls().empty());
        EXPECT_TRUE(CallsOf("ShowErrorMessage").empty());
    }
    // The unanswered questions are used up by later cases.
    m_Window.SetSelectedNIFInfo(nullptr);
}

TEST_F(ConfigRequests, TheHomePageOpensTheMakersAddressAndAFailureIsShown)
{
    StartRequests();
    m_pRequests->ShowKAVROHomePage();
    EXPECT_EQ(OpenerCalls(), std::vector<TCall>{TCall{Text("KAVRO_URL")}});
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // address begins with https.
    EXPECT_EQ(Text("KAVRO_URL").rfind("https://", 0), 0u);
    EXPECT_TRUE(CallsOf("ShowErrorMessage").empty());

    // Makes the opener end with status 3. It is still called and logged, which is why two calls
    // are expected below; the error box comes from the status and not from a missing call.
    CScopedEnv failing("QD_TEST_OPEN_STATUS", "3");
    m_pRequests->ShowKAVROHomePage();
    EXPECT_EQ(OpenerCalls().size(), 2u);
    EXPECT_EQ(CallsOf("ShowErrorMessage"),
              std::vector<std::string>{"ShowErrorMessage(" + NIFText(m_pRequests->GetAppCaption()) + ", " +
                                       Text("ERROR_FAILED_SHOW_HOMEPAGE") + ", false)"});
}

namespace
{
// Each parameter pairs a language setting with the help folder that should be used.
class ConfigRequestsHelp : public ConfigRequests, public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
};
} // namespace

TEST_P(ConfigRequestsHelp, TheHelpOpensTheStartPageOfTheFirstLanguageThatHasIt)
{
    const char* szLanguage = GetParam().first;
    // The options have to be written before StartRequests. For the empty parameter none are
    // written, so that case tests a run without a language setting.
    if (*szLanguage != '\0')
        WriteOptions(std::string("<AcceptLanguage value=\"") + szLanguage + "\"/>");
    StartRequests();
    m_pRequests->ShowHelp();
    const std::string page = BuiltResourceRoot() + "/HELP/" + GetParam().second + "/INDEX.HTM";
    // Makes sure that the expected page is really in the built resources, so a wrong path here is
    // not taken for a fault in the language choice.
    ASSERT_TRUE(PathExists(page));
    EXPECT_EQ(OpenerCalls(), std::vector<TCall>{TCall{"file://" + page}});
    EXPECT_TRUE(CallsOf("ShowErrorMessage").empty());
}

// "ja-JP" falls back to its main language "ja". In "fr,ja" the first language has no help, so the
// second is used, and "fr" alone ends at Default.
INSTANTIATE_TEST_SUITE_P(Languages, ConfigRequestsHelp,
                         ::testing::Values(std::make_pair("ja", "ja"), std::make_pair("ja-JP", "ja"),
                                           std::make_pair("fr", "Default"), std::make_pair("fr,ja", "ja"),
                                           std::make_pair("", "Default")));

TEST_F(ConfigRequests, AHelpPageThatIsMissingEverywhereIsReportedOnce)
{
    // The folder is declared before the manager is started over it and stays until the end of the
    // test, since the root lies inside it.
    CScopedTempFolder folder;
    const std::string root = LinkedResourceRoot(folder.Path(), false);
    // A help folder of the root's own without the start page.
    ASSERT_EQ(unlink((root + "/HELP").c_str()), 0);
    // HELP in the linked root is a link, so unlink takes away only the link and leaves the built
    // help as it was. The empty folder put in its place makes the lookup fail for each language
    // and for Default.
    ASSERT_EQ(mkdir((root + "/HELP").c_str(), 0700), 0);
    StartRequests(std::string(), root);
    m_pRequests->ShowHelp();
    EXPECT_TRUE(OpenerCalls().empty()) << "the opener takes only an existing page";
    EXPECT_EQ(CallsOf("ShowErrorMessage"),
              std::vector<std::string>{"ShowErrorMessage(" + NIFText(m_pRequests->GetAppCaption()) + ", " +
                                       Text("ERROR_FAILED_SHOW_HELP") + ", false)"});
}

TEST_F(ConfigRequests, TheVersionDialogIsShownAndEndedByItsOK)
{
    StartRequests();
    // The result has to be queued before ShowVersion, which gets it as the dialog's answer; 1 is
    // then the value reported at the end of the dialog.
    m_Window.QueueDialogResult(1);
    m_pRequests->ShowVersion();
    EXPECT_EQ(CallsOf("ShowDialog").size(), 1u);
    EXPECT_EQ(CallsOf("DialogEnded"), std::vector<std::string>{"DialogEnded(1)"});
}

// ---- settings files ---------------------------------------------------------------------------

TEST_F(ConfigRequests, TheOperationLogLiesInTheSettingsFolder)
{
    StartRequests();
    EXPECT_EQ(NIFText(m_pRequests->GetOperateLogPath()), SettingsFolder() + "/Operate.log");
}

namespace
{
// Covers what a portable run deletes when it stops. The tests differ in whether the settings
// folder existed before the run, because only a folder made by the run itself may be removed.
class ConfigRequestsPortable : public ConfigRequests
{
protected:
    // A portable run over a root of its own; the options (when given) are written first, so the
    // settings folder is then not this run's.
    void StartPortable(const std::string& strOptions = std::string())
    {
        // Writing options creates the settings folder ahead of the start. With an empty text
        // nothing is written, and the run makes the folder itself.
        if (!strOptions.empty())
            WriteOptions(strOptions);
        StartRequests(std::string(), LinkedResourceRoot(m_Root.Path(), true));
        // If the run were not portable, it would leave its files alone and the tests that expect
        // files to stay would prove nothing. A failed ASSERT returns from this helper only, not
        // from the test that called it.
        ASSERT_TRUE(m_pRequests->IsPortable());
        ASSERT_EQ(NIFText(m_pRequests->GetOperateLogPath()), SettingsFolder() + "/Operate.log");
    }
    // m_Root holds the resource root of the run, and m_Outside holds files that the clean-up must
    // not reach.
    CScopedTempFolder m_Root;
    CScopedTempFolder m_Outside;
};
} // namespace

TEST_F(ConfigRequestsPortable, APortableRunRemovesItsFilesAndTheFolderItMade)
{
    StartPortable();
    // Puts all four settings files in place, whether or not the run has written them, so that the
    // folder can go only if each one is deleted first.
    for (const char* szName : {"MyDevices.xml", "DeviceCaches.xml", "OptionSettings.xml", "Operate.log"})
        WriteFileText(SettingsFolder() + "/" + szName, "x");
    StopRequests();
    EXPECT_FALSE(PathExists(SettingsFolder()));
}

TEST_F(ConfigRequestsPortable, APlantedLinkAndALogOutsideTheFolderAreNotTouched)
{
    const std::string outsideLog = m_Outside.Join("chosen.log");
    StartPortable("<Log><Enable value=\"true\"/><FilePath value=\"" + outsideLog + "\"/></Log>");
    ASSERT_EQ(NIFText(CQDOperateLog::GetInstance().GetFilePath()), outsideLog);
    // The log may already have been created by the run, since logging is on. It is written here
    // only if it is not there yet, so that the check after the stop has a file to look for.
    if (!PathExists(outsideLog))
    {
        ASSERT_TRUE(WriteFileText(outsideLog, "the user's log"));
    }
    const std::string victim = m_Outside.Join("victim.xml");
    ASSERT_TRUE(WriteFileText(victim, "keep me"));
    // Frees the name first, because symlink fails when the path already exists.
    std::remove((SettingsFolder() + "/MyDevices.xml").c_str());
    ASSERT_EQ(symlink(victim.c_str(), (SettingsFolder() + "/MyDevices.xml").c_str()), 0);
    WriteFileText(SettingsFolder() + "/DeviceCaches.xml", "x");
    WriteFileText(SettingsFolder() + "/Other.txt", "the user's");
    StopRequests();

    // The content is checked and not just the existence, so that emptying or overwriting the file
    // through the link would also be noticed.
    EXPECT_EQ(ReadFileText(victim), "keep me");
    EXPECT_TRUE(PathExists(outsideLog)) << "the log the user chose outside the folder stays";
    struct stat info {};
    // lstat looks at the link itself. A check that followed the link would find victim.xml and say
    // nothing about whether the link is still there.
    EXPECT_EQ(lstat((SettingsFolder() + "/MyDevices.xml").c_str(), &info), 0) << "the link itself stays";
    EXPECT_FALSE(PathExists(SettingsFolder() + "/DeviceCaches.xml"));
    EXPECT_FALSE(PathExists(SettingsFolder() + "/OptionSettings.xml"));
    EXPECT_EQ(ReadFileText(SettingsFolder() + "/Other.txt"), "the user's");
}

TEST_F(ConfigRequestsPortable, AFolderThatWasThereBeforeStaysAndMissingFilesStopNothing)
{
    // Any non-empty options text will do here; its purpose is to have the folder exist before the
    // run.
    StartPortable("<Probe/>");
    // One file is missing on purpose. The two checks at the end show that the other files are
    // still deleted after a removal that finds nothing.
    std::remove((SettingsFolder() + "/MyDevices.xml").c_str());
    WriteFileText(SettingsFolder() + "/DeviceCaches.xml", "x");
    StopRequests();
    EXPECT_TRUE(PathExists(SettingsFolder()));
    EXPECT_FALSE(PathExists(SettingsFolder() + "/DeviceCaches.xml"));
    EXPECT_FALSE(PathExists(SettingsFolder() + "/OptionSettings.xml"));
}

// ---- diagnostic text --------------------------------------------------------------------------

TEST_F(ConfigRequests, TheDiagnosticTextDumpsTheEditedRecordWithoutItsSecrets)
{
    StartRequests();
    EXPECT_EQ(NIFText(m_pRequests->GetDebugText()), "") << "no device operation in progress";
    // The dots in a property name form levels, so "MIB.sysName" is dumped as sysName, one tab
    // deeper, below a MIB node that has no value of its own.
    CStateRecord* pRecord = NewRecord({{"MIB.sysName", "printer-7"}, {"QDPC.00_0100.AdminPassword", "s3cret!"},
                                       {"MIB.kvSnmpCommunity", "c0mmunity"}});
    ASSERT_TRUE(m_pRequests->ClaimSettingNIFInfo(pRecord));
    const std::string text = NIFText(m_pRequests->GetDebugText());
    EXPECT_EQ(text.rfind("\n<NIF info>\nProperties\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tMIB=[<Empty>]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\tsysName=[printer-7]"), std::string::npos) << text;
    // A secret keeps its name in the dump, but its value is replaced by #NULL#.
    EXPECT_NE(text.find("AdminPassword=#NULL#\n"), std::string::npos) << text;
    EXPECT_NE(text.find("kvSnmpCommunity=#NULL#\n"), std::string::npos) << text;
    // Searches the whole text, so that a secret printed under some other name or in another
    // section would fail too.
    EXPECT_EQ(text.find("s3cret!"), std::string::npos) << text;
    EXPECT_EQ(text.find("c0mmunity"), std::string::npos) << text;
}

// ---- a search of many devices -----------------------------------------------------------------

TEST_F(ConfigRequests, AnIPRangeSearchListsEachOfAHundredDevicesOnce)
{
    // SimulatorBlock is the front part of an address, to which the last number is added. The
    // searched range, 1 to 100, is the same as the range of simulated devices, so each address
    // searched should answer.
    WriteOptions("<Probe><IPRangeSearch value=\"true\"/><IPRangeList><IPAddrRange startAddr=\"" + SimulatorBlock() +
                 "1\" endAddr=\"" + SimulatorBlock() + "100\"/></IPRangeList></Probe>");
    StartRequests("<Device first=\"" + SimulatorBlock() + "1\" count=\"100\" mac=\"02:00:00:64:10:01\"/>");
    m_pRequests->Reprobe();
    // A watchdog only: the list fills well before it.
    EXPECT_TRUE(m_Window.WaitForCount("InsertNIFInfo", 100, 60000));

    CQDNIFList* pList = m_pRequests->GetNIFList();
    ASSERT_NE(pList, nullptr);
    // Sets drop duplicates. Together with a row count of 100, a size of 100 for both proves that
    // no device is listed twice and none shares an address or a MAC address with another.
    std::set<std::string> macs;
    std::set<std::string> addresses;
    for (int i = 0; i < pList->GetCount(); ++i)
    {
        IQDNIFInfoIF* pRow = pList->GetAt(i);
        ASSERT_NE(pRow, nullptr);
        CQDVariant address;
        auto* pDevice = dynamic_cast<CQDDeviceInfo*>(pRow);
        ASSERT_NE(pDevice, nullptr);
        ASSERT_NE(pDevice->GetNIFInfo(), nullptr) << "every listed device was found";
        macs.insert(NIFText(pDevice->GetMACAddress()));
        addresses.insert(NIFText(pDevice->GetNIFInfo()->GetPropertyValue("IPAddress").ToString("")));
    }
    EXPECT_EQ(pList->GetCount(), 100);
    EXPECT_EQ(macs.size(), 100u);
    EXPECT_EQ(addresses.size(), 100u);
    EXPECT_EQ(addresses.count(SimulatorBlock() + "1"), 1u);
    EXPECT_EQ(addresses.count(SimulatorBlock() + "100"), 1u);
    std::vector<std::string> inserted = CallsOf("InsertNIFInfo");
    // The list alone could hide a row that was inserted twice and then merged, so the insert calls
    // to the window are counted as well.
    EXPECT_EQ(inserted.size(), 100u) << "no row inserted twice";
    EndSearch();
}

namespace
{
class ConfigRequestsFound : public ConfigRequests
{
protected:
    // Two devices found by an IP-range search; the rows as the list holds them.
    void SearchTwo()
    {
        // Options come first, then the start, then the search: the range must be in the settings
        // file before the manager runs.
        WriteOptions("<Probe><IPRangeSearch value=\"true\"/><IPRangeList><IPAddrRange startAddr=\"" +
                     SimulatorBlock() + "1\" endAddr=\"" + SimulatorBlock() + "2\"/></IPRangeList></Probe>");
        StartRequests("<Device first=\"" + SimulatorBlock() + "1\" count=\"2\" mac=\"02:00:00:64:20:01\"/>");
        m_pRequests->Reprobe();
        // Waits for both rows before the list is read. If this or a later ASSERT fails, only this
        // helper ends and m_pRows may still hold null.
        ASSERT_TRUE(m_Window.WaitForCount("InsertNIFInfo", 2, 60000));
        CQDNIFList* pList = m_pRequests->GetNIFList();
        ASSERT_EQ(pList->GetCount(), 2);
        for (int i = 0; i < 2; ++i)
        {
            m_pRows[i] = dynamic_cast<CQDDeviceInfo*>(pList->GetAt(i));
            ASSERT_NE(m_pRows[i], nullptr);
        }
        EndSearch();
    }
    std::string AddressOf(CQDDeviceInfo* pRow) { return NIFText(pRow->GetNIFInfo()->GetPropertyValue("IPAddress").ToString("")); }
    // Rows as they were after the first search, not refreshed by a later one. A test that searches
    // again should take its rows from the list anew.
    CQDDeviceInfo* m_pRows[2] = {};
};
} // namespace

TEST_F(ConfigRequestsFound, AFoundDevicesPageMenusAndGroupsGoThroughItsRow)
{
    SearchTwo();
    CQDDeviceInfo* pRow = m_pRows[0];
    // The selection is now a list row and not a state record as in the tests above, so the manager
    // has to reach the found record through the row.
    m_Window.SetSelectedNIFInfo(pRow);
    m_Window.ClearCalls();
    m_pRequests->UpdateMenus();
    EXPECT_EQ(MenuStates(), Expected(true, true, true, true, true)) << "a found device reached by unicast";

    m_Window.QueueQuestionAnswer(true);
    m_pRequests->StartDeviceWebBrowserSetting();
    EXPECT_EQ(OpenerCalls(), std::vector<TCall>{TCall{"http://" + AddressOf(pRow) + "/"}});

    m_Window.ClearCalls();
    // The new group receives the selected device, which is why filtering by it leaves exactly this
    // row. The first group made gets the id 3204.
    m_pRequests->CreateGroup("Office");
    EXPECT_EQ(CallsOf("AddFilter"), std::vector<std::string>{"AddFilter(Office, 3204)"});
    EXPECT_EQ(m_Window.CountOf("SetGroupList"), 1);
    m_pRequests->SetFilter(3204);
    EXPECT_EQ(CallsOf("SelectFilter"), std::vector<std::string>{"SelectFilter(3204)"});
    ASSERT_EQ(m_pRequests->GetNIFList()->GetCount(), 1) << "only the group's device";
    // Compares pointers: the filter shows the same row object and not a copy of it.
    EXPECT_EQ(m_pRequests->GetNIFList()->GetAt(0), pRow);

    // Takes no argument and works on the selected device. The filter is still on the group, so the
    // list becomes empty without another SetFilter.
    m_pRequests->RemoveDeviceFromAllGroups();
    EXPECT_EQ(m_pRequests->GetNIFList()->GetCount(), 0) << "the group is empty now";
    // Filter 3200 shows all devices. Both are back, so leaving a group does not delete the device.
    m_pRequests->SetFilter(3200);
    EXPECT_EQ(m_pRequests->GetNIFList()->GetCount(), 2);
    m_Window.SetSelectedNIFInfo(nullptr);
}

TEST_F(ConfigRequestsFound, ANewSearchEmptiesTheListBeforeTheDevicesComeBack)
{
    SearchTwo();
    // Drops the two insert calls of the first search; otherwise the wait below would be satisfied
    // at once.
    m_Window.ClearCalls();
    // The guard of the first search has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    m_pRequests->Reprobe();
    ASSERT_TRUE(m_Window.WaitForCount("InsertNIFInfo", 2, 60000));
    const std::vector<std::string> calls = m_Window.GetCallTexts();
    const auto cleared = std::find(calls.begin(), calls.end(), "ClearNIFList()");
    const auto inserted = std::find_if(calls.begin(), calls.end(),
                                       [](const std::string& call) { return call.rfind("InsertNIFInfo(", 0) == 0; });
    // If the list was never cleared, the first search ends at calls.end(), whose index is greater
    // than that of any insert, so the check fails in that case too.
    EXPECT_LT(cleared - calls.begin(), inserted - calls.begin()) << "the list is cleared first";
    EXPECT_EQ(m_pRequests->GetNIFList()->GetCount(), 2) << "each device once";
    EndSearch();
}

TEST_F(ConfigRequests, AReportWithoutARecordIsShownAsAnError)
{
    StartRequests();
    m_Window.ClearCalls();
    // A null record must end in one OnException call to the window and no row.
    m_pRequests->OnProbe(nullptr, false);
    EXPECT_EQ(m_Window.CountOf("OnException"), 1);
    EXPECT_EQ(m_Window.CountOf("InsertNIFInfo"), 0);
}

// A device that answers on a second route while its list information is still being read is
// merged into its record and reported; it is listed once that information is in, without an error.
TEST_F(ConfigRequests, AMergedReplyBeforeTheListInformationWaitsForIt)
{
    StartRequests();
    CStateRecord* pRecord = UnicastRecord();
    m_Window.ClearCalls();
    // The second argument marks a reply merged into a known record. DoneGetListInfo is not set
    // yet, so the manager neither lists the record nor treats it as an error.
    m_pRequests->OnProbe(pRecord, true);
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
    EXPECT_EQ(m_Window.CountOf("InsertNIFInfo"), 0);
    // This flag is all that changes between the two reports, so the single insert that follows
    // depends on it.
    pRecord->SetFlag("DoneGetListInfo", true);
    m_pRequests->OnProbe(pRecord, false);
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
    EXPECT_EQ(m_Window.CountOf("InsertNIFInfo"), 1);
}
