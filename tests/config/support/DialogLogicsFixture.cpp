// config tests - support
// DialogLogicsFixture: the recording configuration manager, the blocking dialog manager and the
// fixture that shows the application's dialogs.
#include "DialogLogicsFixture.h"

#include <chrono>

#include "CfgManagerFixture.h"
#include "DUIBasicFactory.h"
#include "DUIControlIF.h"
#include "DUIEventThread.h"
#include "DUIPaneGroup.h"
#include "DUIIODataIF.h"
#include "DUIInfoSet.h"
#include "DUILayoutIF.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "QDLocalizeUtility.h"

namespace
{
std::string Flag(bool b) { return b ? "true" : "false"; }
// The limits end only a wait for what never came: every wait of the fixture ends on its event.
constexpr auto kWait = std::chrono::seconds(60);
// The same limit as kWait for calls that take an int of milliseconds: 60 * 1000 = 60000. Change
// the two together.
constexpr int kWaitMs = 60000;
} // namespace

// Looks a value up for both recording managers. It reads the map without locking, so the caller
// must hold the mutex that guards it; a null name is looked up as "".
void AnswerDialogValue(const std::map<std::string, CQDVariant>& values, const char* szName, CQDVariant& value,
                       int* pStatus)
{
    auto it = values.find(szName != nullptr ? szName : "");
    if (it == values.end())
    {
        // On a miss, value keeps whatever the caller passed in, so the status is the only sign
        // that nothing was found. pStatus may be null, and then even that is not reported.
        if (pStatus != nullptr)
            *pStatus = DUI_IODATA_STATUS_EMPTY;
        return;
    }
    value = it->second;
    if (pStatus != nullptr)
        *pStatus = DUI_IODATA_STATUS_VALUE;
}

// ---- CRecordingConfigManager ------------------------------------------------------------------

CRecordingConfigManager::CRecordingConfigManager(const std::string& logPath) : m_strLogPath(logPath) {}

std::vector<std::string> CRecordingConfigManager::GetEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void CRecordingConfigManager::ClearEvents()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.clear();
}

void CRecordingConfigManager::Record(const std::string& strEvent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back(strEvent);
}

// Fills the table without recording an event, so a test can prepare values and still see only the
// SetData calls made by others.
void CRecordingConfigManager::SetValue(const char* szName, const CQDVariant& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values[szName] = value;
}

CQDString CRecordingConfigManager::GetOperateLogPath() { return CQDString(m_strLogPath.c_str()); }
// The record is ignored: every caller gets the text held in m_strExtendError.
CQDString CRecordingConfigManager::GetExtendErrorString(CQDCMNIFInfo*) { return m_strExtendError; }

void CRecordingConfigManager::GetData(const char* szName, CQDVariant& value, int* pStatus)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    AnswerDialogValue(m_Values, szName, value, pStatus);
}

void CRecordingConfigManager::SetData(const char* szName, const CQDVariant& value, int, bool)
{
    {
        // The lock covers the table write only. Record locks the same mutex, so it has to be
        // called after this block.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Values[szName != nullptr ? szName : ""] = value;
    }
    // The event names the entry but not its value: writing "Port" gives "SetData(Port)", and a
    // null name gives "SetData()". Read the value through GetData.
    Record(std::string("SetData(") + (szName != nullptr ? szName : "") + ")");
}

