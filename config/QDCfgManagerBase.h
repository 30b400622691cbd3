// config - configuration manager
// QDCfgManagerBase: CQDCfgManagerBase, the platform-neutral core of the configuration manager: it
// starts and stops the core, runs the manager thread and the callback road to the window side,
// and holds the dialog definitions, the search, the device list model and its columns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "DUIIODataIF.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDCMCallbackIF.h"
#include "QDCMProbeInstance.h"
#include "QDCallbackInfoList.h"
#include "QDCfgScriptCompletionMap.h"
#include "QDCustomCallbackIF.h"
#include "QDException.h"
#include "QDLocalizeUtility.h"
#include "QDLockableObject.h"
#include "QDNIFList.h"
#include "QDNIFListColumnList.h"
#include "QDScriptExtendIF.h"
#include "QDString.h"
#include "QDThread.h"
#include "QDThreadSync.h"
#include "QDTimer.h"
#include "QDWebLauncher.h"

class CDUIPane;
class CQDCMApi;
class CQDCMWrapper;
class CQDConfigOptions;
class CQDScriptParams;
class CQDTarget;
class IDUIPlatformIF;
class IQDCfgSplashIF;
class IQDCfgWindowIF;

// What to run when a command that a dialog script started completes: scripts of the calling pane
// named by the calling script (an empty name runs nothing).
struct QDCFG_SCRIPT_COMPLETION
{
    CDUIPane* pPane = nullptr;
    CQDString strCallbackName;
    CQDString strErrorCallbackName;
    CQDString strProgressCallbackName;
};

