// Tests of the device dialogs' script functions of the configuration operations, called from
// compiled scripts in a record's own dialog manager, and of the steps and completions they lead
// to: the built-in command against the simulated device, the data-set completions, the routing of
// operation results, and the certificate import to the fake USB plug-in's TFTP device.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "QDByteArray.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptParams.h"
#include "VLPort/USBPluginBinding.h"
#include "support/NIFRecordTestSupport.h"
#include "support/NIFSimulatorFixture.h"
#include "support/ScriptFixture.h"

namespace
{
// The simulated device and records whose settings dialogs hold the completion scripts; the
// manager's steps of other areas are recorded.
class ConfigManagerScriptTest : public CNIFSimulatorFixture
{
protected:
    // DialogEnds tells dialogs apart by these numbers alone, so a test that shows two dialogs
    // needs two different ones. Some tests derive more from kStateDialog; kStateDialog + 1 is 903,
    // the number of kSendDialog, so a test that uses it must not also show the send-progress
    // dialog.
    static constexpr DUI_PLATFORM_CONTROL kSettingsDialog = 901;
    static constexpr DUI_PLATFORM_CONTROL kStateDialog = 902;
    static constexpr DUI_PLATFORM_CONTROL kSendDialog = 903;

    // Call recording has to be on before a dialog ends, because DialogEnds finds its answers only
    // in the recorded platform calls. The calling scripts are compiled once into m_Scripts; the
    // completion scripts go into each record's own info set in ScriptRecord.
    ConfigManagerScriptTest()
    {
        m_Window.SetManager(&m_Manager);
        m_Platform.SetRecordCalls(true);
        CompileScripts(kScriptFunctionCalls, m_Scripts);
    }
    CQDCfgManagerBase* StartedManager() override { return &m_Manager; }
    void SetUp() override
    {
        CNIFSimulatorFixture::SetUp();
        m_Manager.StartThread();
    }
    // The record is taken from the manager and the callback threads are joined before the base
    // fixture tears down, so that no script is still working on a record at that point.
    void TearDown() override
    {
        m_Manager.SetSettingRecord(nullptr);
        // A completion may still be running in a record's dialog.
        m_Window.JoinCallbackThreads();
        CNIFSimulatorFixture::TearDown();
    }
    // A record whose settings dialog holds the completion scripts; bDevice: the simulated
    // device's, with its list information read.
    CQDCfgNIFInfo* ScriptRecord(bool bDevice)
    {
        CQDCfgNIFInfo* pRecord = nullptr;
        if (bDevice)
        {
            pRecord = Record();
        }
        else
        {
            // A record without the device is made directly from the API, so it has to be put into
            // the fixture's list and given its wrapper here.
            pRecord = static_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget());
            m_Records.push_back(pRecord);
            pRecord->SetQDCMWrapper(m_pWrapper.get());
        }
        pRecord->SetConfigManager(&m_Manager);
        CDUIInfoSet& detail = pRecord->GetDetailInfoSet();
        AddSetDocument(detail, "DataTypes", "<DataTypeList><DataType name=\"T_Text\" base=\"String\"/></DataTypeList>");
        AddSetDocument(detail, "SettingItems", kScriptSettingItems);
        // The completion scripts leave their arguments in these five values. They start empty
        // because the tests read an empty value as "the script has not run", and WaitValue polls
        // for the first non-empty one. A new completion script needs its own value here.
        SetListValues(detail, {{"Builtin", "String", ""},
                               {"Refreshed", "String", ""},
                               {"FailedSet", "String", ""},
                               {"FailedName", "String", ""},
                               {"Operated", "String", ""}});
        CompileScripts(kScriptCompletions, *detail.GetUIActions());
        // The reset comes last, when the info set holds its types, items, values and scripts,
        // since the tests then work through the record's dialog manager with exactly these.
        pRecord->ResetDUIManager();
        return pRecord;
    }
    // The record as the one being set, its settings dialog showing.
    CQDCfgNIFInfo* SettingRecord(bool bDevice)
    {
        CQDCfgNIFInfo* pRecord = ScriptRecord(bDevice);
        m_Manager.SetSettingRecord(pRecord);
        m_Manager.MarkShowing(m_Manager.DeviceSetting(), pRecord, QDCFG_EXEC_DEVICE_SETTING, kSettingsDialog);
        return pRecord;
    }
    // Runs a compiled script the way a dialog does, with a form context that carries the record's
    // dialog manager, the manager under test and the pane. A thrown exception does not leave the
    // method; its class name and code end up in the result, so an empty strException means the
    // script ran through.
    SScriptRun Run(const char* szFunction, CQDCfgNIFInfo* pRecord, CDUIPane* pPane = nullptr)
    {
        CDUIManager* pDialogs = pRecord != nullptr ? pRecord->GetDUIManager() : &m_NoRecordDialogs;
        CDUIScriptExtend form(pDialogs, &m_Manager, pPane);
        CQDScriptParams params;
        SScriptRun run;
        try
        {
            m_Scripts.FindByName(szFunction)->Run(&params, &m_Scripts, &form, pDialogs->GetExtendScriptParam());
            const CQDVariant& value = params.GetReturnValue();
            // A binary return value is turned into hex digits so that zero bytes and unprintable
            // bytes can be compared as text; other types are compared by their text form.
            run.strValue = value.GetType() == QD_VT_BINARY ? Hex(value.ToBinary(nullptr, 0)) : NIFText(value.ToString(""));
        }
        catch (EQDException* pException)
        {
            CatchScriptRun(pException, run);
        }
        return run;
    }
    // The function called directly with the arguments, for the record as user pointer.
    SScriptRun Call(const char* szFunction, const std::vector<CQDVariant>& args, CQDCfgNIFInfo* pRecord)
    {
        CQDScriptParams params;
        for (const CQDVariant& arg : args)
            *params.AddNew() = arg;
        SScriptRun run;
        try
        {
            m_Manager.CallFunction(szFunction, params, 0, pRecord);
            run.strValue = NIFText(params.GetReturnValue().ToString(""));
        }
        catch (EQDException* pException)
        {
            CatchScriptRun(pException, run);
        }
        return run;
    }
    // Writes the high half of each byte first, so 0x61 becomes "61". The byte is held unsigned to
    // keep the shifted index within 0 to 15: 0xFF gives index 15 twice and thus "FF".
    static std::string Hex(const CQDByteArray& bytes)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (int i = 0; i < bytes.GetSize(); ++i)
        {
            const unsigned char byte = bytes.GetData()[i];
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        return text;
    }
    // Reads the value from the record's dialog, not from its properties; PropertyText is the
    // counterpart for those. The name has to be one of the values set up in ScriptRecord.
    std::string Value(CQDCfgNIFInfo* pRecord, const char* szName)
    {
        CQDVariant value;
        pRecord->GetDUIManager()->GetIODatas()->Find(szName)->GetValue(value);
        return NIFText(value.ToString(""));
    }
    // Polls every 10 ms for at most 60 seconds. On a timeout it returns the empty text, so the
    // caller's comparison fails rather than the test hanging. It can only wait for a value that is
    // still empty; one filled earlier is returned without waiting for a change.
    std::string WaitValue(CQDCfgNIFInfo* pRecord, const char* szName)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Value(pRecord, szName).empty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The completion's script has ended with its thread.
        m_Window.JoinCallbackThreads();
        return Value(pRecord, szName);
    }
    void SetProperty(CQDCfgNIFInfo* pRecord, const char* szPath, const CQDVariant& value)
    {
        pRecord->SetPropertyValue(szPath, value, true);
    }
    // The lock covers both the search and the reading of the found property. "<missing>" keeps a
    // property that does not exist apart from one that exists with an empty value, a difference
    // the tests of the replaced rows and of the peculiar operation rely on.
    std::string PropertyText(CQDCfgNIFInfo* pRecord, const char* szPath)
    {
        CQDTargetLock lock(pRecord);
        CQDProperty* pProperty = pRecord->FindProperty(szPath, false);
        return pProperty == nullptr ? "<missing>" : NIFText(pProperty->ToString(""));
    }
    // The "EndDialog" calls the platform saw for the dialog, their results in order.
    std::vector<std::string> DialogEnds(DUI_PLATFORM_CONTROL hDialog)
    {
        std::vector<std::string> ends;
        // The comma belongs to the prefix so that one number cannot match the start of a longer
        // one. For "EndDialog(902,1)" the prefix is 14 characters long and the text 16, so one
        // character is cut out, the "1", and the closing bracket is dropped.
        const std::string prefix = "EndDialog(" + std::to_string(hDialog) + ",";
        for (const std::string& call : m_Platform.GetCalls())
        {
            if (call.rfind(prefix, 0) == 0)
                ends.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
        }
        return ends;
    }
    // Compares the whole text including the arguments, so "EndRecoveryPoint(true, 0)" does not
    // match the same step called with false. Events pile up until ClearEvents, so an old one still
    // counts.
    bool HasEvent(const std::string& strEvent)
    {
        for (const std::string& event : m_Manager.GetEvents())
        {
            if (event == strEvent)
                return true;
        }
        return false;
    }

    CScriptTestManager m_Manager;
    CQDScriptCollection m_Scripts;
    // Run falls back to this manager when it gets no record, as it needs some dialog manager for
    // the script's parameters.
    CDUIManager m_NoRecordDialogs;
};

