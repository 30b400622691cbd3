// config tests - support
// OptionSettingFixture: the manager with its own options dialog and template check, shown on the
// window-less platform.
#include "OptionSettingFixture.h"

#include <chrono>

#include "CfgManagerFixture.h"
#include "DUIEventThread.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "DialogLogicsFixture.h"

namespace
{
// Limit for the waits on m_Changed in WaitOperation and WaitOpen; the waits on event threads pass
// their own 10000.
constexpr auto kWait = std::chrono::seconds(10);
} // namespace

// Members are built in declaration order: m_Home comes first, then the three environment settings
// that use its path, and the options, wrapper and manager follow, so these are constructed with
// the test's environment in place.
COptionSettingFixture::COptionSettingFixture()
    : m_ConfigHome("XDG_CONFIG_HOME", m_Home.Path().c_str())
    , m_RuntimeDir("XDG_RUNTIME_DIR", m_Home.Path().c_str())
    , m_Language("LC_ALL", "en_US.UTF-8")
    , m_pOptions(std::make_unique<CQDConfigOptions>())
    , m_pWrapper(std::make_unique<CQDCMWrapper>())
    , m_pManager(std::make_unique<COptionSettingManager>(m_Home.Join("Operate.log")))
{
    m_Window.SetManager(m_pManager.get());
    m_Window.SetDialogPlatform(
        &m_Platform,
        [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
            BuildDialogOnPlatform(m_Platform, pLogics, hDialog, true);
        },
        [this](CQDCfgDUIDialogLogicsBase* pLogics) {
            // OnActive runs before the count goes up and outside m_Mutex, so a test released by
            // WaitOpen knows that it has returned.
            pLogics->OnActive();
            std::lock_guard<std::mutex> lock(m_Mutex);
            // A count rather than a flag, because one logic can be shown repeatedly: two showings
            // leave 2, and each WaitOpen takes one.
            ++m_Activations[pLogics];
            m_Changed.notify_all();
        });
}

// The operation thread may be blocked in a dialog, so the dialogs are closed before the join, and
// the manager is terminated only once that thread has left it. Without Start there is nothing to
// close, but the thread is still joined, since destroying a joinable std::thread ends the program.
COptionSettingFixture::~COptionSettingFixture()
{
    if (m_bStarted)
    {
        // Whatever a test left open is closed as at shut-down.
        m_pManager->CloseAll();
        if (m_Operation.joinable())
            m_Operation.join();
        m_pManager->Terminate();
    }
    else if (m_Operation.joinable())
        m_Operation.join();
    // Callback threads use the manager through a plain pointer. m_pManager is destroyed before
    // m_Window, so the join in the window's own destructor would come too late.
    m_Window.JoinCallbackThreads();
}

void COptionSettingFixture::Start(const std::string& strOptions)
{
    if (!strOptions.empty())
        WriteUserOptions(m_Home.Join("Quindara Config V4"), strOptions);
    // Set before Initialize, so the destructor also closes and terminates a manager whose start
    // threw.
    m_bStarted = true;
    m_pManager->Initialize(BuiltResourceRoot().c_str(), m_pWrapper.get(), m_pOptions.get(), &m_Platform, &m_Window,
                           nullptr);
    // The requests the operations post come back through the manager thread.
    m_pManager->StartThread();
}

// Walks from the logic's dialog to pane, node and control, then asks the platform. A gap on the
// way gives "<no control>", which keeps a missing control apart from one with empty text.
std::string COptionSettingFixture::PaneText(CQDCfgDUIDialogLogics& logics, const char* szPane, const char* szNode)
{
    CDUIManager* pDialogs = logics.GetUseDUIManager();
    CDUIPane* pPane = pDialogs != nullptr ? pDialogs->GetPane(szPane) : nullptr;
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
    CTestPlatform::Control control;
    if (pNode == nullptr || pNode->GetControl() == nullptr ||
        !m_Platform.GetControl(pNode->GetControl()->GetPlatformControl(), control))
        return "<no control>";
    return control.strValue;
}

