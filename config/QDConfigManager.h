// QDConfig - configuration
// QDConfigManager: CQDConfigManager, the configuration operations: every user operation of the
// application as start and post steps over the manager base, with the eight dialog logics.
#pragma once

#include <atomic>
#include <map>

#include "QDCfgDUIDialogLogics.h"
#include "QDCfgDummyPropertyNIFInfo.h"
#include "QDCfgDummyPropertyXMLFileLoader.h"
#include "QDCfgManagerBase.h"
#include "QDDeviceManager.h"
#include "QDStopWatch.h"
#include "QDString.h"
#include "QDVariant.h"

class CQDCfgNIFInfo;
class CQDDeviceInfo;
class CQDXmlElement;
class CDUITable;
class IDUIControlIF;

// The binding of one value of the options dialog: the option's element (null when there is none),
// the value used without an element, and the flag set when the dialog changes the value.
struct QDCFG_OPTION_VALUE
{
    CQDXmlElement* pElement = nullptr;
    CQDVariant value;
    bool* pbChanged = nullptr;
};

class CQDConfigManager : public CQDCfgManagerBase
{
public:
    CQDConfigManager();
    ~CQDConfigManager() override;

    // ---- the base's operations ----
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override;
    void OnProbeException(CQDCMNIFInfo* pNIFInfo, EQDException* pException, CQDModuleInstance* pInstance,
                          CQDCallbackInfo* pInfo) override;
    // Binds the eight dialog logics and prepares the options dialog and the device manager.
    void InitializeDialogs() override;
    void TerminateDevices() override;
    void Reprobe() override;
    void ApplyDeviceOptions() override;
    bool IsProbeOptionChanged() override;
    CQDNIFList* GetNIFList() override;
    int CompareNIFListItems(IQDNIFInfoIF* pItem1, IQDNIFInfoIF* pItem2, int nColumn, bool bAscending) override;
    int GetRecordState(CQDCMNIFInfo* pNIFInfo) override;
    void UpdateMenus() override;
    void DispatchRequest(int nRequestCode) override;
    void OnDeviceManagerReset() override;
    void OnDeviceManagerSave() override;
    void DeleteSettingFiles() override;
    CQDString GetExtendErrorString(CQDCMNIFInfo* pNIFInfo) override;
    void InitColumnListKeys() override;
    CQDString GetOperateLogPath() override;
    void SaveNIFListColumns() override;
    // ---- IDUIIODataIF: the options dialog's values ----
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override;

    // ---- the dialog logics ----
    virtual CQDCfgDUIDialogLogics* GetDeviceSettingLogics();
    virtual CQDCfgDUIDialogLogics* GetSendProgressLogics();
    virtual CQDCfgDUIDialogLogics* GetInputPasswordLogics();
    virtual CQDCfgDUIDialogLogics* GetModifyPasswordLogics();
    virtual CQDCfgDUIDialogLogics* GetOptionSettingLogics();
    virtual CQDCfgDUIDialogLogics* GetShowVersionLogics();
    virtual CQDCfgDUIDialogLogics* GetShowStateLogics();

