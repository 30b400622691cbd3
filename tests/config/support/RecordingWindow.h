// config tests - support
// RecordingWindow: CRecordingWindow, a main window and start-up panel without a window system.
//
// It logs every call with the thread that made it, runs the manager's DispatchCallback on a new
// thread for each PostCallback (as the shell does), shows dialogs through a dialog platform and
// gives scripted answers to questions and choosers. Every thread it starts is joined by
// JoinCallbackThreads and by the destructor.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DUICtrlEventIF.h"
#include "DUIPlatformIF.h"
#include "QDCfgSplashIF.h"
#include "QDCfgWindowIF.h"

class CQDCfgManagerBase;

class CRecordingWindow : public IQDCfgWindowIF, public IQDCfgSplashIF
{
public:
    // One logged call: "Operation(arguments)", its thread and when it was made.
    struct Call
    {
        std::string strText;
        std::thread::id threadID;
        std::chrono::steady_clock::time_point time;
    };
    // What ShowDialog does around the platform's dialog: onCreated(logics, dialog handle) while the
    // dialog is built, onActive(logics) when it first becomes active.
    using TDialogCreated = std::function<void(CQDCfgDUIDialogLogicsBase*, DUI_PLATFORM_CONTROL)>;
    using TDialogActive = std::function<void(CQDCfgDUIDialogLogicsBase*)>;

    CRecordingWindow() = default;
    CRecordingWindow(const CRecordingWindow&) = delete;
    CRecordingWindow& operator=(const CRecordingWindow&) = delete;
    // Joins the callback threads.
    ~CRecordingWindow() override;

    // ---- test controls
    // The manager whose DispatchCallback each PostCallback runs; null: PostCallback only logs.
    void SetManager(CQDCfgManagerBase* pManager);
    // The platform whose ShowDialog shows the dialogs, with the steps around it; without one,
    // ShowDialog answers from the dialog-result queue.
    void SetDialogPlatform(IDUIPlatformIF* pPlatform, TDialogCreated onCreated, TDialogActive onActive);
    // Answers, each queue used oldest first: questions (empty: false), three-state questions
    // (empty: 2), dialogs without a platform (empty: -1), choosers (empty: 0, no path).
    void QueueQuestionAnswer(bool bAnswer);
    void Queue3StateAnswer(int nAnswer);
    void QueueDialogResult(int nResult);
    void QueueChooserPath(const std::string& strPath);
    // The row GetSelectedNIFInfo answers, and the sort column GetColumnSortInfo answers.
    void SetSelectedNIFInfo(IQDNIFInfoIF* pNIFInfo);
    void SetColumnSort(int nColumn, bool bAscending);

    std::vector<Call> GetCalls();
    // The logged texts only, in order.
    std::vector<std::string> GetCallTexts();
    // Calls whose text starts with "Operation(".
    int CountOf(const std::string& strOperation);
    void ClearCalls();
    // Waits until CountOf(operation) reaches nCount; false after the time-out.
    bool WaitForCount(const std::string& strOperation, int nCount, int nTimeoutMs);
    // Waits for every callback thread started so far, then joins them.
    void JoinCallbackThreads();
    // Callback threads started in all.
    int GetCallbackThreadCount();

    // ---- IQDCfgSplashIF
    void ShowSplash() override;
    void CloseSplash() override;

    // ---- IQDCfgWindowIF
    void ClearNIFList() override;
    IQDNIFInfoIF* GetSelectedNIFInfo() override;
    void GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>& rows) override;
    void SetCursorWait() override;
    void SetCursorNormal() override;
    void PostCallback() override;
    void CloseMainWindow() override;
    bool ShowQuestionMessage(const char* szTitle, const char* szMessage) override;
    void ShowWarningMessage(const char* szTitle, const char* szMessage, bool bShowForce) override;
    void ShowErrorMessage(const char* szTitle, const char* szMessage, bool bShowForce) override;
    int Show3StateQuestionMessage(const char* szTitle, const char* szMessage) override;
    int ShowOpenFileDialog(const char* szTitle, CQDString& strPath) override;
    int ShowSaveFileDialog(const char* szTitle, CQDString& strPath) override;
    int ShowOpenFolderDialog(const char* szTitle, CQDString& strPath) override;
    int ShowDialog(CQDCfgDUIDialogLogicsBase* pDialogLogics) override;
    int ShowPacDialog() override;
    // Logs the exception's message (the caller releases the exception).
    void OnException(EQDException* pException) override;
    void SetTitleText(const char* szText) override;
    void SetMenuEnabled(int nMenuID, bool bEnabled, bool bFlag) override;
    void CheckRadioMenuItem(int nFirstID, int nLastID, int nCheckID) override;
    void CheckToolbarButton(int nButtonID, bool bChecked) override;
    void GetColumnListWidth(CQDNIFListColumnList& columns) override;
    void GetColumnSortInfo(int& nColumn, bool& bAscending) override;
    void ResetColumnList(CQDNIFListColumnList& columns, int nSortColumn, bool bAscending) override;
    void InsertNIFInfo(int nIndex, IQDNIFInfoIF* pNIFInfo, bool bProbeStatus) override;
    void RefreshNIFInfo(IQDNIFInfoIF* pNIFInfo) override;
    void RemoveNIFInfo(IQDNIFInfoIF* pNIFInfo) override;
    void SetNIFIcon(IQDNIFInfoIF* pNIFInfo, int nState) override;
    void SetStatusBarProbeStatus(bool bStatus) override;
    void SetRightToLeft(bool bRightToLeft) override;
    bool AddFilter(const char* szName, int nFilterID) override;
    bool InsertFilter(const char* szName, int nFilterID, int nInsertBeforeID) override;
    bool DeleteFilter(int nFilterID) override;
    bool DeleteAllFilter() override;
    void SelectFilter(int nFilterID) override;
    void SetGroupList(const QDCFG_GROUP_MENU_MAP& groups, bool bFlag) override;

private:
    // Forwards the platform's dialog events to the hooks of one showing.
    class CDialogEvents : public IDUICtrlEventIF
    {
    public:
        CDialogEvents(CRecordingWindow& window, CQDCfgDUIDialogLogicsBase* pLogics);
        void OnCreated(DUI_PLATFORM_CONTROL hDialog) override;
        void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) override;

    private:
        CRecordingWindow& m_Window;
        CQDCfgDUIDialogLogicsBase* m_pLogics;
    };

    void Log(const std::string& strText);
    int ChooserAnswer(const char* szOperation, const char* szTitle, CQDString& strPath);
    template <class T>
    T Next(std::deque<T>& queue, T fallback);

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Call> m_Calls;
    CQDCfgManagerBase* m_pManager = nullptr;
    // A callback thread and whether it has ended (an ended one is joined by the next PostCallback).
    struct CallbackThread
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pEnded;
    };
    std::vector<CallbackThread> m_CallbackThreads;
    int m_nCallbackThreadsStarted = 0;
    IDUIPlatformIF* m_pDialogPlatform = nullptr;
    TDialogCreated m_fnDialogCreated;
    TDialogActive m_fnDialogActive;
    std::deque<bool> m_QuestionAnswers;
    std::deque<int> m_3StateAnswers;
    std::deque<int> m_DialogResults;
    std::deque<std::string> m_ChooserPaths;
    IQDNIFInfoIF* m_pSelected = nullptr;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
};
