// Tests of opening the device settings against the loopback simulator: the state dialog, the
// device-state check with the wake-up from power saving, the login with the password dialog, the
// details and the settings dialog, and the end of the operation on every way out.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "support/DeviceSettingFixture.h"

namespace
{
using Strings = std::vector<std::string>;

// Tests read their results from two records: the platform's journal, with entries such as "open:",
// "state:", "range:" and "position:", and the calls made on the window. The helpers turn string
// IDs into the exact texts of those records, so a comparison is by whole text and not by fragment.
// OpenSettings is the usual first step; CancelSettings followed by WaitIdle is the usual last one.
class DeviceSetting : public CDeviceSettingFixture
{
protected:
    // Gives the form in which the journal holds a text shown by the state dialog, so that tests
    // can name a string ID instead of the text itself.
    std::string StateText(const char* szID) { return "state:" + Text(szID); }
    // The boxes the state or password dialog showed, as "message|title".
    Strings DialogBoxes()
    {
        Strings out;
        // Errors reach the user in two ways: as boxes of the kind kept here, and through the
        // window's ShowErrorMessage, which WindowCalls reads. A test that expects no message at
        // all therefore has to check both.
        for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
            if (box.strKind == "ShowErrorMessageBox")
                out.push_back(box.strMessage + "|" + box.strTitle);
        return out;
    }
    // Compares whole entries, so "position:6" is not found in "position:60". An entry that is
    // absent gives 0, which the tests use to show that something did not happen.
    int Count(const Strings& texts, const std::string& text)
    {
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    // Returns "<missing>" for a property that does not exist, which keeps that case apart from a
    // property whose value is empty.
    std::string Property(CQDCfgNIFInfo* pRecord, const char* szPath)
    {
        // The lock lives until the function returns, so it covers both the lookup and the
        // conversion to text. The property pointer must not be used after it is gone, hence the
        // copy into a string.
        CQDTargetLock lock(pRecord);
        CQDProperty* pProperty = pRecord->FindProperty(szPath, false);
        return pProperty == nullptr ? "<missing>" : NIFText(pProperty->ToString(""));
    }
    // Opens the settings of the record and waits until the settings dialog is up.
    void OpenSettings(CQDCfgNIFInfo* pRecord)
    {
        // The count is taken before the start so that an earlier showing cannot satisfy the wait:
        // with one opening behind it, the wait is for the second. A failing ASSERT leaves only
        // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const int nOpenings = Openings(Settings());
        Start(pRecord);
        ASSERT_TRUE(WaitShowing(Settings(), nOpenings + 1)) << Trace();
        // The settings dialog being up does not yet mean that the start call has come back, so
        // this is waited for separately before the test goes on.
        ASSERT_TRUE(WaitStartReturned()) << Trace();
    }
};

// ---- the four devices reach the settings dialog ------------------------------------------------

struct SOpening
{
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* szName;
    int nDevice;
    // The passwords typed, in order; the last one is the one that must be accepted. More than one
    // entry means exactly one box about a wrong password, so a row with two wrong entries would
    // not fit the expectations below.
    Strings passwords;
    // The state texts between the opening of the state dialog and the reading of the details.
    std::vector<const char*> checkTexts;
    // When true, passwords must not be empty, because the test takes its last element.
    bool bPasswordDialog;
    bool bSNMPWarning;
};

class DeviceSettingOpening : public DeviceSetting, public ::testing::WithParamInterface<SOpening>
{
};

// One body serves the four rows: it queues the passwords, opens the settings, then compares the
// journal, the boxes, the record's properties and the window's warnings with the row. It ends with
// a cancel, so each row also runs through the end of the operation.
TEST_P(DeviceSettingOpening, ReachesTheSettingsDialogWithTheTextsAndProgressOfTheSequence)
{
    const SOpening& opening = GetParam();
    for (const std::string& password : opening.passwords)
        QueuePassword(password);
    CQDCfgNIFInfo* pRecord = Record(opening.nDevice);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pRecord));

