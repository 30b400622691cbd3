// QDConfig - configuration
// QDConfigManagerDeviceSettingDetail: reading the device's details into the state dialog, the
// progress routing of every device command by execution mode, and the settings dialog.
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDThread.h"

namespace
{
constexpr int kRequestGetDetail = 7;
constexpr int kRequestShowDeviceSetting = 8;
// How often the request thread looks whether a stopped get-detail has ended.
constexpr int kGetDetailPollMs = 50;
} // namespace

void CQDConfigManager::PostStartGetDetailSequence() { PostRequest(kRequestGetDetail, RequestDispatcher, this); }

void CQDConfigManager::StartGetDetailSequence()
{
    RunReadingStep(__LINE__, [this](CQDCfgNIFInfo* pRecord) { return pRecord->GetDetail(this); });
}

void CQDConfigManager::WaitStoppedGetDetail(CQDCfgNIFInfo* pRecord)
{
    // A command that the user stopped in the middle of an exchange ends without a completion.
    CQDThread* pCommand = pRecord;
    while (pCommand->IsRunning() && m_ShowStateLogics.IsShowing() && IsSettingRecord(pRecord))
        CQDThread::Sleep(kGetDetailPollMs);
    if (pRecord->IsStop() && IsSettingRecord(pRecord))
    {
        // What the command did post still runs first.
        CQDThread::Sleep(kGetDetailPollMs);
        EndStateDialog(0);
    }
}

void CQDConfigManager::OnCommunicationProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent, size_t nValue)
{
    RunOperation(__LINE__, [&] {
        // After the user pressed the state dialog's button the bar no longer moves.
        if (pNIFInfo != nullptr && pNIFInfo->IsStop())
            return;
        auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo);
        const long lValue = static_cast<long>(nValue);
        switch (m_eExecMode)
        {
        case QDCFG_EXEC_SEND_SETTING:
        case QDCFG_EXEC_FACT_RESET_1:
        case QDCFG_EXEC_FACT_RESET_2:
        case QDCFG_EXEC_BUILTIN_COMMAND:
        case QDCFG_EXEC_RESET_SCAN_FOLDER:
        case QDCFG_EXEC_PECULIAR_OPERATION:
            if (m_SendProgressLogics.IsShowing())
                m_SendProgressLogics.UpdateSendProgress(pRecord, szEvent, lValue);
            break;
        case QDCFG_EXEC_DEVICE_SETTING:
        case QDCFG_EXEC_STATUS_LIST:
            if (m_ShowStateLogics.IsShowing())
                m_ShowStateLogics.UpdateGetProgress(pRecord, szEvent, lValue);
            break;
        default:
            break;
        }
    });
}

void CQDConfigManager::OnGetDetailMakeProperty(CQDCMNIFInfo* pNIFInfo)
{
    RunOperation(__LINE__, [&] { m_ShowStateLogics.ShowMakePropertyMessage(IsSettingRecord(pNIFInfo)); });
}

void CQDConfigManager::OnGetDetail(CQDCMNIFInfo* pNIFInfo)
{
    bool bStateEnded = false;
    bool bPosted = false;
    RunChainStep(__LINE__, [&] {
        // Details of a record no longer being worked on open nothing.
        if (!IsSettingRecord(pNIFInfo))
            return;
        CQDCfgNIFInfo* pRecord = SettingRecord();
        m_ShowStateLogics.EnableButton(false);
        pRecord->ResetDUIManager();
        pRecord->RebuildDetail();
        if (m_pMainWindowIF == nullptr)
            return;
        // The state dialog ended meanwhile (stopped or failed): the operation is over, nothing opens.
        if (!m_ShowStateLogics.IsShowing())
            return;
        m_pMainWindowIF->SetCursorNormal();
        bStateEnded = true;
        EndStateDialog(1);
        if (!pRecord->IsSNMPv1v2RW() && !pRecord->IsStop())
            m_pMainWindowIF->ShowWarningMessage("", GetString("DLG_OPEN_PROPERTY_SNMPV1_DISABLE.Message").GetBuffer(),
                                                true);
        m_DeviceSettingLogics.SetOwner(pRecord, QDCFG_EXEC_SEND_SETTING);
        PostShowDeviceSetting();
        bPosted = true;
    });
    // Once the state dialog has ended nothing else would end the operation.
    if (bStateEnded && !bPosted)
        OnEndDeviceSetting(true);
}

void CQDConfigManager::OnGetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)
{
    (void)pException;
    RunChainStep(__LINE__, [&] {
        // A report without a record is taken as the failure of the record being worked on.
        CQDCMNIFInfo* pFailed = pNIFInfo != nullptr ? pNIFInfo : SettingRecord();
        if (IsSettingRecord(pFailed))
            FailSettingRecord(pFailed);
    });
}

void CQDConfigManager::OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException)
{
    (void)pException;
    RunChainStep(__LINE__, [&] {
        if (!IsSettingRecord(pNIFInfo))
            return;
        // While the send-progress dialog is up, its OK has to become usable.
        if (!m_ShowStateLogics.IsShowing() && m_SendProgressLogics.IsShowing())
        {
            m_SendProgressLogics.OnSetDetailError(SettingRecord());
            return;
        }
        FailSettingRecord(pNIFInfo);
    });
}

void CQDConfigManager::PostShowDeviceSetting() { PostRequest(kRequestShowDeviceSetting, RequestDispatcher, this); }

void CQDConfigManager::ShowDeviceSetting() { ShowDeviceDialog(m_DeviceSettingLogics, QDCFG_EXEC_DEVICE_SETTING); }

void CQDConfigManager::ShowDeviceDialog(CQDCfgDUIDialogLogics& logics, QDCFG_EXEC_MODE eMode)
{
    RunOperation(__LINE__, [&] {
        if (m_pMainWindowIF == nullptr)
            return;
        CQDCfgNIFInfo* pRecord = logics.GetNIFInfo();
        const int nResult = m_pMainWindowIF->ShowDialog(&logics);
        // A dialog the window could not show leaves the operation to end here.
        if (nResult == -1 && pRecord != nullptr && pRecord == SettingRecord() && !logics.IsShowing())
            EndDeviceOperationOf(eMode);
    });
}
