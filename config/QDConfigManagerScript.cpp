// QDConfig - configuration
// QDConfigManagerScript: the operations that dialog scripts start: built-in commands, data-set
// completions, the peculiar operations and the scan-folder reset.
#include "DUIManager.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDException.h"
#include "QDScriptParams.h"
#include "QDTrace.h"

namespace
{
// Takes the operations that a dialog script starts from the posted request to the result. The Post
// methods hand a numbered request to RequestDispatcher, and the Start methods open the state
// dialog over the settings dialog in the matching mode. Results return through the On methods
// together with the record they belong to. A script waiting for one is called by
// RunCompletionScript, which first checks that the settings dialog still shows that record.
// Data-set commands and script operations find their callback in m_ScriptCompletions, while the
// built-in command has the single slot m_BuiltinCommandCallback. A peculiar operation has no
// script callback and ends in the progress display.
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";
// The device accepted an operation whose result is still to come.
constexpr long kOperationAccepted = 0;
// The peculiar operation's result of success, and the result of a failed or unanswered one.
constexpr long kOperationDone = 1;
constexpr long kOperationFailed = -99;

// A null text becomes an empty parameter instead of being left out, so the parameters after it
// keep their positions in the script's callback.
void AddText(CQDScriptParams& params, const char* szText)
{
    params.AddNew()->SetString(szText != nullptr ? szText : "", QD_CHARSET_UTF8);
}

// The script receives 32 bits, whatever the width of long on the platform; results such as 1 and
// -99 pass unchanged.
void AddLong(CQDScriptParams& params, long lValue) { params.AddNew()->SetLong(static_cast<int32_t>(lValue)); }
} // namespace

// ---- built-in command ---------------------------------------------------------------------------

void CQDConfigManager::PostStartExtendExecBuiltinCommand()
{
    // Nothing is shown or sent here. ExtendExecBuiltinCommand calls this last, because the later
    // steps read the command text and the callback from the manager's members.
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostStartExtendExecBuiltinCommand()");
    QD_WRAP_BEGIN
        PostRequest(10, RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

// Only the state dialog is opened here; ChoiceExecCommand is the step that hands the command text
// to the record.
void CQDConfigManager::StartExtendExecBuiltinCommand()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartExtendExecBuiltinCommand()");
    QD_WRAP_BEGIN
        ShowShowState(QDCFG_EXEC_BUILTIN_COMMAND, &m_DeviceSettingLogics);
    QD_WRAP_END(kModule, kFile)
}

// The number is what tells the dispatcher's requests apart: 5 here, against 10, 14 and 15 for the
// other requests of these operations. It must change together with the dispatcher.
void CQDConfigManager::PostChoiceExecCommand()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostChoiceExecCommand()");
    QD_WRAP_BEGIN
        PostRequest(5, RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

// Gives the stored command to the record being set and names this manager as the receiver of the
// result, which comes back through OnExecBuiltInCommand or OnExecBuiltInCommandException.
void CQDConfigManager::ChoiceExecCommand()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ChoiceExecCommand()");
    QD_WRAP_BEGIN
        CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo;
        if (pRecord == nullptr)
        {
            // The operation ended meanwhile: the state dialog must not wait for a command.
            if (m_ShowStateLogics.IsShowing())
                m_ShowStateLogics.EndDialog(-1);
            // No callback is run on this path; without a setting record RunCompletionScript would
            // refuse it anyway.
            return;
        }
        // The message comes before the command: should the record report its result from within
        // the call below, EndBuiltinCommand has already ended the dialog when the call returns.
        m_ShowStateLogics.ShowExecCommandMessage();
        pRecord->ExecBuiltInCommand(m_strBuiltinCommand.GetBuffer(), this);
    QD_WRAP_END(kModule, kFile)
}

// Shared end of success and failure. Only nDialogResult differs, 1 or -1, and it goes to the state
// dialog; the script gets the same callback either way and must judge by lResult.
void CQDConfigManager::EndBuiltinCommand(CQDCMNIFInfo* pNIFInfo, long lResult, int nDialogResult)
{
    // The state dialog ends whatever becomes of the script; a failure unlocks the settings dialog.
    m_ShowStateLogics.EndDialog(nDialogResult);
    CQDScriptParams params;
    AddLong(params, lResult);
    // The callback stays stored until the next built-in command replaces it. An empty callback
    // name is allowed and simply runs nothing.
    RunCompletionScript(pNIFInfo, m_BuiltinCommandCallback, m_BuiltinCommandCallback.strCallbackName, params, nullptr);
}

void CQDConfigManager::OnExecBuiltInCommand(CQDCMNIFInfo* pNIFInfo, long lResult)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnExecBuiltInCommand(CQDCMNIFInfo*, long)");
    QD_WRAP_BEGIN
        EndBuiltinCommand(pNIFInfo, lResult, 1);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnExecBuiltInCommandException(CQDCMNIFInfo* pNIFInfo, long lResult)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnExecBuiltInCommandException(CQDCMNIFInfo*, long)");
    QD_WRAP_BEGIN
        EndBuiltinCommand(pNIFInfo, lResult, -1);
    QD_WRAP_END(kModule, kFile)
}