    // The list gives a relative order and not the full journal: for the device with a password the
    // journal also holds the opening of the password dialog, which is counted separately further
    // down.
    Strings expected{"open:DLG_SHOW_STATE"};
    for (const char* szID : opening.checkTexts)
        expected.push_back(StateText(szID));
    expected.push_back(StateText("DLG_SHOW_STATE.RecvProgressMessage"));
    expected.push_back(StateText("DLG_SHOW_STATE.MakePropertyMessage"));
    expected.push_back("open:DLG_DEVICE_SETTING");
    EXPECT_TRUE(InOrder(expected));
    // One copy of the journal is kept because the iterators below must belong to the same vector;
    // a second call to Journal() could not be mixed with them.
    const Strings journal = m_Platform.Journal();
    // The progress bar got its range and moved to its end before the definitions were built.
    auto range = std::find_if(journal.begin(), journal.end(), [](const std::string& e) { return e.rfind("range:", 0) == 0; });
    ASSERT_NE(range, journal.end());
    // Cuts off the six characters of "range:", so an entry "range:12" gives "position:12". The
    // search then starts at the range entry, and a position reported before the range was set does
    // not count.
    const std::string end = "position:" + range->substr(6);
    EXPECT_NE(std::find(range, journal.end(), end), journal.end()) << end;
    // The order check above cannot show that a text is absent. For a row without check texts this
    // makes sure the device-state message was not shown.
    if (opening.checkTexts.empty())
    {
        EXPECT_EQ(0, Count(journal, StateText("DLG_SHOW_STATE.Message")));
    }

