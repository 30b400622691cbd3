// QDConfig - configuration
// QDCfgDUIDialogLogics: the per-dialog choices and the button handlers. The outcomes reported into
// an open dialog are in QDCfgDUIDialogLogicsEvents.cpp.
#include "QDCfgDUIDialogLogics.h"

#include <cstring>

#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDThread.h"
#include "QDVariant.h"

namespace
{
// Decides by the bound dialog name how one class behaves as each of the application's dialogs:
// which manager and buttons it uses and what OK, cancel and help do. The base class asks the
// choice methods while it prepares a showing. The handlers then check the shown pane, have the
// chosen manager output its values and pass the work to the configuration manager. Name, record
// and platform are base class members, so Setup and SetOwner have to come before SetupInfos.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDUIDialogLogics";

// The pause between the stop request of the state dialog's button and the stop of the record.
constexpr int kStopGraceMs = 1000;
} // namespace

CQDCfgDUIDialogLogics::CQDCfgDUIDialogLogics() = default;
CQDCfgDUIDialogLogics::~CQDCfgDUIDialogLogics() = default;

bool CQDCfgDUIDialogLogics::IsDialog(const char* szName) const { return m_strPaneName == szName; }

// The cast gives null for an unbound logic as well as for a manager of another class, so callers
// test the result before using it.
CQDConfigManager* CQDCfgDUIDialogLogics::GetManager() { return dynamic_cast<CQDConfigManager*>(m_pConfigManager); }

CQDString CQDCfgDUIDialogLogics::Text(const char* szID) { return LookupString(szID); }

void CQDCfgDUIDialogLogics::StopRecord()
{
    if (m_pNIFInfo != nullptr)
        m_pNIFInfo->Stop();
}

// ---- the choices per dialog -------------------------------------------------------------------

bool CQDCfgDUIDialogLogics::IsShowVersionDialog() { return IsDialog(QDCFG_DLG_SHOW_VERSION); }

// SetupInfos keeps the result for the whole showing. The device setting and the status list work
// on the record's manager and get null without a record; the other dialogs share the
// configuration's manager.
CDUIManager* CQDCfgDUIDialogLogics::GetUseDUIManager()
{
    QD_WRAP_BEGIN
    if (IsDialog(QDCFG_DLG_DEVICE_SETTING) || IsDialog(QDCFG_DLG_DEVICE_STATUSLIST))
        return m_pNIFInfo != nullptr ? m_pNIFInfo->GetDUIManager() : nullptr;
    return m_pConfigManager != nullptr ? m_pConfigManager->GetDUIManager() : nullptr;
    QD_WRAP_END(kModule, kFile)
}

const char* CQDCfgDUIDialogLogics::GetOKButtonCaptionID()
{
    return IsDialog(QDCFG_DLG_DEVICE_SETTING) ? "BUTTON_SEND" : "BUTTON_OK";
}

// The status list has no OK button, so its cancel button carries the OK caption; OnOK and OnCancel
// take the same steps for that dialog.
const char* CQDCfgDUIDialogLogics::GetCancelButtonCaptionID()
{
    return IsDialog(QDCFG_DLG_DEVICE_STATUSLIST) ? "BUTTON_OK" : "BUTTON_CANCEL";
}

bool CQDCfgDUIDialogLogics::IsUseTreeDialog()
{
    return IsDialog(QDCFG_DLG_DEVICE_SETTING) || IsDialog(QDCFG_DLG_OPTION_SETTING);
}

bool CQDCfgDUIDialogLogics::IsUseHelpButton() { return IsUseTreeDialog(); }

bool CQDCfgDUIDialogLogics::IsUseCancelButton() { return !IsDialog(QDCFG_DLG_SEND_PROGRESS); }

// Asked only for dialogs without a tree; SetupInfos gives tree dialogs OK and cancel without
// asking.
bool CQDCfgDUIDialogLogics::IsUseOKButton()
{
    return !IsDialog(QDCFG_DLG_SHOW_STATE) && !IsDialog(QDCFG_DLG_DEVICE_STATUSLIST);
}

bool CQDCfgDUIDialogLogics::IsUseModifyPasswordButton() { return false; }

// ---- the window side's events -----------------------------------------------------------------

