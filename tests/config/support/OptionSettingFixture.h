// config tests - support
// OptionSettingFixture: the configuration manager over the built resources with its own options
// dialog and template check, shown through the recording window on the window-less platform.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "DUIControlIF.h"
#include "DUITable.h"
#include "QDCMWrapper.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "RecordingWindow.h"
#include "TestPlatform.h"

// The manager with its option bookkeeping and the device operation's record open to the tests.
class COptionSettingManager : public CQDConfigManager
{
public:
    explicit COptionSettingManager(const std::string& logPath) : m_strLogPath(logPath) {}
    CQDString GetOperateLogPath() override { return CQDString(m_strLogPath.c_str()); }

    bool IsProbeChanged() const { return m_bProbeOptionChanged; }
    void SetProbeChanged(bool bChanged) { m_bProbeOptionChanged = bChanged; }
    bool IsGroupChanged() const { return m_bMyDeviceGroupChanged; }
    bool IsColumnListChanged() const { return m_bColumnListChanged; }
    bool IsResetColumnWidth() const { return m_bResetColumnWidth; }
    std::string SortColumn() const { return m_strSortColumn.GetBuffer(); }
    CQDNIFListColumnList& ShownColumns() { return m_ColumnList; }
    CQDNIFListColumnList& AllColumns() { return m_AllColumnList; }
    CQDNIFListColumnList& DefaultColumns() { return m_DefaultColumnList; }
    CDUITable* Table(const char* szName) { return FindOptionTable(szName); }
    IDUIControlIF* Control(const char* szPane, const char* szNode) { return FindOptionControl(szPane, szNode); }
    CQDCfgDummyPropertyNIFInfo& DummyRecord() { return m_DummyPropertyNIFInfo; }
    // Stands for the end of the device settings operation, or for another operation holding it.
    void SetSettingRecord(CQDCfgNIFInfo* pRecord) { m_pSettingNIFInfo = pRecord; }
    // The window the operations talk to (null: none).
    void SetWindow(IQDCfgWindowIF* pWindow) { m_pMainWindowIF = pWindow; }
    // The reload of the dialog definitions fails (EQDUnexpectedException) while this is set.
    void SetReloadFails(bool bFails) { m_bReloadFails = bFails; }
    void ReloadInfoSet() override
    {
        if (m_bReloadFails)
            throw new EQDUnexpectedException("QDConfig", "Test", __LINE__);
        CQDConfigManager::ReloadInfoSet();
    }

private:
    std::string m_strLogPath;
    std::atomic<bool> m_bReloadFails{false};
};

class COptionSettingFixture : public ::testing::Test
{
protected:
    COptionSettingFixture();
    ~COptionSettingFixture() override;

    // Writes the user's options file with these children of "Options" (the built defaults'
    // version), then starts the manager; call once, before anything else.
    void Start(const std::string& strOptions = std::string());
    // Runs the operation on a thread of its own, as the shell's notification task does.
    void RunOperation(std::function<void()> operation);
    // Waits until the operation started last has returned; false after 10 s.
    bool WaitOperation();
    // Waits until the logic's dialog is open with the events of its opening handled.
    bool WaitOpen(CQDCfgDUIDialogLogics& logics);
    // Opens the options dialog and waits for it.
    void OpenOptions();
    // Shows the pane of the options dialog (its controls made, its start-up script run).
    void SelectPane(const char* szPane);
    void SelectPaneOf(CQDCfgDUIDialogLogics& logics, const char* szPane);
    // The text the platform shows in the control of a node of a pane of the logic's dialog.
    std::string PaneText(CQDCfgDUIDialogLogics& logics, const char* szPane, const char* szNode);
    // A click on a button of a pane of the options dialog, its script run.
    void Click(const char* szPane, const char* szNode);
    // The dialog's event threads have nothing left to do.
    void WaitEvents(CQDCfgDUIDialogLogics& logics);
    // The texts of column 0 of a list control, row by row.
    std::vector<std::string> Rows(IDUIControlIF* pControl);
    std::string Cell(CDUITable* pTable, int nRow, int nColumn);
    CQDCfgDUIDialogLogics& Options() { return *m_pManager->GetOptionSettingLogics(); }
    std::string OptionsFile() const { return m_Home.Join("Quindara Config V4/OptionSettings.xml"); }

    CScopedTempFolder m_Home;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_RuntimeDir;
    CScopedEnv m_Language;
    CTestPlatform m_Platform;
    CRecordingWindow m_Window;
    std::unique_ptr<CQDConfigOptions> m_pOptions;
    std::unique_ptr<CQDCMWrapper> m_pWrapper;
    std::unique_ptr<COptionSettingManager> m_pManager;
    bool m_bStarted = false;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<CQDCfgDUIDialogLogicsBase*, int> m_Activations;
    std::thread m_Operation;
    bool m_bOperationEnded = true;
};