    // Stays at 1 even when two passwords are typed: after the wrong one the same dialog remains
    // open and is not shown a second time.
    EXPECT_EQ(opening.bPasswordDialog ? 1 : 0, Count(journal, "open:DLG_INPUT_PASSWORD"));
    const Strings boxes = DialogBoxes();
    EXPECT_EQ(opening.passwords.size() > 1 ? 1 : 0,
              Count(boxes, Text("ERROR_INCORRECT_PASSWORD") + "|" + Password().GetDialogCaption().GetBuffer()));
    EXPECT_EQ(opening.bPasswordDialog ? opening.passwords.back() : "",
              std::string(m_pManager->GetLoginPassword().GetBuffer()));
    // The property holds the length of the accepted password as text: "secret" gives "6". Without
    // a password dialog the property does not exist, so Property answers "<missing>".
    EXPECT_EQ(opening.bPasswordDialog ? std::to_string(opening.passwords.back().size()) : "<missing>",
              Property(pRecord, "PasswordLength"));
    const Strings warnings = WindowCalls("ShowWarningMessage");
    // The whole list is compared, so a second warning or a warning on another row fails as well.
    // The first argument of the call is an empty caption.
    EXPECT_EQ(opening.bSNMPWarning ? Strings{"ShowWarningMessage(, " + Text("DLG_OPEN_PROPERTY_SNMPV1_DISABLE.Message") +
                                             ", true)"}
                                   : Strings{},
              warnings);
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    EXPECT_TRUE(pRecord->IsEditMode());
    // While the settings dialog is up the operation still owns its record; only the end releases
    // it, as ExpectIdle checks after the cancel.
    EXPECT_EQ(pRecord, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(Device(opening.nDevice).IsAsleep());

    // Cancel ends the operation and leaves the manager ready for the next one.
    CancelSettings();
    // The end of the operation is not finished when the cancel returns, so the idle state is
    // waited for before it is examined.
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
    EXPECT_EQ(1, m_pManager->CountOf("OnEndDeviceSetting(true)"));
}

// The rows differ in the part before the details. The first device goes straight to reading them,
// the second needs two tries at the password, the third shows the recovery text before the check
// text, and the fourth passes the check but brings the warning.
INSTANTIATE_TEST_SUITE_P(
    FourDevices, DeviceSettingOpening,
    ::testing::Values(SOpening{"Open", CDeviceSettingFixture::kOpen, {}, {}, false, false},
                      SOpening{"Password", CDeviceSettingFixture::kSecret, {"wrong", "secret"},
                               {"DLG_SHOW_STATE.Message"}, true, false},
                      SOpening{"Asleep", CDeviceSettingFixture::kAsleep, {},
                               {"DLG_SHOW_STATE.RecoveryPowerSavingMessage", "DLG_SHOW_STATE.Message"}, false, false},
                      SOpening{"SNMPOff", CDeviceSettingFixture::kSNMPOff, {}, {"DLG_SHOW_STATE.Message"}, false,
                               true}),
    [](const ::testing::TestParamInfo<SOpening>& info) { return std::string(info.param.szName); });

// ---- reopening, busy and cached starts -----------------------------------------------------------

TEST_F(DeviceSetting, ReopeningFetchesTheDetailsAnew)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pRecord));
    EXPECT_EQ("Lab", Property(pRecord, "QDPC.01_0020.SysLocation"));
    EXPECT_LT(0, pRecord->GetDetailInfoSet().GetLength());
    CancelSettings();
    ASSERT_TRUE(WaitIdle());
    // The details and the definitions built from them went with the end of the operation.
    EXPECT_EQ(0, pRecord->GetDetailInfoSet().GetLength());
    EXPECT_EQ(0, pRecord->GetDUIManager()->GetIODatas()->GetCount());

    // The value is changed on the device between the two openings. "Lab" was read before, so
    // "Attic" can only come from a new reading and not from details kept from the first run.
    Device(kOpen).SetValue("QDPC.01_0020.SysLocation", "Attic");
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pRecord));
    EXPECT_EQ("Attic", Property(pRecord, "QDPC.01_0020.SysLocation"));
    EXPECT_LT(0, pRecord->GetDetailInfoSet().GetLength());
    // The property shows that the details were read again; the definition's value shows that the
    // definitions were built again from them. Either could be stale without the other.
    CDUIIOData* pLocation = pRecord->GetDUIManager()->GetIODatas()->Find("General_SysLocation");
    ASSERT_NE(nullptr, pLocation);
    CQDVariant value;
    pLocation->GetValue(value);
    EXPECT_EQ("Attic", NIFText(value.ToString("")));
    CancelSettings();
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
}

TEST_F(DeviceSetting, ASecondStartWhileBusyDoesNothing)
{
    CQDCfgNIFInfo* pFirst = Record(kOpen);
    CQDCfgNIFInfo* pSecond = Record(kSNMPOff);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pFirst));
    // A start that gets past the busy check empties the login password, as the test without a
    // selection shows. The marker surviving proves that a busy manager returns before it touches
    // anything of the running operation.
    m_pManager->SetLoginPassword("kept");
    const int nDialogs = m_Window.CountOf("ShowDialog");
    const int nCursor = m_Window.CountOf("SetCursorWait");
    // The second device is selected so that the start would have a record to work on; being busy
    // is then the only reason left for doing nothing.
    Select(pSecond);
    m_pManager->StartDeviceSetting();
    EXPECT_EQ(nDialogs, m_Window.CountOf("ShowDialog"));
    EXPECT_EQ(nCursor, m_Window.CountOf("SetCursorWait"));
    EXPECT_EQ("kept", std::string(m_pManager->GetLoginPassword().GetBuffer()));
    EXPECT_EQ(pFirst, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(pSecond->IsEditMode());
    CancelSettings();
    ASSERT_TRUE(WaitIdle());

    // Once the first has ended, the second starts.
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pSecond));
    EXPECT_EQ(pSecond, m_pManager->GetSettingNIFInfo());
}

