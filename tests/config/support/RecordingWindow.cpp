// config tests - support
// RecordingWindow: CRecordingWindow, a main window and start-up panel without a window system.
#include "RecordingWindow.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "QDCfgManagerBase.h"
#include "QDException.h"
#include "QDNIFListColumnList.h"

namespace
{
// Building a std::string from a null pointer is undefined, so null becomes empty text; the log
// shows null and "" alike.
std::string Text(const char* sz) { return sz != nullptr ? sz : ""; }
const char* Flag(bool b) { return b ? "true" : "false"; }
} // namespace

// The threads must be joined before the members go: they log through this window, and destroying a
// joinable std::thread ends the program. The manager set here has to live until they have
// finished.
CRecordingWindow::~CRecordingWindow() { JoinCallbackThreads(); }

// ---- test controls

void CRecordingWindow::SetManager(CQDCfgManagerBase* pManager)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pManager = pManager;
}

// Call this before the first dialog is shown: CDialogEvents reads and calls the hooks without
// taking m_Mutex.
void CRecordingWindow::SetDialogPlatform(IDUIPlatformIF* pPlatform, TDialogCreated onCreated, TDialogActive onActive)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pDialogPlatform = pPlatform;
    m_fnDialogCreated = std::move(onCreated);
    m_fnDialogActive = std::move(onActive);
}

// One entry serves one question. After queueing true and then false, the first question gets true,
// the second false, and a third the fallback false.
void CRecordingWindow::QueueQuestionAnswer(bool bAnswer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_QuestionAnswers.push_back(bAnswer);
}

void CRecordingWindow::Queue3StateAnswer(int nAnswer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_3StateAnswers.push_back(nAnswer);
}

void CRecordingWindow::QueueDialogResult(int nResult)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DialogResults.push_back(nResult);
}

// An empty path acts as a cancelled chooser, just like an empty queue.
void CRecordingWindow::QueueChooserPath(const std::string& strPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ChooserPaths.push_back(strPath);
}

void CRecordingWindow::SetSelectedNIFInfo(IQDNIFInfoIF* pNIFInfo)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_pSelected = pNIFInfo;
}

void CRecordingWindow::SetColumnSort(int nColumn, bool bAscending)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
}

// Returns a copy, so the caller can go through it while other threads keep logging.
std::vector<CRecordingWindow::Call> CRecordingWindow::GetCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

std::vector<std::string> CRecordingWindow::GetCallTexts()
{
    std::vector<std::string> texts;
    for (const Call& call : GetCalls())
        texts.push_back(call.strText);
    return texts;
}

int CRecordingWindow::CountOf(const std::string& strOperation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The parenthesis makes the name match whole: without it, counting "GetSelectedNIFInfo" would
    // also count "GetSelectedNIFInfoList(".
    const std::string prefix = strOperation + "(";
    int count = 0;
    for (const Call& call : m_Calls)
        count += call.strText.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

// Drops only the log. Queued answers and the number of started callback threads stay, and later
// counts begin again from zero.
void CRecordingWindow::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}

bool CRecordingWindow::WaitForCount(const std::string& strOperation, int nCount, int nTimeoutMs)
{
    // One deadline for the whole wait, so wake-ups from other logged calls do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    // CountOf locks m_Mutex itself, so it is called before the lock below is taken; a std::mutex
    // cannot be locked twice by one thread.
    while (CountOf(strOperation) < nCount)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Changed.wait_until(lock, deadline) == std::cv_status::timeout)
        {
            // Released for the recount, which finds a call logged after the last count but before
            // the wait began.
            lock.unlock();
            return CountOf(strOperation) >= nCount;
        }
    }
    return true;
}

// Repeats until the list is found empty, because a callback being joined can post another one and
// so add a thread. It must not be called from a callback thread, which would then join itself.
void CRecordingWindow::JoinCallbackThreads()
{
    for (;;)
    {
        std::vector<CallbackThread> threads;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The threads are moved out under the lock and joined without it: a callback needs
            // m_Mutex for each call it logs and could not finish if it were held here.
            threads.swap(m_CallbackThreads);
        }
        if (threads.empty())
            return;
        for (CallbackThread& entry : threads)
            entry.thread.join();
    }
}

// Grows with each thread started and does not fall when threads are joined. A PostCallback without
// a manager is not counted.
int CRecordingWindow::GetCallbackThreadCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_nCallbackThreadsStarted;
}

