// Tests of the manager's script functions, called from compiled scripts that run in a record's own
// dialog manager (or without a record): argument counts, the record they need, the defaults and
// the caption, the wireless names a refresh drops, and the completions of the commands they start,
// which come back over the callback road and run each record's own script.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/CfgManagerFixture.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "QDCMApi.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDProperty.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "QDTargetLock.h"
#include "support/NIFRecordTestSupport.h"
#include "support/ScriptFixture.h"

namespace
{
// Copies by length and not up to the first zero byte, so an unexpected zero inside a text shows up
// in a comparison.
std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The calls under test, one script function each.
const char* const kScripts = R"(
string AppName() { return ExtendGetAppName(); }
string AppNameOfObject() { return Main.ExtendGetAppName(); }
string AppNameWithArgument() { return ExtendGetAppName(1); }
string ConfigValue() { return ExtendGetConfigValue("Configs/Probe/Interval"); }
string ConfigValueMissing() { return ExtendGetConfigValue("Configs/Probe/NoSuchOption"); }
string ConfigValueWithoutPath() { return ExtendGetConfigValue(); }
bool ProxyEnable() { return ExtendIsProxyEnable(); }
bool ProxyEnableWithArgument() { return ExtendIsProxyEnable(1); }
string ProxyAddress() { return ExtendGetProxyAddress(); }
string ProxyAddressWithArgument() { return ExtendGetProxyAddress("a"); }
string ProxyPort() { return Net.ExtendGetProxyPort(); }
string ProxyPortWithArgument() { return ExtendGetProxyPort("a", "b"); }
string VerInfoValue() { return ExtendGetVerInfoValue("VerInfoCategory_Main", "Ver", 0); }
string VerInfoValueTwoArguments() { return ExtendGetVerInfoValue("VerInfoCategory_Main", "Ver"); }
int VerInfoCount() { return ExtendGetVerInfoCount("VerInfoCategory_Main"); }
int VerInfoCountWithoutCategory() { return ExtendGetVerInfoCount(); }
bool OutputData() { ExtendOutputData("Name"); return true; }
bool OutputDataUnknown() { ExtendOutputData("NoSuchItem"); return true; }
bool OutputDataTwoArguments() { ExtendOutputData("Name", "Name"); return true; }
bool RefreshWithoutArguments() { ExtendRefreshData(); return true; }
bool RefreshFourArguments() { ExtendRefreshData("a", "b", "c", "d"); return true; }
bool CommandWithoutArguments() { ExtendExecCommand(); return true; }
bool CommandFourArguments() { ExtendExecCommand("a", "b", "c", "d"); return true; }
bool OperationOneArgument() { ExtendExecOperation("Op"); return true; }
bool OperationThreeArguments() { ExtendExecOperation("Op", "a", "b"); return true; }
bool RefreshSSID() { ExtendRefreshData("RefreshSSID_Missing"); return true; }
bool RefreshReporting() { Device.ExtendRefreshData("Refresh_Missing", "OnRefreshed", "OnRefreshFailed"); return true; }
bool CommandSilent() { ExtendExecCommand("Exec_Missing"); return true; }
bool CommandFailureOnly() { ExtendExecCommand("GetLockStatus", "", "OnCommandFailed"); return true; }
bool Operation() { ExtendExecOperation("Op_Missing", "OnOperated"); return true; }
bool RefreshSecond() { ExtendRefreshData("Refresh_Missing", "OnOperated", "OnCommandFailed"); return true; }
)";

// The completion scripts, in the records' own definitions: each marks its record's "Result".
const char* const kCompletionScripts = R"(
bool OnRefreshed() { IODatas.Result.SetValue("refreshed"); return true; }
bool OnRefreshFailed() { IODatas.Result.SetValue("refresh failed"); return true; }
bool OnCommandFailed() { IODatas.Result.SetValue("command failed"); return true; }
bool OnOperated() { IODatas.Result.SetValue("operated"); return true; }
)";

// Name is the item the output test writes, Result the one the completion scripts mark. Their type
// T_Text is not built in; Record() has to define it in the DataTypes document.
const char* const kSettingItems = R"(<SettingItemList>
  <IOData name="Name" dataType="T_Text"/>
  <IOData name="Result" dataType="T_Text"/>