// These steps are replaced by their events and do no work, so a test checks that a dialog asked
// for a step, and in which order, from GetEvents.
void CRecordingConfigManager::ApplyOptions() { Record("ApplyOptions()"); }
void CRecordingConfigManager::OnEndDeviceSetting(bool b) { Record("OnEndDeviceSetting(" + Flag(b) + ")"); }
void CRecordingConfigManager::OnEndDeviceStatusList(bool b) { Record("OnEndDeviceStatusList(" + Flag(b) + ")"); }
void CRecordingConfigManager::PostEndDialogDeviceSetting() { Record("PostEndDialogDeviceSetting()"); }
void CRecordingConfigManager::StartSendSettingData() { Record("StartSendSettingData()"); }
int CRecordingConfigManager::ShowModifyPassword()
{
    Record("ShowModifyPassword()");
    // Answers at once without opening a dialog, so the caller carries on with 0 as the result.
    return 0;
}
void CRecordingConfigManager::PostCheckDeviceState() { Record("PostCheckDeviceState()"); }
void CRecordingConfigManager::PostStartGetDetailSequence() { Record("PostStartGetDetailSequence()"); }
void CRecordingConfigManager::ChangePasswordForSettingNIF() { Record("ChangePasswordForSettingNIF()"); }
void CRecordingConfigManager::SendDataForSettingNIF() { Record("SendDataForSettingNIF()"); }
void CRecordingConfigManager::StartRebootPolingForSettingNIF() { Record("StartRebootPolingForSettingNIF()"); }
void CRecordingConfigManager::ShowOptionSettingHelp() { Record("ShowOptionSettingHelp()"); }
void CRecordingConfigManager::OutputOptionSetting() { Record("OutputOptionSetting()"); }
void CRecordingConfigManager::PostCheckViewRefresh() { Record("PostCheckViewRefresh()"); }
void CRecordingConfigManager::ClearPasswordEntries() { Record("ClearPasswordEntries()"); }
void CRecordingConfigManager::PostChoiceExecCommand() { Record("PostChoiceExecCommand()"); }

// ---- CBlockingDUIManager ----------------------------------------------------------------------

CBlockingDUIManager::CBlockingDUIManager(const std::string& resourceRoot, IDUIIODataIF* pIODataIF)
    : m_pInfoSet(std::make_unique<CDUIInfoSet>())
{
    CQDLocalizeUtility paths;
    paths.SetRootPath((resourceRoot + "/Resources").c_str());
    paths.SetDefaultFolder("Default");
    // The info set is filled and its tables rebuilt before Analyzes receives it. Only a raw
    // pointer is passed on; m_pInfoSet keeps the ownership.
    m_pInfoSet->Load(paths, "qdres3");
    m_pInfoSet->RebuildTables();
    AddFactory(CDUIBasicFactory::GetInstance());
    SetPathInfo(paths);
    Analyzes(m_pInfoSet.get(), pIODataIF);
}

// Release comes first because a thread held in a "Block" action waits without a time limit and
// would still be held while Terminate runs.
CBlockingDUIManager::~CBlockingDUIManager()
{
    Release();
    Terminate();
}

// Holds the calling thread when the event is "Block", until Release is called. Other events, and a
// null one, go to the base class unchanged.
bool CBlockingDUIManager::ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams* pParams)
{
    if (szEvent == nullptr || std::string(szEvent) != "Block")
        return CDUIManager::ExecuteNodeAction(pNode, szEvent, pParams);
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_bBlocked = true;
    m_Changed.notify_all();
    // The wait gives up m_Mutex while it sleeps, which is what lets WaitBlocked and Release take
    // it. Release leaves m_bReleased set, so a later "Block" passes straight through.
    m_Changed.wait(lock, [this] { return m_bReleased; });
    return true;
}

bool CBlockingDUIManager::WaitBlocked(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The flag is checked before sleeping, so a block that happened before this call is still
    // seen. The result is false when the time runs out first.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [this] { return m_bBlocked; });
}

void CBlockingDUIManager::Release()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bReleased = true;
    m_Changed.notify_all();
}

// ---- CDialogLogicsFixture ---------------------------------------------------------------------

void CancelOnceOpened(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase& logics)
{
    CDUIPaneGroup* pGroup = logics.GetRootPaneGroup();
    CDUIEventThread* pThread = pGroup != nullptr ? pGroup->GetEventThread() : nullptr;
    if (pThread != nullptr)
    {
        // Waits on the event thread before cancelling, so the cancel does not overlap the events
        // of the opening. Without a pane group or thread there is nothing to wait for.
        EXPECT_TRUE(pThread->WaitEventLeave(kWaitMs));
    }
    // Queued ahead of OnCancel so that the answer is already there if the cancel asks for
    // confirmation.
    platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(logics.OnCancel());
}