// Takes m_Mutex, so callers must not hold it; the methods here log first and lock afterwards. The
// thread stored is the one making the call.
void CRecordingWindow::Log(const std::string& strText)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back({strText, std::this_thread::get_id(), std::chrono::steady_clock::now()});
    }
    // Notified after the lock is released, so a woken WaitForCount does not have to wait for this
    // thread to let go of it.
    m_Changed.notify_all();
}

// The check for an empty queue and the removal share one lock, so two threads asking at once
// cannot get the same answer.
template <class T>
T CRecordingWindow::Next(std::deque<T>& queue, T fallback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}

// ---- the dialog events of one showing

CRecordingWindow::CDialogEvents::CDialogEvents(CRecordingWindow& window, CQDCfgDUIDialogLogicsBase* pLogics)
    : m_Window(window), m_pLogics(pLogics)
{
}

// Logged before the hook runs, so a count of "DialogCreated" can be reached while the dialog's
// content is still being built.
void CRecordingWindow::CDialogEvents::OnCreated(DUI_PLATFORM_CONTROL hDialog)
{
    m_Window.Log("DialogCreated()");
    if (m_Window.m_fnDialogCreated)
        m_Window.m_fnDialogCreated(m_pLogics, hDialog);
}

void CRecordingWindow::CDialogEvents::OnFirstActive(DUI_PLATFORM_CONTROL hDialog)
{
    (void)hDialog;
    // As with the creation, the log entry comes before the hook. A test that needs the hook's
    // effect has to wait for something the hook itself sets.
    m_Window.Log("DialogActive()");
    if (m_Window.m_fnDialogActive)
        m_Window.m_fnDialogActive(m_pLogics);
}

// ---- IQDCfgSplashIF

void CRecordingWindow::ShowSplash() { Log("ShowSplash()"); }
void CRecordingWindow::CloseSplash() { Log("CloseSplash()"); }

// ---- IQDCfgWindowIF

void CRecordingWindow::ClearNIFList() { Log("ClearNIFList()"); }

// Answers null until SetSelectedNIFInfo has given a row.
IQDNIFInfoIF* CRecordingWindow::GetSelectedNIFInfo()
{
    Log("GetSelectedNIFInfo()");
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pSelected;
}

// Leaves rows as passed in; the row set by SetSelectedNIFInfo is not added.
void CRecordingWindow::GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>& rows)
{
    (void)rows;
    Log("GetSelectedNIFInfoList()");
}

void CRecordingWindow::SetCursorWait() { Log("SetCursorWait()"); }
void CRecordingWindow::SetCursorNormal() { Log("SetCursorNormal()"); }

void CRecordingWindow::PostCallback()
{
    Log("PostCallback()");
    // Held to the end, so the thread list and the start count change together, and a new callback
    // that logs waits until its entry is in the list.
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_pManager == nullptr)
        return;
    // Threads that have ended are joined at once, so a long run keeps few of them.
    auto ended = std::partition(m_CallbackThreads.begin(), m_CallbackThreads.end(),
                                [](const CallbackThread& entry) { return !entry.pEnded->load(); });
    // The partition put running threads first: running, ended, running becomes two running and
    // then one ended. Joining under the lock is harmless here, as an ended thread set its flag as
    // its last step and no longer needs m_Mutex.
    for (auto it = ended; it != m_CallbackThreads.end(); ++it)
        it->thread.join();
    m_CallbackThreads.erase(ended, m_CallbackThreads.end());

    // The thread works on this copy, so a later SetManager affects only callbacks posted after it.
    CQDCfgManagerBase* pManager = m_pManager;
    // Shared by the thread and its list entry, so the flag stays at one address when the vector
    // moves its entries, and lives as long as either needs it.
    auto pEnded = std::make_shared<std::atomic<bool>>(false);
    ++m_nCallbackThreadsStarted;
    m_CallbackThreads.push_back({std::thread([pManager, pEnded] {
                                     pManager->DispatchCallback();
                                     *pEnded = true;
                                 }),
                                 pEnded});
}

void CRecordingWindow::CloseMainWindow() { Log("CloseMainWindow()"); }

bool CRecordingWindow::ShowQuestionMessage(const char* szTitle, const char* szMessage)
{
    Log("ShowQuestionMessage(" + Text(szTitle) + ", " + Text(szMessage) + ")");
    // The question is logged even when no answer was queued, so a test can see questions it did
    // not expect.
    return Next(m_QuestionAnswers, false);
}

