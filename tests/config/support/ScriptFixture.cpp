// config tests - support
// ScriptFixture: the configuration operations with recorded steps, and the scripts of the tests.
#include "ScriptFixture.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIScriptExtend.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"

// The calls under test, one script function each.
const char* const kScriptFunctionCalls = R"(
bool FactResetDefault() { ExtendFactReset(); return true; }
bool FactResetTwo() { ExtendFactReset(2); return true; }
bool FactResetTwoArguments() { ExtendFactReset(1, 2); return true; }
bool BuiltinCommand() { ExtendExecBuiltinCommand("ResetScanFolder", "param", true, "OnBuiltin"); return true; }
bool BuiltinCommandThreeArguments() { ExtendExecBuiltinCommand("ResetScanFolder", "p", true); return true; }
int ReplaceAscending() { return ExtendReplacePropertyInfo("Rows", "List", 1); }
int ReplaceDescending() { return ExtendReplacePropertyInfo("Rows", "List", 2); }
int ReplaceKept() { return ExtendReplacePropertyInfo("Rows", "List", 0); }
int ReplaceDefault() { return Device.ExtendReplacePropertyInfo("Rows", "List"); }
int ReplaceMissing() { return ExtendReplacePropertyInfo("NoRows", "List", 1); }
int ReplaceIntoItsRow() { return ExtendReplacePropertyInfo("Rows", "Rows.7.Copy", 1); }
int ReplaceOverItsSource() { return ExtendReplacePropertyInfo("Rows", "Rows", 1); }
bool ReplaceOneArgument() { ExtendReplacePropertyInfo("Rows"); return true; }
bool ReplaceFourArguments() { ExtendReplacePropertyInfo("Rows", "List", 1, 2); return true; }
binary DeviceProperty() { return ExtendGetDeviceProperty("Probe.Value"); }
bool SNMPWritable() { return ExtendIsSNMPv1v2Enable_RW(); }
bool LinkMode() { return Main.ExtendGetLinkModeFlag(); }
bool Peculiar() { ExtendExecPeculiarOperation("ClearFax"); return true; }
bool PeculiarTwoArguments() { ExtendExecPeculiarOperation("ClearFax", "Op.Value"); return true; }
bool PeculiarThreeArguments() { ExtendExecPeculiarOperation("ClearFax", "Op.Value", 70000); return true; }
bool PeculiarWithoutArguments() { ExtendExecPeculiarOperation(); return true; }
bool ResetScanFolder() { ExtendResetScanFolder(); return true; }
bool ResetScanFolderWithArgument() { ExtendResetScanFolder(1); return true; }
bool NewPassword() { ExtendSetNewPassword("secret"); return true; }
bool EndSetting() { ExtendEndDeviceSetting(); return true; }
bool OperatingIndex() { ExtendSetOperatingIndex("Op.Index", 4); return true; }
bool AddProperty() { ExtendAddProperty("Op.Flag", true); return true; }
bool Refresh() { ExtendRefreshData("GetTCPIP", "OnRefreshed", "OnFailed"); return true; }
bool Operation() { ExtendExecOperation("ResetScanFolder", "OnOperated"); return true; }
)";

// The completion scripts of the records' own settings dialogs: each leaves its arguments in "Result".
const char* const kScriptCompletions = R"(
bool OnBuiltin(long result) { IODatas.Builtin.SetValue(result); return true; }
bool OnRefreshed(string dataSet) { IODatas.Refreshed.SetValue(dataSet); return true; }
bool OnFailed(string dataSet, string name) { IODatas.FailedSet.SetValue(dataSet); IODatas.FailedName.SetValue(name); return true; }
bool OnOperated(long result) { IODatas.Operated.SetValue(result); return true; }
)";

// One text item for each value the completion scripts assign through IODatas, so the names here
// must match those in kScriptCompletions. OnFailed fills two of them, FailedSet and FailedName;
// the other completions fill one each.
const char* const kScriptSettingItems = R"(<SettingItemList>
  <IOData name="Builtin" dataType="T_Text"/>
  <IOData name="Refreshed" dataType="T_Text"/>
  <IOData name="FailedSet" dataType="T_Text"/>
  <IOData name="FailedName" dataType="T_Text"/>
  <IOData name="Operated" dataType="T_Text"/>
</SettingItemList>)";