// Joins the previous operation first, as assigning to a joinable std::thread ends the program; the
// call therefore blocks while that operation still has a dialog open.
void COptionSettingFixture::RunOperation(std::function<void()> operation)
{
    if (m_Operation.joinable())
        m_Operation.join();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Cleared before the thread starts; otherwise WaitOperation could take the previous
        // operation's end for this one's.
        m_bOperationEnded = false;
    }
    // The operation is captured by copy because the parameter is gone once RunOperation returns.
    // It must not let an exception escape the thread.
    m_Operation = std::thread([this, operation] {
        operation();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOperationEnded = true;
        m_Changed.notify_all();
    });
}

// True at once when no operation was ever run, since the flag starts as true. The thread is not
// joined here.
bool COptionSettingFixture::WaitOperation()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, kWait, [this] { return m_bOperationEnded; });
}

bool COptionSettingFixture::WaitOpen(CQDCfgDUIDialogLogics& logics)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Changed.wait_for(lock, kWait, [&] { return m_Activations[&logics] > 0; }))
            return false;
        // Uses up this showing, so the next WaitOpen for the same logic waits for a new one.
        --m_Activations[&logics];
    }
    WaitEvents(logics);
    return true;
}

// Takes the pane's event thread, or the root pane group's when there is no pane; with neither it
// returns at once. A failed assertion leaves only this function, not its caller.
void COptionSettingFixture::WaitEvents(CQDCfgDUIDialogLogics& logics)
{
    CDUIEventThread* pThread = nullptr;
    if (logics.GetPane() != nullptr)
        pThread = logics.GetPane()->GetEventThread();
    else if (logics.GetRootPaneGroup() != nullptr)
        pThread = logics.GetRootPaneGroup()->GetEventThread();
    if (pThread != nullptr)
    {
        ASSERT_TRUE(pThread->WaitEventLeave(10000));
    }
}

void COptionSettingFixture::OpenOptions()
{
    // Showing the dialog blocks until it ends, so it runs on the operation thread and leaves the
    // test thread free to act on it.
    RunOperation([this] { m_pManager->ShowOptionSetting(); });
    ASSERT_TRUE(WaitOpen(Options())) << "the options dialog did not open";
}

void COptionSettingFixture::SelectPane(const char* szPane) { SelectPaneOf(Options(), szPane); }

void COptionSettingFixture::SelectPaneOf(CQDCfgDUIDialogLogics& logics, const char* szPane)
{
    ASSERT_NE(nullptr, logics.GetUseDUIManager());
    CDUIPane* pPane = logics.GetUseDUIManager()->GetPane(szPane);
    ASSERT_NE(nullptr, pPane) << szPane;
    ASSERT_TRUE(logics.SelectPane(pPane)) << szPane;
    WaitEvents(logics);
    // The pane can have an event thread other than the one WaitEvents chose, so it is waited for
    // separately.
    if (pPane->GetEventThread() != nullptr)
    {
        ASSERT_TRUE(pPane->GetEventThread()->WaitEventLeave(10000));
    }
}

void COptionSettingFixture::Click(const char* szPane, const char* szNode)
{
    IDUIControlIF* pButton = m_pManager->Control(szPane, szNode);
    ASSERT_NE(nullptr, pButton) << szNode;
    ASSERT_TRUE(m_Platform.RaiseUserEvent(pButton->GetPlatformControl(), "Click")) << szNode;
    // The wait comes after the event is raised, so what the click queued on the pane's thread is
    // handled before the test checks results.
    CDUIPane* pPane = m_pManager->GetDUIManager()->GetPane(szPane);
    if (pPane != nullptr && pPane->GetEventThread() != nullptr)
    {
        ASSERT_TRUE(pPane->GetEventThread()->WaitEventLeave(10000));
    }
}

std::vector<std::string> COptionSettingFixture::Rows(IDUIControlIF* pControl)
{
    std::vector<std::string> rows;
    // A null control gives an empty list. The count is read again for each row.
    for (int nRow = 0; pControl != nullptr && nRow < pControl->GetCount(); ++nRow)
    {
        CQDVariant value;
        pControl->GetValue(&value, nRow, 0);
        rows.push_back(value.ToString("").GetBuffer());
    }
    return rows;
}

// Unlike Rows, this needs a table that is not null.
std::string COptionSettingFixture::Cell(CDUITable* pTable, int nRow, int nColumn)
{
    CQDVariant value;
    pTable->GetCellValue(nRow, nColumn, value);
    return value.ToString("").GetBuffer();
}
