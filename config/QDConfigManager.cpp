// QDConfig - configuration
// QDConfigManager: construction, the dialog logics and the accessors of the configuration
// operations.
#include "QDConfigManager.h"

#include "QDCfgNIFInfo.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDMyDeviceGroupInfoList.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"

namespace
{
// Passed with kFile to QD_THROW and QD_WRAP_END as the place an exception comes from. RunOperation
// in the header spells out the same file text as a literal, so a change to kFile has to be
// repeated there.
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";
} // namespace

// m_pSettingNIFInfo starts null, which means that no device operation holds a record; the first
// ClaimSettingNIFInfo depends on that.
CQDConfigManager::CQDConfigManager()
    : m_RebootStopWatch(0)
    , m_pSettingDeviceInfo(nullptr)
    , m_pSettingNIFInfo(nullptr)
    , m_bNewPassword(false)
    , m_bProbeOptionChanged(false)
    , m_bMyDeviceGroupChanged(false)
    , m_bBuiltinCommandFlag(false)
{
    // Assigned in the body because the member is inherited, and an initializer list can name only
    // this class's own members and bases.
    m_strInfoSetPrefix = "qdres3";
    // The text is the name a script calls and is independent of the C++ identifier, so renaming a
    // method must leave it as it is. The handlers are static and have no this; ScriptConfigManager
    // gets the manager back from the provider.
    AddFunction("ExtendFactReset", &CQDConfigManager::ExtendFactReset);
    AddFunction("ExtendOptionSetting", &CQDConfigManager::ExtendOptionSetting);
    AddFunction("ExtendSetNewPassword", &CQDConfigManager::ExtendSetNewPassword);
    AddFunction("ExtendEndDeviceSetting", &CQDConfigManager::ExtendEndDeviceSetting);
    AddFunction("ExtendExecBuiltinCommand", &CQDConfigManager::ExtendExecBuiltinCommand);
    AddFunction("ExtendReplacePropertyInfo", &CQDConfigManager::ExtendReplacePropertyInfo);
    AddFunction("ExtendGetDeviceProperty", &CQDConfigManager::ExtendGetDeviceProperty);
    AddFunction("ExtendResetScanFolder", &CQDConfigManager::ExtendResetScanFolder);
    AddFunction("ExtendSetOperatingIndex", &CQDConfigManager::ExtendSetOperatingIndex);
    AddFunction("ExtendExecPeculiarOperation", &CQDConfigManager::ExtendExecPeculiarOperation);
    AddFunction("ExtendTftpImportCertificate", &CQDConfigManager::ExtendTftpImportCertificate);
    AddFunction("ExtendIsSNMPv1v2Enable_RW", &CQDConfigManager::ExtendIsSNMPv1v2Enable_RW);
    AddFunction("ExtendGetLinkModeFlag", &CQDConfigManager::ExtendGetLinkModeFlag);
    AddFunction("ExtendAddProperty", &CQDConfigManager::ExtendAddProperty);
}

// Members go in reverse order of declaration, so m_DeviceManager is destroyed while the dialog
// logics still exist. The records behind the raw pointers are not deleted here.
CQDConfigManager::~CQDConfigManager() = default;

// ---- the dialog logics ------------------------------------------------------------------------

