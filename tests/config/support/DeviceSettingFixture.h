// config tests - support
// DeviceSettingFixture: the configuration operations started over the built resources, with the
// manager thread running, whose engine talks to four devices of the loopback simulator; the
// window shows the dialogs on the window-less platform, and types the passwords a test queues
// into the password dialog.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "../../devices/support/SimulatorTestSupport.h"
#include "CfgManagerFixture.h"
#include "DUIControlIF.h"
#include "DUIEventThread.h"
#include "DUIPaneGroup.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DevSimDefinitions.h"
#include "NIFSimulatorFixture.h"
#include "QDCMApi.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "DevSimModel.h"
#include "DevSimulator.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "DeviceSettingManager.h"
#include "DialogLogicsFixture.h"
#include "QDConfigOptions.h"
#include "QDDeviceInfo.h"
#include "RecordingWindow.h"
#include "TestPlatform.h"

// The four devices: 0 open (no password, no power management), 1 with the password "secret",
// 2 asleep once its list information was read (waking 2 s after the wake command, "WakeupTime" 30), 3 with SNMPv1/v2 read-write off.
class CDeviceSettingFixture : public ::testing::Test
{
public:
    static constexpr int kOpen = 0;
    static constexpr int kSecret = 1;
    static constexpr int kAsleep = 2;
    static constexpr int kSNMPOff = 3;

protected:

    CDeviceSettingFixture();
    ~CDeviceSettingFixture() override;
    void SetUp() override;
    void TearDown() override;

    CDevSimDevice& Device(int nIndex) { return m_pSimulator->Device(nIndex); }
    // The manager's record of a device, with its list information read.
    CQDCfgNIFInfo* Record(int nIndex);
    // The wait of every device exchange, without retries (the wake-up's interval and limit stay).
    void SetExchangeTimeout(int nMilliseconds);
    // Selects the record's device-list entry in the main window.
    void Select(CQDCfgNIFInfo* pRecord);
    // Selects the record and starts the device settings on a thread of its own, as the shell does.
    void Start(CQDCfgNIFInfo* pRecord);
    // Waits for the start's thread to return; false when it is still blocked after the watchdog.
    bool WaitStartReturned();
    // Waits until the dialog of the logic has opened nTimes in all (its controls built and its first
    // activation handled) and is showing.
    bool WaitShowing(CQDCfgDUIDialogLogics& logics, int nTimes = 1);
    // How often the dialog of the logic has opened so far.
    int Openings(CQDCfgDUIDialogLogics& logics);
    // Waits until the device operation is over (no setting record), no dialog is showing and the
    // threads of its steps have returned.
    bool WaitIdle();
    // Passwords the window types into the password dialog, one per showing of its OK.
    void QueuePassword(const std::string& strPassword);
    // Cancels the open settings dialog (the question answered yes).
    void CancelSettings();
    // Whether each entry occurs in the journal in this order.
    bool InOrder(const std::vector<std::string>& entries);
    std::string Text(const char* szID) { return m_pManager->GetString(szID).GetBuffer(); }
    // The window's calls of an operation ("ShowErrorMessage" ...), their texts.
    std::vector<std::string> WindowCalls(const std::string& strOperation);
    // What every ended device operation leaves.
    void ExpectIdle(CQDCfgNIFInfo* pRecord);
    // The journal, the message boxes and the window's calls so far, for a failure's message.
    std::string Trace();

    CQDCfgDUIDialogLogics& State() { return *m_pManager->GetShowStateLogics(); }
    CQDCfgDUIDialogLogics& Password() { return *m_pManager->GetInputPasswordLogics(); }
    CQDCfgDUIDialogLogics& Settings() { return *m_pManager->GetDeviceSettingLogics(); }

    CScopedTempFolder m_Home;
    CScopedEnv m_ConfigHome;
    CScopedEnv m_RuntimeDir;
    CScopedEnv m_Language;
    CJournalPlatform m_Platform;
    CRecordingWindow m_Window;
    std::unique_ptr<CQDConfigOptions> m_pOptions;
    std::unique_ptr<CQDCMWrapper> m_pWrapper;
    std::unique_ptr<CDeviceSettingManager> m_pManager;
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_pSimulator;
    std::vector<CQDCfgNIFInfo*> m_Records;
    // The device-list entry of each record.
    std::map<CQDCfgNIFInfo*, std::unique_ptr<CQDDeviceInfo>> m_Entries;

private:
    void TypeLoop();