TEST_F(DeviceSetting, NoSelectionOrACachedDeviceStartsNothing)
{
    // An entry of the device list known only from the cache has no record.
    CQDDeviceInfo cached(nullptr, "02:00:00:66:00:09");
    // The two rows are no selection at all and a selected entry without a record. Both must be
    // treated alike.
    for (IQDNIFInfoIF* pRow : {static_cast<IQDNIFInfoIF*>(nullptr), static_cast<IQDNIFInfoIF*>(&cached)})
    {
        // Set again in each round, because the previous start has emptied both. Without this the
        // second round would compare values that were empty already.
        m_pManager->SetLoginPassword("old");
        m_pManager->SetNewPassword("older");
        m_Window.SetSelectedNIFInfo(pRow);
        m_pManager->StartDeviceSetting();
        EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo());
        EXPECT_EQ("", std::string(m_pManager->GetLoginPassword().GetBuffer()));
        EXPECT_EQ("", std::string(m_pManager->GetNewPassword().GetBuffer()));
    }
    // Checked after the loop, so the zero counts cover both rounds.
    EXPECT_EQ(0, m_Window.CountOf("ShowDialog"));
    EXPECT_EQ(0, m_Window.CountOf("SetCursorWait"));
    EXPECT_TRUE(m_Platform.GetMessageBoxes().empty());
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
}

// ---- failures and stops against the simulator --------------------------------------------------

TEST_F(DeviceSetting, CancelOfThePasswordDialogEndsTheOperationWithoutAMessage)
{
    CQDCfgNIFInfo* pRecord = Record(kSecret);
    Start(pRecord);
    ASSERT_TRUE(WaitShowing(Password()));
    m_pManager->SetLoginPassword("");
    // The dialog takes Cancel once its page is built and its opening event has run.
    EXPECT_TRUE(DeviceSettingFixtureDetail::WaitFor([this] { return Password().OnCancel(); }));
    ASSERT_TRUE(WaitIdle());
    ExpectIdle(pRecord);
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    // The cancel must end the sequence before the details, so the settings dialog is not opened
    // either.
    EXPECT_EQ(0, Count(m_Platform.Journal(), "open:DLG_DEVICE_SETTING"));
}

TEST_F(DeviceSetting, TheStateDialogsButtonStopsTheDetailsWithoutAMessage)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    // The device stops answering as the reading of its details begins; the user presses the button.
    const std::string reading = Text("DLG_SHOW_STATE.RecvProgressMessage");
    // The hook silences the device at the moment the reading text is shown. This holds the
    // operation in the reading step for the button; a device that answered could have reached the
    // settings dialog before the button is pressed.
    m_Platform.SetStateHook([&](const std::string& text) {
        if (text == reading)
            Device(kOpen).SetSilent(true);
    });
    Start(pRecord);
    // Pressing the button before this text is in the journal would stop an earlier step instead of
    // the details.
    ASSERT_TRUE(DeviceSettingFixtureDetail::WaitFor(
        [&] { return Count(m_Platform.Journal(), StateText("DLG_SHOW_STATE.RecvProgressMessage")) == 1; }));
    State().OnOK();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1, Count(m_Platform.Journal(), StateText("DLG_SHOW_STATE.CancelMessage")));
    EXPECT_EQ(0, Openings(Settings()));
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    EXPECT_TRUE(DialogBoxes().empty());
    ExpectIdle(pRecord);

    // The next opening starts with the flag cleared.
    m_Platform.SetStateHook(nullptr);
    // The hook is already removed at this point. Were it still set, the reading text of the next
    // opening would silence the device again.
    Device(kOpen).SetSilent(false);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pRecord));
    EXPECT_FALSE(pRecord->IsStop());
}