// One call with a count the function refuses. Where a function is listed twice, the counts lie on
// either side of the accepted ones: ExtendExecPeculiarOperation refuses 0 and 4, while other tests
// call it with one, two and three arguments.
struct SCountCase
{
    const char* szFunction;
    int nArguments;
};

TEST_F(ConfigManagerScriptTest, AWrongArgumentCountStopsTheScriptAndChangesNothing)
{
    // A device is being set here so that the count is the only thing wrong with the calls. Without
    // one, several of these functions end with EQDNullObjectException even when their arguments
    // are right.
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    const std::vector<SCountCase> cases = {
        {"ExtendFactReset", 2},         {"ExtendSetNewPassword", 0},       {"ExtendSetNewPassword", 2},
        {"ExtendEndDeviceSetting", 1},  {"ExtendExecBuiltinCommand", 3},   {"ExtendExecBuiltinCommand", 5},
        {"ExtendReplacePropertyInfo", 1}, {"ExtendReplacePropertyInfo", 4}, {"ExtendGetDeviceProperty", 0},
        {"ExtendGetDeviceProperty", 2}, {"ExtendResetScanFolder", 1},      {"ExtendSetOperatingIndex", 1},
        {"ExtendSetOperatingIndex", 3}, {"ExtendExecPeculiarOperation", 0}, {"ExtendExecPeculiarOperation", 4},
        {"ExtendTftpImportCertificate", 2}, {"ExtendTftpImportCertificate", 4}, {"ExtendIsSNMPv1v2Enable_RW", 1},
        {"ExtendGetLinkModeFlag", 1},   {"ExtendAddProperty", 1},          {"ExtendAddProperty", 3}};
    for (const SCountCase& c : cases)
    {
        // Every argument is the same property path. A function that acted before checking its
        // count could leave a trace under "Op.Value", which is looked for after the loop.
        std::vector<CQDVariant> args(static_cast<size_t>(c.nArguments), TextValue("Op.Value"));
        const SScriptRun run = Call(c.szFunction, args, pRecord);
        const std::string label = std::string(c.szFunction) + " with " + std::to_string(c.nArguments);
        EXPECT_EQ(run.strException, "EQDScriptException") << label;
        EXPECT_EQ(run.nCode, 3001) << label;
    }
    EXPECT_TRUE(m_Manager.GetRequests().empty());
    EXPECT_TRUE(m_Manager.GetEvents().empty());
    EXPECT_FALSE(m_Manager.IsNewPassword());
    EXPECT_STREQ(m_Manager.GetBuiltinCommand(), "");
    EXPECT_EQ(m_Manager.PeculiarOperation().GetLength(), 0);
    EXPECT_EQ(PropertyText(pRecord, "Op.Value"), "<missing>");
    // Compiled calls stop the same way.
    EXPECT_EQ(Run("FactResetTwoArguments", pRecord).nCode, 3001);
    EXPECT_EQ(Run("ReplaceOneArgument", pRecord).nCode, 3001);
    EXPECT_EQ(Run("ReplaceFourArguments", pRecord).nCode, 3001);
    EXPECT_EQ(Run("PeculiarWithoutArguments", pRecord).nCode, 3001);
    EXPECT_EQ(Run("ResetScanFolderWithArgument", pRecord).nCode, 3001);
    EXPECT_EQ(Run("BuiltinCommandThreeArguments", pRecord).nCode, 3001);
    EXPECT_TRUE(m_Manager.GetRequests().empty());
    EXPECT_TRUE(m_Manager.GetEvents().empty());
}