void CQDConfigManager::InitializeDialogs()
{
    QD_WRAP_BEGIN
    SetupDialogLogics();
    InitOptionMap();
    // The device manager keeps its files in the settings folder, next to the options file.
    CQDString folder;
    CQDMyDeviceGroupInfoList groups;
    // Without options the folder and the groups stay empty, and the device manager is still
    // initialized with them.
    if (m_pOptions != nullptr)
    {
        folder = m_pOptions->GetFolderPath();
        m_pOptions->GetMyDeviceGroups(&groups);
    }
    // A failure leaves by exception, so the reset flag, the dummy record's manager and the cipher
    // library are not set up after it.
    if (!m_DeviceManager.Initialize(this, m_pMainWindowIF, folder.GetBuffer(), &groups))
        QD_THROW(EQDUnexpectedException, kModule, kFile);
    // Told once, with the other start-up warnings, however many files were kept aside.
    m_bDeviceFilesReset = !m_DeviceManager.GetMyDeviceManager().GetBrokenCopies().empty();
    m_DummyPropertyNIFInfo.SetConfigManager(this);
    // The cipher library of the core's secure exchanges, bound once for the process.
    vlq::CVLOpenSSLWrapper::Load(nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::SetupDialogLogics()
{
    // A null last argument means no parent dialog. The parents form one chain: modify password,
    // input password, show state.
    m_DeviceSettingLogics.Setup(QDCFG_DLG_DEVICE_SETTING, this, m_pPlatformIF, nullptr);
    m_SendProgressLogics.Setup(QDCFG_DLG_SEND_PROGRESS, this, m_pPlatformIF, nullptr);
    // m_ShowStateLogics gets its own Setup only further down. Its address can be handed over
    // already because the member was constructed with the manager.
    m_InputPasswordLogics.Setup(QDCFG_DLG_INPUT_PASSWORD, this, m_pPlatformIF, &m_ShowStateLogics);
    m_ModifyPasswordLogics.Setup(QDCFG_DLG_MODIFY_PASSWORD, this, m_pPlatformIF, &m_InputPasswordLogics);
    m_OptionSettingLogics.Setup(QDCFG_DLG_OPTION_SETTING, this, m_pPlatformIF, nullptr);
    m_ShowVersionLogics.Setup(QDCFG_DLG_SHOW_VERSION, this, m_pPlatformIF, nullptr);
    m_ShowStateLogics.Setup(QDCFG_DLG_SHOW_STATE, this, m_pPlatformIF, nullptr);
    m_DeviceStatusListLogics.Setup(QDCFG_DLG_DEVICE_STATUSLIST, this, m_pPlatformIF, nullptr);
}

void CQDConfigManager::EndShowingDialogs()
{
    QD_WRAP_BEGIN
    // The inner dialogs first: a password dialog stands over the state dialog, which stands over
    // the settings dialog.
    CQDCfgDUIDialogLogics* logics[] = {&m_ModifyPasswordLogics, &m_InputPasswordLogics, &m_ShowStateLogics,
                                       &m_SendProgressLogics,   &m_ShowVersionLogics,   &m_OptionSettingLogics,
                                       &m_DeviceStatusListLogics, &m_DeviceSettingLogics};
    // A new dialog logic has to be added to this array, ahead of the dialog it stands over, or it
    // stays open here.
    for (CQDCfgDUIDialogLogics* pLogics : logics)
    {
        // Asked for each dialog as its turn comes, so one that closed together with an inner
        // dialog is skipped. The 0 is the result for a dialog stopped by the user.
        if (pLogics->IsShowing())
            pLogics->EndDialog(0);
    }
    QD_WRAP_END(kModule, kFile)
}

// These accessors return addresses of members, so the result is never null and must not be deleted
// or used after the manager is gone.
CQDCfgDUIDialogLogics* CQDConfigManager::GetDeviceSettingLogics() { return &m_DeviceSettingLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetSendProgressLogics() { return &m_SendProgressLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetInputPasswordLogics() { return &m_InputPasswordLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetModifyPasswordLogics() { return &m_ModifyPasswordLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetOptionSettingLogics() { return &m_OptionSettingLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetShowVersionLogics() { return &m_ShowVersionLogics; }
CQDCfgDUIDialogLogics* CQDConfigManager::GetShowStateLogics() { return &m_ShowStateLogics; }

// ---- accessors --------------------------------------------------------------------------------

CQDCfgNIFInfo* CQDConfigManager::GetSettingNIFInfo() { return m_pSettingNIFInfo; }

// With the slot empty, claiming A stores A and returns true. Claiming B, or A again, then returns
// false and A stays. The strong exchange does not fail without cause, so false does mean that the
// slot was taken.
bool CQDConfigManager::ClaimSettingNIFInfo(CQDCfgNIFInfo* pNIFInfo)
{
    // The value the slot must hold for the claim to succeed. On failure the exchange writes the
    // current holder into this local, which is dropped.
    CQDCfgNIFInfo* pFree = nullptr;
    return m_pSettingNIFInfo.compare_exchange_strong(pFree, pNIFInfo);
}
// The pointer leads into the member's own buffer, so a caller copies the text if it needs it
// beyond the next SetBuiltinCommand.
const char* CQDConfigManager::GetBuiltinCommand() { return m_strBuiltinCommand.GetBuffer(); }
// Null is stored as empty text, here and in the other text setters below, so the getters cannot
// tell the two apart.
void CQDConfigManager::SetBuiltinCommand(const char* szCommand) { m_strBuiltinCommand = szCommand != nullptr ? szCommand : ""; }
const char* CQDConfigManager::GetBuiltinCommandParam() { return m_strBuiltinCommandParam.GetBuffer(); }
void CQDConfigManager::SetBuiltinCommandParam(const char* szParam)
{
    m_strBuiltinCommandParam = szParam != nullptr ? szParam : "";
}
bool CQDConfigManager::GetBuiltinCommandFlag() { return m_bBuiltinCommandFlag; }
void CQDConfigManager::SetBuiltinCommandFlag(bool bFlag) { m_bBuiltinCommandFlag = bFlag; }
bool CQDConfigManager::IsNewPassword() { return m_bNewPassword; }
// Independent of the text: SetNewPassword does not raise this flag, so a caller sets both. The
// flag is what tells an empty new password from none.
void CQDConfigManager::SetNewPasswordFlag(bool bNewPassword) { m_bNewPassword = bNewPassword; }
// Returned by value, unlike the built-in command, so the caller's copy survives a later change or
// clearing of the member.
CQDString CQDConfigManager::GetNewPassword() { return m_strNewPassword; }
void CQDConfigManager::SetNewPassword(const char* szPassword) { m_strNewPassword = szPassword != nullptr ? szPassword : ""; }
CQDString CQDConfigManager::GetLoginPassword() { return m_strLoginPassword; }
void CQDConfigManager::SetLoginPassword(const char* szPassword)
{
    m_strLoginPassword = szPassword != nullptr ? szPassword : "";
}
// Reading does not clear the flag, so repeated calls give the same answer until it is reset
// elsewhere.
bool CQDConfigManager::IsProbeOptionChanged() { return m_bProbeOptionChanged; }
// Fills the loader only; m_DummyPropertyNIFInfo is not touched by this call.
bool CQDConfigManager::LoadDummyPropertyXMLFile(const char* szPath) { return m_DummyPropertyXMLFileLoader.Load(szPath); }

void CQDConfigManager::InitColumnListKeys()
{
    // The two keys differ in their first part, so the column list and its default do not share an
    // entry.
    m_strColumnListKey = "Options/ColumnList";
    m_strDefaultColumnListKey = "Configs/ColumnList";
}