void BuildDialogOnPlatform(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog,
                           bool bGenerateControls)
{
    // The logic gets its button and panel handles before SetupInfos, and its controls are
    // generated last. With bGenerateControls false the caller must call GenerateDUI itself, which
    // leaves room for a step in between.
    pLogics->SetOKButtonHandle(platform.CreatePlatformControl("Button", hDialog, 0, 0, 0, 0, 0, nullptr));
    pLogics->SetCancelButtonHandle(platform.CreatePlatformControl("Button", hDialog, 0, 0, 0, 0, 0, nullptr));
    pLogics->SetPanelHandle(platform.CreatePlatformControl("Panel_Pane", hDialog, 0, 0, 0, 0, 0, nullptr));
    DUI_CTRL_BASIC_LAYOUT_INFO info;
    InitDUICtrlBasicLayoutInfo(info);
    pLogics->SetupInfos(hDialog, info);
    if (bGenerateControls)
        pLogics->GenerateDUI();
}

void BuildShellDialog(CTestPlatform& platform, CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog)
{
    BuildDialogOnPlatform(platform, pLogics, hDialog, false);
    const std::string strName = pLogics->GetPaneName().GetBuffer();
    // For these two panes EnableButton(false) has to fall between set-up and GenerateDUI, which is
    // why the build above is called with false. The std::string makes this a comparison of text,
    // not of pointers.
    if (strName == QDCFG_DLG_SHOW_STATE || strName == QDCFG_DLG_SEND_PROGRESS)
        pLogics->EnableButton(false);
    pLogics->GenerateDUI();
}

// Both XDG directories and the operation log lie under m_Home, which keeps a test's files apart
// from the user's own settings.
CDialogLogicsFixture::CDialogLogicsFixture()
    : m_ConfigHome("XDG_CONFIG_HOME", m_Home.Path().c_str())
    , m_RuntimeDir("XDG_RUNTIME_DIR", m_Home.Path().c_str())
    , m_Language("LC_ALL", "en_US.UTF-8")
    , m_pOptions(std::make_unique<CQDConfigOptions>())
    , m_pWrapper(std::make_unique<CQDCMWrapper>())
    , m_pManager(std::make_unique<CRecordingConfigManager>(m_Home.Join("Operate.log")))
{
    m_Window.SetManager(m_pManager.get());
    // The window side: the dialog's two buttons, then the logic's set-up and controls; the first
    // activation calls OnActive.
    m_Window.SetDialogPlatform(
        &m_Platform,
        [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
            // m_bGenerateControls is read when a dialog is built, not here, so a test can still
            // change it before calling Show.
            BuildDialogOnPlatform(m_Platform, pLogics, hDialog, m_bGenerateControls);
        },
        [this](CQDCfgDUIDialogLogicsBase* pLogics) {
            // OnActive runs before the flag is set and without m_Mutex. Show waits for the flag,
            // so it does not go on until OnActive has returned.
            pLogics->OnActive();
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Showings[pLogics].bActive = true;
            m_Changed.notify_all();
        });
    // The window already has its manager and dialog callbacks when it is handed over here.
    m_pManager->Initialize(BuiltResourceRoot().c_str(), m_pWrapper.get(), m_pOptions.get(), &m_Platform, &m_Window,
                           nullptr);
}

CDialogLogicsFixture::~CDialogLogicsFixture()
{
    // Whatever a test left open is closed as at shut-down.
    m_pManager->CloseAll();
    // The threads are joined without holding m_Mutex, because each one needs it to store its
    // result before it can finish. Terminate follows the joins, since a thread may still be inside
    // ShowDialog until then.
    for (auto& entry : m_Showings)
    {
        if (entry.second.thread.joinable())
            entry.second.thread.join();
    }
    m_pManager->Terminate();
    m_Window.JoinCallbackThreads();
}

