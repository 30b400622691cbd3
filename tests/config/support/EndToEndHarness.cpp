// config tests - support
// EndToEndHarness: CEndToEndHarness, the configuration core over three simulated devices.
#include "EndToEndHarness.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "DUIControlIF.h"
#include "DUIEventThread.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUIScriptExtend.h"
#include "DialogLogicsFixture.h"
#include "QDScriptCollection.h"
#include "QDScriptParams.h"
#include "ScriptFixture.h"

namespace
{
// Every exchange of the fast profile: the time-out names of the options file.
const char* const kTimeoutNames[] = {
    "UnlockBase",       "UnlockPacket",     "GePeculiar",    "GetListInfo",   "GetDetailPacket",
    "SetDetailPacket",  "LockPacket",       "FactResetUnlock", "FactResetPacket", "OperationPacket",
    "RebootFirstwait",  "RebootSecondwait", "RebootUnder15", "RebootUnder30", "RebootUnder60",
    "RebootOver60",     "GetPowerMgmtPacket"};
// The columns a row shows by default, in order.
const char* const kDefaultColumns[] = {"Info_ModelName", "Info_NICName", "TCPIP_IPAddress", "Info_MACAddress",
                                       "General_DeviceName"};

// The sort key of SearchThree. A row without a record gives an empty text and sorts first.
// Comparing as text matches the numeric order here because the three addresses share the block and
// differ only in their last digit, 1 to 3.
std::string Address(CQDDeviceInfo* pRow)
{
    CQDCfgNIFInfo* pRecord = pRow->GetNIFInfo();
    return pRecord == nullptr ? std::string() : NIFText(pRecord->GetPropertyValue("IPAddress").ToString(""));
}

// Waits for the condition; false after the watchdog.
template <class TCondition>
bool WaitUntil(TCondition condition)
{
    // The steady clock keeps the 30 s limit independent of changes to the system time. The
    // condition is tested before the deadline, so one that already holds returns true at once. A
    // call of the condition that blocks is not interrupted.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
} // namespace

CEndToEndHarness::CEndToEndHarness()
{
    // The window side as the shell builds it: the progress and state dialogs start with their
    // button disabled.
    m_Window.SetDialogPlatform(
        &m_Platform,
        [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
            BuildShellDialog(m_Platform, pLogics, hDialog);
        },
        [this](CQDCfgDUIDialogLogicsBase* pLogics) {
            pLogics->OnActive();
            // Counted only after OnActive has returned, so WaitOpened cannot succeed for an
            // opening whose OnActive is still running. The lock pairs with the one in Openings,
            // which tests call from other threads.
            std::lock_guard<std::mutex> lock(m_OpeningsMutex);
            ++m_Openings[pLogics];
        });
}

// Destroying a std::thread that is still joinable ends the process, so the user thread must be
// joined here when a test left early. After StopCore it is no longer joinable and m_pRequests is
// not touched.
CEndToEndHarness::~CEndToEndHarness()
{
    // What a failed test left open is closed as at shut-down.
    if (m_User.joinable())
    {
        m_pRequests->CloseAll();
        m_User.join();
    }
}

std::string CEndToEndHarness::FastProfile() const
{
    const std::string block = SimulatorBlock();
    std::string timeouts;
    std::string retries;
    // Each name gets the same entry in both sections: UnlockBase, for example, has the value 1000
    // under Timeout and 0 under Retry. The recovery and RebootMax values added below stand under
    // Timeout only.
    for (const char* szName : kTimeoutNames)
    {
        timeouts += "<" + std::string(szName) + " value=\"" + std::to_string(kFastTimeoutMs) + "\"/>";
        retries += "<" + std::string(szName) + " value=\"0\"/>";
    }
    // The block's subnet is where the reboot polling finds a device again.
    return "<Probe><ExtendSearch value=\"1\"/><IPRangeSearch value=\"true\"/><AddressList><Address networkAddress=\"" +
           block + "0\" subnetMask=\"255.255.255.0\"/></AddressList><IPRangeList><IPAddrRange startAddr=\"" + block +
           "1\" endAddr=\"" + block + std::to_string(kDevices) + "\"/></IPRangeList></Probe><Timeout>" + timeouts +
           "<RecoveryPowerSavingInterval value=\"1000\"/><RecoveryPowerSavingMax value=\"4000\"/>"
           "<RebootMax value=\"10\"/></Timeout><Retry>" +
           retries + "</Retry><Log><Enable value=\"1\"/></Log>";
}

// The devices are listed in address order, so the indexes kDeviceA to kDeviceC match both the
// simulator's devices and the sorted rows. The first two have an admin password and the third has
// none; only the first has a wake delay.
void CEndToEndHarness::StartCore(const std::string& root)
{
    const std::string block = SimulatorBlock();
    StartRequests("<Device address=\"" + block + "1\" mac=\"02:00:00:70:00:01\" name=\"a.quindara.invalid\""
                  " adminPassword=\"alpha-1\" rebootDelayMs=\"3000\" wakeDelayMs=\"1500\"/>"
                  "<Device address=\"" + block + "2\" mac=\"02:00:00:70:00:02\" name=\"b.quindara.invalid\""
                  " adminPassword=\"bravo-2\" rebootDelayMs=\"3000\"/>"
                  "<Device address=\"" + block + "3\" mac=\"02:00:00:70:00:03\" name=\"c.quindara.invalid\""
                  " rebootDelayMs=\"3000\"/>",
                  root);
    // Of the reboot polling routes the one over the block's subnet.
    m_pWrapper->GetApi()->SetNotCreateInstance("RebootPolling.QDPC_for_UDP_Subnet", true);
}

bool CEndToEndHarness::SearchThree()
{
    // The rows are plain pointers into the manager's list, so they are dropped before the new
    // search empties it. The window's calls are cleared before Reprobe as well, otherwise the
    // insertions of an earlier search would satisfy the wait for three.
    m_Rows.clear();
    m_Window.ClearCalls();
    // The new search empties the list and so the window's selection.
    m_Window.SetSelectedNIFInfo(nullptr);
    m_pRequests->Reprobe();
    // A watchdog only.
    if (!m_Window.WaitForCount("InsertNIFInfo", kDevices, 30000))
        return false;
    // Reached only with all three insertions seen; after a time-out the search is not ended here
    // and m_Rows stays empty.
    EndSearch();
    CQDNIFList* pList = m_pRequests->GetNIFList();
    for (int i = 0; pList != nullptr && i < pList->GetCount(); ++i)
        if (auto* pRow = dynamic_cast<CQDDeviceInfo*>(pList->GetAt(i)))
            m_Rows.push_back(pRow);
    std::sort(m_Rows.begin(), m_Rows.end(),
              [](CQDDeviceInfo* pLeft, CQDDeviceInfo* pRight) { return Address(pLeft) < Address(pRight); });
    // Entries that are not CQDDeviceInfo were skipped above, and this count turns such a gap into
    // a false result.
    return static_cast<int>(m_Rows.size()) == kDevices;
}

void CEndToEndHarness::StopCore()
{
    // Closing comes first because a user operation may be waiting on an open dialog, and the join
    // below has no time limit. The selection and the rows are dropped before StopRequests, as they
    // point into the manager's list. The simulator stops last, so the devices still answer while
    // the core shuts down.
    m_pRequests->CloseAll();
    if (m_User.joinable())
        m_User.join();
    m_Window.SetSelectedNIFInfo(nullptr);
    m_Rows.clear();
    StopRequests();
    if (m_pSimulator != nullptr)
        m_pSimulator->Stop();
}

bool CEndToEndHarness::WaitFor(const std::function<bool()>& condition) { return WaitUntil(condition); }

void CEndToEndHarness::RunAsUser(std::function<void()> fnOperation)
{
    // A hanging predecessor is reported as a test failure, then closed and joined, and the new
    // operation still runs. The join is needed because assigning to a joinable std::thread ends
    // the process.
    if (!JoinUser())
    {
        // The last one hangs: what it waits for is closed as at shut-down.
        ADD_FAILURE() << "a user operation did not return";
        m_pRequests->CloseAll();
        m_User.join();
    }
    // Cleared before the thread starts. A true left from the previous operation would send
    // JoinUser straight into a join without its watchdog.
    m_bUserReturned = false;
    m_User = std::thread([this, fnOperation] {
        fnOperation();
        m_bUserReturned = true;
    });
}

// std::thread::join has no time-out, so the flag is polled first and the join then waits only for
// the thread's last steps. On false the thread stays joinable, and the caller must close what it
// waits for and join it.
bool CEndToEndHarness::JoinUser()
{
    if (!m_User.joinable())
        return true;
    if (!WaitUntil([this] { return m_bUserReturned.load(); }))
        return false;
    m_User.join();
    return true;
}

// Needs the rows of a successful SearchThree; with too few rows, at() throws std::out_of_range.
void CEndToEndHarness::Select(int nDevice) { m_Window.SetSelectedNIFInfo(m_Rows.at(static_cast<size_t>(nDevice))); }

int CEndToEndHarness::Openings(CQDCfgDUIDialogLogics& logics)
{
    std::lock_guard<std::mutex> lock(m_OpeningsMutex);
    // A logic that never opened gets an entry of 0 here, so even this read changes the map and
    // needs the lock.
    return m_Openings[&logics];
}

// Both parts are needed: the count alone also holds for a dialog that has closed again, and
// IsShowing alone also holds for an earlier opening. The count runs over the harness's whole life,
// so a second showing is waited for with 2, not 1.
bool CEndToEndHarness::WaitOpened(CQDCfgDUIDialogLogics& logics, int nTimes)
{
    return WaitUntil([&] { return Openings(logics) >= nTimes && logics.IsShowing(); });
}

// True means that OK was pressed, not that the password was accepted. The opening and the
// readiness each have their own 30 s watchdog.
bool CEndToEndHarness::TypePassword(const std::string& strPassword, int nOpening)
{
    CDUINode* pNode = nullptr;
    // The user can type once the dialog takes input again: after a refused password, only when the
    // refusal's message box is closed, and the field and the Cancel button are enabled again.
    const bool bReady = WaitOpened(Password(), nOpening) && WaitUntil([&] {
        CTestPlatform::Control ok;
        CTestPlatform::Control cancel;
        if (!Password().IsShowing() || !m_Platform.GetControl(Password().GetOKButtonHandle(), ok) || !ok.bEnabled ||
            !m_Platform.GetControl(Password().GetCancelButtonHandle(), cancel) || !cancel.bEnabled)
            return false;
        // The node is looked up anew on each poll, and the one from the successful poll is used
        // after the wait.
        CDUIPane* pPane = Password().GetPane();
        pNode = pPane != nullptr ? pPane->GetNode("txt_Password") : nullptr;
        CTestPlatform::Control field;
        return pNode != nullptr && pNode->GetControl() != nullptr &&
               m_Platform.GetControl(pNode->GetControl()->GetPlatformControl(), field) && field.bEnabled;
    });
    if (!bReady)
        return false;
    CQDVariant value;
    value.SetString(CQDString(strPassword.c_str()));
    pNode->GetControl()->SetValue(&value, 0, 0);
    Password().OnOK();
    return true;
}

void CEndToEndHarness::CancelSettings() { CancelOnceOpened(m_Platform, Settings()); }

// The user thread is joined only once the dialogs are gone, since its operation may be what shows
// them. When the first wait times out, the thread is left unjoined.
bool CEndToEndHarness::WaitIdle()
{
    return WaitUntil([this] {
        return m_pRequests->GetSettingNIFInfo() == nullptr && !State().IsShowing() && !Password().IsShowing() &&
               !Settings().IsShowing();
    }) && JoinUser();
}

void CEndToEndHarness::ChangeSetting(const char* szItem, const std::string& strValue)
{
    CQDCfgNIFInfo* pRecord = m_pRequests->GetSettingNIFInfo();
    // A failed ASSERT leaves only this method, so the calling test goes on unless it checks for
    // fatal failures itself.
    ASSERT_NE(pRecord, nullptr);
    CDUIIOData* pItem = pRecord->GetDUIManager()->GetIODatas()->Find(szItem);
    ASSERT_NE(pItem, nullptr) << szItem;
    CQDVariant value;
    value.SetString(strValue.c_str(), QD_CHARSET_UTF8);
    pItem->SetValue(value);
}

void CEndToEndHarness::RunDialogScript(const std::string& strSource, const char* szFunction)
{
    CQDCfgNIFInfo* pRecord = m_pRequests->GetSettingNIFInfo();
    ASSERT_NE(pRecord, nullptr);
    CQDScriptCollection scripts;
    CompileScripts(strSource.c_str(), scripts);
    CDUIManager* pDialogs = pRecord->GetDUIManager();
    // The script is bound to the settings dialog's current pane, so that dialog has to be open.
    CDUIScriptExtend form(pDialogs, pDialogs->GetScriptExtendIF(), Settings().GetPane());
    CQDScriptParams params;
    try
    {
        scripts.FindByName(szFunction)->Run(&params, &scripts, &form, pDialogs->GetExtendScriptParam());
    }
    catch (EQDException* pException)
    {
        SScriptRun run;
        CatchScriptRun(pException, run);
        ADD_FAILURE() << szFunction << ": " << run.strException << " " << run.nCode;
    }
}

void CEndToEndHarness::SendSettings()
{
    // Without a pane group or event thread there is nothing to wait for and OK is pressed at once.
    // A time-out of the wait is reported but does not stop the sending.
    CDUIPaneGroup* pGroup = Settings().GetRootPaneGroup();
    CDUIEventThread* pThread = pGroup != nullptr ? pGroup->GetEventThread() : nullptr;
    if (pThread != nullptr)
    {
        EXPECT_TRUE(pThread->WaitEventLeave(10000));
    }
    // Queued before OK is pressed, because the question is asked while OnOK runs on the other
    // thread.
    m_Platform.QueueConfirmAnswer(true);
    // The window side's OK handler; what it starts runs on until the send-progress dialog shows.
    RunAsUser([this] { Settings().OnOK(); });
}

std::string CEndToEndHarness::WaitSendOutcome(int nOpening)
{
    // Its button is enabled for a moment while the window side builds it; the outcome enables it
    // again, and the completion writes the end of the recovery point after that.
    const bool bEnded = WaitOpened(SendProgress(), nOpening) && WaitUntil([this] {
        CTestPlatform::Control button;
        return SendProgress().IsShowing() && m_Platform.GetControl(SendProgress().GetOKButtonHandle(), button) &&
               button.bEnabled && !m_pRequests->IsRecoveryPointOpen();
    });
    // The placeholder makes a comparison with the expected caption fail with a readable text.
    return bEnded ? m_Platform.GetDialogCaption(SendProgress().GetDialog()) : std::string("<no outcome>");
}

// Gives an empty text when the pane, its lbl_Message node or the node's control is not there.
std::string CEndToEndHarness::SendProgressMessage()
{
    CTestPlatform::Control label;
    CDUIPane* pPane = SendProgress().GetPane();
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode("lbl_Message") : nullptr;
    if (pNode != nullptr && pNode->GetControl() != nullptr)
        m_Platform.GetControl(pNode->GetControl()->GetPlatformControl(), label);
    return label.strValue;
}

bool CEndToEndHarness::CloseSendProgressAndPoll(int nDevice)
{
    CQDCfgNIFInfo* pRecord = m_Rows.at(static_cast<size_t>(nDevice))->GetNIFInfo();
    SendProgress().OnOK();
    // Checked directly after OnOK: if polling had not begun by then, the wait below would succeed
    // at once without having seen a reboot.
    EXPECT_TRUE(pRecord != nullptr && pRecord->IsRebooting()) << "polling starts with the closing";
    return pRecord != nullptr && WaitUntil([pRecord] { return !pRecord->IsRebooting(); }) && JoinUser();
}

// A box with the message "Failed" and the title "Setup" comes out as "Failed|Setup".
std::vector<std::string> CEndToEndHarness::Boxes(const std::string& strKind)
{
    std::vector<std::string> out;
    for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
        if (box.strKind == strKind)
            out.push_back(box.strMessage + "|" + box.strTitle);
    return out;
}

std::vector<std::string> CEndToEndHarness::RowTexts(CQDDeviceInfo* pRow)
{
    std::vector<std::string> texts;
    for (const char* szColumn : kDefaultColumns)
        texts.push_back(NIFText(pRow->GetValueString(szColumn, false)));
    return texts;
}

int CEndToEndHarness::ThreadsBefore()
{
    std::thread([] {}).join();
    return ThreadCount();
}

int CEndToEndHarness::WaitThreadCount(int nCount)
{
    // A watchdog only: ended threads leave the process list soon after they were joined.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Also waits while the count is below nCount. The number returned is read afresh and can still
    // differ after 10 s, so the caller has to compare it.
    while (ThreadCount() != nCount && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ThreadCount();
}

void CEndToEndHarness::CPhaseClock::Begin(const std::string& strPhase)
{
    // Starting a phase ends the one before it, so consecutive phases need no End between them.
    End();
    m_strPhase = strPhase;
    m_PhaseStart = std::chrono::steady_clock::now();
}

void CEndToEndHarness::CPhaseClock::End()
{
    // An empty name means that no phase is open, which makes a repeated End, or one before the
    // first Begin, do nothing.
    if (m_strPhase.empty())
        return;
    m_Phases.emplace_back(m_strPhase, std::chrono::duration<double>(std::chrono::steady_clock::now() - m_PhaseStart).count());
    m_strPhase.clear();
}

CEndToEndHarness::CPhaseClock::~CPhaseClock()
{
    // Records a phase that is still open, so it appears in the printout. The total counts from the
    // clock's construction and includes time between phases: phases of 2 s and 3 s with a 1 s gap
    // give a total of 6 s.
    End();
    for (const auto& phase : m_Phases)
        std::printf("[ phase    ] %-40s %6.2f s\n", phase.first.c_str(), phase.second);
    std::printf("[ scenario ] %-40s %6.2f s\n", "total",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count());
}
