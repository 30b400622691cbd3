// QDConfig - configuration
// QDConfigManagerStatusList: the device status list (the state dialog while the record fetches the
// list and builds its definitions, then the status-list dialog) and the administrator password
// change of the record a device operation holds.
#include "DUIManager.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDDeviceInfo.h"
#include "QDException.h"
#include "QDScriptCompiler.h"
#include "QDTargetLock.h"
#include "QDThread.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

// Request codes of the status list's steps.
constexpr int kRequestGetStatusListInfo = 11;
constexpr int kRequestShowDeviceStatusList = 12;
// How often the wait for a fetch's end looks at the record's command.
constexpr int kFetchPollMs = 50;
} // namespace

// ---- the status list --------------------------------------------------------------------------

void CQDConfigManager::GetSelectedEntry(CQDDeviceInfo*& pEntry, CQDCfgNIFInfo*& pRecord)
{
    pEntry = nullptr;
    pRecord = nullptr;
    if (m_pMainWindowIF == nullptr)
        return;
    pEntry = dynamic_cast<CQDDeviceInfo*>(m_pMainWindowIF->GetSelectedNIFInfo());
    if (pEntry != nullptr)
        pRecord = pEntry->GetNIFInfo();
}

void CQDConfigManager::StartDeviceStatusList()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartDeviceStatusList()");
    RunOperation(__LINE__, [&] {
        if (m_pSettingNIFInfo.load() != nullptr)
            return;
        ReloadInfoSet();
        if (CQDScriptCompiler::IsDebugInfoEnabled())
            CQDCMWrapper::ReloadTemplateFileCache();
        SetNewPasswordFlag(false);
        SetNewPassword("");
        SetLoginPassword("");
        CQDDeviceInfo* pEntry = nullptr;
        CQDCfgNIFInfo* pRecord = nullptr;
        GetSelectedEntry(pEntry, pRecord);
        if (pRecord == nullptr || !ClaimSettingNIFInfo(pRecord))
            return;
        m_pSettingDeviceInfo = pEntry;
        try
        {
            pRecord->SetEditMode(true);
            UpdateMenus();
            m_pMainWindowIF->SetCursorWait();
            ShowShowState(QDCFG_EXEC_STATUS_LIST, nullptr);
        }
        catch (...)
        {
            // The record is not left held by an operation that never got going.
            if (m_pSettingNIFInfo.load() == pRecord && !m_ShowStateLogics.IsShowing())
                OnEndDeviceStatusList(true);
            throw;
        }
    });
}

void CQDConfigManager::PostStartGetStatusListInfoSequence()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostStartGetStatusListInfoSequence()");
    QD_WRAP_BEGIN
        // The state dialog's button now stops the fetch.
        m_ShowStateLogics.EnableButton(true);
        PostRequest(kRequestGetStatusListInfo, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::EndStatusListFetchFailed()
{
    if (m_pMainWindowIF != nullptr)
        m_pMainWindowIF->ShowErrorMessage(m_strAppCaption.GetBuffer(), GetString("ERROR_FAILED_SETDETAIL").GetBuffer(),
                                          false);
    m_ShowStateLogics.EndDialog(-1);
}

void CQDConfigManager::StartGetStatusListInfoSequence()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartGetStatusListInfoSequence()");
    QD_WRAP_BEGIN
        m_ShowStateLogics.ShowRecvProgressMessage();
        CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo.load();
        if (pRecord == nullptr)
            return;
        m_bStatusListFetching = true;
        // A command that did not start sends no completion: the state dialog would wait for good.
        bool bStarted = false;
        try
        {
            bStarted = pRecord->GetStatusListInfo(this);
        }
        catch (...)
        {
            if (TakeStatusListFetch())
                m_ShowStateLogics.EndDialog(-1);
            throw;
        }
        if (!bStarted)
        {
            if (TakeStatusListFetch())
                EndStatusListFetchFailed();
            return;
        }
        WaitStatusListFetch(pRecord);
    QD_WRAP_END(kModule, kFile)
}

bool CQDConfigManager::TakeStatusListFetch() { return m_bStatusListFetching.exchange(false); }

void CQDConfigManager::WaitStatusListFetch(CQDCfgNIFInfo* pRecord)
{
    CQDThread* pCommand = pRecord;
    while (pCommand->IsRunning() && m_ShowStateLogics.IsShowing())
        CQDThread::Sleep(kFetchPollMs);
    if (!pCommand->IsRunning() && pRecord->IsStop() && TakeStatusListFetch())
        m_ShowStateLogics.EndDialog(0);
}

CQDCfgNIFInfo* CQDConfigManager::StatusListRecordOf(CQDCMNIFInfo* pNIFInfo)
{
    if (pNIFInfo == nullptr)
        return nullptr;
    CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo.load();
    return static_cast<CQDCMNIFInfo*>(pRecord) == pNIFInfo ? pRecord : nullptr;
}

