// config tests - support
// SendFixture: CSendFixture, the configuration operations over the built resources whose engine
// talks to one device of the loopback simulator (3 s of silence after a commit or a reset, found
// again over the polling subnet route), with the dialogs shown on the window-less platform as the
// shell builds them, the operation log on, a fast reboot profile and the manager's reboot stopwatch on a clock the test
// sets.
#pragma once

#include <atomic>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../../QDStdShare/support/FileTestSupport.h"
#include "DUIControlIF.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DialogLogicsFixture.h"
#include "NIFSimulatorFixture.h"
#include "OperateLogTestSupport.h"
#include "QDConfigManager.h"
#include "QDDeviceInfo.h"
#include "QDOperateLog.h"
#include "QDStopWatch.h"
#include "RecoveryPointCounting.h"

// A stopwatch on a clock the test sets, in seconds.
class CSetClockStopWatch : public CQDStopWatch
{
public:
    CSetClockStopWatch() : CQDStopWatch(0) {}
    void SetNow(double dSeconds) { m_dNow = dSeconds; }
    double GetCurrentTime() const override { return m_dNow.load(); }

private:
    std::atomic<double> m_dNow{1000.0};
};

// A device record that remembers the first wait its polling was handed.
class CPollingRecord : public CQDCfgNIFInfo
{
public:
    bool RebootPolling(int mode, long firstWait, IQDCMCallbackIF* pCallback) override
    {
        m_lHandedFirstWait = firstWait;
        ++m_nPollings;
        return CQDCfgNIFInfo::RebootPolling(mode, firstWait, pCallback);
    }
    std::atomic<long> m_lHandedFirstWait{LONG_MIN};
    std::atomic<int> m_nPollings{0};
};

// The configuration operations with the state the steps before the send leave set from outside,
// the reboot stopwatch on the test's clock, and the completions counted.
class CSendManager : public TRecoveryPointCounting<CQDConfigManager>
{
public:
    // What the chain up to the settings dialog leaves: the record being set and the mode.
    void Begin(CQDCfgNIFInfo* pRecord, QDCFG_EXEC_MODE eMode, CQDDeviceInfo* pEntry = nullptr)
    {
        m_pSettingNIFInfo = pRecord;
        m_pSettingDeviceInfo = pEntry;
        m_eExecMode = eMode;
    }
    CQDDeviceManager& Devices() { return m_DeviceManager; }
    int GetExecMode() const { return m_eExecMode; }
    using CQDConfigManager::OnSetDetailException;
    void SetPeculiarOperation(const char* szName) { m_strPeculiarOperation = szName; }
    CQDCfgDUIDialogLogics& SendProgress() { return m_SendProgressLogics; }
    CQDCfgDUIDialogLogics& ShowState() { return m_ShowStateLogics; }
    CQDCfgDUIDialogLogics& DeviceSetting() { return m_DeviceSettingLogics; }
    CSetClockStopWatch& Clock() { return m_Watch; }
    CQDStopWatch& GetRebootStopWatch() override { return m_Watch; }
    // Counts the requests as they run.
    void DispatchRequest(int nRequestCode) override
    {
        if (nRequestCode >= 0 && nRequestCode < 16)
            m_nRequests[nRequestCode]++;
        CQDConfigManager::DispatchRequest(nRequestCode);
    }
    int Requests(int nCode) { return m_nRequests[nCode].load(); }
    void OnRebootPolling(CQDCMNIFInfo* pNIFInfo, bool bOK) override
    {
        CQDConfigManager::OnRebootPolling(pNIFInfo, bOK);
        m_nPollingEnds += bOK ? 1 : 100;
    }
    // 0 while polling runs; then 1 for an answer, 100 for none.
    int PollingEnds() { return m_nPollingEnds.load(); }

private:
    CSetClockStopWatch m_Watch;
    std::atomic<int> m_nRequests[16] = {};
    std::atomic<int> m_nPollingEnds{0};
};

class CSendFixture : public CNIFSimulatorFixture
{
protected:
    CSendFixture()
    {
        m_Window.SetManager(&m_Send);
        m_Window.SetDialogPlatform(
            &m_Platform,
            [this](CQDCfgDUIDialogLogicsBase* pLogics, DUI_PLATFORM_CONTROL hDialog) {
                BuildShellDialog(m_Platform, pLogics, hDialog);
            },
            [this](CQDCfgDUIDialogLogicsBase* pLogics) {
                pLogics->OnActive();
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Active[pLogics] = true;
                m_Changed.notify_all();
            });
        m_strDeviceAttributes = "rebootDelayMs=\"3000\"";
        m_strSearchRoute = "RebootPolling.QDPC_for_UDP_Subnet";
    }
    ~CSendFixture() override
    {
        if (m_bStarted)
            Stop();
    }
    CQDCfgManagerBase* StartedManager() override { return &m_Send; }
    void SetUp() override
    {
        m_strLog = m_Home.Join("Operate.log");
        WriteOptions("<Timeout><RebootFirstwait value=\"500\"/><RebootUnder15 value=\"300\"/><RebootMax value=\"20\"/>"
                     "<SetDetailPacket value=\"1000\"/><LockPacket value=\"1000\"/><UnlockPacket value=\"1000\"/>"
                     "<FactResetPacket value=\"1000\"/><FactResetUnlock value=\"1000\"/>" +
                     m_strTimeoutOptions + "</Timeout><Retry><SetDetailPacket value=\"0\"/><LockPacket value=\"0\"/>"
                     "<UnlockPacket value=\"0\"/><FactResetPacket value=\"0\"/><FactResetUnlock value=\"0\"/></Retry>"
                     "<Log><Enable value=\"1\"/><FilePath value=\"" + m_strLog + "\"/></Log>");
        CNIFSimulatorFixture::SetUp();
        m_Send.StartThread();
    }
    void TearDown() override
    {
        // What a test left open is closed as at shut-down.
        m_Send.CloseAll();
        JoinShowing();
        CNIFSimulatorFixture::TearDown();
        CQDOperateLog::GetInstance().Close();
        CQDOperateLog::GetInstance().SetEnable(false);
    }