void CQDCfgDUIDialogLogics::OnActive()
{
    QD_WRAP_BEGIN
    CQDConfigManager* pManager = GetManager();
    if (pManager == nullptr)
        return;
    if (IsDialog(QDCFG_DLG_SEND_PROGRESS))
        pManager->SendDataForSettingNIF();
    else if (IsDialog(QDCFG_DLG_SHOW_STATE))
        pManager->PostCheckDeviceState();
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnOK()
{
    QD_WRAP_BEGIN
    CQDConfigManager* pManager = GetManager();
    if (IsDialog(QDCFG_DLG_DEVICE_SETTING))
    {
        // Locked before the check and the question, so the values cannot be edited between being
        // checked and being output. A failed check or a no unlocks it again.
        LockDialog();
        if (CheckNowPane(true) && ShowConfirmMessage(Text("QUESTION_START_SETDETAIL").GetBuffer(),
                                                     m_strDialogCaption.GetBuffer()))
        {
            StopRecord();
            if (m_pUseDUIManager != nullptr)
                m_pUseDUIManager->OutputIOData(true);
            // The dialog stays locked until the login that follows has succeeded.
            if (pManager != nullptr)
                pManager->StartSendSettingData();
        }
        else
            UnlockDialog();
    }
    else if (IsDialog(QDCFG_DLG_OPTION_SETTING))
        OnOKOptionSetting();
    else if (IsDialog(QDCFG_DLG_INPUT_PASSWORD))
    {
        // A failed check leaves the buttons and the password field usable for a correction.
        if (!SubmitPasswords())
            return;
        EnableCancelButton(false);
        SetControlEnabled("txt_Password", false);
        if (pManager != nullptr)
            pManager->PostCheckDeviceState();
    }
    else if (IsDialog(QDCFG_DLG_MODIFY_PASSWORD))
    {
        // Cancel stays enabled here, unlike in the password input dialog above, which disables it
        // while the device state is checked.
        if (SubmitPasswords() && pManager != nullptr)
            pManager->ChangePasswordForSettingNIF();
    }
    else if (IsDialog(QDCFG_DLG_SEND_PROGRESS))
    {
        // After a failed send there is no reboot to wait for, so the polling is skipped, but the
        // dialog still ends.
        if (!m_bSendError && pManager != nullptr)
            pManager->StartRebootPolingForSettingNIF();
        EndDialog(1);
        if (pManager != nullptr)
            pManager->OnEndDeviceSetting(true);
    }
    else if (IsDialog(QDCFG_DLG_SHOW_VERSION))
        EndDialog(1);
    else if (IsDialog(QDCFG_DLG_DEVICE_STATUSLIST))
    {
        StopRecord();
        EndDialog(0);
        if (pManager != nullptr)
            pManager->OnEndDeviceStatusList(true);
    }
    else if (IsDialog(QDCFG_DLG_SHOW_STATE))
    {
        // The button stops the running step; that step ends the dialog.
        EnableButton(false);
        SetStateMessage(Text("DLG_SHOW_STATE.CancelMessage").GetBuffer());
        if (m_pNIFInfo != nullptr)
            m_pNIFInfo->SetStop(true);
        // Blocks the calling thread for 1000 ms, so that the running step can notice the stop
        // request before the record itself is stopped.
        CQDThread::Sleep(kStopGraceMs);
        StopRecord();
    }
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogics::SubmitPasswords()
{
    if (!CheckNowPane(true))
        return false;
    if (m_pUseDUIManager != nullptr)
        m_pUseDUIManager->OutputIOData(true);
    // No second OK while the device answers.
    EnableButton(false);
    return true;
}

// Runs in the order check, compare with the stored options, ask, write, apply, end. Each early
// return leaves the dialog open with the options unwritten.
void CQDCfgDUIDialogLogics::OnOKOptionSetting()
{
    if (!CheckNowPane(true))
        return;
    CQDConfigManager* pManager = GetManager();
    CQDConfigOptions* pOptions = m_pConfigManager != nullptr ? m_pConfigManager->GetOptions() : nullptr;

    bool bLogEnable = false;
    CQDString strLogFilePath;
    long lLogFileSize = 0;
    if (m_pUseDUIManager != nullptr)
    {
        // The new values are picked out of the manager's data before OutputIOData runs, while the
        // options still hold the old ones to compare with. A name that is not found keeps its
        // default: false, empty or 0.
        for (auto it = m_pUseDUIManager->GetIODatas()->Begin(); !it.IsEnd(); it.Next())
        {
            CDUIIOData* pIOData = it.Get();
            CQDVariant value;
            if (pIOData->GetName() == "optLogEnable")
            {
                pIOData->GetValue(value);
                bLogEnable = value.ToBool(false);
            }
            else if (pIOData->GetName() == "optLogFilePath")
            {
                pIOData->GetValue(value);
                strLogFilePath = value.ToString("");
            }
            else if (pIOData->GetName() == "optLogFileSize")
            {
                pIOData->GetValue(value);
                lLogFileSize = value.ToLong(0);
            }
        }
    }

    // With logging switched off, the change marks in the options are left untouched.
    if (bLogEnable && pOptions != nullptr)
    {
        const int nOldSize = pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE, 0);
        const CQDString strOldPath = pOptions->GetString(QDCFG_KEY_LOG_FILE_PATH);
        const int nSizeChanged = pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 0);
        // Without a platform to compare the paths, the path counts as unchanged and only the size
        // is looked at.
        const bool bPathDiffers = m_pPlatformIF != nullptr &&
                                  m_pPlatformIF->CompareFilePath(strLogFilePath.GetBuffer(), strOldPath.GetBuffer()) != 0;
        if (bPathDiffers)
        {
            // A new path makes a remembered old size meaningless, so both size marks are cleared,
            // and a size changed at the same time raises no question.
            pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 1);
            pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, 0);
            pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 0);
        }
        else if (lLogFileSize != nOldSize)
        {
            // Asked before anything is written, so that a no leaves the options as they were.
            if (!ShowWarningConfirmMessage(Text("CONFIRM_LOGFILESIZE_CHANGED").GetBuffer(),
                                           m_strDialogCaption.GetBuffer()))
                return;
            pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 0);
            // The size before the first unapplied change is the one to remember.
            if (nSizeChanged == 0)
            {
                // With a stored size of 100 and 200 entered, 100 is remembered and the mark
                // becomes 1. If 300 is entered while the mark is still 1, the remembered 100
                // stays.
                pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, nOldSize);
                pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 1);
            }
        }
    }

    if (m_pUseDUIManager != nullptr)
        m_pUseDUIManager->OutputIOData(true);
    if (pManager != nullptr)
    {
        pManager->OutputOptionSetting();
        pManager->ApplyOptions();
    }
    EndDialog(1);
    if (pManager != nullptr)
        pManager->PostCheckViewRefresh();
}