// ---- the completion rule ------------------------------------------------------------------------

bool CQDConfigManager::RunCompletionScript(CQDCMNIFInfo* pNIFInfo, const QDCFG_SCRIPT_COMPLETION& completion,
                                           const CQDString& strScript, CQDScriptParams& params,
                                           const char* szRefreshDataSet)
{
    // The pane belongs to the settings dialog of the record the command ran on: a completion of
    // any other record, or one arriving after that dialog closed, runs nothing.
    if (!m_DeviceSettingLogics.IsShowing() || strScript.GetLength() == 0)
        return false;
    CQDCfgNIFInfo* pSetting = m_pSettingNIFInfo;
    // Records are compared by identity, as pointers of the base type that the reports carry.
    if (pNIFInfo == nullptr || pSetting == nullptr || static_cast<CQDCMNIFInfo*>(pSetting) != pNIFInfo)
        return false;
    CDUIManager* pDialogs = m_DeviceSettingLogics.GetDUIManager();
    if (pDialogs == nullptr)
        return false;
    // The refresh precedes the script, so that the callback works on the pane's new data. Callers
    // without a data set to reload pass null.
    if (szRefreshDataSet != nullptr)
        pDialogs->RefreshIOData(szRefreshDataSet);
    // A failure inside the script is the script's: the dialog manager reports it and answers false.
    pDialogs->ExecutePaneAction(completion.pPane, strScript.GetBuffer(), &params);
    // True says that the script was handed to the dialog manager, not that it succeeded.
    return true;
}

// ---- data-set commands --------------------------------------------------------------------------

void CQDConfigManager::CompleteDataSetCommand(CQDCMNIFInfo* pNIFInfo, int nKind, const char* szDataSetName,
                                              EQDException* pException)
{
    // The record, the kind and the data-set name together select the waiting completion, so a
    // refresh and a command on the same data set are not confused. A report that no script waits
    // for ends here.
    QDCFG_SCRIPT_COMPLETION completion;
    if (!m_ScriptCompletions.Take(pNIFInfo, nKind, szDataSetName, completion))
        return;
    CQDScriptParams params;
    // The success callback gets one parameter, the data-set name; the error callback gets two, the
    // data-set name and then the exception's name.
    AddText(params, szDataSetName);
    if (pException == nullptr)
    {
        // Passing the data-set name asks for the pane's refresh as well. It depends on the
        // callback: with an empty callback name RunCompletionScript returns before refreshing.
        RunCompletionScript(pNIFInfo, completion, completion.strCallbackName, params, szDataSetName);
        return;
    }
    AddText(params, pException->GetName().GetBuffer());
    // Null leaves the pane's data as it is, since the failed command brought nothing new to show.
    RunCompletionScript(pNIFInfo, completion, completion.strErrorCallbackName, params, nullptr);
}