    // A record of the device with its details read and its settings dialog's values built, made
    // the record being set in the mode.
    CPollingRecord* SettingRecord(QDCFG_EXEC_MODE eMode)
    {
        auto* pRecord = new CPollingRecord();
        Record(pRecord);
        EXPECT_TRUE(pRecord->GetDetail(nullptr));
        pRecord->ResetDUIManager();
        pRecord->RebuildDetail();
        m_Send.Begin(pRecord, eMode);
        return pRecord;
    }
    // The record's row in the device list, as the search leaves it.
    CQDDeviceInfo* ListRow(CQDCfgNIFInfo* pRecord)
    {
        CQDVariant done;
        done.SetBool(true);
        pRecord->SetPropertyValue("DoneGetListInfo", done, true);
        m_Send.OnProbe(pRecord, false);
        return m_Send.Devices().FindDeviceInfo(Device().MAC().c_str(), false);
    }
    // The settings dialog's value changed as the user does it, then written into the record.
    void Change(CQDCfgNIFInfo* pRecord, const char* szName, const char* szText)
    {
        CDUIIOData* pItem = pRecord->GetDUIManager()->GetIODatas()->Find(szName);
        ASSERT_NE(pItem, nullptr) << szName;
        CQDVariant value;
        value.SetString(szText, QD_CHARSET_UTF8);
        pItem->SetValue(value);
        pRecord->GetDUIManager()->OutputIOData(true);
    }
    // Runs the send step as its request does, on a thread of its own: the send-progress dialog
    // shows, and its first activation starts the command. Waits until it is active.
    void ShowSendProgress()
    {
        JoinShowing();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Active.erase(&m_Send.SendProgress());
        }
        m_Showing = std::thread([this] { m_Send.StartSendDetailSequence(); });
        ASSERT_TRUE(WaitSendProgressActive());
    }
    // Waits until the send-progress dialog has become active; false after the time-out.
    bool WaitSendProgressActive()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Active[&m_Send.SendProgress()]; });
    }
    // Waits until the send-progress dialog shows the operation's outcome: its end or its error
    // caption, its button enabled and the recovery point closed; false after the time-out. An
    // outcome sets the caption, then the message, then enables the button that the window side
    // disabled; the completion writes the end of the recovery point after it. Only then are the
    // message, the log and the state for the button final (a peculiar operation shows the end
    // before its own outcome).
    bool WaitOutcome(int nTimeoutMs = 30000)
    {
        const std::string strEnd = Text("DLG_SEND_PROGRESS.Caption.End");
        const std::string strError = Text("DLG_SEND_PROGRESS.Caption.Error");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (std::chrono::steady_clock::now() < end)
        {
            const std::string strCaption = Caption();
            if ((strCaption == strEnd || strCaption == strError) && ButtonEnabled() && !m_Send.IsRecoveryPointOpen())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool ButtonEnabled()
    {
        CTestPlatform::Control button;
        m_Platform.GetControl(m_Send.SendProgress().GetOKButtonHandle(), button);
        return button.bEnabled;
    }
    std::string Message()
    {
        CTestPlatform::Control control;
        CDUIPane* pPane = m_Send.SendProgress().GetPane();
        CDUINode* pNode = pPane != nullptr ? pPane->GetNode("lbl_Message") : nullptr;
        if (pNode != nullptr && pNode->GetControl() != nullptr)
            m_Platform.GetControl(pNode->GetControl()->GetPlatformControl(), control);
        return control.strValue;
    }
    std::string Caption() { return m_Platform.GetDialogCaption(m_Send.SendProgress().GetDialog()); }
    std::string Text(const char* szID) { return m_Send.GetString(szID).GetBuffer(); }
    // The user presses the send-progress dialog's button.
    void PressOK()
    {
        m_Send.SendProgress().OnOK();
        JoinShowing();
    }
    void JoinShowing()
    {
        if (m_Showing.joinable())
            m_Showing.join();
    }
    // The log file as written so far; the log stays open for more.
    std::string ReadLog()
    {
        CQDOperateLog& log = CQDOperateLog::GetInstance();
        log.Close();
        const std::string file = ReadFileText(m_strLog);
        log.Open(false);
        return file;
    }
    // From here on LogLines reads only the records written after this point.
    void MarkLog()
    {
        const std::string file = ReadLog();
        m_nLogMark = file.size() >= 17 ? HeaderWritePos(file) : 17;
    }
    // The operation log's records as "operation state", followed by the detail when there is one.
    std::vector<std::string> LogLines()
    {
        const std::string file = ReadLog();
        bool ok = false;
        std::vector<std::string> lines = RecordLines(file, m_nLogMark, &ok);
        EXPECT_TRUE(ok);
        return lines;
    }
    // Waits until the polling's completion arrived; its value (1 answered, 100 not), 0 after the time-out.
    int WaitPollingEnd(int nTimeoutMs = 40000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (m_Send.PollingEnds() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return m_Send.PollingEnds();
    }

    CSendManager m_Send;
    std::string m_strLog;
    size_t m_nLogMark = 17;
    // More children of the options' "Timeout".
    std::string m_strTimeoutOptions;
    std::thread m_Showing;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<CQDCfgDUIDialogLogicsBase*, bool> m_Active;
};