    std::thread m_StartThread;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bStartReturned = true;
    std::deque<std::string> m_Passwords;
    bool m_bStopTyping = false;
    std::thread m_Typist;
};

namespace DeviceSettingFixtureDetail
{
inline constexpr auto kWatchdog = std::chrono::seconds(60);
inline constexpr auto kPoll = std::chrono::milliseconds(10);
// The wait for each device exchange: long enough for a loaded machine running the sanitizers,
// since an exchange that times out ends the operation. The tests of a silent device shorten it.
inline constexpr int kExchangeTimeoutMs = 30000;
inline constexpr int kSilentExchangeTimeoutMs = 2000;
inline constexpr int kWakeQueryIntervalMs = 200;
inline constexpr int kWakeLimitMs = 1500;

template <class TCondition>
inline bool WaitFor(TCondition condition)
{
    const auto end = std::chrono::steady_clock::now() + kWatchdog;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}
} // namespace DeviceSettingFixtureDetail

// ---- CDeviceSettingFixture (inline: only the programs that link the simulator see it) --------------------------------------------------------------------

inline CDeviceSettingFixture::CDeviceSettingFixture()
    : m_ConfigHome("XDG_CONFIG_HOME", m_Home.Path().c_str())
    , m_RuntimeDir("XDG_RUNTIME_DIR", m_Home.Path().c_str())
    , m_Language("LC_ALL", "en_US.UTF-8")
    , m_pOptions(std::make_unique<CQDConfigOptions>())
    , m_pWrapper(std::make_unique<CLoopbackCMWrapper>())
    , m_pManager(std::make_unique<CDeviceSettingManager>(m_Home.Join("Operate.log")))
{
}

inline CDeviceSettingFixture::~CDeviceSettingFixture() = default;

inline void CDeviceSettingFixture::SetUp()
{
    m_Window.SetManager(m_pManager.get());
    // The window side as the shell builds it: two buttons and the pane panel, the logic's set-up and
    // controls; the progress and state dialogs start with their button disabled.
    m_Window.SetDialogPlatform(
        &m_Platform,
        [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
            BuildShellDialog(m_Platform, pLogics, hDialog);
            const std::string name = pLogics->GetPaneName().GetBuffer();
            CDUIPane* pPane = pLogics->GetPane();
            for (const auto& watched : {std::make_pair("lbl_State_Message", "state"),
                                        std::make_pair("prg_GetProgress", "progress")})
            {
                CDUINode* pNode = pPane != nullptr ? pPane->GetNode(watched.first) : nullptr;
                if (name == QDCFG_DLG_SHOW_STATE && pNode != nullptr && pNode->GetControl() != nullptr)
                    m_Platform.Watch(pNode->GetControl()->GetPlatformControl(), watched.second);
            }
        },
        [this](CQDCfgDUIDialogLogicsBase* pLogics) {
            m_Platform.Add(std::string("open:") + pLogics->GetPaneName().GetBuffer());
            pLogics->OnActive();
        });

    m_Model.LoadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
    const std::string block = SimulatorBlock();
    const std::string config =
        "<DeviceSimulator block=\"" + block + "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\">"
        "<Device address=\"" + block + "1\" mac=\"02:00:00:66:00:01\" name=\"open.quindara.invalid\"/>"
        "<Device address=\"" + block + "2\" mac=\"02:00:00:66:00:02\" name=\"secret.quindara.invalid\""
        " adminPassword=\"secret\"/>"
        "<Device address=\"" + block + "3\" mac=\"02:00:00:66:00:03\" name=\"asleep.quindara.invalid\""
        " wakeDelayMs=\"2000\"/>"
        "<Device address=\"" + block + "4\" mac=\"02:00:00:66:00:04\" name=\"snmp.quindara.invalid\"/>"
        "</DeviceSimulator>";
    m_pSimulator = std::make_unique<CDevSimulator>(m_Model, CDevSimConfig::Parse(config));
    m_pSimulator->Bind(false);
    QDRegisterBuiltInModules();
    CQDCMApi* pApi = m_pWrapper->GetApi();
    UseSimulatorPorts(pApi, *m_pSimulator);
    m_pManager->Initialize(BuiltResourceRoot().c_str(), m_pWrapper.get(), m_pOptions.get(), &m_Platform, &m_Window,
                           nullptr);
    CreateOnlyRoute(pApi, "");
    for (const char* instance : {"GetPeculiar_QDPC_Broadcast", "GetPeculiar_QDPC_DirectedBroadcast",
                                 "IOData_QDPC_Broadcast", "IOData_QDPC_DirectedBroadcast"})
        pApi->SetNotCreateInstance(instance, false);
    CQDSubnetInfo* pSubnet = pApi->GetSubnetInfoList()->Add(new CQDSubnetInfo());
    pSubnet->SetAddress((block + "0").c_str());
    pSubnet->SetMask("255.255.255.0");
    SetExchangeTimeout(DeviceSettingFixtureDetail::kExchangeTimeoutMs);
    CDevSimApiDefinitions definitions(*pApi);
    m_pSimulator->Start(definitions);
    Device(kOpen).SetValue("QDPC.00_0100.SupportPowerMgmtFunction", "0");
    Device(kAsleep).SetValue("QDPC.00_0110.WakeupTime", "30");
    Device(kSNMPOff).SetValue("QDPC.00_0019.EnableSNMPv1v2", "0");
    m_pManager->StartThread();
    m_Typist = std::thread([this] { TypeLoop(); });
}