void CQDConfigManager::OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo)");
    QD_WRAP_BEGIN
        m_ShowStateLogics.ShowMakeStatusListMessage(pNIFInfo != nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo)");
    RunOperation(__LINE__, [&] {
        // A list that arrives after the operation ended (stopped, closed) opens nothing.
        CQDCfgNIFInfo* pRecord = StatusListRecordOf(pNIFInfo);
        if (pRecord == nullptr || !TakeStatusListFetch())
            return;
        m_ShowStateLogics.EnableButton(false);
        pRecord->ResetDUIManager();
        pRecord->RebuildDetail();
        if (m_pMainWindowIF == nullptr)
            return;
        m_pMainWindowIF->SetCursorNormal();
        m_ShowStateLogics.EndDialog(1);
        m_DeviceStatusListLogics.SetOwner(pRecord, QDCFG_EXEC_STATUS_LIST);
        PostShowDeviceStatusList();
    });
}

void CQDConfigManager::OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException*)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDConfigManager::OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)");
    QD_WRAP_BEGIN
        CQDCfgNIFInfo* pRecord = StatusListRecordOf(pNIFInfo);
        if (pRecord == nullptr || !TakeStatusListFetch())
            return;
        // The user pressed the state dialog's button: no message.
        if (pRecord->IsStop())
        {
            m_ShowStateLogics.EndDialog(0);
            return;
        }
        EndStatusListFetchFailed();
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::PostShowDeviceStatusList()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::PostShowDeviceStatusList()");
    QD_WRAP_BEGIN
        PostRequest(kRequestShowDeviceStatusList, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ShowDeviceStatusList()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ShowDeviceStatusList()");
    RunOperation(__LINE__, [&] {
        if (m_pMainWindowIF != nullptr)
            m_pMainWindowIF->ShowDialog(&m_DeviceStatusListLogics);
    });
}

void CQDConfigManager::OnEndDeviceStatusList(bool bRemoveDetailInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnEndDeviceStatusList(bool bRemoveDetailInfo)");
    RunOperation(__LINE__, [&] {
        if (CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo.load())
        {
            pRecord->SetEditMode(false);
            if (CDUIManager* pDialogs = pRecord->GetDUIManager())
                pDialogs->Terminate();
            if (bRemoveDetailInfo)
                pRecord->RefreshDetailInfoSet();
            {
                // A password given during the operation (a change) is not kept beyond it.
                CQDTargetLock lock(pRecord);
                pRecord->SetPassword("");
                pRecord->SetNewPassword("");
            }
            m_pSettingDeviceInfo = nullptr;
            // Released last: from here on another device operation may claim a record.
            m_pSettingNIFInfo = nullptr;
        }
        if (bRemoveDetailInfo)
            CQDCMWrapper::RemoveTemplateFileCache();
        UpdateMenus();
    });
}

// ---- the administrator password change --------------------------------------------------------

int CQDConfigManager::ShowModifyPassword()
{
    QD_TRACE_SCOPE(kModule, kFile, "int CQDConfigManager::ShowModifyPassword()");
    QD_WRAP_BEGIN
        if (m_pMainWindowIF == nullptr)
            return 0;
        m_ModifyPasswordLogics.SetOwner(m_pSettingNIFInfo.load(), static_cast<QDCFG_EXEC_MODE>(m_eExecMode));
        return m_pMainWindowIF->ShowDialog(&m_ModifyPasswordLogics);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ChangePasswordForSettingNIF()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ChangePasswordForSettingNIF()");
    RunOperation(__LINE__, [&] {
        CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo.load();
        if (pRecord == nullptr)
            return;
        const CQDString strNewPassword = GetOptionText("NewPassword");
        const CQDString strOldPassword = GetOptionText("OldPassword");
        // The record keeps its own copies; the dialog's entries are not kept beyond this send.
        ClearPasswordEntries();
        // A command that did not start sends no completion: the dialog would keep OK disabled.
        if (!pRecord->ChangePassword(strOldPassword.GetBuffer(), strNewPassword.GetBuffer(), this))
            m_ModifyPasswordLogics.OnChangePasswordError(pRecord, nullptr);
    });
}

void CQDConfigManager::OnChangePassword(CQDCMNIFInfo* pNIFInfo, bool bOK)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnChangePassword(CQDCMNIFInfo* pNIFInfo, bool bOK)");
    RunOperation(__LINE__, [&] {
        m_ModifyPasswordLogics.OnChangePasswordDone(dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo), bOK);
    });
}

void CQDConfigManager::OnChangePasswordException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDConfigManager::OnChangePasswordException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)");
    RunOperation(__LINE__, [&] {
        m_ModifyPasswordLogics.OnChangePasswordError(dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo), pException);
    });
}