// A function that works on the device being set refuses a call while no device is being set
// (from the options dialog, say) and changes nothing.
TEST_F(ConfigManagerScriptTest, FunctionsOfTheDeviceBeingSetNeedOne)
{
    // The record has its dialog and scripts but is not handed to the manager as the setting
    // record. The arguments below are right in count, so the exception comes from the absent
    // device and not from the count check.
    CQDCfgNIFInfo* pRecord = ScriptRecord(false);
    const std::vector<std::pair<const char*, std::vector<CQDVariant>>> calls = {
        {"ExtendReplacePropertyInfo", {TextValue("Rows"), TextValue("List")}},
        {"ExtendGetDeviceProperty", {TextValue("Probe.Value")}},
        {"ExtendSetOperatingIndex", {TextValue("Op.Index"), IntValue(1)}},
        {"ExtendExecPeculiarOperation", {TextValue("ClearFax"), TextValue("Op.Value"), IntValue(1)}},
        {"ExtendTftpImportCertificate", {TextValue("/nonexistent"), IntValue(1), TextValue("")}},
        {"ExtendIsSNMPv1v2Enable_RW", {}},
        {"ExtendAddProperty", {TextValue("Op.Flag"), IntValue(1)}}};
    for (const auto& call : calls)
    {
        const SScriptRun run = Call(call.first, call.second, pRecord);
        EXPECT_EQ(run.strException, "EQDNullObjectException") << call.first;
    }
    EXPECT_TRUE(m_Manager.GetRequests().empty());
    EXPECT_EQ(m_Manager.PeculiarOperation().GetLength(), 0);
    // The built-in command needs the calling dialog's record: without one its request is not posted.
    EXPECT_EQ(Call("ExtendExecBuiltinCommand", {TextValue("Cmd"), TextValue("p"), IntValue(0), TextValue("Cb")}, nullptr)
                  .strException,
              "EQDNullObjectException");
    // The command text is stored before the record is needed, so it has changed although the call
    // failed. Only the request is held back, and that is what keeps the command from being
    // started.
    EXPECT_STREQ(m_Manager.GetBuiltinCommand(), "Cmd");
    EXPECT_TRUE(m_Manager.GetRequests().empty());
}

// Here the manager only records the requests, so each hand-over can be checked by what it stored
// and what it would have posted, without any step running.
TEST_F(ConfigManagerScriptTest, HandOversPostTheirRequests)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    EXPECT_EQ(Run("FactResetDefault", pRecord).strException, "");
    EXPECT_EQ(Run("FactResetTwo", pRecord).strException, "");
    EXPECT_EQ(m_Manager.GetEvents(), (std::vector<std::string>{"PostStartExtendFactReset(1)", "PostStartExtendFactReset(2)"}));

    // Only the address of the pane matters: it has to come back in the stored callback, so that
    // the completion can later be tied to the pane that made the call.
    CDUIPane pane;
    EXPECT_EQ(Run("BuiltinCommand", pRecord, &pane).strException, "");
    EXPECT_STREQ(m_Manager.GetBuiltinCommand(), "ResetScanFolder");
    EXPECT_STREQ(m_Manager.GetBuiltinCommandParam(), "param");
    EXPECT_TRUE(m_Manager.GetBuiltinCommandFlag());
    EXPECT_EQ(m_Manager.BuiltinCallback().pPane, &pane);
    EXPECT_EQ(NIFText(m_Manager.BuiltinCallback().strCallbackName), "OnBuiltin");
    // The built-in command has a single callback name and no error callback. Its failures are
    // reported to the same script, as a negative result.
    EXPECT_EQ(m_Manager.BuiltinCallback().strErrorCallbackName.GetLength(), 0);
    // Called without a context: no pane.
    EXPECT_EQ(Call("ExtendExecBuiltinCommand", {TextValue("Cmd"), TextValue(""), IntValue(0), TextValue("Cb")}, pRecord)
                  .strException,
              "");
    // The second call replaces everything the first one stored: the pane goes back to null and the
    // flag from true to false. Nothing of an earlier call may remain in the callback.
    EXPECT_EQ(m_Manager.BuiltinCallback().pPane, nullptr);
    EXPECT_FALSE(m_Manager.GetBuiltinCommandFlag());

    EXPECT_EQ(Run("ResetScanFolder", pRecord).strException, "");
    EXPECT_EQ(Run("Peculiar", pRecord).strException, "");
    EXPECT_EQ(Run("PeculiarTwoArguments", pRecord).strException, "");
    // With one or two arguments no property is written. Only the third argument supplies the value
    // for the path in the second, which is why the property appears after the next call.
    EXPECT_EQ(PropertyText(pRecord, "Op.Value"), "<missing>");
    EXPECT_EQ(NIFText(m_Manager.PeculiarOperation()), "ClearFax");
    EXPECT_EQ(Run("PeculiarThreeArguments", pRecord).strException, "");
    // 70000 does not fit into 16 bits. If the value were cut to that width on its way, the text
    // would be 4464.
    EXPECT_EQ(PropertyText(pRecord, "Op.Value"), "70000");
    // The two built-in commands give 10 and 10, the scan-folder reset 14 and the three peculiar
    // operations 15 each. The factory resets are absent because they are seen as events, not as
    // requests.
    EXPECT_EQ(m_Manager.GetRequests(), (std::vector<int>{10, 10, 14, 15, 15, 15}));

    // The functions from here on work at once on the manager or the record, so their effect can be
    // read right after the call.
    EXPECT_EQ(Run("NewPassword", pRecord).strException, "");
    EXPECT_TRUE(m_Manager.IsNewPassword());
    EXPECT_EQ(NIFText(m_Manager.GetNewPassword()), "secret");
    EXPECT_EQ(Run("OperatingIndex", pRecord).strException, "");
    EXPECT_EQ(PropertyText(pRecord, "Op.Index"), "4");
    EXPECT_EQ(Run("AddProperty", pRecord).strException, "");
    EXPECT_EQ(PropertyText(pRecord, "Op.Flag"), "true");
    EXPECT_EQ(Run("LinkMode", pRecord).strValue, "false");

    // The two factory-reset events are still in the list and would spoil the exact comparison at
    // the end of the test.
    m_Manager.ClearEvents();
    // Ending the settings from a script closes the settings dialog with 1 and reports the end with
    // false. The end after a peculiar operation, in contrast, is reported with true.
    EXPECT_EQ(Run("EndSetting", pRecord).strException, "");
    EXPECT_FALSE(m_Manager.DeviceSetting().IsShowing());
    EXPECT_EQ(DialogEnds(kSettingsDialog), (std::vector<std::string>{"1"}));
    EXPECT_EQ(m_Manager.GetEvents(), (std::vector<std::string>{"OnEndDeviceSetting(false)"}));
}

