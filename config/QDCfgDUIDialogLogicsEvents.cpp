// QDConfig - configuration
// QDCfgDUIDialogLogicsEvents: the outcomes that the configuration operations report into an open
// dialog: login and password change, progress, send and reset, the state dialog's texts.
#include <cstring>

#include "DUIControlIF.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "QDCfgDUIDialogLogics.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDException.h"
#include "QDThreadLock.h"
#include "QDVariant.h"

namespace
{
// Turns reported outcomes into calls on the dialog's own controls and, after a login, on the
// configuration manager. A refused password leaves the dialog open for another try; an accepted
// one closes it and lets m_eMode choose what the manager posts next. Progress, result and state
// texts reach their control by the same path: m_pPane gives the node by name and the node gives
// its control, and a gap in that chain means that nothing is shown. Progress updates are also
// guarded by a lock and by m_bProgressClosed.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDUIDialogLogics";

// The result code with which a device asks for a password or refuses the one given.
constexpr int32_t kPasswordRequired = 0x1000;

// UpdateProgress compares these names with strcmp, so they must match the sender's text exactly,
// case included.
constexpr const char* kEventSetRange = "EVENT_SETRANGE";
constexpr const char* kEventDoneOnePacket = "EVENT_DONE_ONE_PACKET";
} // namespace

// ---- login and password change ----------------------------------------------------------------

void CQDCfgDUIDialogLogics::RetryPassword()
{
    ShowMessage(Text("ERROR_INCORRECT_PASSWORD").GetBuffer(), m_strDialogCaption.GetBuffer());
    // The dialog stays open after a refusal, so both buttons and the password field have to accept
    // input again; otherwise the user could neither retry nor cancel.
    EnableButton(true);
    EnableCancelButton(true);
    SetControlEnabled("txt_Password", true);
}

// The record argument is unused; bOK alone decides between another try and going on.
void CQDCfgDUIDialogLogics::OnLoginResult(CQDCfgNIFInfo*, bool bOK)
{
    QD_WRAP_BEGIN
    if (!bOK)
    {
        RetryPassword();
        return;
    }
    // This dialog ends before the manager is asked to go on, so the follow-up work does not start
    // behind an open password prompt.
    EndDialog(1);
    CQDConfigManager* pManager = GetManager();
    if (pManager == nullptr)
        return;
    if (pManager->GetDeviceSettingLogics() != nullptr)
        pManager->GetDeviceSettingLogics()->UnlockDialog();
    // The login was only a gate: the mode tells which operation was waiting behind it.
    // QDCFG_EXEC_DEVICE_SETTING, for example, goes on to fetch the details.
    switch (m_eMode)
    {
    // These five modes share one follow-up, the end of the device setting dialog.
    case QDCFG_EXEC_SEND_SETTING:
    case QDCFG_EXEC_FACT_RESET_1:
    case QDCFG_EXEC_FACT_RESET_2:
    case QDCFG_EXEC_RESET_SCAN_FOLDER:
    case QDCFG_EXEC_PECULIAR_OPERATION:
        pManager->PostEndDialogDeviceSetting();
        break;
    case QDCFG_EXEC_DEVICE_SETTING:
        pManager->PostStartGetDetailSequence();
        break;
    case QDCFG_EXEC_BUILTIN_COMMAND:
        pManager->PostChoiceExecCommand();
        break;
    // A mode not listed needs nothing beyond the closed dialog and the unlock above.
    default:
        break;
    }
    QD_WRAP_END(kModule, kFile)
}