inline void CDeviceSettingFixture::TearDown()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStopTyping = true;
    }
    m_Typist.join();
    // Whatever a test left open is closed as at shut-down.
    m_pManager->CloseAll();
    if (m_StartThread.joinable())
        m_StartThread.join();
    m_pSimulator->Stop();
    m_Window.JoinCallbackThreads();
    m_Window.SetSelectedNIFInfo(nullptr);
    for (auto& entry : m_Entries)
        entry.second->SetNIFInfo(nullptr);
    for (CQDCfgNIFInfo* pRecord : m_Records)
        pRecord->Destroy(false);
    m_pManager->Terminate();
    m_Window.JoinCallbackThreads();
}

inline void CDeviceSettingFixture::SetExchangeTimeout(int nMilliseconds)
{
    for (int index = 0; index < QD_CMW_ROW_COUNT; ++index)
    {
        m_pWrapper->SetTimeout(index, nMilliseconds);
        m_pWrapper->SetRetry(index, 0);
    }
    m_pWrapper->SetTimeout(QD_CMW_RECOVERY_POWER_SAVING_INTERVAL, DeviceSettingFixtureDetail::kWakeQueryIntervalMs);
    m_pWrapper->SetTimeout(QD_CMW_RECOVERY_POWER_SAVING_MAX, DeviceSettingFixtureDetail::kWakeLimitMs);
}

inline CQDCfgNIFInfo* CDeviceSettingFixture::Record(int nIndex)
{
    auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget());
    EXPECT_NE(pRecord, nullptr);
    m_Records.push_back(pRecord);
    pRecord->SetQDCMWrapper(m_pWrapper.get());
    pRecord->SetConfigManager(m_pManager.get());
    pRecord->SetProbeType(QD_PROBE_TYPE_QDPC);
    for (const auto& value : {std::make_pair("IPAddress", Device(nIndex).Address()),
                              std::make_pair("MACAddress", Device(nIndex).MAC())})
    {
        CQDVariant text;
        text.SetString(CQDString(value.second.c_str()));
        pRecord->SetPropertyValue(value.first, text, true);
    }
    pRecord->SetUnicast(true);
    EXPECT_TRUE(pRecord->GetListInfo(nullptr));
    // The sleeper was found awake and has fallen asleep since.
    if (nIndex == kAsleep)
        Device(nIndex).SetAsleep(true);
    return pRecord;
}

inline void CDeviceSettingFixture::Select(CQDCfgNIFInfo* pRecord)
{
    std::unique_ptr<CQDDeviceInfo>& pEntry = m_Entries[pRecord];
    if (pEntry == nullptr)
        pEntry = std::make_unique<CQDDeviceInfo>(nullptr, pRecord->GetValueString("MACAddress", false).GetBuffer());
    // A test's own record may take the place of one that has gone.
    if (pEntry->GetNIFInfo() != pRecord)
        pEntry->SetNIFInfo(pRecord);
    m_Window.SetSelectedNIFInfo(pEntry.get());
}

inline void CDeviceSettingFixture::Start(CQDCfgNIFInfo* pRecord)
{
    if (m_StartThread.joinable())
        m_StartThread.join();
    Select(pRecord);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStartReturned = false;
    }
    m_StartThread = std::thread([this] {
        m_pManager->StartDeviceSetting();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStartReturned = true;
        m_Changed.notify_all();
    });
}

inline bool CDeviceSettingFixture::WaitStartReturned()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, DeviceSettingFixtureDetail::kWatchdog, [this] { return m_bStartReturned; });
}