</SettingItemList>)";

// How a script run ended.
struct SRun
{
    // Stays empty when the run threw, so check strException before reading anything into an empty
    // value.
    std::string strValue;
    std::string strException;
    // Set only for an EQDScriptException; another exception of the family leaves it 0, with its
    // name in strException.
    int nCode = 0;
};

void Compile(const char* source, CQDScriptCollection& collection) { CompileScripts(source, collection); }

// The configuration operations' part, as far as the tests need it: a completion takes the entry
// of its command and runs the named function of the record's own dialog.
class CCompletionManager : public CTestCfgManager
{
public:
    using CTestCfgManager::CTestCfgManager;

    // The overrides map each outcome to a kind and a data set name. These must equal the ones the
    // entry was stored under, or Complete finds nothing and runs no script.
    void OnRefreshData(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override
    {
        Complete(pNIFInfo, QDCFG_SCRIPT_REFRESH_DATA, szDataSetName, true);
    }
    void OnRefreshDataException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException*) override
    {
        Complete(pNIFInfo, QDCFG_SCRIPT_REFRESH_DATA, szDataSetName, false);
    }
    void OnExecCommand(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override
    {
        Complete(pNIFInfo, QDCFG_SCRIPT_EXEC_COMMAND, szDataSetName, true);
    }
    void OnExecCommandException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException*) override
    {
        Complete(pNIFInfo, QDCFG_SCRIPT_EXEC_COMMAND, szDataSetName, false);
    }
    void OnExecOperation(CQDCMNIFInfo* pNIFInfo, long) override
    {
        // An operation has no data set, so its entry is looked up under an empty name.
        Complete(pNIFInfo, QDCFG_SCRIPT_EXEC_OPERATION, "", true);
    }
    int Completions()
    {
        // Completions are counted on dispatch threads while the test thread polls, so both sides
        // take the lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nCompletions;
    }
    // Refers to the manager's own copy of the latest refresh, which the next refresh overwrites;
    // compare it before starting another one.
    const QDCFG_SCRIPT_COMPLETION& LatestRefresh() const { return m_RefreshDataCompletion; }
    const QDCFG_SCRIPT_COMPLETION& LatestCommand() const { return m_ExecCommandCompletion; }

private:
    // Takes the entry for this record, kind and data set out of the list, picks the success or the
    // error function and runs it in the record's own dialog manager. Because the entry is removed,
    // it can serve only one completion. For example, a failed GetLockStatus with the names "" and
    // "OnCommandFailed" runs OnCommandFailed.
    void Complete(CQDCMNIFInfo* pNIFInfo, int kind, const char* szDataSetName, bool bDone)
    {
        QDCFG_SCRIPT_COMPLETION completion;
        if (GetScriptCompletions().Take(pNIFInfo, kind, szDataSetName, completion))
        {
            const CQDString& name = bDone ? completion.strCallbackName : completion.strErrorCallbackName;
            // An empty name means that the script asked for no report of this outcome.
            if (name.GetLength() > 0)
                static_cast<CQDCfgNIFInfo*>(pNIFInfo)->GetDUIManager()->ExecuteUIAction(name.GetBuffer());
        }
        // Counted after the script has run, so a test that saw the count may read the record's
        // Result. A completion without an entry counts too, which is how an unwanted one would be
        // noticed. The lock is not held while the script runs.
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_nCompletions;
    }

    std::mutex m_Mutex;
    int m_nCompletions = 0;
};