// The requests come back on the callback road to the steps that show the state dialog in their
// mode over the settings dialog.
TEST_F(ConfigManagerScriptTest, RequestsReachTheirStepsOverTheCallbackRoad)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    // From here requests are really posted and not just recorded, so the steps run later and the
    // test has to wait for their events. Request 10 leads to the state dialog in mode 4, 14 to
    // mode 7 and 15 to mode 8.
    m_Manager.SetPostRequests(true);
    EXPECT_EQ(Run("BuiltinCommand", pRecord).strException, "");
    EXPECT_EQ(Run("ResetScanFolder", pRecord).strException, "");
    EXPECT_EQ(Run("Peculiar", pRecord).strException, "");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_Manager.GetEvents().size() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> events = m_Manager.GetEvents();
    // Sorting takes the order of arrival out of the comparison; the test only claims that each of
    // the three steps came exactly once by then.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"ShowShowState(4, settings)", "ShowShowState(7, settings)",
                                                "ShowShowState(8, settings)"}));
}

// The scan-folder reset and the peculiar operation first write the dialog's values into the record.
TEST_F(ConfigManagerScriptTest, HandOversToTheSendCommitTheDialogFirst)
{
    for (const char* function : {"ResetScanFolder", "PeculiarTwoArguments"})
    {
        // Each function gets a fresh record, since the value written by the first would otherwise
        // satisfy the check for the second.
        CQDCfgNIFInfo* pRecord = SettingRecord(false);
        // The text goes only into the dialog's value. The record's info set still holds the empty
        // value from ScriptRecord, so finding "typed" there proves that the function committed the
        // dialog.
        pRecord->GetDUIManager()->GetIODatas()->Find("Refreshed")->SetValue(TextValue("typed"));
        EXPECT_EQ(Run(function, pRecord).strException, "") << function;
        CQDVariant written;
        // Starts at a value other than the expected 0, so the check passes only if GetData has set
        // it.
        int status = -1;
        pRecord->GetDetailInfoSet().GetData("Refreshed", written, &status);
        EXPECT_EQ(status, 0) << function;
        EXPECT_EQ(NIFText(written.ToString("")), "typed") << function;
    }
}

TEST_F(ConfigManagerScriptTest, DevicePropertyIsTheValuesBytes)
{
    // The four checks share one record and build on each other. The first needs "Probe.Value" not
    // to exist yet, so it has to stay ahead of the SetProperty calls.
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    // A missing property and an empty one both give four FF bytes, so a script cannot tell them
    // apart by the result.
    EXPECT_EQ(Run("DeviceProperty", pRecord).strValue, "FFFFFFFF");
    SetProperty(pRecord, "Probe.Value", TextValue(""));
    EXPECT_EQ(Run("DeviceProperty", pRecord).strValue, "FFFFFFFF");
    SetProperty(pRecord, "Probe.Value", IntValue(5));
    // An integer comes as its four bytes with the lowest first, so 5 is 05 00 00 00. Text comes as
    // its bare characters without a closing zero: "ab" is 61 62.
    EXPECT_EQ(Run("DeviceProperty", pRecord).strValue, "05000000");
    SetProperty(pRecord, "Probe.Value", TextValue("ab"));
    EXPECT_EQ(Run("DeviceProperty", pRecord).strValue, "6162");
}

struct SSNMPCase
{
    const char* szLabel;
    int nFlag;    // -1 missing, 0 false, 1 true, 2 an integer
    int nEnable;  // -1 missing, else the value
    // Either the text of the returned value or, for a call that stops, the name of the exception
    // class.
    const char* szResult;
};

// The rule behind the table: the result is true when the flag is true and the enable value is
// either missing or exactly 1. A missing or false flag gives false, enable values 0 and 2 also
// give false, and a flag that is not a bool stops the script.
TEST_F(ConfigManagerScriptTest, SNMPv1v2WritingDependsOnBothFlags)
{
    const std::vector<SSNMPCase> cases = {
        {"no flag", -1, 1, "false"},          {"flag false", 0, 1, "false"},
        {"flag true, no enable", 1, -1, "true"}, {"flag true, enable 1", 1, 1, "true"},
        {"flag true, enable 0", 1, 0, "false"}, {"flag true, enable 2", 1, 2, "false"},
        {"flag not a bool", 2, 1, "EQDInvalidCallException"}};
    for (const SSNMPCase& c : cases)
    {
        CQDCfgNIFInfo* pRecord = SettingRecord(false);
        if (c.nFlag >= 0)
        {
            CQDVariant flag;
            // The integer 1 would count as true if it were converted. The case shows that the type
            // of the flag is checked and not just its value.
            if (c.nFlag == 2)
                flag.SetInt(1);
            else
                flag.SetBool(c.nFlag == 1);
            SetProperty(pRecord, "SNMPFlag", flag);
        }
        if (c.nEnable >= 0)
        {
            SetProperty(pRecord, "QDPC.00_0019.EnableSNMPv1v2", IntValue(c.nEnable));
        }
        else
        {
            // The definitions give a record the value; this device has none of its QDPC values.
            CQDTargetLock lock(pRecord);
            // Removing the top of the branch takes the enable value away with it. The lock ends
            // with this block, before the function is called.
            pRecord->GetRootProperty()->RemoveChild("QDPC");
        }
        const SScriptRun run = Call("ExtendIsSNMPv1v2Enable_RW", {}, pRecord);
        EXPECT_EQ(run.strException.empty() ? run.strValue : run.strException, c.szResult) << c.szLabel;
    }
}