// Shows the dialog on a thread of its own and returns once it is active. That thread keeps a
// reference to logics, and its address is the key in m_Showings, so logics must outlive the
// showing.
void CDialogLogicsFixture::Show(CQDCfgDUIDialogLogics& logics, CQDCfgNIFInfo* pRecord, QDCFG_EXEC_MODE eMode)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        Showing& showing = m_Showings[&logics];
        // Showing the same logic again first joins its previous thread, as assigning over a
        // joinable std::thread ends the program. The lock is dropped meanwhile because the old
        // thread needs it to report its end. The join has no time limit, so the earlier dialog
        // must already be closing.
        if (showing.thread.joinable())
        {
            lock.unlock();
            showing.thread.join();
            lock.lock();
        }
        // Cleared before the new thread starts; flags left from an earlier showing would satisfy
        // the waits at once.
        showing.bActive = showing.bEnded = false;
    }
    logics.SetOwner(pRecord, eMode);
    std::thread thread([this, &logics] {
        // Returns when the dialog has closed, so the result and bEnded are stored together under
        // the lock for WaitEnded.
        const int nResult = m_Window.ShowDialog(&logics);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Showings[&logics].bEnded = true;
        m_Showings[&logics].nResult = nResult;
        m_Changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Stored before the assertion below, so the destructor can still join the thread when the
    // dialog fails to open. The dialog may already be active here; the wait checks the flag first
    // and misses nothing.
    m_Showings[&logics].thread = std::move(thread);
    ASSERT_TRUE(m_Changed.wait_for(lock, kWait, [&] { return m_Showings[&logics].bActive; }))
        << logics.GetPaneName().GetBuffer() << " did not open";
    // Released before waiting on the event thread, so callbacks that need m_Mutex can go on.
    lock.unlock();
    CDUIEventThread* pThread = nullptr;
    // The pane's event thread is preferred, and the root pane group serves when there is no pane.
    // With neither, Show returns without this last wait.
    if (logics.GetPane() != nullptr)
        pThread = logics.GetPane()->GetEventThread();
    else if (logics.GetRootPaneGroup() != nullptr)
        pThread = logics.GetRootPaneGroup()->GetEventThread();
    if (pThread != nullptr)
    {
        ASSERT_TRUE(pThread->WaitEventLeave(kWaitMs));
    }
}

int CDialogLogicsFixture::WaitEnded(CQDCfgDUIDialogLogics& logics)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A timeout gives -100 in place of the dialog's own result. The result stays stored, so asking
    // again after the end gives the same number until the next Show.
    if (!m_Changed.wait_for(lock, kWait, [&] { return m_Showings[&logics].bEnded; }))
        return -100;
    return m_Showings[&logics].nResult;
}

bool CDialogLogicsFixture::IsOpen(CQDCfgDUIDialogLogics& logics)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Uses find so that asking about a logic never shown adds no entry. A dialog still being built
    // counts as not open, because bActive is set only after OnActive.
    auto it = m_Showings.find(&logics);
    return it != m_Showings.end() && it->second.bActive && !it->second.bEnded;
}

CTestPlatform::Control CDialogLogicsFixture::NodeControl(CQDCfgDUIDialogLogics& logics, const char* szNode)
{
    CTestPlatform::Control control;
    // The current pane goes before the logic's main pane. If the pane, the node or its control is
    // missing, the caller gets a default Control and no failure, so check a field that a real
    // control would fill.
    CDUIPane* pPane = logics.GetNowPane() != nullptr ? logics.GetNowPane() : logics.GetPane();
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
    if (pNode != nullptr && pNode->GetControl() != nullptr)
        m_Platform.GetControl(pNode->GetControl()->GetPlatformControl(), control);
    return control;
}

CTestPlatform::Control CDialogLogicsFixture::Button(DUI_PLATFORM_CONTROL hButton)
{
    CTestPlatform::Control control;
    m_Platform.GetControl(hButton, control);
    return control;
}

std::vector<std::string> CDialogLogicsFixture::MessageTexts()
{
    std::vector<std::string> texts;
    // Keeps the order in which the platform lists the boxes. A kind "Info" with the message "Done"
    // becomes "Info: Done".
    for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
        texts.push_back(box.strKind + ": " + box.strMessage);
    return texts;
}

// Takes the text from the manager under test, so expectations follow its string table and need no
// copied wording.
std::string CDialogLogicsFixture::Text(const char* szID) { return m_pManager->GetString(szID).GetBuffer(); }
