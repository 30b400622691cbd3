// QDConfig - configuration
// QDConfigManagerSend: sending the settings of the device being set, the explanation of a value
// the device refused, the reboot polling after a send and the factory reset.
#include <cstring>

#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDThread.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

// The pause between the successful login and the closing of the state and settings dialogs.
constexpr int kEndDialogPauseMs = 500;
// The packet list of the scan-folder reset.
const char* const kResetScanFolderPacketList = "ResetScanFolder";
// Where the device's account of a refused set lies in the record.
const char* const kErrorPropertyPath = "MIB.ErrorPropertyPath";
const char* const kSendErrorText = "DLG_SEND_PROGRESS.lbl_Message.Text.Error";

// The refused values the send-progress dialog explains: the property path the device named and
// the string id of the explanation. Compared exactly, first row first.
struct SExtendError
{
    const char* szPropertyPath;
    const char* szMessageID;
};
constexpr SExtendError kExtendErrors[] = {
    {"MIB.kvPrtPclFontSource", "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTSOURE.lbl_Message.Text"},
    {"MIB.kvPrtPclFontNumber", "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTNUMBER.lbl_Message.Text"},
    {"MIB.kvPrtEscp2TextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_ESCP2.lbl_Message.Text"},
    {"MIB.kvPrtFxTextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_FX.lbl_Message.Text"},
    {"MIB.kvPrtI239xTextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_I239X.lbl_Message.Text"},
    {"MIB.kvPrtStandbyTimeout", "DLG_SEND_PROGRESS_EXTEND_ERROR_STANDBYTIMEOUT.lbl_Message.Text"},
    {"MIB.kvPrtAutoShutdownTimeoutData", "DLG_SEND_PROGRESS_EXTEND_ERROR_SHUTDOWNTIMEOUT.lbl_Message.Text"},
    {"MIB.kvPrtLocalDate", "DLG_SEND_PROGRESS_EXTEND_ERROR_LOCALDATE.lbl_Message.Text"},
    {"Lang", "DLG_SEND_PROGRESS_EXTEND_ERROR_CHANNELLANG.lbl_Message.Text"},
    {"Size", "DLG_SEND_PROGRESS_EXTEND_ERROR_INPUTPAPERSIZE.lbl_Message.Text"},
};

// The message id explaining a refused property path; null when the path is not one of the table's.
const char* ExtendErrorMessageID(const CQDString& path)
{
    const size_t length = static_cast<size_t>(path.GetLength());
    for (const SExtendError& row : kExtendErrors)
    {
        if (std::strlen(row.szPropertyPath) == length && std::memcmp(row.szPropertyPath, path.GetBuffer(), length) == 0)
            return row.szMessageID;
    }
    return nullptr;
}

// Overwrites the text's bytes before it is emptied.
void WipeText(CQDString& text)
{
    if (text.GetLength() > 0)
        std::memset(const_cast<char*>(text.GetBuffer()), 0, static_cast<size_t>(text.GetLength()));
    text.Empty();
}

bool IsFactReset(int nMode) { return nMode == QDCFG_EXEC_FACT_RESET_1 || nMode == QDCFG_EXEC_FACT_RESET_2; }
} // namespace

// ---- the send --------------------------------------------------------------------------------

void CQDConfigManager::StartSendSettingData()
{
    RunOperation(__LINE__, [this] { ShowShowState(QDCFG_EXEC_SEND_SETTING, &m_DeviceSettingLogics); });
}

