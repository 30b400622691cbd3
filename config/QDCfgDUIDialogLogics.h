// QDConfig - configuration
// QDCfgDUIDialogLogics: CQDCfgDUIDialogLogics, the logic of the application's dialogs: the choices
// per dialog name, the button handlers and the outcomes the configuration operations report into
// an open dialog (login, password change, progress, send and reset, state texts).
#pragma once

#include "QDCfgDUIDialogLogicsBase.h"

class CQDConfigManager;

// The names of the application's dialogs (also the names of their panes or pane groups).
constexpr const char* QDCFG_DLG_DEVICE_SETTING = "DLG_DEVICE_SETTING";
constexpr const char* QDCFG_DLG_SEND_PROGRESS = "DLG_SEND_PROGRESS";
constexpr const char* QDCFG_DLG_INPUT_PASSWORD = "DLG_INPUT_PASSWORD";
constexpr const char* QDCFG_DLG_MODIFY_PASSWORD = "DLG_MODIFY_PASSWORD";
constexpr const char* QDCFG_DLG_OPTION_SETTING = "DLG_OPTION_SETTING";
constexpr const char* QDCFG_DLG_SHOW_VERSION = "DLG_SHOW_VERSION";
constexpr const char* QDCFG_DLG_SHOW_STATE = "DLG_SHOW_STATE";
constexpr const char* QDCFG_DLG_DEVICE_STATUSLIST = "DLG_DEVICE_STATUSLIST";

class CQDCfgDUIDialogLogics : public CQDCfgDUIDialogLogicsBase
{
public:
    CQDCfgDUIDialogLogics();
    ~CQDCfgDUIDialogLogics() override;

    bool IsShowVersionDialog() override;
    // The state dialog posts the device-state check; the send-progress dialog starts the send.
    void OnActive() override;
    void OnOK() override;
    // False while a control event of the dialog is still running, or when the user declines.
    bool OnCancel() override;
    void OnHelp() override;
    void OnModifyPassword() override;
    void OnLoginResult(CQDCfgNIFInfo* pNIFInfo, bool bOK) override;
    void OnLoginError(CQDCfgNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnChangePasswordError(CQDCfgNIFInfo* pNIFInfo, EQDException* pException) override;
    void UpdateGetProgress(CQDCfgNIFInfo* pNIFInfo, const char* szEventName, long lValue) override;
    void UpdateSendProgress(CQDCfgNIFInfo* pNIFInfo, const char* szEventName, long lValue) override;
    void OnSetDetailEnd(CQDCfgNIFInfo* pNIFInfo) override;
    void OnSetDetailError(CQDCfgNIFInfo* pNIFInfo) override;
    void OnFactResetEnd(CQDCfgNIFInfo* pNIFInfo) override;
    void OnFactResetError(CQDCfgNIFInfo* pNIFInfo) override;
    // The password dialogs forget the passwords typed into them when they end.
    void EndDialog(int nResult) override;

    CDUIManager* GetUseDUIManager() override;
    const char* GetOKButtonCaptionID() override;
    const char* GetCancelButtonCaptionID() override;
    bool IsUseTreeDialog() override;
    bool IsUseHelpButton() override;
    bool IsUseCancelButton() override;
    bool IsUseOKButton() override;
    bool IsUseModifyPasswordButton() override;

    virtual void OnChangePasswordDone(CQDCfgNIFInfo* pNIFInfo, bool bOK);
    // State-dialog texts.
    virtual void ShowMakePropertyMessage(bool bShow);
    virtual void ShowMakeStatusListMessage(bool bShow);
    virtual void ShowRecvProgressMessage();
    virtual void ShowExecCommandMessage();
    virtual void ShowRecoveryPowerSavingMessage();
    virtual void ShowCheckDeviceStateMessage();
    // Stops the record's command and writes the dialog's values.
    virtual void StopAndOutputIOData();
    // Send-progress outcomes with a text of the caller's.
    virtual void SetSendProgressEnd(CQDCfgNIFInfo* pNIFInfo, const char* szText);
    virtual void SetSendProgressError(CQDCfgNIFInfo* pNIFInfo, const char* szText);
    virtual void SetSendProgressMessage(const char* szCaption, const char* szText);
    virtual void SetStateMessage(const char* szText);

protected:
    bool IsDialog(const char* szName) const;
    // The application's configuration manager, or null when the logic is bound to another manager.
    CQDConfigManager* GetManager();
    // The text of the string id.
    CQDString Text(const char* szID);
    // The OK sequence of the options dialog.
    void OnOKOptionSetting();
    // The passwords of the shown pane checked and written, OK disabled; false when the check failed.
    bool SubmitPasswords();
    // Shows the password dialog again for another try.
    void RetryPassword();
    // Shows the text in the control of the pane's node, when it has one.
    void ShowNodeText(const char* szNodeName, const char* szText);
    void UpdateProgress(const char* szNodeName, const char* szEventName, long lValue);
    void StopRecord();
};