void CRecordingWindow::ShowWarningMessage(const char* szTitle, const char* szMessage, bool bShowForce)
{
    Log("ShowWarningMessage(" + Text(szTitle) + ", " + Text(szMessage) + ", " + Flag(bShowForce) + ")");
}

void CRecordingWindow::ShowErrorMessage(const char* szTitle, const char* szMessage, bool bShowForce)
{
    Log("ShowErrorMessage(" + Text(szTitle) + ", " + Text(szMessage) + ", " + Flag(bShowForce) + ")");
}

int CRecordingWindow::Show3StateQuestionMessage(const char* szTitle, const char* szMessage)
{
    Log("Show3StateQuestionMessage(" + Text(szTitle) + ", " + Text(szMessage) + ")");
    // An empty queue answers 2.
    return Next(m_3StateAnswers, 2);
}

// Shared by the three choosers, which therefore draw on one queue in the order they are called.
// With "/tmp/a.xml" queued, the first chooser returns 1 with that path; the next returns 0.
int CRecordingWindow::ChooserAnswer(const char* szOperation, const char* szTitle, CQDString& strPath)
{
    Log(std::string(szOperation) + "(" + Text(szTitle) + ")");
    std::string path = Next(m_ChooserPaths, std::string());
    // Assigned in both cases, so a cancelled chooser clears whatever path the caller passed in.
    strPath = path.c_str();
    return path.empty() ? 0 : 1;
}

int CRecordingWindow::ShowOpenFileDialog(const char* szTitle, CQDString& strPath)
{
    return ChooserAnswer("ShowOpenFileDialog", szTitle, strPath);
}

int CRecordingWindow::ShowSaveFileDialog(const char* szTitle, CQDString& strPath)
{
    return ChooserAnswer("ShowSaveFileDialog", szTitle, strPath);
}

int CRecordingWindow::ShowOpenFolderDialog(const char* szTitle, CQDString& strPath)
{
    return ChooserAnswer("ShowOpenFolderDialog", szTitle, strPath);
}

int CRecordingWindow::ShowDialog(CQDCfgDUIDialogLogicsBase* pDialogLogics)
{
    Log("ShowDialog()");
    IDUIPlatformIF* pPlatform = nullptr;
    {
        // Only the pointer is read under the lock. Holding it while the dialog is open would block
        // each Log call until the dialog ended, including those from the dialog's own events.
        std::lock_guard<std::mutex> lock(m_Mutex);
        pPlatform = m_pDialogPlatform;
    }
    int result = -1;
    if (pPlatform == nullptr)
    {
        result = Next(m_DialogResults, -1);
    }
    else
    {
        // Blocks until the logic ends the dialog through the platform.
        CDialogEvents events(*this, pDialogLogics);
        // The events object lives on this stack frame, which is enough because the call returns
        // only when the dialog has ended.
        result = pPlatform->ShowDialog(0, &events);
    }
    // Logged last, so a dialog that ends with 1 reads ShowDialog(), DialogCreated(),
    // DialogActive(), DialogEnded(1), with other calls possibly in between.
    Log("DialogEnded(" + std::to_string(result) + ")");
    return result;
}

// Returns 0 at once, using neither the dialog platform nor the queued dialog results.
int CRecordingWindow::ShowPacDialog()
{
    Log("ShowPacDialog()");
    return 0;
}

void CRecordingWindow::OnException(EQDException* pException)
{
    // A null exception is logged with empty text instead of being dereferenced.
    Log("OnException(" + std::string(pException != nullptr ? pException->GetMessage().GetBuffer() : "") + ")");
}

void CRecordingWindow::SetTitleText(const char* szText) { Log("SetTitleText(" + Text(szText) + ")"); }

void CRecordingWindow::SetMenuEnabled(int nMenuID, bool bEnabled, bool bFlag)
{
    Log("SetMenuEnabled(" + std::to_string(nMenuID) + ", " + Flag(bEnabled) + ", " + Flag(bFlag) + ")");
}

void CRecordingWindow::CheckRadioMenuItem(int nFirstID, int nLastID, int nCheckID)
{
    Log("CheckRadioMenuItem(" + std::to_string(nFirstID) + ", " + std::to_string(nLastID) + ", " +
        std::to_string(nCheckID) + ")");
}