    // ---- device settings, status list, login and send ----
    virtual void StartDeviceSetting();
    virtual void OnEndDeviceSetting(bool bRemoveDetailInfo);
    virtual void PostShowDeviceSetting();
    virtual void ShowDeviceSetting();
    virtual void StartDeviceStatusList();
    virtual void OnEndDeviceStatusList(bool bRemoveDetailInfo);
    virtual void PostShowDeviceStatusList();
    virtual void ShowDeviceStatusList();
    virtual void ShowInputPassword();
    virtual void ShowShowState(QDCFG_EXEC_MODE eMode, CQDCfgDUIDialogLogics* pParentPane);
    virtual void PostEndDialogDeviceSetting();
    virtual void EndDialogDeviceSetting();
    virtual void StartSendSettingData();
    virtual void PostStartSendDetailSequence();
    virtual void StartSendDetailSequence();
    virtual void PostLoginForSettingNIF(QDCFG_EXEC_MODE eMode);
    virtual void LoginForSettingNIF();
    virtual void PostStartExtendFactReset(int nCommand);
    virtual void StartExtendFactReset(int nCommand);
    virtual void PostStartExtendExecBuiltinCommand();
    virtual void StartExtendExecBuiltinCommand();
    // True when the device may be talked to.
    virtual bool CheckAndRecoveryFromPowerSaving();
    // The end result of the password-change dialog.
    virtual int ShowModifyPassword();
    virtual void PostCheckDeviceState();
    virtual void CheckDeviceState();
    virtual void PostStartGetDetailSequence();
    virtual void StartGetDetailSequence();
    virtual void PostStartGetStatusListInfoSequence();
    virtual void StartGetStatusListInfoSequence();
    virtual void ChangePasswordForSettingNIF();
    virtual void SendDataForSettingNIF();
    virtual void StartRebootPolingForSettingNIF();
    // ---- options, help, web ----
    virtual void StartDeviceWebBrowserSetting();
    virtual void ShowOptionSetting();
    virtual void ShowOptionSettingHelp();
    virtual void OutputOptionSetting();
    virtual void CheckViewRefresh();
    virtual void PostCheckViewRefresh();
    virtual void ShowKAVROHomePage();
    virtual void ShowVersion();
    virtual void ShowHelp();
    CQDString GetDebugText() override;
    virtual QDCFG_OPTION_VALUE* FindOption(const char* szName);
    virtual CQDString GetOptionText(const char* szName);
    // Forgets the passwords typed into the password dialogs.
    virtual void ClearPasswordEntries();
    // ---- values handed over by dialog scripts ----
    virtual const char* GetBuiltinCommand();
    virtual void SetBuiltinCommand(const char* szCommand);
    virtual const char* GetBuiltinCommandParam();
    virtual void SetBuiltinCommandParam(const char* szParam);
    virtual bool GetBuiltinCommandFlag();
    virtual void SetBuiltinCommandFlag(bool bFlag);
    virtual bool IsNewPassword();
    virtual void SetNewPasswordFlag(bool bNewPassword);
    virtual CQDString GetNewPassword();
    virtual void SetNewPassword(const char* szPassword);
    virtual CQDString GetLoginPassword();
    virtual void SetLoginPassword(const char* szPassword);
    // ---- device list and My Devices ----
    virtual void SetFilter(int nFilterID);
    virtual void UpdateGroupMarks();
    virtual void CreateGroup(const char* szGroupName);
    virtual void AddDeviceToGroup(int nGroupID);
    virtual void RemoveDeviceFromAllGroups();
    virtual void RemoveDeviceFromGroup(int nGroupID);
    // ---- template check and dialog-script operations ----
    virtual bool LoadDummyPropertyXMLFile(const char* szPath);
    virtual void StartTemplateCheck(const char* szTemplateSetName, const char* szDummyPropertyPath,
                                    const char* szHardwareType);
    virtual void PostChoiceExecCommand();
    virtual void ChoiceExecCommand();
    virtual CQDCfgNIFInfo* GetSettingNIFInfo();
    virtual void InitOptionMap();
    virtual void PostExtendResetScanFolder();
    virtual void StartExtendResetScanFolder();
    virtual void PostExtendExecPeculiarOperation();
    virtual void StartExtendExecPeculiarOperation();

protected:
    // The common error path of an operation that a user action or a device callback starts: what
    // the body throws goes to the window interface and is released; the operation returns normally.
    template <class TBody>
    void RunOperation(int nLine, TBody body)
    {
        RunReported(nLine, body, "QDConfigManager");
    }
    // Makes the record the one of the device operation in progress, in one atomic step; false
    // (and nothing changed) while another operation holds its record.
    bool ClaimSettingNIFInfo(CQDCfgNIFInfo* pNIFInfo);

    // ---- request dispatch, menus, search, web page, help: own helpers ----
    // The "MACAddress" text of the selected row; false without a window or a selection.
    bool GetSelectedMACAddress(CQDString& strMAC, IQDNIFInfoIF** ppRow = nullptr);
    // Runs fn(MAC text, row) for the selected row of the device list; nothing without one.
    template <class TFn>
    void WithSelectedDevice(TFn fn);
    // "http://" + the numeric address rebuilt from its bytes (IPv6 in brackets) + "/"; empty for
    // a text that is not a numeric IPv4 or IPv6 address.
    static CQDString DeviceWebAddress(const CQDString& strAddress);
    // The folder of the user's settings files: the private portable folder or the user's
    // settings folder, joined with the application's folder name.
    CQDString GetSettingsFolder();