class CfgScriptFunctionsTest : public CCfgManagerFixture
{
protected:
    CfgScriptFunctionsTest()
    {
        // Replaces the fixture's manager before SetUp starts it, so the completions arrive at the
        // overrides above. The window must learn of the replacement as well.
        m_pManager = std::make_unique<CCompletionManager>(m_Home.Join("Operate.log"));
        m_Window.SetManager(m_pManager.get());
        Compile(kScripts, m_Scripts);
    }
    void SetUp() override
    {
        Start();
        m_pManager->StartThread();
    }
    void TearDown() override
    {
        // The records refer to the manager and the wrapper, so they are destroyed before Stop
        // shuts those down.
        for (CQDCfgNIFInfo* pRecord : m_Records)
            pRecord->Destroy(false);
        Stop();
    }
    // The cast holds because the constructor installed this type; a test that replaces m_pManager
    // with another type must not call it.
    CCompletionManager& Manager() { return static_cast<CCompletionManager&>(*m_pManager); }
    // A record of the manager's target function with its own settings dialog.
    CQDCfgNIFInfo* Record()
    {
        // The wrapper creates the target through the manager's factory, which makes application
        // records; the static_cast relies on that.
        auto* pRecord = static_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget());
        // Listed at once, so that TearDown destroys the record even when the test fails later.
        m_Records.push_back(pRecord);
        pRecord->SetQDCMWrapper(m_pWrapper.get());
        pRecord->SetConfigManager(m_pManager.get());
        CDUIInfoSet& detail = pRecord->GetDetailInfoSet();
        // SettingItems names T_Text, so the type is defined first.
        AddSetDocument(detail, "DataTypes", "<DataTypeList><DataType name=\"T_Text\" base=\"String\"/></DataTypeList>");
        AddSetDocument(detail, "SettingItems", kSettingItems);
        SetListValues(detail, {{"Name", "String", "old"}, {"Result", "String", ""}});
        Compile(kCompletionScripts, *detail.GetUIActions());
        // Comes after the documents, the values and the scripts are in place, so the record's
        // dialogs start from the complete definitions.
        pRecord->ResetDUIManager();
        return pRecord;
    }
    // Runs the function in the record's dialog manager (a dialog manager without one when null).
    SRun Run(const char* function, CQDCfgNIFInfo* pRecord, CDUIPane* pPane = nullptr)
    {
        // m_NoRecordDialogs was given no record, so the script parameter passed below carries
        // none. That is the case in which functions that need a record must refuse.
        CDUIManager* pDialogs = pRecord != nullptr ? pRecord->GetDUIManager() : &m_NoRecordDialogs;
        CDUIScriptExtend form(pDialogs, m_pManager.get(), pPane);
        CQDScriptParams params;
        SRun run;
        try
        {
            // The result of FindByName is used directly, so the name has to be one defined in
            // kScripts. The script parameter is how a function such as ExtendOutputData finds its
            // record.
            m_Scripts.FindByName(function)->Run(&params, &m_Scripts, &form, pDialogs->GetExtendScriptParam());
            run.strValue = Str(params.GetReturnValue().ToString(""));
        }
        catch (EQDException* pException)
        {
            run.strException = Str(pException->GetName());
            if (auto* pScript = dynamic_cast<EQDScriptException*>(pException))
                run.nCode = pScript->GetErrorCode();
            // Exceptions of this family are thrown by pointer and must be released by whoever
            // catches them, after the name and the code have been copied.
            pException->Delete();
        }
        return run;
    }
    std::string Result(CQDCfgNIFInfo* pRecord)
    {
        CQDVariant value;
        pRecord->GetDUIManager()->GetIODatas()->Find("Result")->GetValue(value);
        return Str(value.ToString(""));
    }
    bool WaitForCompletions(int count)
    {
        // A generous limit for slow machines; the loop ends as soon as the count is reached, so
        // only a failing test waits this long.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Manager().Completions() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asks once more, so a completion that came in during the last sleep still counts. The
        // count runs over the whole test: after one earlier completion, wait for 2.
        return Manager().Completions() >= count;
    }

    CQDScriptCollection m_Scripts;
    CDUIManager m_NoRecordDialogs;
    // Destroyed by TearDown; a test that destroys a record itself must take it out first.
    std::vector<CQDCfgNIFInfo*> m_Records;
};

struct SCallCase
{
    const char* szFunction;
    bool bRecord;
    // Compared only when the run did not throw; rows that expect an exception leave it empty.
    const char* szValue;
    const char* szException;
    int nCode;
};