TEST_F(DeviceSetting, ADeviceThatNeverWakesFailsAfterTheLimit)
{
    // Without its own wake-up time the limit is the option's 1.5 s; the device needs 2 s.
    Device(kAsleep).SetValue("QDPC.00_0110.WakeupTime", "0");
    // The wake-up time is changed before the start, because the limit is worked out while the
    // operation runs.
    CQDCfgNIFInfo* pRecord = Record(kAsleep);
    Start(pRecord);
    ASSERT_TRUE(WaitIdle());
    // This failure goes through the window with the application's caption; DialogBoxes would not
    // contain it. The single entry also shows that it is reported once.
    EXPECT_EQ((Strings{"ShowErrorMessage(" + std::string(m_pManager->GetAppCaption().GetBuffer()) + ", " +
                       Text("ERROR_FAILED_SETDETAIL") + ", false)"}),
              WindowCalls("ShowErrorMessage"));
    EXPECT_TRUE(InOrder({"open:DLG_SHOW_STATE", StateText("DLG_SHOW_STATE.RecoveryPowerSavingMessage")}));
    EXPECT_EQ(0, Count(m_Platform.Journal(), "open:DLG_INPUT_PASSWORD"));
    ExpectIdle(pRecord);
}

TEST_F(DeviceSetting, ASilentDeviceTimesOutWithNoResponse)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    // The shortened time-out is set before the start, so the test does not have to sit through the
    // regular one.
    SetExchangeTimeout(DeviceSettingFixtureDetail::kSilentExchangeTimeoutMs);
    Device(kOpen).SetSilent(true);
    Start(pRecord);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ((Strings{Text("ERROR_NO_RESPONSE") + "|" + m_pManager->GetAppCaption().GetBuffer()}), DialogBoxes());
    ExpectIdle(pRecord);
}

} // namespace

namespace
{
// A record whose commands answer as a test scripts them, without a device: the silent login's
// result or the class and code of its failure, a typed login, the start of the get-detail command
// (which then reports nothing by itself).
class CScriptedRecord : public CQDCfgNIFInfo
{
public:
    bool bLogin = true;
    // Class name handed out by GetLastSyncException after a failed login, together with nCode. It
    // matters only when bLogin is false.
    std::string strFailure;
    int nCode = 0;
    // Sets the stop flag during the login, as if the user had pressed the state dialog's button
    // while the login was under way.
    bool bStopOnLogin = false;
    bool bThrowOnLogin = false;
    bool bDetailStarts = true;
    // Atomic because the login may run on a different thread from the test that reads the count.
    std::atomic<int> nLogins{0};