bool CQDCfgDUIDialogLogics::OnCancel()
{
    QD_WRAP_BEGIN
    CDUIEventThread* pThread = nullptr;
    // SetupInfos fills the pane for a plain dialog and the group for a tree dialog. With neither,
    // cancel is refused.
    if (m_pPane != nullptr)
        pThread = m_pPane->GetEventThread();
    else if (m_pRootPaneGroup != nullptr)
        pThread = m_pRootPaneGroup->GetEventThread();
    else
        return false;
    // A control event still running keeps the dialog as it is.
    if (pThread != nullptr && !pThread->WaitEventLeave(0))
        return false;

    CQDConfigManager* pManager = GetManager();
    if (IsDialog(QDCFG_DLG_DEVICE_SETTING))
    {
        if (!ShowConfirmMessage(Text("QUESTION_DEVICE_SETTING_CANCEL").GetBuffer(), m_strDialogCaption.GetBuffer()))
            return false;
        StopRecord();
        EndDialog(0);
        if (pManager != nullptr)
            pManager->OnEndDeviceSetting(true);
        return true;
    }
    if (IsDialog(QDCFG_DLG_OPTION_SETTING))
    {
        // The shown pane is asked as well as the manager, and the question is left out when
        // neither reports a change.
        const bool bModified = (m_pUseDUIManager != nullptr && m_pUseDUIManager->IsModify()) || IsModifyNowPane();
        if (bModified &&
            !ShowConfirmMessage(Text("QUESTION_DEVICE_SETTING_MODIFY").GetBuffer(), m_strDialogCaption.GetBuffer()))
            return false;
        EndDialog(0);
        return true;
    }
    if (IsDialog(QDCFG_DLG_INPUT_PASSWORD))
    {
        EndDialog(0);
        // The state dialog ends too, since declining the password leaves its device check nothing
        // to continue with.
        if (pManager != nullptr && pManager->GetShowStateLogics() != nullptr)
            pManager->GetShowStateLogics()->EndDialog(0);
        return true;
    }
    if (IsDialog(QDCFG_DLG_DEVICE_STATUSLIST))
    {
        StopRecord();
        EndDialog(0);
        if (pManager != nullptr)
            pManager->OnEndDeviceStatusList(true);
        return true;
    }
    // Reports success without ending the dialog, which stays open until an EndDialog call comes
    // from elsewhere.
    if (IsDialog(QDCFG_DLG_SHOW_STATE))
        return true;
    EndDialog(0);
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnHelp()
{
    QD_WRAP_BEGIN
    if (CQDConfigManager* pManager = GetManager())
        pManager->ShowOptionSettingHelp();
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnModifyPassword()
{
    QD_WRAP_BEGIN
    if (CQDConfigManager* pManager = GetManager())
        pManager->ShowModifyPassword();
    QD_WRAP_END(kModule, kFile)
}

// The passwords are cleared on OK and cancel alike, and even when the base class holds the end
// back until generation has finished.
void CQDCfgDUIDialogLogics::EndDialog(int nResult)
{
    QD_WRAP_BEGIN
    CQDCfgDUIDialogLogicsBase::EndDialog(nResult);
    if (IsDialog(QDCFG_DLG_INPUT_PASSWORD) || IsDialog(QDCFG_DLG_MODIFY_PASSWORD))
    {
        if (CQDConfigManager* pManager = GetManager())
            pManager->ClearPasswordEntries();
    }
    QD_WRAP_END(kModule, kFile)
}

// No CheckNowPane runs here, unlike in OnOK, so the values go out as the manager holds them.
void CQDCfgDUIDialogLogics::StopAndOutputIOData()
{
    QD_WRAP_BEGIN
    StopRecord();
    if (m_pUseDUIManager != nullptr)
        m_pUseDUIManager->OutputIOData(true);
    QD_WRAP_END(kModule, kFile)
}