// Separates a wrong password, which allows another try, from failures that end the login. An
// EQDErrorResultException with code 0x1000 goes to RetryPassword; the same exception with another
// code is reported as ERROR_NO_RESPONSE and both dialogs end.
void CQDCfgDUIDialogLogics::OnLoginError(CQDCfgNIFInfo*, EQDException* pException)
{
    QD_WRAP_BEGIN
    const CQDString strName = pException != nullptr ? pException->GetName() : CQDString();
    // The name is tested before the cast, because the result code is read through
    // EQDErrorResultException. A null exception has an empty name and so never gets as far as the
    // cast.
    if (strName == "EQDErrorResultException" &&
        static_cast<EQDErrorResultException*>(pException)->GetResultCode() == kPasswordRequired)
    {
        RetryPassword();
        return;
    }
    const char* szID = strName == "EQDLoginException" ? "ERROR_TEMPORARY" : "ERROR_NO_RESPONSE";
    ShowMessage(Text(szID).GetBuffer(), m_strDialogCaption.GetBuffer());
    // The password dialog ends as done; the state dialog behind it reports the failure.
    EndDialog(1);
    CQDConfigManager* pManager = GetManager();
    if (pManager != nullptr && pManager->GetShowStateLogics() != nullptr)
        pManager->GetShowStateLogics()->EndDialog(-1);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnChangePasswordDone(CQDCfgNIFInfo*, bool)
{
    QD_WRAP_BEGIN
    EndDialog(1);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnChangePasswordError(CQDCfgNIFInfo*, EQDException*)
{
    QD_WRAP_BEGIN
    ShowMessage(Text("ERROR_FAILD_CHANGE_PASSWORD").GetBuffer(), m_strDialogCaption.GetBuffer());
    EnableButton(true);
    QD_WRAP_END(kModule, kFile)
}

// ---- progress ---------------------------------------------------------------------------------

void CQDCfgDUIDialogLogics::UpdateProgress(const char* szNodeName, const char* szEventName, long lValue)
{
    // Progress arrives on several callback threads at once.
    CQDThreadLock lock(&m_ProgressUpdageSync);
    // The closed flag is read under the lock, so a callback that had to wait for the lock still
    // sees a close made meanwhile and leaves the controls alone.
    if (!lock.Lock() || m_bProgressClosed)
        return;
    CDUINode* pNode = m_pPane != nullptr ? m_pPane->GetNode(szNodeName) : nullptr;
    IDUIControlIF* pControl = pNode != nullptr ? pNode->GetControl() : nullptr;
    if (pControl == nullptr || szEventName == nullptr)
        return;
    // The range event carries the upper end and the packet event the position to show. A range of
    // 40 followed by a packet value of 10 puts the control at 10 on a scale from 0 to 40. Other
    // event names are ignored.
    if (std::strcmp(szEventName, kEventSetRange) == 0)
        pControl->SetRange(0, lValue);
    else if (std::strcmp(szEventName, kEventDoneOnePacket) == 0)
    {
        CQDVariant value;
        // The variant takes 32 bits, so lValue has to stay within that range.
        value.SetLong(static_cast<int32_t>(lValue));
        pControl->SetValue(&value, 0, 0);
    }
}

void CQDCfgDUIDialogLogics::UpdateGetProgress(CQDCfgNIFInfo*, const char* szEventName, long lValue)
{
    QD_WRAP_BEGIN
    UpdateProgress("prg_GetProgress", szEventName, lValue);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::UpdateSendProgress(CQDCfgNIFInfo*, const char* szEventName, long lValue)
{
    QD_WRAP_BEGIN
    UpdateProgress("prg_SendProgress", szEventName, lValue);
    QD_WRAP_END(kModule, kFile)
}

// ---- send and reset outcomes ------------------------------------------------------------------

void CQDCfgDUIDialogLogics::ShowNodeText(const char* szNodeName, const char* szText)
{
    // Either lookup may give null, for instance when the open dialog has no node of this name; the
    // text is then dropped without an error.
    CDUINode* pNode = m_pPane != nullptr ? m_pPane->GetNode(szNodeName) : nullptr;
    IDUIControlIF* pControl = pNode != nullptr ? pNode->GetControl() : nullptr;
    if (pControl == nullptr)
        return;
    CQDVariant value;
    // A null text is shown as an empty one, which clears the label.
    value.SetString(CQDString(szText != nullptr ? szText : ""));
    pControl->SetValue(&value, 0, 0);
}

void CQDCfgDUIDialogLogics::SetSendProgressMessage(const char* szCaption, const char* szText)
{
    QD_WRAP_BEGIN
    SetCaption(szCaption);
    ShowNodeText("lbl_Message", szText);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::SetSendProgressEnd(CQDCfgNIFInfo*, const char* szText)
{
    QD_WRAP_BEGIN
    SetSendProgressMessage(Text("DLG_SEND_PROGRESS.Caption.End").GetBuffer(), szText);
    // The button is enabled only once the final text is in place.
    EnableButton(true);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::SetSendProgressError(CQDCfgNIFInfo*, const char* szText)
{
    QD_WRAP_BEGIN
    m_bSendError = true;
    SetSendProgressMessage(Text("DLG_SEND_PROGRESS.Caption.Error").GetBuffer(), szText);
    EnableButton(true);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnSetDetailEnd(CQDCfgNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    SetSendProgressEnd(pNIFInfo, Text("DLG_SEND_PROGRESS.lbl_Message.Text.End").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::OnSetDetailError(CQDCfgNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    CQDString strText = Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error");
    // The device's own account of what it refused follows the general text directly.
    if (m_pConfigManager != nullptr)
        strText += m_pConfigManager->GetExtendErrorString(pNIFInfo);
    SetSendProgressError(pNIFInfo, strText.GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// Shares the closing text of OnSetDetailEnd.
void CQDCfgDUIDialogLogics::OnFactResetEnd(CQDCfgNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    SetSendProgressEnd(pNIFInfo, Text("DLG_SEND_PROGRESS.lbl_Message.Text.End").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// Unlike OnSetDetailError, this shows the general text alone, without the manager's extended error
// string.
void CQDCfgDUIDialogLogics::OnFactResetError(CQDCfgNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    SetSendProgressError(pNIFInfo, Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// ---- the state dialog's texts -----------------------------------------------------------------

void CQDCfgDUIDialogLogics::SetStateMessage(const char* szText)
{
    QD_WRAP_BEGIN
    ShowNodeText("lbl_State_Message", szText);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::ShowCheckDeviceStateMessage()
{
    QD_WRAP_BEGIN
    SetStateMessage(Text("DLG_SHOW_STATE.Message").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::ShowRecoveryPowerSavingMessage()
{
    QD_WRAP_BEGIN
    SetStateMessage(Text("DLG_SHOW_STATE.RecoveryPowerSavingMessage").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::ShowExecCommandMessage()
{
    QD_WRAP_BEGIN
    SetStateMessage(Text("DLG_SHOW_STATE.ExecCommandMessage").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogics::ShowRecvProgressMessage()
{
    QD_WRAP_BEGIN
    SetStateMessage(Text("DLG_SHOW_STATE.RecvProgressMessage").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// Passing false does not clear the label; the message shown last stays until another one replaces
// it.
void CQDCfgDUIDialogLogics::ShowMakeStatusListMessage(bool bShow)
{
    QD_WRAP_BEGIN
    if (bShow)
        SetStateMessage(Text("DLG_SHOW_STATE.MakeStatusListMessage").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// Follows the same rule as ShowMakeStatusListMessage: false leaves the current text standing.
void CQDCfgDUIDialogLogics::ShowMakePropertyMessage(bool bShow)
{
    QD_WRAP_BEGIN
    if (bShow)
        SetStateMessage(Text("DLG_SHOW_STATE.MakePropertyMessage").GetBuffer());
    QD_WRAP_END(kModule, kFile)
}