    // The call is counted and the user name and password are stored before the outcome is decided,
    // so a login that throws or is refused leaves them on the record as well.
    bool Login(const char* szUser, const char* szPassword, IQDCMCallbackIF* pCallback) override
    {
        (void)pCallback;
        ++nLogins;
        SetUserName(szUser);
        SetPassword(szPassword);
        if (bThrowOnLogin)
            QD_THROW(EQDUnexpectedException, "QDConfigTest", "DeviceSettingTest");
        if (bStopOnLogin)
            SetStop(true);
        return bLogin;
    }
    CQDString GetLastSyncException(int* pCode) override
    {
        if (pCode != nullptr)
            *pCode = nCode;
        return CQDString(strFailure.c_str());
    }
    // With true the command counts as started but no callback follows. The operation then stays in
    // the reading step until the test itself reports an end through the manager.
    bool GetDetail(IQDCMCallbackIF*) override { return bDetailStarts; }
};

class DeviceSettingSteps : public DeviceSetting
{
protected:
    std::string Caption() { return m_pManager->GetAppCaption().GetBuffer(); }
    // Spells out the recorded call in full, including the final argument false, so the expectation
    // fails when the caption or the flag changes too.
    std::string ErrorCall(const char* szID) { return "ShowErrorMessage(" + Caption() + ", " + Text(szID) + ", false)"; }
    // Starts the settings of the record and waits until its state dialog reads the details.
    void StartToDetails(CScriptedRecord& record)
    {
        const std::string reading = StateText("DLG_SHOW_STATE.RecvProgressMessage");
        // The journal may still hold this text from an earlier start, as in the loop over the
        // failure reports. Waiting for more than the count taken here makes sure that the new run
        // has got there.
        const int nBefore = Count(m_Platform.Journal(), reading);
        Start(&record);
        ASSERT_TRUE(DeviceSettingFixtureDetail::WaitFor([&] { return Count(m_Platform.Journal(), reading) > nBefore; }));
    }
    // Looks at the events recorded since they were last cleared. An event of the same name left
    // from an earlier case would satisfy it at once, so loops have to clear the events between
    // cases.
    bool WaitEvent(const std::string& strEvent)
    {
        return DeviceSettingFixtureDetail::WaitFor([&] { return m_pManager->CountOf(strEvent) > 0; });
    }
};

// ---- the silent login's failures ----------------------------------------------------------------

TEST_F(DeviceSettingSteps, EachSilentLoginFailureHasItsMessageAndEndsTheOperation)
{
    // The first and last rows have the same failure and code and differ only in the stop flag: the
    // same error brings a message in one and none in the other, because the user asked for the
    // stop.
    struct SCase
    {
        const char* szFailure;
        int nCode;
        bool bStopped;
        const char* szMessage; // null: none
    } cases[] = {
        {"EQDErrorResultException", 0xF001, false, "ERROR_NO_RESPONSE"},
        {"EQDLoginException", 0, false, "ERROR_TEMPORARY"},
        {"EQDTimeoutException", 0, false, "ERROR_NO_RESPONSE"},
        {"EQDErrorResultException", 0xF001, true, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.szFailure) + (c.bStopped ? " stopped" : ""));
        m_Platform.ClearCalls();
        CScriptedRecord record;
        record.bLogin = false;
        record.strFailure = c.szFailure;
        record.nCode = c.nCode;
        record.bStopOnLogin = c.bStopped;
        Start(&record);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(c.szMessage != nullptr ? Strings{Text(c.szMessage) + "|" + Caption()} : Strings{}, DialogBoxes());
        EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
        EXPECT_EQ(0, Count(m_Platform.Journal(), "open:DLG_INPUT_PASSWORD"));
        ExpectIdle(&record);
    }
}

TEST_F(DeviceSettingSteps, AnExceptionInAStepIsReportedAndEndsTheOperation)
{
    CScriptedRecord record;
    record.bThrowOnLogin = true;
    Start(&record);
    ASSERT_TRUE(WaitIdle());
    // An exception thrown inside a step must not leave the operation open: it is reported once and
    // the record is released as after a normal end.
    EXPECT_EQ(1u, WindowCalls("OnException").size());
    ExpectIdle(&record);
}

// ---- what follows the check and the login, by mode -----------------------------------------------