// Each row under "Rows" becomes an entry under "List" numbered from 1, with the row's old name
// kept in "Index". The order is by number and not by text: ascending gives 3, 7, 10, where a text
// sort would put "10" first. "Kept" and the default leave the rows in the order they were created,
// 7, 3, 10.
TEST_F(ConfigManagerScriptTest, ReplacedRowsBecomeANumberedList)
{
    struct SOrderCase
    {
        const char* szFunction;
        std::vector<std::string> indexes;
    };
    const std::vector<SOrderCase> cases = {{"ReplaceAscending", {"3", "7", "10"}},
                                           {"ReplaceDescending", {"10", "7", "3"}},
                                           {"ReplaceKept", {"7", "3", "10"}},
                                           {"ReplaceDefault", {"7", "3", "10"}}};
    for (const SOrderCase& c : cases)
    {
        CQDCfgNIFInfo* pRecord = SettingRecord(false);
        for (const char* row : {"7", "3", "10"})
        {
            SetProperty(pRecord, (std::string("Rows.") + row + ".Name").c_str(), TextValue(row));
            SetProperty(pRecord, (std::string("Rows.") + row).c_str(), TextValue("row value"));
        }
        // A value two levels below the row shows that the whole subtree is copied and not just the
        // direct children.
        SetProperty(pRecord, "Rows.3.Sub.Deep", IntValue(33));
        // An entry above the new count stays as it was.
        SetProperty(pRecord, "List.4.Name", TextValue("old"));
        // The result is the number of entries written, so with three rows the entries are List.1
        // to List.3 and List.4 lies beyond them.
        EXPECT_EQ(Run(c.szFunction, pRecord).strValue, "3") << c.szFunction;
        for (size_t n = 0; n < c.indexes.size(); ++n)
        {
            const std::string entry = "List." + std::to_string(n + 1);
            EXPECT_EQ(PropertyText(pRecord, (entry + ".Index").c_str()), c.indexes[n]) << c.szFunction << " " << entry;
            EXPECT_EQ(PropertyText(pRecord, (entry + ".Name").c_str()), c.indexes[n]) << c.szFunction << " " << entry;
            // The row's own value is not copied, and nothing copied counts as a change.
            EXPECT_EQ(PropertyText(pRecord, entry.c_str()), "") << c.szFunction << " " << entry;
            // IsModifyTree covers the entry and everything below it. The lock is taken after the
            // PropertyText calls, which lock for themselves, and is released at the end of each
            // round.
            CQDTargetLock lock(pRecord);
            EXPECT_FALSE(pRecord->FindProperty(entry.c_str(), false)->IsModifyTree()) << c.szFunction << " " << entry;
        }
        // Finds the entry that row 3 has become. Ascending puts it first, List.1; descending last,
        // List.3; in the kept order 7, 3, 10 neither end matches and it is List.2.
        const std::string deep = std::string("List.") + (c.indexes[0] == "3" ? "1" : c.indexes[2] == "3" ? "3" : "2") +
                                 ".Sub.Deep";
        EXPECT_EQ(PropertyText(pRecord, deep.c_str()), "33") << c.szFunction;
        EXPECT_EQ(PropertyText(pRecord, "List.4.Name"), "old") << c.szFunction;
    }
}

// Separates the two results that write no entry: -1 is a refusal, for a missing source or a target
// that overlaps it, and 0 is a successful copy of nothing.
TEST_F(ConfigManagerScriptTest, ReplaceFailsForAMissingSourceAndACopyOverItself)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    EXPECT_EQ(Run("ReplaceMissing", pRecord).strValue, "-1");
    for (const char* row : {"7", "2", "1"})
        SetProperty(pRecord, (std::string("Rows.") + row + ".Name").c_str(), TextValue(row));
    // The entries would lie inside the rows they copy, or be the rows themselves.
    EXPECT_EQ(Run("ReplaceIntoItsRow", pRecord).strValue, "-1");
    // Three rows would be written as Rows.1 to Rows.3, and rows 1 and 2 are sources themselves.
    // The copy is therefore refused as a whole, and the names checked below are still the original
    // ones.
    EXPECT_EQ(Run("ReplaceOverItsSource", pRecord).strValue, "-1");
    EXPECT_EQ(PropertyText(pRecord, "Rows.7.Name"), "7");
    EXPECT_EQ(PropertyText(pRecord, "Rows.2.Name"), "2");
    // A source without rows writes none.
    SetProperty(pRecord, "Empty", TextValue("x"));
    EXPECT_EQ(Call("ExtendReplacePropertyInfo", {TextValue("Empty"), TextValue("List")}, pRecord).strValue, "0");
}

// The built-in command against the simulated device: the command runs on the calling thread with
// no further request, the state dialog ends with 1 and the callback script receives the result.
TEST_F(ConfigManagerScriptTest, BuiltinCommandResultReachesTheCallbackScript)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(true);
    CDUIPane pane;
    ASSERT_EQ(Run("BuiltinCommand", pRecord, &pane).strException, "");
    EXPECT_EQ(m_Manager.GetRequests(), (std::vector<int>{10}));
    // The request was only recorded, so the test starts the step itself. Showing the state dialog
    // is recorded too, which is why MarkShowing has to put the dialog in place before
    // ChoiceExecCommand runs the command under it.
    m_Manager.StartExtendExecBuiltinCommand();
    EXPECT_TRUE(HasEvent("ShowShowState(4, settings)"));
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog);
    m_Manager.ChoiceExecCommand();
    // What the device's answer left in "OperationResult" is what the script receives.
    const std::string result = WaitValue(pRecord, "Builtin");
    // The expected value is read from the record and not written as a number, so the test does not
    // depend on which result the simulated device gives.
    EXPECT_EQ(result, PropertyText(pRecord, "OperationResult"));
    EXPECT_EQ(DialogEnds(kStateDialog), (std::vector<std::string>{"1"}));
    EXPECT_EQ(m_Manager.GetRequests(), (std::vector<int>{10}));
    EXPECT_TRUE(m_Manager.DeviceSetting().IsShowing());
    // A result of 3 reaches the script as such.
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog + 1);
    m_Manager.Callbacks().OnExecBuiltInCommand(pRecord, 3);
    EXPECT_EQ(Value(pRecord, "Builtin"), "3");
    // The dialog ends with 1 for a result of 3 as well. The number is meant for the script and
    // does not decide how the state dialog ends.
    EXPECT_EQ(DialogEnds(kStateDialog + 1), (std::vector<std::string>{"1"}));
}

// A failed command ends the state dialog with -1; the callback script (not an error script)
// receives -99.
TEST_F(ConfigManagerScriptTest, BuiltinCommandFailureEndsTheStateDialogAndReportsMinus99)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    ASSERT_EQ(Run("BuiltinCommand", pRecord).strException, "");
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog);
    // The failure is reported directly to the completion, so no device is needed. The settings
    // dialog has to stay open, as the script that receives the -99 runs in it.
    m_Manager.Callbacks().OnExecBuiltInCommandException(pRecord, -99);
    EXPECT_EQ(Value(pRecord, "Builtin"), "-99");
    EXPECT_EQ(DialogEnds(kStateDialog), (std::vector<std::string>{"-1"}));
    EXPECT_TRUE(m_Manager.DeviceSetting().IsShowing());
}