void CRecordingWindow::CheckToolbarButton(int nButtonID, bool bChecked)
{
    Log("CheckToolbarButton(" + std::to_string(nButtonID) + ", " + Flag(bChecked) + ")");
}

// Logs the number of columns and leaves their widths unchanged.
void CRecordingWindow::GetColumnListWidth(CQDNIFListColumnList& columns)
{
    Log("GetColumnListWidth(" + std::to_string(columns.GetCount()) + ")");
}

void CRecordingWindow::GetColumnSortInfo(int& nColumn, bool& bAscending)
{
    Log("GetColumnSortInfo()");
    // Both values are read under one lock, so they come from the same SetColumnSort call; before
    // the first such call they are -1 and true.
    std::lock_guard<std::mutex> lock(m_Mutex);
    nColumn = m_nSortColumn;
    bAscending = m_bSortAscending;
}

void CRecordingWindow::ResetColumnList(CQDNIFListColumnList& columns, int nSortColumn, bool bAscending)
{
    Log("ResetColumnList(" + std::to_string(columns.GetCount()) + ", " + std::to_string(nSortColumn) + ", " +
        Flag(bAscending) + ")");
}

// The row itself is neither kept nor named in the log, so tests can check the index and the flag
// but not which row it was.
void CRecordingWindow::InsertNIFInfo(int nIndex, IQDNIFInfoIF* pNIFInfo, bool bProbeStatus)
{
    (void)pNIFInfo;
    Log("InsertNIFInfo(" + std::to_string(nIndex) + ", " + Flag(bProbeStatus) + ")");
}

void CRecordingWindow::RefreshNIFInfo(IQDNIFInfoIF* pNIFInfo)
{
    (void)pNIFInfo;
    Log("RefreshNIFInfo()");
}

void CRecordingWindow::RemoveNIFInfo(IQDNIFInfoIF* pNIFInfo)
{
    (void)pNIFInfo;
    Log("RemoveNIFInfo()");
}

void CRecordingWindow::SetNIFIcon(IQDNIFInfoIF* pNIFInfo, int nState)
{
    (void)pNIFInfo;
    Log("SetNIFIcon(" + std::to_string(nState) + ")");
}

void CRecordingWindow::SetStatusBarProbeStatus(bool bStatus) { Log("SetStatusBarProbeStatus(" + std::string(Flag(bStatus)) + ")"); }

void CRecordingWindow::SetRightToLeft(bool bRightToLeft) { Log("SetRightToLeft(" + std::string(Flag(bRightToLeft)) + ")"); }

// No filter list is kept: adding reports success even for a repeated ID, and DeleteFilter does so
// for one never added.
bool CRecordingWindow::AddFilter(const char* szName, int nFilterID)
{
    Log("AddFilter(" + Text(szName) + ", " + std::to_string(nFilterID) + ")");
    return true;
}

bool CRecordingWindow::InsertFilter(const char* szName, int nFilterID, int nInsertBeforeID)
{
    Log("InsertFilter(" + Text(szName) + ", " + std::to_string(nFilterID) + ", " + std::to_string(nInsertBeforeID) +
        ")");
    return true;
}

bool CRecordingWindow::DeleteFilter(int nFilterID)
{
    Log("DeleteFilter(" + std::to_string(nFilterID) + ")");
    return true;
}

bool CRecordingWindow::DeleteAllFilter()
{
    Log("DeleteAllFilter()");
    return true;
}

void CRecordingWindow::SelectFilter(int nFilterID) { Log("SelectFilter(" + std::to_string(nFilterID) + ")"); }

// Writes name:menu ID:registered for each group in the map's iteration order, then the flag. One
// group "Lab" with ID 7, registered, and bFlag false gives "SetGroupList(Lab:7:true; false)"; an
// empty map gives "SetGroupList( false)".
void CRecordingWindow::SetGroupList(const QDCFG_GROUP_MENU_MAP& groups, bool bFlag)
{
    std::ostringstream text;
    text << "SetGroupList(";
    for (const auto& entry : groups)
        text << entry.second.strGroupName.GetBuffer() << ":" << entry.second.nMenuID << ":"
             << Flag(entry.second.bRegistered) << ";";
    text << " " << Flag(bFlag) << ")";
    Log(text.str());
}