void CQDConfigManager::OnRefreshData(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnRefreshData(CQDCMNIFInfo*, QD_CONST_STR)");
    QD_WRAP_BEGIN
        CompleteDataSetCommand(pNIFInfo, QDCFG_SCRIPT_REFRESH_DATA, szDataSetName, nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnRefreshDataException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName,
                                              EQDException* pException)
{
    // A report without an exception is dropped below: CompleteDataSetCommand takes a null
    // exception as success and would run the wrong callback.
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDConfigManager::OnRefreshDataException(CQDCMNIFInfo*, QD_CONST_STR, EQDException*)");
    QD_WRAP_BEGIN
        if (pException != nullptr)
            CompleteDataSetCommand(pNIFInfo, QDCFG_SCRIPT_REFRESH_DATA, szDataSetName, pException);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnExecCommand(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnExecCommand(CQDCMNIFInfo*, QD_CONST_STR)");
    QD_WRAP_BEGIN
        CompleteDataSetCommand(pNIFInfo, QDCFG_SCRIPT_EXEC_COMMAND, szDataSetName, nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnExecCommandException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName,
                                              EQDException* pException)
{
    // A null exception is dropped for the same reason as in OnRefreshDataException.
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDConfigManager::OnExecCommandException(CQDCMNIFInfo*, QD_CONST_STR, EQDException*)");
    QD_WRAP_BEGIN
        if (pException != nullptr)
            CompleteDataSetCommand(pNIFInfo, QDCFG_SCRIPT_EXEC_COMMAND, szDataSetName, pException);
    QD_WRAP_END(kModule, kFile)
}

// ---- scan-folder reset and peculiar operation ---------------------------------------------------

void CQDConfigManager::PostExtendResetScanFolder()
{
    // ExtendResetScanFolder calls this after it has stopped the dialog's data transfer; the
    // reset's state dialog opens only when StartExtendResetScanFolder runs.
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostExtendResetScanFolder()");
    QD_WRAP_BEGIN
        PostRequest(14, RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::StartExtendResetScanFolder()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartExtendResetScanFolder()");
    QD_WRAP_BEGIN
        ShowShowState(QDCFG_EXEC_RESET_SCAN_FOLDER, &m_DeviceSettingLogics);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::PostExtendExecPeculiarOperation()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostExtendExecPeculiarOperation()");
    QD_WRAP_BEGIN
        PostRequest(15, RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

// OnExecOperation later compares m_eExecMode with this same mode before it treats a report as the
// end of the peculiar operation.
void CQDConfigManager::StartExtendExecPeculiarOperation()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartExtendExecPeculiarOperation()");
    QD_WRAP_BEGIN
        ShowShowState(QDCFG_EXEC_PECULIAR_OPERATION, &m_DeviceSettingLogics);
    QD_WRAP_END(kModule, kFile)
}

// One device operation can report twice, for example 0 for accepted and then 1 for done. The 0
// must be dropped before the completion is taken, or the interim report would use up the callback
// and the real result would find none.
void CQDConfigManager::OnExecOperation(CQDCMNIFInfo* pNIFInfo, long lResult)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnExecOperation(CQDCMNIFInfo*, long)");
    RunOperation(__LINE__, [&] {
        // The accepted report only says that the result is on its way.
        if (lResult == kOperationAccepted)
            return;
        // A script's operation of this record waits for its result; the report belongs to it.
        QDCFG_SCRIPT_COMPLETION completion;
        // Operations have no data set, hence the null name in the key.
        if (m_ScriptCompletions.Take(pNIFInfo, QDCFG_SCRIPT_EXEC_OPERATION, nullptr, completion))
        {
            CQDScriptParams params;
            AddLong(params, lResult);
            RunCompletionScript(pNIFInfo, completion, completion.strCallbackName, params, nullptr);
            // The report is used up even when RunCompletionScript ran nothing, for instance after
            // the dialog closed; it must not go on to end a peculiar operation.
            return;
        }
        CQDCfgNIFInfo* pSetting = m_pSettingNIFInfo;
        // Both the mode and the record must match, so a late report of another device cannot end
        // the operation in progress.
        if (m_eExecMode == QDCFG_EXEC_PECULIAR_OPERATION && pSetting != nullptr &&
            static_cast<CQDCMNIFInfo*>(pSetting) == pNIFInfo)
            EndPeculiarOperation(pSetting, lResult);
    });
}

void CQDConfigManager::EndPeculiarOperation(CQDCfgNIFInfo* pNIFInfo, long lResult)
{
    m_SendProgressLogics.OnSetDetailEnd(pNIFInfo);
    // Only 1 is success. With -99 the general error text is shown, and with any other value, such
    // as 5, the error text of the clearing operation.
    const bool bDone = lResult == kOperationDone;
    if (bDone)
    {
        m_SendProgressLogics.SetSendProgressEnd(
            pNIFInfo, GetString("DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text").GetBuffer());
        // Starts the time measurement for the reboot polling that follows a completed operation.
        m_RebootStopWatch.Start();
    }
    else
    {
        // Any other end is a failure: the device may not have taken the operation, so no reboot
        // polling follows.
        const char* szText = lResult == kOperationFailed ? "DLG_SEND_PROGRESS.lbl_Message.Text.Error"
                                                         : "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text.Error";
        m_SendProgressLogics.SetSendProgressError(pNIFInfo, GetString(szText).GetBuffer());
    }
    // Reached on success and failure alike, so the recovery point is closed in both cases, with
    // the outcome as its flag.
    EndRecoveryPoint(bDone, 0);
}