    // ---- options dialog and template check: own helpers ----
    // "ExtendOptionSetting"(command): fills the options dialog's lists and tables from the options.
    static void ExtendOptionSetting(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                    void* pUser);
    // The commands of "ExtendOptionSetting".
    void InitProbeUnicastList();
    void InitProbeIPRangeList();
    void InitProbeAddressList();
    void InitMyDeviceList();
    void InitViewItemList(bool bDefault);
    // The steps of OutputOptionSetting, each for its table or list.
    void OutputUnicastList();
    void OutputIPRangeList();
    void OutputAddressList();
    void OutputMyDeviceList();
    void OutputViewItemList();
    // A table of the options dialog by name; null when it is not defined.
    CDUITable* FindOptionTable(const char* szName);
    // The control of a node of a pane of the options dialog; null when either is missing.
    IDUIControlIF* FindOptionControl(const char* szPane, const char* szNode);

    // The record of the template check: properties from a dummy-property file, no device.
    CQDCfgDummyPropertyNIFInfo m_DummyPropertyNIFInfo;

    // ---- device settings, login, device state, details and their end: own helpers ----
public:
    // The device records' reports of the commands the device settings start.
    void OnCommunicationProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent, size_t nValue) override;
    void OnLogin(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnLoginException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnGetDetailMakeProperty(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetDetail(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    // A command of the record of the device operation ended with an exception its worker did not
    // handle: the operation's failure (called on the record's own thread).
    void OnReserved(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;

protected:
    // The record of the device operation in progress, or null.
    CQDCfgNIFInfo* SettingRecord() { return m_pSettingNIFInfo.load(); }
    // The record is that of the device operation in progress (null never is).
    bool IsSettingRecord(CQDCMNIFInfo* pNIFInfo);
    // Runs one step of a device operation's chain: what it throws is reported, and the state
    // dialog, when it is showing, ends with -1 so that the operation ends.
    template <class TBody>
    void RunChainStep(int nLine, TBody body)
    {
        bool bFailed = false;
        RunOperation(nLine, [&] {
            try
            {
                body();
            }
            catch (...)
            {
                bFailed = true;
                throw;
            }
        });
        if (bFailed)
            EndStateDialog(-1);
    }
    // Ends the state dialog with the result when it is showing.
    void EndStateDialog(int nResult);
    // An error box of the string id titled with the application caption (nothing without a window).
    void ShowCaptionedError(const char* szID);
    // The record of the device operation failed, or was stopped by the user: "ERROR_FAILED_SETDETAIL"
    // and the state dialog ended with -1, or, after a stop, nothing shown and the dialog ended with 0.
    void FailSettingRecord(CQDCMNIFInfo* pNIFInfo);
    // The step that follows a successful login, by the execution mode.
    void ContinueAfterLogin();
    // The passwords of the operation that ends: the manager's, the dialogs' entries and the record's.
    void ForgetPasswords(CQDCfgNIFInfo* pNIFInfo);
    // Waits while the record's get-detail command runs under the state dialog; when the user
    // stopped it and it ended without a report, ends the state dialog with 0.
    void WaitStoppedGetDetail(CQDCfgNIFInfo* pRecord);
    // A step that reads from the setting record under the state dialog: the receiving message,
    // the record's command started by the callable (a command that does not start sends no
    // completion, so the record fails at once), then the wait for a command the user stopped.
    template <class TStart>
    void RunReadingStep(int nLine, TStart start)
    {
        RunChainStep(nLine, [&] {
            m_ShowStateLogics.ShowRecvProgressMessage();
            CQDCfgNIFInfo* pRecord = SettingRecord();
            if (pRecord == nullptr)
                return;
            if (!start(pRecord))
            {
                FailSettingRecord(pRecord);
                return;
            }
            WaitStoppedGetDetail(pRecord);
        });
    }


    // ---- sending, reboot polling and factory reset: own helpers ----
    // The device's completions of the send, the reset and the polling.
    void OnSetDetail(CQDCMNIFInfo* pNIFInfo) override;
    void OnSetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnFactReset(CQDCMNIFInfo* pNIFInfo) override;
    void OnFactResetException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnRebootPolling(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnRebootPollingException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    // Stores the mode of the send and posts the send step.
    virtual void PostStartSendDetailSequence(QDCFG_EXEC_MODE eMode);
    // Starts the record's command of the mode with this manager as its callback; true when it
    // started.
    virtual bool StartSendCommand(CQDCfgNIFInfo* pRecord, int nMode);
    // A completion of the send or the reset: on success the reboot stopwatch starts; the dialog
    // shows the outcome; the recovery point closes as done or failed.
    virtual void EndSendCommand(CQDCMNIFInfo* pNIFInfo, bool bDone,
                                void (CQDCfgDUIDialogLogics::*pfnShow)(CQDCfgNIFInfo*));
    // The device's MAC address as the recovery point names it.
    virtual CQDString RecoveryPointInfo(CQDCfgNIFInfo* pRecord);
    // Shows in the send-progress dialog that the command of the mode did not start.
    virtual void ShowSendFailure(CQDCfgNIFInfo* pRecord, int nMode);
    // The stopwatch from the device taking a command to the start of the polling.
    virtual CQDStopWatch& GetRebootStopWatch();

    // ---- status list and password change: own helpers ----
    void OnGetStatusListInfoMakeProperty(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetStatusListInfo(CQDCMNIFInfo* pNIFInfo) override;
    void OnGetStatusListInfoException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    void OnChangePassword(CQDCMNIFInfo* pNIFInfo, bool bOK) override;
    void OnChangePasswordException(CQDCMNIFInfo* pNIFInfo, EQDException* pException) override;
    // The entry selected in the main window and its live record (null for an entry known only
    // from the device cache); both null without a window or a selection.
    void GetSelectedEntry(CQDDeviceInfo*& pEntry, CQDCfgNIFInfo*& pRecord);

    // ---- dialog-script operations: own helpers ----
    // The completions of the commands that dialog scripts started: each runs the script its command
    // named, in the settings dialog of the record it ran on (nothing for another record or when that
    // dialog is not showing).
    void OnRefreshData(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override;
    void OnRefreshDataException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) override;
    void OnExecCommand(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName) override;
    void OnExecCommandException(CQDCMNIFInfo* pNIFInfo, const char* szDataSetName, EQDException* pException) override;
    // A script's operation when one of the record is pending, else the peculiar operation under the
    // send-progress dialog; the accepted report (0) is progress only.
    void OnExecOperation(CQDCMNIFInfo* pNIFInfo, long lResult) override;
    void OnExecBuiltInCommand(CQDCMNIFInfo* pNIFInfo, long lResult) override;
    void OnExecBuiltInCommandException(CQDCMNIFInfo* pNIFInfo, long lResult) override;

    // The fourteen script functions of the device dialogs (with "ExtendOptionSetting" above).
    static void ExtendFactReset(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                void* pUser);
    static void ExtendSetNewPassword(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                     void* pUser);
    static void ExtendEndDeviceSetting(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                       void* pUser);
    static void ExtendExecBuiltinCommand(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                         CQDScriptParams& args, void* pUser);
    static void ExtendReplacePropertyInfo(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                          CQDScriptParams& args, void* pUser);
    static void ExtendGetDeviceProperty(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                        void* pUser);
    static void ExtendResetScanFolder(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                      void* pUser);
    static void ExtendSetOperatingIndex(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                        void* pUser);
    static void ExtendExecPeculiarOperation(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                            CQDScriptParams& args, void* pUser);
    static void ExtendTftpImportCertificate(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                            CQDScriptParams& args, void* pUser);
    static void ExtendIsSNMPv1v2Enable_RW(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                          CQDScriptParams& args, void* pUser);
    static void ExtendGetLinkModeFlag(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                      void* pUser);
    static void ExtendAddProperty(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                  void* pUser);
    // The configuration manager a script function was called on (EQDNullObjectException otherwise).
    static CQDConfigManager* ScriptConfigManager(IQDScriptExtendIF* pProvider, int nLine);
    // The record of the device operation in progress; EQDNullObjectException when there is none.
    CQDCfgNIFInfo* RequireSettingRecord(int nLine);
    // The children of the source as a numbered list under the destination (order 1 ascending, 2
    // descending by their names as numbers, else as they are): the number written, or -1.
    int ReplacePropertyInfo(CQDCfgNIFInfo* pRecord, const CQDString& strSource, const CQDString& strDestination,
                            int nOrder);
    // Writes the certificate file to the USB device as "cert.bin": 0 written, 1 to 5 the device's
    // error classes (5 also: the file was not sent), 99 any other failure.
    static int ImportCertificate(const CQDString& strPath, int nKind, const CQDString& strPassword,
                                 const CQDString& strDevice);
    // Runs the script of a completion in the record's settings dialog with the arguments, the
    // dialog's values of szRefreshDataSet (when given) refreshed first; false, and nothing done, when
    // the record's settings dialog is not showing or the name is empty.
    bool RunCompletionScript(CQDCMNIFInfo* pNIFInfo, const QDCFG_SCRIPT_COMPLETION& completion,
                             const CQDString& strScript, CQDScriptParams& params, const char* szRefreshDataSet);
    // The completion of a data-set command: its own entry taken, then its success or error script.
    void CompleteDataSetCommand(CQDCMNIFInfo* pNIFInfo, int nKind, const char* szDataSetName,
                                EQDException* pException);
    // The end of the built-in command: the state dialog ended with the result, then the script.
    void EndBuiltinCommand(CQDCMNIFInfo* pNIFInfo, long lResult, int nDialogResult);
    // The end of the peculiar operation under the send-progress dialog.
    void EndPeculiarOperation(CQDCfgNIFInfo* pNIFInfo, long lResult);

    // ---- shared by the operations ----
    // The end of a device operation that opened a record's details (the device settings, the
    // status list): edit mark cleared, the record's dialog manager terminated, with
    // bRemoveDetailInfo its details and the template cache dropped, the passwords forgotten, the
    // record released and the menus updated.
    void EndDeviceOperation(bool bRemoveDetailInfo);
    // The start of a device operation on the selected entry's live record (the device settings,
    // mode 5; the status list, mode 6): nothing while another operation holds a record; the
    // pending passwords cleared; the record claimed and marked, then the state dialog in the mode.
    void StartDeviceOperation(QDCFG_EXEC_MODE eMode);
    // The end operation of the mode: OnEndDeviceStatusList(true) for the status list, else
    // OnEndDeviceSetting(true).
    void EndDeviceOperationOf(QDCFG_EXEC_MODE eMode);
    // Shows the record's dialog of the operation (settings or status list) until it ends; a dialog
    // the window could not show ends the operation.
    void ShowDeviceDialog(CQDCfgDUIDialogLogics& logics, QDCFG_EXEC_MODE eMode);
    // Ends every dialog still showing with result 0.
    void EndShowingDialogs() override;
    // Binds each logic to its dialog name, this manager and the platform; the password dialogs
    // get the state and the password dialog as their parents.
    void SetupDialogLogics();

    CQDCfgDUIDialogLogics m_DeviceSettingLogics;
    CQDCfgDUIDialogLogics m_SendProgressLogics;
    CQDCfgDUIDialogLogics m_InputPasswordLogics;
    CQDCfgDUIDialogLogics m_ModifyPasswordLogics;
    CQDCfgDUIDialogLogics m_OptionSettingLogics;
    CQDCfgDUIDialogLogics m_ShowVersionLogics;
    CQDCfgDUIDialogLogics m_ShowStateLogics;
    CQDCfgDUIDialogLogics m_DeviceStatusListLogics;
    CQDStopWatch m_RebootStopWatch;
    CQDCfgDummyPropertyXMLFileLoader m_DummyPropertyXMLFileLoader;
    CQDDeviceInfo* m_pSettingDeviceInfo;
    // Set and cleared from several task threads; a start claims it with ClaimSettingNIFInfo.
    std::atomic<CQDCfgNIFInfo*> m_pSettingNIFInfo;
    CQDString m_strLoginPassword;
    CQDString m_strNewPassword;
    bool m_bNewPassword;
    std::map<CQDString, QDCFG_OPTION_VALUE> m_OptionMap;
    bool m_bProbeOptionChanged;
    bool m_bMyDeviceGroupChanged;
    CQDDeviceManager m_DeviceManager;
    CQDString m_strBuiltinCommand;
    CQDString m_strBuiltinCommandParam;
    bool m_bBuiltinCommandFlag;
    QDCFG_SCRIPT_COMPLETION m_BuiltinCommandCallback;
    CQDString m_strPeculiarOperation;
};