TEST_F(CfgScriptFunctionsTest, ResultsArgumentCountsAndTheRecordTheyNeed)
{
    // The rows below keep pointers into this string, so it has to live as long as they do.
    const std::string caption = Str(m_pManager->GetAppCaption());
    ASSERT_FALSE(caption.empty());
    // Code 3001 stands for a wrong number of arguments, 9999 for a function that failed after it
    // was called. VerInfoValue shows the difference: with three arguments and a record it gives
    // "", without a record 9999, and with two arguments 3001. Values are compared as text, so a
    // bool reads "false" and a count "0". An unknown item in ExtendOutputData is no error.
    const std::vector<SCallCase> cases = {
        {"AppName", false, caption.c_str(), "", 0},
        {"AppNameOfObject", true, caption.c_str(), "", 0},
        {"AppNameWithArgument", false, "", "EQDScriptException", 3001},
        {"ConfigValue", false, "2000", "", 0},
        {"ConfigValueMissing", false, "", "", 0},
        {"ConfigValueWithoutPath", false, "", "EQDScriptException", 3001},
        {"ProxyEnable", false, "false", "", 0},
        {"ProxyEnableWithArgument", false, "", "EQDScriptException", 3001},
        {"ProxyAddress", false, "", "", 0},
        {"ProxyAddressWithArgument", false, "", "EQDScriptException", 3001},
        {"ProxyPort", false, "", "", 0},
        {"ProxyPortWithArgument", false, "", "EQDScriptException", 3001},
        {"VerInfoValue", true, "", "", 0},
        {"VerInfoValue", false, "", "EQDScriptException", 9999},
        {"VerInfoValueTwoArguments", true, "", "EQDScriptException", 3001},
        {"VerInfoCount", true, "0", "", 0},
        {"VerInfoCount", false, "", "EQDScriptException", 9999},
        {"VerInfoCountWithoutCategory", true, "", "EQDScriptException", 3001},
        {"OutputDataUnknown", true, "true", "", 0},
        {"OutputData", false, "", "EQDScriptException", 9999},
        {"OutputDataTwoArguments", true, "", "EQDScriptException", 3001},
        {"RefreshWithoutArguments", true, "", "EQDScriptException", 3001},
        {"RefreshFourArguments", true, "", "EQDScriptException", 3001},
        {"RefreshReporting", false, "", "EQDScriptException", 9999},
        {"CommandWithoutArguments", true, "", "EQDScriptException", 3001},
        {"CommandFourArguments", true, "", "EQDScriptException", 3001},
        {"CommandSilent", false, "", "EQDScriptException", 9999},
        {"OperationOneArgument", true, "", "EQDScriptException", 3001},
        {"OperationThreeArguments", true, "", "EQDScriptException", 3001},
        {"Operation", false, "", "EQDScriptException", 9999},
    };
    // One record serves all the rows: those that would start a command with it are refused for
    // their argument count, so no completion is under way when the next row runs.
    CQDCfgNIFInfo* pRecord = Record();
    for (const SCallCase& c : cases)
    {
        const SRun run = Run(c.szFunction, c.bRecord ? pRecord : nullptr);
        const std::string label = std::string(c.szFunction) + (c.bRecord ? " with a record" : " without a record");
        EXPECT_EQ(run.strException, c.szException) << label;
        EXPECT_EQ(run.nCode, c.nCode) << label;
        if (run.strException.empty())
        {
            EXPECT_EQ(run.strValue, c.szValue) << label;
        }
    }
}

// Without a record the functions that need one raise EQDNullObjectException of the manager's module
// (a running script stops on it with the engine's 9999, as on any failure of a function it calls).
TEST_F(CfgScriptFunctionsTest, FunctionsThatNeedTheRecordRefuseACallWithoutOne)
{
    // The number beside each name is an accepted argument count. With a wrong one the call would
    // be refused for its arguments before the missing record was noticed.
    const std::vector<std::pair<const char*, int>> calls = {
        {"ExtendGetVerInfoValue", 3}, {"ExtendGetVerInfoCount", 1}, {"ExtendRefreshData", 1},
        {"ExtendExecCommand", 1},     {"ExtendExecOperation", 2},   {"ExtendOutputData", 1}};
    for (const auto& call : calls)
    {
        CQDScriptParams params;
        for (int i = 0; i < call.second; ++i)
            params.AddNew()->SetString("x", QD_CHARSET_UTF8);
        std::string name;
        std::string module;
        try
        {
            // Called directly and not from a script, so the original exception is seen with its
            // module instead of the engine's 9999.
            m_pManager->CallFunction(call.first, params, 0, nullptr);
        }
        catch (EQDException* pException)
        {
            name = Str(pException->GetName());
            module = Str(pException->GetModule());
            pException->Delete();
        }
        // The name stays empty when nothing was thrown, so a call that wrongly succeeds fails
        // here.
        EXPECT_EQ(name, "EQDNullObjectException") << call.first;
        EXPECT_EQ(module, "QDConfig") << call.first;
    }
}

