// QDConfig - configuration
// QDConfigManagerDeviceSettingLogin: the device-state check with the wake-up from power saving,
// and the login of the device operations (silent with the kept password, else through the
// password dialog).
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDProperty.h"
#include "QDTargetLock.h"

namespace
{
// The request codes of the steps here.
constexpr int kRequestLogin = 3;
// Requests of other steps go through the same RequestDispatcher, for example 7 for the get-detail
// step, so a new step needs a code that is not used yet.
constexpr int kRequestCheckDeviceState = 6;

// The error code with which a device asks for a password or refuses the one given.
constexpr int kPasswordRequired = 4096;
} // namespace

// ---- device state -----------------------------------------------------------------------------

void CQDConfigManager::PostCheckDeviceState() { PostRequest(kRequestCheckDeviceState, RequestDispatcher, this); }

// First step on the claimed record: a device that supports the recovery command is woken if
// needed, then m_eExecMode picks the next step. Without a claimed record nothing follows.
void CQDConfigManager::CheckDeviceState()
{
    RunChainStep(__LINE__, [&] {
        CQDCfgNIFInfo* pRecord = SettingRecord();
        if (pRecord == nullptr)
            return;
        if (pRecord->IsSupportRecoveryPowerSavingCommand())
        {
            // False covers an unreadable power state as well as a failed wake-up. Both end the
            // state dialog with -1, and ShowShowState treats a result other than 1 as the end of
            // the run.
            if (!CheckAndRecoveryFromPowerSaving())
            {
                ShowCaptionedError("ERROR_FAILED_SETDETAIL");
                EndStateDialog(-1);
                return;
            }
            m_ShowStateLogics.ShowCheckDeviceStateMessage();
        }
        // The login is called directly here, while the steps after a successful login are posted
        // as requests.
        switch (m_eExecMode)
        {
        case QDCFG_EXEC_SEND_SETTING:
        case QDCFG_EXEC_FACT_RESET_1:
        case QDCFG_EXEC_FACT_RESET_2:
        case QDCFG_EXEC_DEVICE_SETTING:
        case QDCFG_EXEC_RESET_SCAN_FOLDER:
        case QDCFG_EXEC_PECULIAR_OPERATION:
            LoginForSettingNIF();
            break;
        // The status list goes on without a login, which is why ContinueAfterLogin has no case for
        // it.
        case QDCFG_EXEC_STATUS_LIST:
            PostStartGetStatusListInfoSequence();
            break;
        case QDCFG_EXEC_BUILTIN_COMMAND:
            // With the flag unset the command choice comes at once; with it set the same choice is
            // reached through ContinueAfterLogin.
            if (GetBuiltinCommandFlag())
                LoginForSettingNIF();
            else
                ChoiceExecCommand();
            break;
        default:
            break;
        }
    });
}

// True means the device is awake now: it either was not in power saving, or the recovery reported
// success.
bool CQDConfigManager::CheckAndRecoveryFromPowerSaving()
{
    CQDCfgNIFInfo* pRecord = SettingRecord();
    if (pRecord == nullptr || !pRecord->GetCurrentPowerState())
        return false;
    // The mode is asked only after GetCurrentPowerState has succeeded. A device already awake
    // returns here, so no recovery message appears.
    if (!pRecord->IsPowerSavingMode())
        return true;
    m_ShowStateLogics.ShowRecoveryPowerSavingMessage();
    return pRecord->RecoveryFromPowerSaving();
}

// ---- login ------------------------------------------------------------------------------------

void CQDConfigManager::PostLoginForSettingNIF(QDCFG_EXEC_MODE eMode)
{
    // Set before the request is posted: the login step takes no mode of its own and reads
    // m_eExecMode, so the other order could let it run with the previous mode.
    m_eExecMode = eMode;
    PostRequest(kRequestLogin, RequestDispatcher, this);
}

// Called once the silent login has succeeded. The next step is posted, not called, so the login
// step returns first; for a device setting, that step is reading the details.
void CQDConfigManager::ContinueAfterLogin()
{
    switch (m_eExecMode)
    {
    case QDCFG_EXEC_SEND_SETTING:
    case QDCFG_EXEC_FACT_RESET_1:
    case QDCFG_EXEC_FACT_RESET_2:
    case QDCFG_EXEC_RESET_SCAN_FOLDER:
    case QDCFG_EXEC_PECULIAR_OPERATION:
        PostEndDialogDeviceSetting();
        break;
    case QDCFG_EXEC_DEVICE_SETTING:
        PostStartGetDetailSequence();
        break;
    case QDCFG_EXEC_BUILTIN_COMMAND:
        PostChoiceExecCommand();
        break;
    default:
        break;
    }
}