// CQDCfgManagerBase: abstract; the configuration operations derive from it and supply the user
// operations (the pure operations below). The shell creates it, calls Initialize on its start-up
// thread, StartThread, and at the end CloseAll and Terminate.
//
// The callback road: the manager thread moves the CM API's callbacks one at a time into the
// manager's own queue (OnCallback) and tells the window (PostCallback); the window then calls
// DispatchCallback once per notice on a thread of its own, which runs exactly one callback.
// Requests (PostRequest) take the same road and end in DispatchRequest.
//
// Locks: m_CallbackSync guards the queue only; nothing is called on the engine or the window
// while it is held (OnCallback and RemoveCallbacks arrive under the controller lock, which comes
// first). m_InfoSetSync guards the definition set; the CQDLockableObject lock serves the
// subclass's operations. No operation here holds two of them at once.
class CQDCfgManagerBase : public IQDCMCallbackIF,
                          public IDUIIODataIF,
                          public CQDLockableObject,
                          public CQDThread,
                          public IQDCustomCallbackIF,
                          public IQDScriptExtendIF
{
public:
    // How long the start-up panel stays up at least, and the step of the wait for it.
    static constexpr int kSplashMinimumMs = 2000;
    static constexpr int kSplashPollMs = 100;
    // The manager thread's longest wait for a callback of the CM API.
    static constexpr int kCallbackWaitMs = 100;

    CQDCfgManagerBase();
    CQDCfgManagerBase(const CQDCfgManagerBase&) = delete;
    CQDCfgManagerBase& operator=(const CQDCfgManagerBase&) = delete;
    // Destroys the members; Terminate must have run.
    ~CQDCfgManagerBase() override;

    // ---- IQDCMCallbackIF: the search's reports are the subclass's
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override = 0;
    void OnProbeException(CQDCMNIFInfo* pNIFInfo, EQDException* pException, CQDModuleInstance* pInstance,
                          CQDCallbackInfo* pInfo) override = 0;
    // Posts the progress event "EVENT_DONE_ONE_PACKET" of the record (the event name is not used).
    void OnGenerateProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent) override;

    // ---- start-up and shut-down
    // The whole start-up (options, language, splash, definitions, dialog manager, template set,
    // CM API, search, time-outs, log, columns, dialogs). Every exception leaves it; the splash is
    // closed first. An unreadable options file is shown as "ERROR_ACCESS_OPTIONFILE"; a missing
    // file of the dialog definition set raises EQDOpenException naming it.
    virtual void Initialize(const char* szRootPath, CQDCMWrapper* pQDCMWrapper, CQDConfigOptions* pOptions,
                            IDUIPlatformIF* pPlatformIF, IQDCfgWindowIF* pMainWindowIF, IQDCfgSplashIF* pSplashIF);
    virtual void SetMainWindow(IQDCfgWindowIF* pMainWindowIF);
    virtual IQDCfgWindowIF* GetMainWindow();
    virtual IDUIPlatformIF* GetPlatformIF();
    // Creates the dialog logics.
    virtual void InitializeDialogs() = 0;
    // Stops the thread, drops the queued callbacks unrun, waits for the callbacks running on other
    // threads, then shuts the core down. Safe after a failed Initialize and when called again.
    virtual void Terminate();
    // Shuts the device manager down.
    virtual void TerminateDevices() = 0;
    virtual CQDLocalizeUtility* GetTemplateLocalizer();
    virtual bool IsFullMode();
    virtual void SetFullMode(bool bFullMode);
    virtual CQDString GetAppCaption();
    // What to run when a command that a dialog script started completes; the completion handlers
    // take their entry out.
    CQDCfgScriptCompletionMap& GetScriptCompletions() { return m_ScriptCompletions; }

    // ---- manager thread and callback road
    using CQDThread::StartThread;
    virtual void StartThread();
    // The thread body: ThreadProc of the manager that the data pointer names.
    void Run(void* pData) override;
    // Pumps the CM API's callbacks until m_bStopThread is set.
    virtual void ThreadProc();
    // Runs and deletes the oldest queued callback on the calling thread. What it throws goes to
    // the window's OnException. Does nothing once the manager has terminated.
    virtual void DispatchCallback();
    // Queues the callback and tells the window; once the manager has terminated it is deleted.
    void OnCallback(CQDCallbackInfo* pInfo) override;
    // Deletes the queued callbacks of the instance, the target or the parameter (null arguments
    // take no part).
    void RemoveCallbacks(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam) override;
    // Posts function(code, data) as a callback through the CM API.
    virtual void PostRequest(int nRequestCode, QD_CALLBACK_FUNC pFunction, void* pData);
    // Hands a callback back to the CM API (dropped when its target is locked).
    virtual void RepostCallback(CQDCallbackInfo* pInfo);

    // ---- strings, paths, dialogs
    // The text of a string id of the definition set (the id itself when unknown), with every
    // backslash-n turned into a line break; the entry's shortcut into pShortcut when given.
    virtual CQDString GetString(const char* szID, CQDString* pShortcut = nullptr);
    virtual CQDString GetResourceFilePath(const char* szFileName);
    virtual CQDString GetRootPath();
    virtual CDUIManager* GetDUIManager();
    // Stops the search, tells the thread to end, saves the columns and the options and closes the
    // main window and the dialogs still showing. Never throws.
    virtual void CloseAll();
    virtual void Reprobe() = 0;

    // ---- options and search
    // After the option dialog's OK: columns to the window, options saved, search options and log
    // options applied. Never throws.
    virtual void ApplyOptions();
    virtual void ApplyDeviceOptions();
    virtual bool IsProbeOptionChanged();
    // Every time-out and retry of the CM wrapper, then the search routes and address lists.
    virtual void LoadTimeoutOptions();
    // Stops the search and every record's command. Never throws.
    virtual void StopProbe();
    // The log options into the operation log; at start-up a size change recreates the file and
    // an enabled log that cannot be written is switched off (and warned about).
    virtual void ApplyLogOptions(bool bStartup);
    virtual CQDNIFListColumnList* GetNIFListColumns();
    virtual CQDConfigOptions* GetOptions();
    virtual CQDNIFList* GetNIFList();
    virtual int CompareNIFListItems(IQDNIFInfoIF* pItem1, IQDNIFInfoIF* pItem2, int nColumn, bool bAscending) = 0;
    // Loads the dialog definitions again while scripts are debugged; nothing otherwise.
    virtual void ReloadInfoSet();
    // 4 reboot error, 3 rebooting, 1 not reachable by unicast, 2 duplicate address, 0 normal.
    virtual int GetRecordState(CQDCMNIFInfo* pNIFInfo) = 0;
    virtual void UpdateMenus() = 0;
    // Runs a request that PostRequest posted with RequestDispatcher.
    virtual void DispatchRequest(int nRequestCode) = 0;
    // A "RECOVERYPOINT" "Start" record with the value as result and "\tInfo=" + the text as
    // detail, under the id (0: the log's next id), which the matching end record takes.
    virtual void RecordRecoveryPoint(long lValue, const char* szInfo, unsigned long ulID);
    // A "RECOVERYPOINT" "Done" or "Failed" record under the id (0: the one of the last start).
    virtual void EndRecoveryPoint(bool bSuccess, unsigned long ulID);
    virtual CQDCMWrapper* GetCMWrapper();
    virtual void OnDeviceManagerReset();
    virtual void OnDeviceManagerSave();
    virtual bool IsPortable();
    virtual void SetPortable(bool bPortable);
    // The marker "QuindaraConfig_Portable" lies in the resources' "Default" folder.
    virtual bool DetectPortableMode();
    virtual void DeleteSettingFiles() = 0;
    virtual CQDString GetExtendErrorString(CQDCMNIFInfo* pNIFInfo) = 0;
    // Sets m_strColumnListKey and m_strDefaultColumnListKey.
    virtual void InitColumnListKeys() = 0;
    virtual CQDString GetResourceFolderName();
    virtual CQDString GetOperateLogPath() = 0;
    // The declared, shown and default columns from the "qdcfg:NIFListColumns" header of the
    // definitions and the options; EQDInvalidParamException for a data name declared twice.
    virtual void LoadNIFListColumns();
    // The time-out and retry of one row of the CM wrapper from the options.
    virtual void SetTimeoutOption(const char* szName, int nIndex);
    // The shown columns into the options under m_strColumnListKey.
    virtual void SaveNIFListColumns();

    // The function of the requests: the manager's DispatchRequest with the code.
    static void RequestDispatcher(int nRequestCode, void* pManager, CQDCallbackInfo* pInfo);
    // The record factory handed to the CM API: a CQDCfgNIFInfo of record type 0.
    static CQDTarget* NewTarget(CQDCMApi* pApi);
    // Deletes the record; null is ignored.
    static void DeleteTarget(CQDCMApi* pApi, CQDTarget* pTarget);