// Hands the text to the compiler through a memory stream and leaves the result in the caller's
// collection. The source must be a zero-terminated string, since its length is taken with strlen.
// Nothing is caught here.
void CompileScripts(const char* source, CQDScriptCollection& collection)
{
    CQDStringStream stream;
    stream.Open(1);
    stream.Write(source, static_cast<int>(std::strlen(source)));
    // Writing is finished and the stream closed before the compiler gets it.
    stream.Close();
    CQDScriptCompiler compiler;
    compiler.Compile("config-script", &stream, &collection);
}

// Leaves strValue as it was and changes nCode only for a script exception. The caller must not use
// pException afterwards, because it is released here.
void CatchScriptRun(EQDException* pException, SScriptRun& run)
{
    const CQDString name = pException->GetName();
    // Copies by pointer and length into the run's own string, so the text outlives both the local
    // name and the exception.
    run.strException.assign(name.GetBuffer(), static_cast<size_t>(name.GetLength()));
    // Any other EQDException carries no script code; a fresh SScriptRun then keeps its 0.
    if (auto* pScript = dynamic_cast<EQDScriptException*>(pException))
        run.nCode = pScript->GetErrorCode();
    // Comes last, since the name and the code are read from the object before it goes.
    pException->Delete();
}

// ---- the manager --------------------------------------------------------------------------------

std::vector<std::string> CScriptTestManager::GetEvents()
{
    // The copy is made under the lock, so a test can examine it while other threads go on
    // recording.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void CScriptTestManager::ClearEvents()
{
    // Both lists are emptied under one lock, so no reader sees one cleared and the other still
    // filled.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
    m_Requests.clear();
}

// Codes stand in order of arrival, repeated ones included.
std::vector<int> CScriptTestManager::GetRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

// Takes the mutex itself, and it is not recursive, so a caller must not already hold it.
void CScriptTestManager::Record(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(strEvent);
}

// The owner and mode are set first, then the handle is passed on with a layout that holds only its
// initial values.
void CScriptTestManager::MarkShowing(CQDCfgDUIDialogLogics& logics, CQDCfgNIFInfo* pRecord, QDCFG_EXEC_MODE eMode,
                                     DUI_PLATFORM_CONTROL hDialog)
{
    logics.SetOwner(pRecord, eMode);
    DUI_CTRL_BASIC_LAYOUT_INFO info;
    InitDUICtrlBasicLayoutInfo(info);
    logics.SetupInfos(hDialog, info);
}

// The code is recorded whether or not it is posted. It goes to a list of its own, so its order
// relative to the events is not kept. With posting off, the function and its data are dropped.
void CScriptTestManager::PostRequest(int nRequestCode, QD_CALLBACK_FUNC pFunction, void* pData)
{
    {
        // The inner block ends the lock before the base class is called, so the mutex is not held
        // while the request is passed on.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(nRequestCode);
    }
    if (m_bPostRequests)
        CQDConfigManager::PostRequest(nRequestCode, pFunction, pData);
}

// The base class is not called, so the reset stops here; command 2 leaves
// "PostStartExtendFactReset(2)".
void CScriptTestManager::PostStartExtendFactReset(int nCommand)
{
    Record("PostStartExtendFactReset(" + std::to_string(nCommand) + ")");
}

void CScriptTestManager::ShowShowState(QDCFG_EXEC_MODE eMode, CQDCfgDUIDialogLogics* pParentPane)
{
    // The mode is written as its number. The settings mark appears only when the parent is this
    // manager's own settings dialog: mode 3 gives "ShowShowState(3, settings)", while another
    // parent or null gives "ShowShowState(3)".
    Record("ShowShowState(" + std::to_string(eMode) + (pParentPane == &m_DeviceSettingLogics ? ", settings)" : ")"));
}

void CScriptTestManager::OnEndDeviceSetting(bool bRemoveDetailInfo)
{
    Record(std::string("OnEndDeviceSetting(") + (bRemoveDetailInfo ? "true" : "false") + ")");
}

void CScriptTestManager::StartRebootPolingForSettingNIF() { Record("StartRebootPolingForSettingNIF()"); }

// Replaces the base step, so only the event is kept: success with ID 5 reads
// "EndRecoveryPoint(true, 5)".
void CScriptTestManager::EndRecoveryPoint(bool bSuccess, unsigned long ulID)
{
    Record(std::string("EndRecoveryPoint(") + (bSuccess ? "true" : "false") + ", " + std::to_string(ulID) + ")");
}