TEST_F(CfgScriptFunctionsTest, OutputDataWritesTheItemThroughItsProvider)
{
    CQDCfgNIFInfo* pRecord = Record();
    CQDVariant value;
    value.SetString("typed", QD_CHARSET_UTF8);
    // Changes only the dialog's item; the record's detail data still holds "old" until
    // ExtendOutputData writes it.
    pRecord->GetDUIManager()->GetIODatas()->Find("Name")->SetValue(value);
    EXPECT_EQ(Run("OutputData", pRecord).strValue, "true");
    CQDVariant written;
    // Starts at -1, so the 0 below must have been set by GetData.
    int status = -1;
    pRecord->GetDetailInfoSet().GetData("Name", written, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Str(written.ToString("")), "typed");
}

TEST_F(CfgScriptFunctionsTest, RefreshOfScannedNetworksEmptiesTheNamesUpToTheFirstGap)
{
    CQDCfgNIFInfo* pRecord = Record();
    // Index 4 is left out on purpose: the refresh walks up from 1 and stops at the first missing
    // name, so 1 to 3 are emptied and 5 is not reached.
    for (const char* path : {"MIB.kvsWlanESSList.1.ESSID", "MIB.kvsWlanESSList.2.ESSID",
                             "MIB.kvsWlanESSList.3.ESSID", "MIB.kvsWlanESSList.5.ESSID"})
    {
        CQDVariant name;
        // A charset other than UTF-8, so the check below shows that the name was replaced by a new
        // empty UTF-8 string and not just shortened.
        name.SetString("lab", CQDIconvWrapper::GetCharsetFromName("ISO-8859-1"));
        pRecord->SetPropertyValue(path, name, true);
    }
    EXPECT_EQ(Run("RefreshSSID", pRecord).strException, "");
    // The refresh has started a command for this record, so its properties are read under the
    // record's lock.
    CQDTargetLock lock(pRecord);
    for (int index : {1, 2, 3})
    {
        CQDProperty* pName = pRecord->FindProperty(("MIB.kvsWlanESSList." + std::to_string(index) + ".ESSID").c_str(), false);
        ASSERT_NE(pName, nullptr) << index;
        EXPECT_EQ(pName->GetType(), QD_VT_STRING) << index;
        EXPECT_EQ(Str(pName->ToString("x")), "") << index;
        EXPECT_EQ(pName->GetString().GetCharset(), QD_CHARSET_UTF8) << index;
    }
    // The walk must look for the missing entry without creating it.
    EXPECT_EQ(pRecord->FindProperty("MIB.kvsWlanESSList.4.ESSID", false), nullptr);
    EXPECT_EQ(Str(pRecord->FindProperty("MIB.kvsWlanESSList.5.ESSID", false)->ToString("")), "lab");
}

TEST_F(CfgScriptFunctionsTest, TwoRecordsRefreshedAtOnceEachRunTheirOwnScript)
{
    CQDCfgNIFInfo* pFirst = Record();
    CQDCfgNIFInfo* pSecond = Record();
    // Only its address matters: it shows that the pane the script ran in is kept with the
    // completion.
    CDUIPane pane;
    EXPECT_EQ(Run("RefreshReporting", pFirst, &pane).strException, "");
    EXPECT_EQ(Manager().LatestRefresh().pPane, &pane);
    // Both refreshes use the data set Refresh_Missing, so only the record tells their entries
    // apart. The functions differ, and a mix-up would show as the wrong text in Result.
    EXPECT_EQ(Run("RefreshSecond", pSecond).strException, "");
    // The latest command is the second one; the first still comes back to its own functions.
    EXPECT_EQ(Manager().LatestRefresh().pPane, nullptr);
    EXPECT_EQ(Str(Manager().LatestRefresh().strErrorCallbackName), "OnCommandFailed");
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(Result(pFirst), "refreshed");
    EXPECT_EQ(Result(pSecond), "operated");
    // Each completion took its own entry, so nothing is left over.
    EXPECT_EQ(m_pManager->GetScriptCompletions().GetCount(), 0);
}