protected:
    // The start-up alert of a message id, shown before the main window exists (the shell's
    // start-up check); nothing here.
    virtual void ShowStartupAlert(const char* szMessageID);
    // Ends every dialog still showing with result 0; the subclass that owns the dialog logics
    // does it (nothing here).
    virtual void EndShowingDialogs();

    // The eleven script functions that dialog scripts reach by name.
    static void ExtendRefreshData(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                  void* pUser);
    static void ExtendGetConfigValue(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                     void* pUser);
    static void ExtendIsProxyEnable(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                    void* pUser);
    static void ExtendGetProxyAddress(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                      void* pUser);
    static void ExtendGetProxyPort(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                   void* pUser);
    static void ExtendGetVerInfoValue(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                      void* pUser);
    static void ExtendGetVerInfoCount(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                      void* pUser);
    static void ExtendExecOperation(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                    void* pUser);
    static void ExtendOutputData(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                 void* pUser);
    static void ExtendExecCommand(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                  void* pUser);
    static void ExtendGetAppName(IQDScriptExtendIF* pProvider, const CQDString& strObject, CQDScriptParams& args,
                                 void* pUser);
    // The manager a script function was called on (EQDNullObjectException for another provider).
    static CQDCfgManagerBase* ScriptManager(IQDScriptExtendIF* pProvider, int nLine);
    // "ExtendRefreshData" and "ExtendExecCommand" (kind QDCFG_SCRIPT_REFRESH_DATA or
    // QDCFG_SCRIPT_EXEC_COMMAND).
    static void StartDataSetCommand(IQDScriptExtendIF* pProvider, CQDScriptParams& args, void* pUser, int nKind);

    // Start-up steps of Initialize.
    void SetupPaths(const char* szRootPath);
    void LoadOptions();
    void ApplyLanguage();
    void LoadInfoSet();
    void SetupDUIManager();
    void RegisterDebugSources();
    void CloseSplashAfterBudget(IQDCfgSplashIF* pSplashIF, CQDStopWatch& watch);
    void ShowStartupWarnings();
    // Called inside the handler of a failed start-up: passes the exception on by the house rule,
    // a communication failure shown and replaced by the manager's own.
    [[noreturn]] void RethrowStartupFailure();
    // The number of DispatchCallback calls running on the calling thread (0 or 1 in practice).
    static int DispatchDepthOfThisThread();
    // Hands an exception caught by a never-throwing operation to the window, then releases it.
    void ReportException(EQDException* pException);
    // Runs the body; what it throws is reported to the window, never passed on. An exception from
    // outside the family is reported as an EQDUnexpectedException raised at the named file and line.
    template <class TBody>
    void RunReported(int nLine, TBody body, const char* szFile = "QDCfgManagerBase");

    bool m_bFullMode;
    bool m_bPortable;
    CDUIInfoSet m_InfoSet;
    CQDThreadSync m_InfoSetSync;
    CDUIManager m_DUIManager;
    CQDString m_strColumnListKey;
    CQDString m_strDefaultColumnListKey;
    CQDCMWrapper* m_pCMWrapper;
    IDUIPlatformIF* m_pPlatformIF;
    CQDCMProbeInstance m_ProbeInstance;
    CQDConfigOptions* m_pOptions;
    CQDCallbackInfoList m_CallbackList;
    CQDThreadSync m_CallbackSync;
    std::atomic<bool> m_bStopThread;
    CQDString m_strRootPath;
    CQDString m_strResourcePath;
    CQDString m_strHelpPath;
    CQDString m_strTemplateSetPath;
    CQDString m_strAppCaption;
    CQDLocalizeUtility m_HelpPathInfo;
    CQDLocalizeUtility m_ResourcePathInfo;
    CQDLocalizeUtility m_TempSetPathInfo;
    IQDCfgWindowIF* m_pMainWindowIF;
    CQDWebLauncher m_WebLauncher;
    CQDNIFList m_NIFList;
    CQDNIFListColumnList m_DefaultColumnList;
    CQDNIFListColumnList m_ColumnList;
    CQDNIFListColumnList m_AllColumnList;
    int m_eExecMode;
    bool m_bSortAscending;
    CQDString m_strSortColumn;
    bool m_bColumnListChanged;
    bool m_bResetColumnWidth;
    bool m_bLogNotWritable;
    // A My Devices or device cache file could not be used at start-up and was kept aside.
    bool m_bDeviceFilesReset;
    unsigned long m_nRecoveryPointID;
    QDCFG_SCRIPT_COMPLETION m_RefreshDataCompletion;
    QDCFG_SCRIPT_COMPLETION m_ExecOperationCompletion;
    QDCFG_SCRIPT_COMPLETION m_ExecCommandCompletion;
    // The completion of every command a script started, by record, kind and data set.
    CQDCfgScriptCompletionMap m_ScriptCompletions;
    CQDString m_strInfoSetPrefix;
    CQDTimer m_ProbeTimer;
    long m_lProbeInterval;

    // Shut-down of the road: set (under m_CallbackSync) once Terminate has stopped the thread;
    // from then on nothing is queued or run.
    bool m_bCallbacksClosed;
    // The callbacks taken by DispatchCallback and still running (guarded by m_DispatchMutex, a
    // leaf lock); Terminate waits for them.
    int m_nDispatching;
    std::mutex m_DispatchMutex;
    std::condition_variable m_DispatchDone;
    // The CM API was initialised and not yet terminated.
    bool m_bCMApiInitialized;
};

template <class TBody>
void CQDCfgManagerBase::RunReported(int nLine, TBody body, const char* szFile)
{
    try
    {
        body();
    }
    catch (...)
    {
        try
        {
            ::QDRethrowAsFamily("QDConfig", szFile, nLine);
        }
        catch (EQDException* pException)
        {
            ReportException(pException);
        }
        catch (...)
        {
        }
    }
}