inline int CDeviceSettingFixture::Openings(CQDCfgDUIDialogLogics& logics)
{
    const std::string open = std::string("open:") + logics.GetPaneName().GetBuffer();
    const std::vector<std::string> journal = m_Platform.Journal();
    return static_cast<int>(std::count(journal.begin(), journal.end(), open));
}

inline bool CDeviceSettingFixture::WaitShowing(CQDCfgDUIDialogLogics& logics, int nTimes)
{
    return DeviceSettingFixtureDetail::WaitFor([&] { return Openings(logics) >= nTimes && logics.IsShowing(); });
}

inline bool CDeviceSettingFixture::WaitIdle()
{
    const bool bIdle = DeviceSettingFixtureDetail::WaitFor([this] {
        return m_pManager->GetSettingNIFInfo() == nullptr && !State().IsShowing() && !Password().IsShowing() &&
               !Settings().IsShowing();
    });
    if (!bIdle || !WaitStartReturned())
        return false;
    // The steps' threads have returned too, so a test's record may go.
    m_Window.JoinCallbackThreads();
    return true;
}

inline void CDeviceSettingFixture::QueuePassword(const std::string& strPassword)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Passwords.push_back(strPassword);
}

inline void CDeviceSettingFixture::TypeLoop()
{
    for (;;)
    {
        std::string password;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_bStopTyping)
                return;
            CTestPlatform::Control ok;
            // Once the dialog has opened (its controls built), while its OK can be pressed.
            const bool bReady = !m_Passwords.empty() && Openings(Password()) > 0 && Password().IsShowing() &&
                                m_Platform.GetControl(Password().GetOKButtonHandle(), ok) && ok.bEnabled;
            CDUIPane* pPane = bReady ? Password().GetPane() : nullptr;
            CDUINode* pNode = pPane != nullptr ? pPane->GetNode("txt_Password") : nullptr;
            if (pNode != nullptr && pNode->GetControl() != nullptr)
            {
                password = m_Passwords.front();
                m_Passwords.pop_front();
                CQDVariant value;
                value.SetString(CQDString(password.c_str()));
                pNode->GetControl()->SetValue(&value, 0, 0);
            }
        }
        if (!password.empty())
            Password().OnOK();
        std::this_thread::sleep_for(DeviceSettingFixtureDetail::kPoll);
    }
}

inline void CDeviceSettingFixture::CancelSettings() { CancelOnceOpened(m_Platform, Settings()); }

inline bool CDeviceSettingFixture::InOrder(const std::vector<std::string>& entries)
{
    const std::vector<std::string> journal = m_Platform.Journal();
    auto it = journal.begin();
    for (const std::string& entry : entries)
    {
        it = std::find(it, journal.end(), entry);
        if (it == journal.end())
        {
            ADD_FAILURE() << "not in order: " << entry;
            return false;
        }
        ++it;
    }
    return true;
}

inline std::vector<std::string> CDeviceSettingFixture::WindowCalls(const std::string& strOperation)
{
    std::vector<std::string> out;
    for (const std::string& text : m_Window.GetCallTexts())
        if (text.rfind(strOperation + "(", 0) == 0)
            out.push_back(text);
    return out;
}

inline std::string CDeviceSettingFixture::Trace()
{
    std::string out = "journal:";
    for (const std::string& entry : m_Platform.Journal())
        out += "\n  " + entry;
    out += "\nmessage boxes:";
    for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
        out += "\n  " + box.strKind + ": " + box.strMessage + " | " + box.strTitle;
    out += "\nwindow calls:";
    for (const std::string& text : m_Window.GetCallTexts())
        out += "\n  " + text;
    return out;
}

inline void CDeviceSettingFixture::ExpectIdle(CQDCfgNIFInfo* pRecord)
{
    EXPECT_EQ(nullptr, m_pManager->GetSettingNIFInfo());
    EXPECT_FALSE(pRecord->IsEditMode());
    std::string lastCursor;
    for (const std::string& text : m_Window.GetCallTexts())
        if (text == "SetCursorWait()" || text == "SetCursorNormal()")
            lastCursor = text;
    EXPECT_EQ("SetCursorNormal()", lastCursor);
    EXPECT_EQ("", std::string(m_pManager->GetLoginPassword().GetBuffer()));
    EXPECT_EQ("", std::string(m_pManager->GetNewPassword().GetBuffer()));
    EXPECT_EQ("", m_pManager->Value("Password"));
    EXPECT_EQ("", std::string(pRecord->GetPassword().GetBuffer()));
}