void CQDConfigManager::PostEndDialogDeviceSetting()
{
    QD_WRAP_BEGIN
    PostRequest(1, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::EndDialogDeviceSetting()
{
    QD_WRAP_BEGIN
    CQDThread::Sleep(kEndDialogPauseMs);
    m_ShowStateLogics.EndDialog(1);
    m_DeviceSettingLogics.EndDialog(1);
    PostStartSendDetailSequence(static_cast<QDCFG_EXEC_MODE>(m_eExecMode));
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::PostStartSendDetailSequence()
{
    PostStartSendDetailSequence(static_cast<QDCFG_EXEC_MODE>(m_eExecMode));
}

void CQDConfigManager::PostStartSendDetailSequence(QDCFG_EXEC_MODE eMode)
{
    QD_WRAP_BEGIN
    m_eExecMode = eMode;
    PostRequest(0, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::StartSendDetailSequence()
{
    RunOperation(__LINE__, [this] {
        if (m_pMainWindowIF == nullptr)
            return;
        m_SendProgressLogics.SetOwner(m_pSettingNIFInfo, static_cast<QDCFG_EXEC_MODE>(m_eExecMode));
        m_pMainWindowIF->ShowDialog(&m_SendProgressLogics);
    });
}

void CQDConfigManager::SendDataForSettingNIF()
{
    RunOperation(__LINE__, [this] {
        CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo;
        if (pRecord == nullptr)
            return;
        const int nMode = m_eExecMode;
        if (nMode == QDCFG_EXEC_PECULIAR_OPERATION && m_strPeculiarOperation.GetLength() == 0)
        {
            // Nothing to run: told at once, so that the dialog's button can close it.
            m_SendProgressLogics.SetSendProgressError(pRecord, GetString(kSendErrorText).GetBuffer());
            return;
        }
        if (nMode != QDCFG_EXEC_SEND_SETTING && nMode != QDCFG_EXEC_RESET_SCAN_FOLDER && !IsFactReset(nMode) &&
            nMode != QDCFG_EXEC_PECULIAR_OPERATION)
            return;
        bool bStarted = false;
        try
        {
            RecordRecoveryPoint(0, RecoveryPointInfo(pRecord).GetBuffer(), 0);
            bStarted = StartSendCommand(pRecord, nMode);
        }
        catch (...)
        {
            // No completion follows: the dialog shows the failure, which then takes the common path.
            ShowSendFailure(pRecord, nMode);
            throw;
        }
        if (!bStarted)
        {
            ShowSendFailure(pRecord, nMode);
            EndRecoveryPoint(false, 0);
        }
    });
}

CQDString CQDConfigManager::RecoveryPointInfo(CQDCfgNIFInfo* pRecord)
{
    CQDString strMAC = pRecord->GetValueString("MACAddress", false);
    // Definitions whose list shows the address under another name still name the device.
    if (strMAC.GetLength() == 0)
        strMAC = pRecord->GetPropertyValue("MACAddress").ToString("");
    return strMAC;
}

void CQDConfigManager::ShowSendFailure(CQDCfgNIFInfo* pRecord, int nMode)
{
    if (IsFactReset(nMode))
        m_SendProgressLogics.OnFactResetError(pRecord);
    else
        m_SendProgressLogics.SetSendProgressError(pRecord, GetString(kSendErrorText).GetBuffer());
}

bool CQDConfigManager::StartSendCommand(CQDCfgNIFInfo* pRecord, int nMode)
{
    switch (nMode)
    {
    case QDCFG_EXEC_SEND_SETTING:
    case QDCFG_EXEC_RESET_SCAN_FOLDER:
    {
        const char* szPacketList = nMode == QDCFG_EXEC_RESET_SCAN_FOLDER ? kResetScanFolderPacketList : nullptr;
        if (!IsNewPassword())
            return pRecord->SetDetail(this, nullptr, 0, szPacketList);
        // The new password goes with exactly one send; no copy of it stays here.
        CQDString strPassword = GetNewPassword();
        SetNewPasswordFlag(false);
        WipeText(m_strNewPassword);
        const bool bStarted = pRecord->SetDetail(this, strPassword.GetBuffer(), 0, szPacketList);
        WipeText(strPassword);
        return bStarted;
    }
    case QDCFG_EXEC_FACT_RESET_1:
        return pRecord->FactReset(this, 1, 0);
    case QDCFG_EXEC_FACT_RESET_2:
        return pRecord->FactReset(this, 2, 0);
    case QDCFG_EXEC_PECULIAR_OPERATION:
        return pRecord->ExecOperation(m_strPeculiarOperation.GetBuffer(), this, true, 0);
    default:
        return false;
    }
}

void CQDConfigManager::OnSetDetail(CQDCMNIFInfo* pNIFInfo)
{
    RunOperation(__LINE__, [this, pNIFInfo] { EndSendCommand(pNIFInfo, true, &CQDCfgDUIDialogLogics::OnSetDetailEnd); });
}

void CQDConfigManager::OnSetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException*)
{
    // The exception belongs to the callback that delivered it.
    RunOperation(__LINE__,
                 [this, pNIFInfo] { EndSendCommand(pNIFInfo, false, &CQDCfgDUIDialogLogics::OnSetDetailError); });
}

void CQDConfigManager::EndSendCommand(CQDCMNIFInfo* pNIFInfo, bool bDone,
                                      void (CQDCfgDUIDialogLogics::*pfnShow)(CQDCfgNIFInfo*))
{
    // The polling after the dialog measures from the moment the device took the command.
    if (bDone)
        GetRebootStopWatch().Start();
    (m_SendProgressLogics.*pfnShow)(dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo));
    EndRecoveryPoint(bDone, 0);
}

CQDString CQDConfigManager::GetExtendErrorString(CQDCMNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    CQDString result;
    if (pNIFInfo == nullptr)
        return result;
    const CQDString path = pNIFInfo->GetPropertyValue(kErrorPropertyPath).ToString("");
    if (path.GetLength() == 0)
        return result;
    if (const char* szMessageID = ExtendErrorMessageID(path))
    {
        result = "\n";
        result += GetString(szMessageID);
    }
    return result;
    QD_WRAP_END(kModule, kFile)
}

// ---- reboot polling --------------------------------------------------------------------------

CQDStopWatch& CQDConfigManager::GetRebootStopWatch() { return m_RebootStopWatch; }

void CQDConfigManager::StartRebootPolingForSettingNIF()
{
    RunOperation(__LINE__, [this] {
        CQDStopWatch& watch = GetRebootStopWatch();
        watch.Update();
        const long lElapsed = watch.GetElapsedTime();
        const long lStart =
            m_pOptions != nullptr
                ? m_pOptions->GetInt(QDCFG_KEY_TIMEOUT_REBOOT_START, QDCFG_FALLBACK_TIMEOUT_REBOOT_START)
                : QDCFG_FALLBACK_TIMEOUT_REBOOT_START;
        if (CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo)
            pRecord->RebootPolling(0, lStart - lElapsed, this);
        // The row's icon now shows the rebooting state.
        m_DeviceManager.UpdateDisplayedDevice(m_pSettingDeviceInfo);
        UpdateMenus();
    });
}

void CQDConfigManager::OnRebootPolling(CQDCMNIFInfo* pNIFInfo, bool bOK)
{
    // The operation may have ended meanwhile: only the record the completion names is used.
    RunOperation(__LINE__, [this, pNIFInfo, bOK] {
        m_DeviceManager.AddOrUpdateDevice(dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo), bOK);
        UpdateMenus();
    });
}

void CQDConfigManager::OnRebootPollingException(CQDCMNIFInfo* pNIFInfo, EQDException*)
{
    // The exception belongs to the callback that delivered it.
    RunOperation(__LINE__, [this, pNIFInfo] {
        m_DeviceManager.AddOrUpdateDevice(dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo), false);
        UpdateMenus();
    });
}

// ---- factory reset ---------------------------------------------------------------------------

void CQDConfigManager::PostStartExtendFactReset(int nCommand)
{
    QD_WRAP_BEGIN
    PostRequest(nCommand == 1 ? 9 : 13, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::StartExtendFactReset(int nCommand)
{
    QD_WRAP_BEGIN
    ShowShowState(nCommand == 1 ? QDCFG_EXEC_FACT_RESET_1 : QDCFG_EXEC_FACT_RESET_2, &m_DeviceSettingLogics);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnFactReset(CQDCMNIFInfo* pNIFInfo)
{
    RunOperation(__LINE__, [this, pNIFInfo] { EndSendCommand(pNIFInfo, true, &CQDCfgDUIDialogLogics::OnFactResetEnd); });
}

void CQDConfigManager::OnFactResetException(CQDCMNIFInfo* pNIFInfo, EQDException*)
{
    // The exception belongs to the callback that delivered it.
    RunOperation(__LINE__,
                 [this, pNIFInfo] { EndSendCommand(pNIFInfo, false, &CQDCfgDUIDialogLogics::OnFactResetError); });
}
