// config tests - support
// DialogLogicsFixture: a configuration manager over the built resources whose operations record
// the calls the dialog logics make, and a fixture that shows its dialogs through the recording
// window on the window-less dialog platform.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "DUIManager.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "QDVariant.h"
#include "RecordingWindow.h"
#include "TestPlatform.h"

class CDUIInfoSet;

// A dialog value from a table, answered as the manager's value provider does (status "empty" when
// the name is not there).
void AnswerDialogValue(const std::map<std::string, CQDVariant>& values, const char* szName, CQDVariant& value,
                       int* pStatus);

// The configuration operations that the dialog logics call, recorded as "Operation(arguments)"
// instead of carried out; the options dialog's values come from a table the test fills.
class CRecordingConfigManager : public CQDConfigManager
{
public:
    explicit CRecordingConfigManager(const std::string& logPath);

    std::vector<std::string> GetEvents();
    void ClearEvents();
    // The value GetData answers for a dialog value name.
    void SetValue(const char* szName, const CQDVariant& value);
    // The text GetExtendErrorString answers.
    void SetExtendError(const char* szText) { m_strExtendError = szText; }
    // The dialog logic of the status list, which the manager offers no accessor for.
    CQDCfgDUIDialogLogics* GetDeviceStatusListLogics() { return &m_DeviceStatusListLogics; }
    // The device operation in progress, as its start steps leave it.
    void SetSettingRecord(CQDCfgNIFInfo* pRecord) { m_pSettingNIFInfo = pRecord; }
    void SetExecMode(QDCFG_EXEC_MODE eMode) { m_eExecMode = eMode; }
    IQDCMCallbackIF& Callbacks() { return *this; }

    CQDString GetOperateLogPath() override;
    CQDString GetExtendErrorString(CQDCMNIFInfo* pNIFInfo) override;
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    // Every value belongs to every data set.
    bool IsInDataSet(const char* szDataSetName, const char* szName) override { return true; }
    void ApplyOptions() override;
    void OnEndDeviceSetting(bool bRemoveDetailInfo) override;
    void OnEndDeviceStatusList(bool bRemoveDetailInfo) override;
    void PostEndDialogDeviceSetting() override;
    void StartSendSettingData() override;
    int ShowModifyPassword() override;
    void PostCheckDeviceState() override;
    void PostStartGetDetailSequence() override;
    void ChangePasswordForSettingNIF() override;
    void SendDataForSettingNIF() override;
    void StartRebootPolingForSettingNIF() override;
    void ShowOptionSettingHelp() override;
    void OutputOptionSetting() override;
    void PostCheckViewRefresh() override;
    void ClearPasswordEntries() override;
    void PostChoiceExecCommand() override;

private:
    void Record(const std::string& strEvent);

    std::string m_strLogPath;
    std::mutex m_Mutex;
    std::vector<std::string> m_Events;
    std::map<std::string, CQDVariant> m_Values;
    CQDString m_strExtendError;
};

// A dialog manager over the application's definition set whose node actions for the event
// "Block" wait until the test releases them.
class CBlockingDUIManager : public CDUIManager
{
public:
    CBlockingDUIManager(const std::string& resourceRoot, IDUIIODataIF* pIODataIF);
    ~CBlockingDUIManager() override;
    bool ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams* pParams) override;
    // Waits until a "Block" action runs; false after the time-out.
    bool WaitBlocked(int nTimeoutMs);
    void Release();

private:
    std::unique_ptr<CDUIInfoSet> m_pInfoSet;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bBlocked = false;
    bool m_bReleased = false;
};

// A device record whose dialogs use the given dialog manager (its own one when null).
class CTestRecord : public CQDCfgNIFInfo
{
public:
    explicit CTestRecord(CDUIManager* pManager = nullptr) : m_pManager(pManager) {}
    CDUIManager* GetDUIManager() override { return m_pManager != nullptr ? m_pManager : CQDCfgNIFInfo::GetDUIManager(); }

private:
    CDUIManager* m_pManager;
};

// Cancels a showing dialog as a user would, once the events of its opening have been handled:
// the question its cancel asks is answered yes.
void CancelOnceOpened(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase& logics);

// The window side of a showing: the dialog's two buttons and its panel, then the logic's set-up
// and, with bGenerateControls, its controls.
void BuildDialogOnPlatform(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog,
                           bool bGenerateControls);

// The window side as the shell builds a showing: as BuildDialogOnPlatform, with the OK button of the
// progress and state dialogs disabled before the controls are generated, so that only what the
// dialog's operation reports enables it.
void BuildShellDialog(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog);

class CDialogLogicsFixture : public ::testing::Test
{
protected:
    CDialogLogicsFixture();
    ~CDialogLogicsFixture() override;

    // Shows the dialog of the logic for the record and mode on a thread of its own, as an operation
    // does, and waits until it is open (its controls generated, OnActive called and the events of
    // its opening handled).
    void Show(CQDCfgDUIDialogLogics& logics, CQDCfgNIFInfo* pRecord, QDCFG_EXEC_MODE eMode);
    // Waits for the showing of the logic to end; its result, or -100 when it is still open after 10 s.
    int WaitEnded(CQDCfgDUIDialogLogics& logics);
    bool IsOpen(CQDCfgDUIDialogLogics& logics);
    // The platform record of the control of a node of the shown pane.
    CTestPlatform::Control NodeControl(CQDCfgDUIDialogLogics& logics, const char* szNode);
    CTestPlatform::Control Button(DUI_PLATFORM_CONTROL hButton);
    // The texts of the message boxes shown so far.
    std::vector<std::string> MessageTexts();
    std::string Text(const char* szID);

    CScopedTempFolder m_Home;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_RuntimeDir;
    CScopedEnv m_Language;
    CTestPlatform m_Platform;
    CRecordingWindow m_Window;
    std::unique_ptr<CQDConfigOptions> m_pOptions;
    std::unique_ptr<CQDCMWrapper> m_pWrapper;
    std::unique_ptr<CRecordingConfigManager> m_pManager;
    // The window side builds the controls of the dialogs it shows.
    bool m_bGenerateControls = true;

private:
    struct Showing
    {
        std::thread thread;
        bool bActive = false;
        bool bEnded = false;
        int nResult = 0;
    };
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<CQDCfgDUIDialogLogicsBase*, Showing> m_Showings;
};