TEST_F(DeviceSettingSteps, TheCheckAndTheLoginGoOnByMode)
{
    // For each mode the table gives the step after the check and the number of logins. The
    // built-in command appears twice because its flag decides: with it there is one login and a
    // posted step, without it the step runs directly and without a login.
    struct SCase
    {
        QDCFG_EXEC_MODE eMode;
        bool bBuiltinFlag;
        const char* szNext; // null: nothing
        int nLogins;
    } cases[] = {
        {QDCFG_EXEC_SEND_SETTING, false, "PostEndDialogDeviceSetting()", 1},
        {QDCFG_EXEC_FACT_RESET_1, false, "PostEndDialogDeviceSetting()", 1},
        {QDCFG_EXEC_FACT_RESET_2, false, "PostEndDialogDeviceSetting()", 1},
        {QDCFG_EXEC_RESET_SCAN_FOLDER, false, "PostEndDialogDeviceSetting()", 1},
        {QDCFG_EXEC_PECULIAR_OPERATION, false, "PostEndDialogDeviceSetting()", 1},
        {QDCFG_EXEC_BUILTIN_COMMAND, true, "PostChoiceExecCommand()", 1},
        {QDCFG_EXEC_BUILTIN_COMMAND, false, "ChoiceExecCommand()", 0},
        {QDCFG_EXEC_STATUS_LIST, false, "PostStartGetStatusListInfoSequence()", 0},
        {QDCFG_EXEC_DEVICE_SETTING, false, "request 7", 1},
        {QDCFG_EXEC_NONE, false, nullptr, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.eMode) + (c.bBuiltinFlag ? " with login" : ""));
        CScriptedRecord record;
        // The record is claimed directly instead of through Start, so only the check and what
        // follows it are exercised, without the dialogs.
        ASSERT_TRUE(m_pManager->Claim(&record));
        m_pManager->SetExecMode(c.eMode);
        m_pManager->SetBuiltinCommandFlag(c.bBuiltinFlag);
        // Setting up the case may already record events. Their number is taken here and that many
        // are erased from the front later, which leaves just the events of the check.
        const std::vector<std::string> before = m_pManager->GetEvents();
        m_pManager->CheckDeviceState();
        if (c.szNext != nullptr)
        {
            EXPECT_TRUE(WaitEvent(c.szNext));
        }
        // Joining lets late events arrive before the list is read. For the mode without a next
        // step there is nothing to wait for, so this is what gives the expectation of an empty
        // list its weight.
        m_Window.JoinCallbackThreads();
        std::vector<std::string> events = m_pManager->GetEvents();
        events.erase(events.begin(), events.begin() + static_cast<long>(before.size()));
        EXPECT_EQ(c.szNext != nullptr ? Strings{c.szNext} : Strings{}, events);
        EXPECT_EQ(c.nLogins, record.nLogins.load());
        // The record is a local of the loop body and must be released before it is destroyed.
        m_pManager->Unclaim();
        m_pManager->ClearEvents();
    }
}

TEST_F(DeviceSettingSteps, RequestThreeLogsInForTheModeItWasPostedWith)
{
    CScriptedRecord record;
    ASSERT_TRUE(m_pManager->Claim(&record));
    // The mode travels with the posted request; the test does not set it on the manager, so
    // finding it there afterwards shows that the request carried it.
    m_pManager->PostLoginForSettingNIF(QDCFG_EXEC_FACT_RESET_2);
    ASSERT_TRUE(WaitEvent("PostEndDialogDeviceSetting()"));
    EXPECT_EQ((Strings{"request 3", "PostEndDialogDeviceSetting()"}), m_pManager->GetEvents());
    EXPECT_EQ(QDCFG_EXEC_FACT_RESET_2, m_pManager->GetExecMode());
    EXPECT_EQ(1, record.nLogins.load());
    m_Window.JoinCallbackThreads();
    m_pManager->Unclaim();
}

// ---- the details' failure reports ----------------------------------------------------------------

TEST_F(DeviceSettingSteps, AGetDetailThatDoesNotStartEndsTheOperation)
{
    CScriptedRecord record;
    record.bDetailStarts = false;
    Start(&record);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ((Strings{ErrorCall("ERROR_FAILED_SETDETAIL")}), WindowCalls("ShowErrorMessage"));
    ExpectIdle(&record);
}