// Without a device being set (the operation ended meanwhile) the state dialog does not wait for a
// command that cannot run.
TEST_F(ConfigManagerScriptTest, BuiltinCommandWithoutTheDeviceEndsTheStateDialog)
{
    // The record is not handed to the manager, which is the state after the setting has ended
    // while the state dialog was still coming up.
    CQDCfgNIFInfo* pRecord = ScriptRecord(false);
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog);
    m_Manager.ChoiceExecCommand();
    EXPECT_EQ(DialogEnds(kStateDialog), (std::vector<std::string>{"-1"}));
    EXPECT_TRUE(m_Manager.GetRequests().empty());
}

TEST_F(ConfigManagerScriptTest, CompletionsRunNothingOutsideTheRecordsOpenSettingsDialog)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    // The second record has the same completion scripts and values, so its empty "Builtin" shows
    // that no script ran there either, not that there was none to run.
    CQDCfgNIFInfo* pOther = ScriptRecord(false);
    ASSERT_EQ(Run("BuiltinCommand", pRecord).strException, "");
    // Another record's completion: the state dialog ends, no script runs.
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog);
    m_Manager.Callbacks().OnExecBuiltInCommand(pOther, 3);
    EXPECT_EQ(DialogEnds(kStateDialog), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Value(pRecord, "Builtin"), "");
    EXPECT_EQ(Value(pOther, "Builtin"), "");
    // The settings dialog closed meanwhile: only the state dialog ends.
    m_Manager.DeviceSetting().EndDialog(0);
    m_Manager.MarkShowing(m_Manager.ShowState(), pRecord, QDCFG_EXEC_BUILTIN_COMMAND, kStateDialog + 10);
    m_Manager.Callbacks().OnExecBuiltInCommand(pRecord, 3);
    EXPECT_EQ(DialogEnds(kStateDialog + 10), (std::vector<std::string>{"1"}));
    // This check carries weight only because the first half of the test left the value empty.
    EXPECT_EQ(Value(pRecord, "Builtin"), "");
}

TEST_F(ConfigManagerScriptTest, DataSetCompletionsRunTheNamedScripts)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    // Registers a completion as a script's own call would. An entry is found by record, kind and
    // data-set name together, so a command and a refresh of the same set are separate entries.
    auto put = [&](int kind, const char* set, const char* done, const char* failed) {
        QDCFG_SCRIPT_COMPLETION completion;
        completion.strCallbackName = done;
        completion.strErrorCallbackName = failed;
        m_Manager.GetScriptCompletions().Put(pRecord, kind, set, completion);
    };
    EQDTimeoutException timeout("QDCMWrapper", "QDCMNIFInfo", 1);
    put(QDCFG_SCRIPT_EXEC_COMMAND, "GetTCPIP", "OnRefreshed", "OnFailed");
    // The error script receives the name of the set and the class name of the exception, and the
    // success script is not run as well.
    m_Manager.Callbacks().OnExecCommandException(pRecord, "GetTCPIP", &timeout);
    EXPECT_EQ(Value(pRecord, "FailedSet"), "GetTCPIP");
    EXPECT_EQ(Value(pRecord, "FailedName"), "EQDTimeoutException");
    EXPECT_EQ(Value(pRecord, "Refreshed"), "");
    // The entry was taken: a second report of the same command runs nothing.
    put(QDCFG_SCRIPT_REFRESH_DATA, "GetTCPIP", "OnRefreshed", "");
    // The error callback name is empty, so the failure runs no script, yet it still uses up the
    // entry. The success report that follows finds nothing, and "Refreshed" stays empty.
    m_Manager.Callbacks().OnRefreshDataException(pRecord, "GetTCPIP", &timeout);
    m_Manager.Callbacks().OnRefreshData(pRecord, "GetTCPIP");
    EXPECT_EQ(Value(pRecord, "Refreshed"), "");
    put(QDCFG_SCRIPT_REFRESH_DATA, "GetTCPIP", "OnRefreshed", "");
    m_Manager.Callbacks().OnRefreshData(pRecord, "GetTCPIP");
    EXPECT_EQ(Value(pRecord, "Refreshed"), "GetTCPIP");
    put(QDCFG_SCRIPT_EXEC_COMMAND, "SetX", "", "OnFailed");
    m_Manager.Callbacks().OnExecCommand(pRecord, "SetX");
    // An empty success name is allowed. The report removes the entry without running anything, so
    // no completion is left to answer a later command.
    EXPECT_EQ(m_Manager.GetScriptCompletions().GetCount(), 0);
}

// A refresh started by the dialog's script against the simulated device comes back to the
// record's success script.
TEST_F(ConfigManagerScriptTest, RefreshOfTheDeviceComesBackToItsScript)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(true);
    ASSERT_EQ(Run("Refresh", pRecord).strException, "");
    const std::string refreshed = WaitValue(pRecord, "Refreshed");
    const std::string failed = Value(pRecord, "FailedName");
    // If the refresh fails, WaitValue runs into its timeout, and the name of the exception is then
    // shown with the failed comparison.
    EXPECT_EQ(refreshed, "GetTCPIP") << failed;
    EXPECT_EQ(failed, "");
}

struct SOperationCase
{
    const char* szLabel;
    long lResult;
    bool bPolling;   // closing the send-progress dialog starts the reboot polling
    bool bRecovery;  // the recovery point ends as done
};