TEST_F(CfgScriptFunctionsTest, CommandsReportBackOnlyWithACompletionFunction)
{
    CQDCfgNIFInfo* pSilent = Record();
    EXPECT_EQ(Run("CommandSilent", pSilent).strException, "");
    // Without a function name there is nothing to report to, so no entry is stored at all.
    EXPECT_EQ(m_pManager->GetScriptCompletions().GetCount(), 0);
    // A device that does not answer: the command fails after the (shortened) time-out.
    m_pWrapper->SetTimeout(QD_CMW_GET_DETAIL_PACKET, 200);
    // No retry, so the failure comes after a single time-out of 200 ms.
    m_pWrapper->SetRetry(QD_CMW_GET_DETAIL_PACKET, 0);
    CQDCfgNIFInfo* pReporting = Record();
    CQDVariant address;
    address.SetString("127.0.0.1", QD_CHARSET_UTF8);
    pReporting->SetPropertyValue("IPAddress", address, true);
    pReporting->SetUnicast(true);
    EXPECT_EQ(Run("CommandFailureOnly", pReporting).strException, "");
    // The script passed an empty success name and only an error function; both are stored as
    // given.
    EXPECT_EQ(Str(Manager().LatestCommand().strCallbackName), "");
    EXPECT_EQ(Str(Manager().LatestCommand().strErrorCallbackName), "OnCommandFailed");
    // The first completion must come from the reporting command; the silent one started earlier
    // but adds nothing to the count.
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(Result(pReporting), "command failed");
    EXPECT_EQ(Result(pSilent), "");
    CQDCfgNIFInfo* pOperated = Record();
    EXPECT_EQ(Run("Operation", pOperated).strException, "");
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(Result(pOperated), "operated");
    // Nothing further arrives for the silent command.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The two are the failed command and the operation; a third would mean that the silent command
    // reported back after all.
    EXPECT_EQ(Manager().Completions(), 2);
}

TEST_F(CfgScriptFunctionsTest, ADeletedRecordLeavesNoCompletionBehind)
{
    CQDCfgNIFInfo* pRecord = Record();
    QDCFG_SCRIPT_COMPLETION completion;
    completion.strCallbackName = "OnRefreshed";
    // Put in by hand without starting a command, so no completion can take the entry and only the
    // record's end can remove it.
    m_pManager->GetScriptCompletions().Put(pRecord, QDCFG_SCRIPT_REFRESH_DATA, "Set", completion);
    EXPECT_EQ(m_pManager->GetScriptCompletions().GetCount(), 1);
    // The test destroys the record itself; if it stayed in the list, TearDown would destroy it a
    // second time.
    m_Records.clear();
    pRecord->Destroy(false);
    EXPECT_EQ(m_pManager->GetScriptCompletions().GetCount(), 0);
}
} // namespace

namespace
{
class CfgScriptFunctionsPortableTest : public CfgScriptFunctionsTest
{
protected:
    // Does not call the base SetUp, which would already start the manager on the ordinary
    // resources. The thread must therefore be started here too.
    void SetUp() override
    {
        Start(LinkedResourceRoot(m_Home.Path(), true));
        m_pManager->StartThread();
    }
};

TEST_F(CfgScriptFunctionsPortableTest, AppNameIsThePortableCaption)
{
    const std::string portable = Str(m_pManager->GetString("APP_CAPTION_PORTABLE"));
    // If both captions were the same text, the checks below would prove nothing.
    EXPECT_NE(portable, Str(m_pManager->GetString("APP_CAPTION")));
    EXPECT_EQ(Run("AppName", nullptr).strValue, portable);
    // The object name in front of the function, here Main, makes no difference to the result, and
    // neither call needs a record.
    EXPECT_EQ(Run("AppNameOfObject", nullptr).strValue, portable);
}
} // namespace