TEST_F(DeviceSettingSteps, FailureReportsOfTheRecordEndTheOperationOthersAreDropped)
{
    // Two rows report the failure first for a record that is not being worked on and then for the
    // right one. If the first report were taken, it would end the run too early or add a message
    // of its own.
    struct SCase
    {
        const char* szName;
        bool bStopped;
        // Reports the failure; pOther is a record that is not being worked on.
        std::function<void(CDeviceSettingManager&, CScriptedRecord&, CScriptedRecord&)> report;
    } cases[] = {
        {"failure", false, [](CDeviceSettingManager& m, CScriptedRecord& r, CScriptedRecord& o) {
             m.OnGetDetailException(&o, nullptr);
             m.OnGetDetailException(&r, nullptr);
         }},
        {"no record", false, [](CDeviceSettingManager& m, CScriptedRecord&, CScriptedRecord&) {
             m.OnGetDetailException(nullptr, nullptr);
         }},
        {"worker exception", false, [](CDeviceSettingManager& m, CScriptedRecord& r, CScriptedRecord& o) {
             // The exception lives on the stack of the lambda, so it is valid only until the two
             // calls return.
             EQDUnexpectedException exception("QDConfigTest", "DeviceSettingTest", __LINE__);
             m.OnReserved(&o, &exception);
             m.OnReserved(&r, &exception);
         }},
        {"stopped", true, [](CDeviceSettingManager& m, CScriptedRecord& r, CScriptedRecord&) {
             r.SetStop(true);
             m.OnGetDetailException(&r, nullptr);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        m_Window.ClearCalls();
        CScriptedRecord record;
        CScriptedRecord other;
        StartToDetails(record);
        c.report(*m_pManager, record, other);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(c.bStopped ? Strings{} : Strings{ErrorCall("ERROR_FAILED_SETDETAIL")}, WindowCalls("ShowErrorMessage"));
        ExpectIdle(&record);
    }
}

TEST_F(DeviceSettingSteps, ProgressGoesToTheStateDialogUntilTheUserStops)
{
    CScriptedRecord record;
    StartToDetails(record);
    // Range and position are passed on to the state dialog while the mode is the device setting.
    // The values 4, 6 and 8 differ so that the journal shows which of the reports got through.
    m_pManager->OnCommunicationProgress(&record, "EVENT_SETRANGE", 10);
    m_pManager->OnCommunicationProgress(&record, "EVENT_DONE_ONE_PACKET", 4);
    // The send-progress dialog of the other modes is not showing: nothing there.
    m_pManager->SetExecMode(QDCFG_EXEC_SEND_SETTING);
    m_pManager->OnCommunicationProgress(&record, "EVENT_DONE_ONE_PACKET", 6);
    m_pManager->SetExecMode(QDCFG_EXEC_DEVICE_SETTING);
    record.SetStop(true);
    m_pManager->OnCommunicationProgress(&record, "EVENT_DONE_ONE_PACKET", 8);
    // The scripted record reports nothing by itself, so this call is what ends the operation. With
    // the stop flag set it brings no error message.
    m_pManager->OnGetDetailException(&record, nullptr);
    ASSERT_TRUE(WaitIdle());
    const Strings journal = m_Platform.Journal();
    EXPECT_EQ(1, Count(journal, "range:10"));
    EXPECT_EQ(1, Count(journal, "position:4"));
    EXPECT_EQ(0, Count(journal, "position:6"));
    EXPECT_EQ(0, Count(journal, "position:8"));
    EXPECT_TRUE(WindowCalls("ShowErrorMessage").empty());
    ExpectIdle(&record);
}

// ---- the end -------------------------------------------------------------------------------------

TEST_F(DeviceSetting, AnEndThatKeepsTheDetailsStillEndsTheRun)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    ASSERT_NO_FATAL_FAILURE(OpenSettings(pRecord));
    // Ending the dialog alone does not finish the operation; the test calls the end itself in
    // order to pass false and keep the details.
    Settings().EndDialog(1);
    m_pManager->OnEndDeviceSetting(false);
    EXPECT_LT(0, pRecord->GetDetailInfoSet().GetLength());
    EXPECT_EQ("Lab", Property(pRecord, "QDPC.01_0020.SysLocation"));
    EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(pRecord->IsEditMode());
    // With no run open the end only empties the caches and updates the menus.
    const int nMenus = m_pManager->CountOf("UpdateMenus()");
    m_pManager->OnEndDeviceSetting(true);
    EXPECT_EQ(nMenus + 1, m_pManager->CountOf("UpdateMenus()"));
}

} // namespace