// Runs in two ways. With the password dialog open it tries the typed password and gets the answer
// through the callbacks; otherwise it tries the kept password and judges the result itself.
void CQDConfigManager::LoginForSettingNIF()
{
    RunChainStep(__LINE__, [&] {
        if (m_pMainWindowIF == nullptr)
            return;
        // The button is usable from here until OnGetDetail disables it, so the user can stop the
        // login and the reading of the details.
        if (m_eExecMode == QDCFG_EXEC_DEVICE_SETTING)
            m_ShowStateLogics.EnableButton(true);
        CQDCfgNIFInfo* pRecord = SettingRecord();
        if (pRecord == nullptr)
            return;
        if (m_InputPasswordLogics.IsShowing())
        {
            // The typed password, tried on the record's own thread; OnLogin or OnLoginException
            // reports the outcome. A login that cannot start fails at once, so that the password
            // dialog does not wait for an answer that never comes.
            const CQDString strPassword = GetOptionText("Password").Convert(QD_CHARSET_UTF8);
            if (!pRecord->Login("", strPassword.GetBuffer(), this))
                m_InputPasswordLogics.OnLoginError(pRecord, nullptr);
            return;
        }
        const CQDString strPassword = GetLoginPassword().Convert(QD_CHARSET_UTF8);
        // No callback is passed, so the return value is the outcome and a failure has to be sorted
        // out below.
        if (pRecord->Login("", strPassword.GetBuffer(), nullptr))
        {
            ContinueAfterLogin();
            return;
        }
        // Tested before the error is looked at: a login the user stopped also returns false and
        // would otherwise be reported as a device failure.
        if (pRecord->IsStop())
        {
            EndStateDialog(0);
            return;
        }
        int nCode = 0;
        const CQDString strClass = pRecord->GetLastSyncException(&nCode);
        // Both the class and the code must match. An EQDErrorResultException with code 4096 opens
        // the password dialog; the same class with code 5 falls through to ERROR_NO_RESPONSE.
        if (strClass == "EQDErrorResultException" && nCode == kPasswordRequired)
        {
            ShowInputPassword();
            return;
        }
        const char* szID = strClass == "EQDLoginException" ? "ERROR_TEMPORARY" : "ERROR_NO_RESPONSE";
        m_ShowStateLogics.ShowMessage(GetString(szID).GetBuffer(), GetAppCaption().GetBuffer());
        EndStateDialog(-1);
    });
}

// Opens over the state dialog, which stays up. While it shows, a further LoginForSettingNIF takes
// the typed password instead of the kept one.
void CQDConfigManager::ShowInputPassword()
{
    RunChainStep(__LINE__, [&] {
        CQDCfgNIFInfo* pRecord = SettingRecord();
        if (m_pMainWindowIF == nullptr || pRecord == nullptr)
            return;
        m_InputPasswordLogics.SetOwner(pRecord, static_cast<QDCFG_EXEC_MODE>(m_eExecMode));
        m_pMainWindowIF->ShowDialog(&m_InputPasswordLogics);
    });
}

void CQDConfigManager::OnLogin(CQDCMNIFInfo* pNIFInfo, bool bOK)
{
    RunChainStep(__LINE__, [&] {
        // A late answer for a record no longer being worked on changes nothing.
        if (!IsSettingRecord(pNIFInfo))
            return;
        CQDCfgNIFInfo* pRecord = SettingRecord();
        if (bOK)
        {
            // The accepted password becomes the kept one, so the next login of this operation can
            // be silent.
            const CQDString strPassword = GetOptionText("Password").Convert(QD_CHARSET_UTF8);
            SetLoginPassword(strPassword.GetBuffer());
            // Held for both the lookup and the change of the property, and released at the end of
            // this block, before the password dialog is told.
            CQDTargetLock lock(pRecord);
            if (CQDProperty* pLength = pRecord->FindProperty("PasswordLength", true))
                pLength->SetInt(strPassword.GetLength());
        }
        m_InputPasswordLogics.OnLoginResult(pRecord, bOK);
    });
}

void CQDConfigManager::OnLoginException(CQDCMNIFInfo* pNIFInfo, EQDException* pException)
{
    RunChainStep(__LINE__, [&] {
        if (!IsSettingRecord(pNIFInfo))
            return;
        // A stopped login is no error to show in the password dialog. Ending the state dialog is
        // enough, since ShowShowState then closes a password dialog that is still open.
        if (pNIFInfo->IsStop())
        {
            EndStateDialog(0);
            return;
        }
        m_InputPasswordLogics.OnLoginError(SettingRecord(), pException);
    });
}
