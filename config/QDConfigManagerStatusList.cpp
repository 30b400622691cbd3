// QDConfig - configuration
// QDConfigManagerStatusList: the device status list (the state dialog while the record fetches the
// list and builds its definitions, then the status-list dialog) and the administrator password
// change of the record a device operation holds.
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDDeviceInfo.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

// Request codes of the status list's steps.
constexpr int kRequestGetStatusListInfo = 11;
constexpr int kRequestShowDeviceStatusList = 12;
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
    StartDeviceOperation(QDCFG_EXEC_STATUS_LIST);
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

void CQDConfigManager::StartGetStatusListInfoSequence()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartGetStatusListInfoSequence()");
    RunReadingStep(__LINE__, [this](CQDCfgNIFInfo* pRecord) { return pRecord->GetStatusListInfo(this); });
}

void CQDConfigManager::OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo)");
    QD_WRAP_BEGIN
        m_ShowStateLogics.ShowMakeStatusListMessage(IsSettingRecord(pNIFInfo));
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo)");
    bool bStateEnded = false;
    bool bPosted = false;
    RunOperation(__LINE__, [&] {
        // A list that arrives after the operation ended (stopped, failed, closed) opens nothing.
        if (!IsSettingRecord(pNIFInfo) || !m_ShowStateLogics.IsShowing())
            return;
        CQDCfgNIFInfo* pRecord = SettingRecord();
        m_ShowStateLogics.EnableButton(false);
        pRecord->ResetDUIManager();
        pRecord->RebuildDetail();
        if (m_pMainWindowIF == nullptr)
            return;
        m_pMainWindowIF->SetCursorNormal();
        bStateEnded = true;
        EndStateDialog(1);
        m_DeviceStatusListLogics.SetOwner(pRecord, QDCFG_EXEC_STATUS_LIST);
        PostShowDeviceStatusList();
        bPosted = true;
    });
    // Once the state dialog has ended nothing else would end the operation.
    if (bStateEnded && !bPosted)
        OnEndDeviceStatusList(true);
}

void CQDConfigManager::OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException*)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDConfigManager::OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)");
    QD_WRAP_BEGIN
        // After a stop: no message, the state dialog ends with 0; otherwise one error box and -1.
        if (IsSettingRecord(pNIFInfo))
            FailSettingRecord(pNIFInfo);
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
    ShowDeviceDialog(m_DeviceStatusListLogics, QDCFG_EXEC_STATUS_LIST);
}

void CQDConfigManager::OnEndDeviceStatusList(bool bRemoveDetailInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::OnEndDeviceStatusList(bool bRemoveDetailInfo)");
    EndDeviceOperation(bRemoveDetailInfo);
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