// The peculiar operation ends under the send-progress dialog: only 1 succeeds; the accepted report
// is progress only.
TEST_F(ConfigManagerScriptTest, PeculiarOperationOnlySucceedsWithResultOne)
{
    const std::vector<SOperationCase> cases = {{"done", 1, true, true},
                                               {"other result", 2, false, false},
                                               {"failed", -99, false, false}};
    for (const SOperationCase& c : cases)
    {
        // Unlike SettingRecord this leaves the settings dialog closed; the send-progress dialog is
        // the only one marked as showing in this test.
        CQDCfgNIFInfo* pRecord = ScriptRecord(false);
        m_Manager.SetSettingRecord(pRecord);
        m_Manager.SetExecMode(QDCFG_EXEC_PECULIAR_OPERATION);
        m_Manager.MarkShowing(m_Manager.SendProgress(), pRecord, QDCFG_EXEC_PECULIAR_OPERATION, kSendDialog);
        // All cases share one manager. Without clearing, HasEvent could find the polling event of
        // the first case while checking the others.
        m_Manager.ClearEvents();
        // A report of 0 comes first in every case and must trigger nothing. The recovery point
        // ends only with the second report.
        m_Manager.Callbacks().OnExecOperation(pRecord, 0);
        EXPECT_TRUE(m_Manager.GetEvents().empty()) << c.szLabel;
        m_Manager.Callbacks().OnExecOperation(pRecord, c.lResult);
        EXPECT_EQ(HasEvent(std::string("EndRecoveryPoint(") + (c.bRecovery ? "true" : "false") + ", 0)"), true)
            << c.szLabel;
        // The reboot polling hangs on the closing of the dialog, not on the result itself. The
        // device setting ends with true in each case, even after a failed operation.
        m_Manager.SendProgress().OnOK();
        EXPECT_EQ(HasEvent("StartRebootPolingForSettingNIF()"), c.bPolling) << c.szLabel;
        EXPECT_TRUE(HasEvent("OnEndDeviceSetting(true)")) << c.szLabel;
    }
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
}

// An operation result goes to what started it: a script's operation of the record to its script,
// whichever dialog shows; the peculiar operation to the send-progress dialog even with the
// settings dialog open.
TEST_F(ConfigManagerScriptTest, OperationResultsGoToWhatStartedThem)
{
    // The settings dialog is open in the whole test, so the dialog on the screen cannot be what
    // decides where a result goes.
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    QDCFG_SCRIPT_COMPLETION completion;
    completion.strCallbackName = "OnOperated";
    m_Manager.GetScriptCompletions().Put(pRecord, QDCFG_SCRIPT_EXEC_OPERATION, "", completion);
    m_Manager.SetExecMode(QDCFG_EXEC_PECULIAR_OPERATION);
    m_Manager.Callbacks().OnExecOperation(pRecord, 0);
    EXPECT_EQ(Value(pRecord, "Operated"), "");
    // A report of 0 must leave the entry in place. If it were taken here, the real result, 5,
    // would be treated as the peculiar operation's.
    EXPECT_EQ(m_Manager.GetScriptCompletions().GetCount(), 1);
    m_Manager.Callbacks().OnExecOperation(pRecord, 5);
    EXPECT_EQ(Value(pRecord, "Operated"), "5");
    EXPECT_TRUE(m_Manager.GetEvents().empty());
    // No script operation pending: the peculiar operation's end.
    m_Manager.Callbacks().OnExecOperation(pRecord, 1);
    EXPECT_TRUE(HasEvent("EndRecoveryPoint(true, 0)"));
    // Outside mode 8 a result nobody waits for changes nothing.
    m_Manager.ClearEvents();
    m_Manager.SetExecMode(QDCFG_EXEC_DEVICE_SETTING);
    m_Manager.Callbacks().OnExecOperation(pRecord, 1);
    EXPECT_TRUE(m_Manager.GetEvents().empty());
}

// A script's operation that the commit of a peculiar operation stopped reports nothing: the result
// that follows is the peculiar operation's.
TEST_F(ConfigManagerScriptTest, PeculiarOperationForgetsTheScriptOperationItStopped)
{
    CQDCfgNIFInfo* pRecord = SettingRecord(false);
    QDCFG_SCRIPT_COMPLETION completion;
    completion.strCallbackName = "OnOperated";
    m_Manager.GetScriptCompletions().Put(pRecord, QDCFG_SCRIPT_EXEC_OPERATION, "", completion);
    // The entry has to be pending before the script runs, since the call itself drops it. If it
    // remained, the following result of 1 would go to "OnOperated" and the recovery point would
    // stay open.
    ASSERT_EQ(Run("Peculiar", pRecord).strException, "");
    EXPECT_EQ(m_Manager.GetScriptCompletions().GetCount(), 0);
    m_Manager.SetExecMode(QDCFG_EXEC_PECULIAR_OPERATION);
    m_Manager.Callbacks().OnExecOperation(pRecord, 1);
    EXPECT_EQ(Value(pRecord, "Operated"), "");
    EXPECT_TRUE(HasEvent("EndRecoveryPoint(true, 0)"));
}
} // namespace

// ---- certificate import ---------------------------------------------------------------------------

namespace
{
// The same text goes to the plug-in's reset and into the record's "Device" property; the import
// finds its device only if both agree.
const char* const kUSBDevice = "Printer X:SN0001";
using FnReset = void (*)(const char*);
using FnSetTftp = void (*)(bool, uint16_t);
using FnGetFile = uint32_t (*)(uint8_t*, uint32_t, uint32_t*, uint32_t, uint32_t*);

// The configuration operations over the fake USB plug-in, whose TFTP device takes "cert.bin".
class ConfigManagerCertificateTest : public CCfgManagerFixture
{
protected:
    ConfigManagerCertificateTest()
    {
        m_Window.SetManager(&m_Manager);
    }
    CQDCfgManagerBase* StartedManager() override { return &m_Manager; }
    void SetUp() override
    {
        // The folder is set before the start, so that the fake plug-in is the one in use. Opening
        // the same file with dlopen gives the copy already loaded in the process, if there is one,
        // so the test's switches and the import share one state.
        vlq::CUSBPluginBinding::SetPluginFolder(std::string(QD_TEST_BINARY_DIR) + "/test-plugins/complete");
        Start();
        m_pLibrary = dlopen((std::string(QD_TEST_BINARY_DIR) + "/test-plugins/complete/USB_Comm_RQ.so").c_str(),
                            RTLD_NOW);
        // When this stops SetUp, TearDown still runs with the record and the library null, hence
        // the null checks there.
        ASSERT_NE(m_pLibrary, nullptr);
        reinterpret_cast<FnReset>(dlsym(m_pLibrary, "FakeRQ_Reset"))(kUSBDevice);
        m_pfnSetTftp = reinterpret_cast<FnSetTftp>(dlsym(m_pLibrary, "FakeRQ_SetTftpDevice"));
        m_pfnGetFile = reinterpret_cast<FnGetFile>(dlsym(m_pLibrary, "FakeRQ_GetTftpFile"));
        m_pfnSetTftp(true, 0);
        m_pRecord = static_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget());
        CQDVariant device;
        device.SetString(kUSBDevice, QD_CHARSET_UTF8);
        m_pRecord->SetPropertyValue("Device", device, true);
        m_Manager.SetSettingRecord(m_pRecord);
    }
    // Undoes SetUp in reverse: the manager lets go of the record before it is destroyed, and the
    // library is closed only after the stop. The plug-in folder is a static setting that would
    // otherwise carry over to later tests.
    void TearDown() override
    {
        m_Manager.SetSettingRecord(nullptr);
        if (m_pRecord != nullptr)
            m_pRecord->Destroy(false);
        Stop();
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
        vlq::CUSBPluginBinding::SetPluginFolder("");
    }
    std::string File(const std::string& name, size_t size, const std::string& folder = std::string())
    {
        std::string dir = m_Home.Path();
        if (!folder.empty())
        {
            dir += "/" + folder;
            mkdir(dir.c_str(), 0700);
        }
        const std::string path = dir + "/" + name;
        // An existing file of the same name is replaced, so each case gets exactly its own size.
        // The temporary stream is closed at the end of the statement, and the file is complete
        // when the path is returned.
        std::ofstream(path, std::ios::binary) << std::string(size, 'C');
        return path;
    }
    SScriptRun Import(const std::string& path, int kind, const std::string& password)
    {
        CQDScriptParams params;
        params.AddNew()->SetString(path.c_str(), QD_CHARSET_UTF8);
        params.AddNew()->SetInt(kind);
        params.AddNew()->SetString(password.c_str(), QD_CHARSET_UTF8);
        SScriptRun run;
        try
        {
            // The user pointer is null because the import takes its device from the manager's
            // setting record and not from the calling dialog's.
            m_Manager.CallFunction("ExtendTftpImportCertificate", params, 0, nullptr);
            run.strValue = NIFTextOf(params.GetReturnValue().ToString(""));
        }
        catch (EQDException* pException)
        {
            CatchScriptRun(pException, run);
        }
        return run;
    }
    static std::string NIFTextOf(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }
    // The size of what the device received; 0 when nothing.
    uint32_t Received()
    {
        // 74096 bytes hold the largest accepted file, 65534 bytes, together with what is sent
        // along with it.
        std::vector<uint8_t> buffer(70000 + 4096);
        uint32_t blocks[256];
        uint32_t count = 0;
        return m_pfnGetFile(buffer.data(), static_cast<uint32_t>(buffer.size()), blocks, 256, &count);
    }

    CScriptTestManager m_Manager;
    CQDCfgNIFInfo* m_pRecord = nullptr;
    void* m_pLibrary = nullptr;
    FnSetTftp m_pfnSetTftp = nullptr;
    FnGetFile m_pfnGetFile = nullptr;
};

struct SCertificateCase
{
    const char* szLabel;
    size_t nSize;
    const char* szFolder;
    int nKind;
    // The length of the password, which the test builds from that many letters; nDeviceError
    // likewise goes straight to the fake device, and 0 makes it accept the file.
    size_t nPassword;
    uint16_t nDeviceError;
    bool bDevice;
    const char* szResult;
    bool bSent;
};

// The pairs in the table mark the limits: 65534 bytes pass and 65535 give 5; a password of 254
// bytes passes and 255 give 99. A folder is refused for the end of its name, so "Tool.app" gives 5
// and "my.application" passes. Device errors are translated: 99 becomes 4, 96 becomes 1 and 102
// becomes 5.
TEST_F(ConfigManagerCertificateTest, ResultsOfTheImport)
{
    const std::vector<SCertificateCase> cases = {
        {"2 KB PEM", 2048, "", 1, 0, 0, true, "0", true},
        {"PKCS#12 with an empty password", 2048, "", 2, 0, 0, true, "0", true},
        {"PKCS#12 with a password", 2048, "", 2, 8, 0, true, "0", true},
        {"largest file", 65534, "", 1, 0, 0, true, "0", true},
        {"one byte more", 65535, "", 1, 0, 0, true, "5", false},
        {"inside an application bundle", 2048, "Tool.app", 1, 0, 0, true, "5", false},
        {"inside an installer package", 2048, "Setup.pkg", 1, 0, 0, true, "5", false},
        {"folder name merely containing .app", 2048, "my.application", 1, 0, 0, true, "0", true},
        {"kind 3", 2048, "", 3, 0, 0, true, "99", false},
        {"empty file", 0, "", 1, 0, 0, true, "99", false},
        {"device error 99", 2048, "", 1, 0, 99, true, "4", false},
        {"device error 96", 2048, "", 1, 0, 96, true, "1", false},
        {"device error 102", 2048, "", 1, 0, 102, true, "5", false},
        {"password of 254 bytes", 2048, "", 2, 254, 0, true, "0", true},
        {"password of 255 bytes", 2048, "", 2, 255, 0, true, "99", false},
        {"record without Device", 2048, "", 1, 0, 0, false, "99", false},
    };
    for (const SCertificateCase& c : cases)
    {
        // The reset drops what the previous case sent, so Received speaks of this case alone. The
        // device and its error are set up again after it.
        reinterpret_cast<FnReset>(dlsym(m_pLibrary, "FakeRQ_Reset"))(kUSBDevice);
        m_pfnSetTftp(true, c.nDeviceError);
        CQDVariant device;
        device.SetString(c.bDevice ? kUSBDevice : "", QD_CHARSET_UTF8);
        m_pRecord->SetPropertyValue("Device", device, true);
        const std::string path = File("cert.pem", c.nSize, c.szFolder);
        const SScriptRun run = Import(path, c.nKind, std::string(c.nPassword, 'p'));
        EXPECT_EQ(run.strException, "") << c.szLabel;
        EXPECT_EQ(run.strValue, c.szResult) << c.szLabel;
        // The comparison is strict because a sent certificate arrives with additional data around
        // it. For the empty file it reads 0 > 0, which is false as expected.
        EXPECT_EQ(Received() > c.nSize, c.bSent) << c.szLabel;
    }
}

// A file that cannot be opened is not given a result number: the exception passes through to the
// script. An empty file, which can be opened, returns 99 instead.
TEST_F(ConfigManagerCertificateTest, AMissingFileStopsTheScriptWithTheStreamsException)
{
    const SScriptRun run = Import(m_Home.Join("missing.pem"), 1, "");
    EXPECT_EQ(run.strException, "EQDOpenException");
    EXPECT_EQ(Received(), 0u);
}
} // namespace
