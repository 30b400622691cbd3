// config tests
// EndToEndTest: the configuration core as one whole over the real lower layers: three simulated
// devices of the test's own loopback block found by the IP-range search of a seeded fast profile,
// the device operations on them (a wrong password, a value the device refuses and a device that
// does not come back after its restart among them), and the shut-down while work is still running;
// a portable run that leaves nothing of its settings folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "support/OperateLogTestSupport.h"
#include "DUIIOData.h"
#include "QDCMCallbackIF.h"
#include "QDOperateLog.h"
#include "QDUnicastInfoList.h"
#include "support/EndToEndHarness.h"

namespace
{
// The ends of the batch records' commands: "GetDetail", "SetDetail" or "<command>Exception", by record.
class CBatchCallback : public IQDCMCallbackIF
{
public:
    void OnGetDetail(CQDCMNIFInfo* pNIFInfo) override { Add(pNIFInfo, "GetDetail"); }
    void OnGetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException*) override { Add(pNIFInfo, "GetDetailException"); }
    void OnSetDetail(CQDCMNIFInfo* pNIFInfo) override { Add(pNIFInfo, "SetDetail"); }
    void OnSetDetailException(CQDCMNIFInfo* pNIFInfo, EQDException*) override { Add(pNIFInfo, "SetDetailException"); }
    // Waits until every record has ended nEnds commands; each one's ends then.
    std::map<CQDCMNIFInfo*, std::vector<std::string>> WaitEnds(const std::vector<CQDCfgNIFInfo*>& records, size_t nEnds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::all_of(records.begin(), records.end(),
                               [&](CQDCfgNIFInfo* pRecord) { return m_Ends[pRecord].size() >= nEnds; });
        });
        return m_Ends;
    }

private:
    void Add(CQDCMNIFInfo* pNIFInfo, const char* szEnd)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Ends[pNIFInfo].push_back(szEnd);
        m_Changed.notify_all();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<CQDCMNIFInfo*, std::vector<std::string>> m_Ends;
};

class EndToEnd : public CEndToEndHarness
{
protected:
    // The three rows show each device's own address, MAC and name.
    void ExpectThreeRows()
    {
        ASSERT_EQ(static_cast<int>(m_Rows.size()), kDevices);
        for (int i = 0; i < kDevices; ++i)
        {
            SCOPED_TRACE("row " + std::to_string(i));
            const std::vector<std::string> texts = RowTexts(m_Rows[i]);
            ASSERT_EQ(texts.size(), 5u);
            EXPECT_EQ(texts[2], Device(i).Address());
            std::string mac = Device(i).MAC();
            mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
            EXPECT_EQ(texts[3], mac) << "as the record keeps it";
            EXPECT_EQ(texts[4], Device(i).Config().m_strName);
            EXPECT_FALSE(texts[0].empty()) << "the model name";
        }
    }
    // Opens the settings of the device through the password dialog with these passwords typed in
    // turn, each wrong one refused with its message; waits until the settings dialog is up.
    void OpenSettings(int nDevice, const std::vector<std::string>& passwords)
    {
        const int nOpenings = Openings(Settings());
        const int nPasswordOpening = Openings(Password()) + 1;
        const size_t nBoxes = Boxes("ShowErrorMessageBox").size();
        Select(nDevice);
        RunAsUser([this] { m_pRequests->StartDeviceSetting(); });
        for (size_t i = 0; i < passwords.size(); ++i)
        {
            // A wrong password is retried in the same showing.
            ASSERT_TRUE(TypePassword(passwords[i], nPasswordOpening)) << "the password dialog for " << passwords[i];
            if (i + 1 < passwords.size())
            {
                ASSERT_TRUE(WaitFor([&] { return Boxes("ShowErrorMessageBox").size() > nBoxes + i; }));
            }
        }
        ASSERT_TRUE(WaitOpened(Settings(), nOpenings + 1));
        const std::string refused =
            NIFText(m_pRequests->GetString("ERROR_INCORRECT_PASSWORD")) + "|" + Password().GetDialogCaption().GetBuffer();
        const std::vector<std::string> boxes = Boxes("ShowErrorMessageBox");
        EXPECT_EQ(std::vector<std::string>(boxes.begin() + static_cast<long>(nBoxes), boxes.end()),
                  std::vector<std::string>(passwords.empty() ? 0 : passwords.size() - 1, refused));
        EXPECT_EQ(m_pRequests->GetSettingNIFInfo(), m_Rows[static_cast<size_t>(nDevice)]->GetNIFInfo());
    }
    // Cancels the settings dialog; the operation ends and forgets the password.
    void CancelAndExpectIdle()
    {
        CancelSettings();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(NIFText(m_pRequests->GetLoginPassword()), "");
    }
    // The operation log's records so far as "operation state", with " detail" when there is one
    // (the log stays open for more).
    std::vector<std::string> LogRecords()
    {
        CQDOperateLog& log = CQDOperateLog::GetInstance();
        log.Close();
        const std::string file = ReadFileText(NIFText(m_pRequests->GetOperateLogPath()));
        log.Open(false);
        bool bOK = false;
        std::vector<std::string> records = RecordLines(file, CQDOperateLog::kHeaderSize, &bOK);
        EXPECT_TRUE(bOK);
        return records;
    }
    // The records written since the log held nBefore.
    std::vector<std::string> LogRecordsSince(size_t nBefore)
    {
        const std::vector<std::string> records = LogRecords();
        return std::vector<std::string>(records.begin() + static_cast<long>(std::min(nBefore, records.size())),
                                        records.end());
    }
    static int CountPrefix(const std::vector<std::string>& texts, const std::string& prefix)
    {
        return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                              [&](const std::string& text) { return text.rfind(prefix, 0) == 0; }));
    }
    // Every file under the folder, with its contents.
    static void ReadTree(const std::string& folder, std::map<std::string, std::string>& files)
    {
        DIR* pDir = opendir(folder.c_str());
        if (pDir == nullptr)
            return;
        while (dirent* pEntry = readdir(pDir))
        {
            const std::string name = pEntry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "/" + name;
            struct stat info {};
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                ReadTree(path, files);
            else if (S_ISREG(info.st_mode))
                files[path] = ReadFileText(path);
        }
        closedir(pDir);
    }
    // Sends the open settings dialog; the send-progress dialog shows its outcome with the caption of
    // that id (when it does not, the window's calls so far are printed).
    void SendAndExpect(const char* szCaptionID)
    {
        m_Window.ClearCalls();
        const int nOpening = Openings(SendProgress()) + 1;
        SendSettings();
        const std::string outcome = WaitSendOutcome(nOpening);
        std::string calls;
        for (const std::string& call : m_Window.GetCallTexts())
            calls += call + "\n";
        ASSERT_EQ(outcome, NIFText(m_pRequests->GetString(szCaptionID))) << calls;
    }
    // Sends the open settings dialog and closes the send-progress dialog once it shows the end;
    // the device's row is polled until the device is back.
    void SendAndPoll(int nDevice)
    {
        const int nReboots = Device(nDevice).RebootCount();
        ASSERT_NO_FATAL_FAILURE(SendAndExpect("DLG_SEND_PROGRESS.Caption.End"));
        ASSERT_TRUE(CloseSendProgressAndPoll(nDevice)) << "the row is polled until the device is back";
        EXPECT_EQ(Device(nDevice).RebootCount(), nReboots + 1);
        EXPECT_FALSE(m_Rows[static_cast<size_t>(nDevice)]->GetNIFInfo()->IsRebootingError());
        EXPECT_GE(m_Window.CountOf("SetNIFIcon"), 1) << "the row shows the rebooting state";
        const std::vector<std::string> texts = m_Window.GetCallTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "SetNIFIcon(3)"), texts.end());
        EXPECT_TRUE(m_Window.WaitForCount("RefreshNIFInfo", 1, 10000)) << "then the device's state again";
        ASSERT_TRUE(WaitIdle());
    }
    // The batch over the three devices: for each a batch record set up from its found one reads
    // the settings, then writes a new location, all three at once, each inside a recovery point.
    void RunBatch(const std::vector<std::string>& passwords, const std::string& strLocation)
    {
        CBatchCallback callback;
        std::vector<CQDCfgNIFInfo*> batch;
        for (int i = 0; i < kDevices; ++i)
        {
            CQDCfgNIFInfo* pFound = m_Rows[static_cast<size_t>(i)]->GetNIFInfo();
            ASSERT_NE(pFound, nullptr);
            auto* pRecord = new CQDCfgNIFInfo(1);
            EXPECT_EQ(pRecord->GetNIFInfoType(), 1);
            m_Batch.push_back(pRecord);
            batch.push_back(pRecord);
            pRecord->SetApi(m_pWrapper->GetApi());
            pRecord->SetConfigManager(m_pRequests.get());
            pRecord->CopyCommandSettings(pFound);
            for (const char* szPath : {"IPAddress", "MACAddress"})
                pRecord->SetPropertyValue(szPath, pFound->GetPropertyValue(szPath), true);
            pRecord->SetPassword(passwords[static_cast<size_t>(i)].c_str());
        }
        for (CQDCfgNIFInfo* pRecord : batch)
            ASSERT_TRUE(pRecord->BatchSettingGetDetail(&callback));
        auto ends = callback.WaitEnds(batch, 1);
        std::vector<unsigned long> ids;
        for (size_t i = 0; i < batch.size(); ++i)
        {
            SCOPED_TRACE("device " + std::to_string(i));
            ASSERT_EQ(ends[batch[i]], std::vector<std::string>{"GetDetail"});
            EXPECT_EQ(NIFText(batch[i]->GetPropertyValue("QDPC.01_0020.SysLocation").ToString("")),
                      Device(static_cast<int>(i)).GetValue("QDPC.01_0020.SysLocation"));
            CQDVariant location;
            location.SetString(CQDString(strLocation.c_str()));
            batch[i]->SetPropertyValue("QDPC.01_0020.SysLocation", location, true);
            ids.push_back(CQDOperateLog::GetInstance().NextID());
            m_pRequests->RecordRecoveryPoint(0, ("batch " + Device(static_cast<int>(i)).Address()).c_str(), ids.back());
        }
        for (size_t i = 0; i < batch.size(); ++i)
            ASSERT_TRUE(batch[i]->BatchSettingSetDetail(&callback, nullptr, ids[i]));
        ends = callback.WaitEnds(batch, 2);
        for (size_t i = 0; i < batch.size(); ++i)
        {
            SCOPED_TRACE("device " + std::to_string(i));
            EXPECT_EQ(ends[batch[i]], (std::vector<std::string>{"GetDetail", "SetDetail"}));
            m_pRequests->EndRecoveryPoint(ends[batch[i]].back() == "SetDetail", ids[i]);
            EXPECT_TRUE(WaitFor([&] {
                return Device(static_cast<int>(i)).GetValue("QDPC.01_0020.SysLocation") == strLocation;
            })) << "the simulator holds the value";
        }
        // Each device restarts after taking its settings.
        for (int i = 0; i < kDevices; ++i)
            EXPECT_TRUE(WaitFor([&] { return !Device(i).IsRebooting(); }));
    }
    void TearDown() override
    {
        for (CQDCfgNIFInfo* pRecord : m_Batch)
            pRecord->Destroy(false);
        m_Batch.clear();
    }
    std::vector<CQDCfgNIFInfo*> m_Batch;

    // CloseAll and Terminate return within the watchdog and leave the threads there were before.
    void ExpectStopsClean(int nThreadsBefore)
    {
        const auto start = std::chrono::steady_clock::now();
        StopCore();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "watchdog";
        EXPECT_EQ(WaitThreadCount(nThreadsBefore), nThreadsBefore);
    }
};
} // namespace

TEST_F(EndToEnd, TheCoreFindsOperatesAndStopsOverThreeDevices)
{
    CPhaseClock clock;
    const int nThreadsBefore = ThreadsBefore();

    clock.Begin("start and search");
    WriteOptions(FastProfile());
    StartCore();
    // The seeded profile reaches the exchanges.
    for (int index : {QD_CMW_GET_LIST_INFO, QD_CMW_GET_DETAIL_PACKET, QD_CMW_SET_DETAIL_PACKET})
    {
        EXPECT_EQ(m_pWrapper->GetTimeout(index), kFastTimeoutMs) << index;
        EXPECT_EQ(m_pWrapper->GetRetry(index), 0) << index;
    }
    ASSERT_TRUE(SearchThree()) << "the IP-range search lists the three devices";
    ExpectThreeRows();

    clock.Begin("device A: password, change, send, reboot");
    size_t nLog = LogRecords().size();
    OpenSettings(kDeviceA, {"wrong", "alpha-1"});
    ChangeSetting("General_SysLocation", "Room A");
    SendAndPoll(kDeviceA);
    EXPECT_EQ(Device(kDeviceA).GetValue("QDPC.01_0020.SysLocation"), "Room A");
    EXPECT_EQ(LogRecordsSince(nLog),
              (std::vector<std::string>{"RECOVERYPOINT Start \tInfo=" + NIFText(m_Rows[0]->GetMACAddress()),
                                        "SET Start \tQDPC.01_0020.SysLocation,Lab,Room A", "SET Done",
                                        "RECOVERYPOINT Done"}));
    {
        // The typed password is in no file of the settings folder.
        std::map<std::string, std::string> files;
        ReadTree(SettingsFolder(), files);
        EXPECT_FALSE(files.empty());
        for (const auto& file : files)
            EXPECT_EQ(file.second.find("alpha-1"), std::string::npos) << file.first;
    }

    clock.Begin("device C: factory reset");
    Device(kDeviceC).SetValue("QDPC.01_0020.SysLocation", "Moved");
    OpenSettings(kDeviceC, {});
    const size_t nLocks = Device(kDeviceC).LockModes().size();
    const int nOpening = Openings(SendProgress()) + 1;
    RunDialogScript("bool Reset() { ExtendFactReset(1); return true; }", "Reset");
    ASSERT_EQ(WaitSendOutcome(nOpening), NIFText(m_pRequests->GetString("DLG_SEND_PROGRESS.Caption.End")));
    {
        const std::vector<int> locks = Device(kDeviceC).LockModes();
        // The login's check, then the lock and the reset itself.
        EXPECT_EQ(std::vector<int>(locks.begin() + static_cast<long>(std::min(nLocks, locks.size())), locks.end()),
                  (std::vector<int>{240, 0, 240, 254})) << "the reset reaches the device as lock mode 254";
    }
    ASSERT_TRUE(CloseSendProgressAndPoll(kDeviceC));
    EXPECT_EQ(Device(kDeviceC).GetValue("QDPC.01_0020.SysLocation"),
              Device(kDeviceC).GetFactoryValue("QDPC.01_0020.SysLocation"));
    ASSERT_TRUE(WaitIdle());

    clock.Begin("device C: a refused SNMP value");
    nLog = LogRecords().size();
    OpenSettings(kDeviceC, {});
    // The trap destination goes over SNMP; the device answers its set with badValue.
    ChangeSetting("TrapDest_Address_1", "127.0.0.9");
    Device(kDeviceC).RefuseSets(3, 1);
    Device(kDeviceC).ClearRequests();
    {
        CQDCfgNIFInfo* pRecord = m_Rows[kDeviceC]->GetNIFInfo();
        ASSERT_NO_FATAL_FAILURE(SendAndExpect("DLG_SEND_PROGRESS.Caption.Error"));
        // The refused cell is none of the explained ones: the failure text alone.
        EXPECT_EQ(SendProgressMessage(), NIFText(m_pRequests->GetString("DLG_SEND_PROGRESS.lbl_Message.Text.Error")));
        EXPECT_EQ(NIFText(pRecord->GetPropertyValue("MIB.ErrorPropertyPath").ToString("")), "Address");
        EXPECT_EQ(Device(kDeviceC).GetValue("MIB.kvsTrapDest.1.Address"), "0.0.0.0");
        // The login's check, then the set's lock, and its end after the refusal: the device is not
        // left locked.
        EXPECT_EQ(Device(kDeviceC).LockModes(), (std::vector<int>{240, 0, 240, 1}));
        // The table cell has no property path of its own in the dialog: a set without detail lines.
        EXPECT_EQ(LogRecordsSince(nLog),
                  (std::vector<std::string>{"RECOVERYPOINT Start \tInfo=" + NIFText(m_Rows[kDeviceC]->GetMACAddress()),
                                            "SET Start", "SET Failed", "RECOVERYPOINT Failed"}));
        // Closing the dialog polls nothing.
        SendProgress().OnOK();
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(pRecord->IsRebooting());
        EXPECT_FALSE(pRecord->IsRebootingError());
        EXPECT_EQ(m_Rows[kDeviceC]->GetState(), 0);
        const std::vector<std::string> calls = m_Window.GetCallTexts();
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetNIFIcon(3)"), calls.end());
    }
    Device(kDeviceC).RefuseSets(0, 0);

    clock.Begin("device A asleep: woken, then its settings");
    Device(kDeviceA).SetAsleep(true);
    OpenSettings(kDeviceA, {"alpha-1"});
    EXPECT_FALSE(Device(kDeviceA).IsAsleep());
    CancelAndExpectIdle();

    clock.Begin("batch over the three devices");
    // The lock's end after the refused value restarted device C all the same, unpolled.
    EXPECT_TRUE(WaitFor([&] { return !Device(kDeviceC).IsRebooting(); }));
    nLog = LogRecords().size();
    RunBatch({"alpha-1", "bravo-2", ""}, "Batch room");
    const std::vector<std::string> records = LogRecordsSince(nLog);
    EXPECT_EQ(CountPrefix(records, "RECOVERYPOINT Start"), kDevices);
    EXPECT_EQ(CountPrefix(records, "RECOVERYPOINT Done"), kDevices);

    clock.Begin("device B: new password sent");
    nLog = LogRecords().size();
    OpenSettings(kDeviceB, {"bravo-2"});
    ChangeSetting("General_SysLocation", "Room B");
    {
        // The user types a new password; the field is then sent, and the dialog hands it to the send.
        CDUIIOData* pItem = m_pRequests->GetSettingNIFInfo()->GetDUIManager()->GetIODatas()->Find("Admin_NewPassword");
        ASSERT_NE(pItem, nullptr);
        pItem->SetEmptyFlag(false);
        ChangeSetting("Admin_NewPassword", "bravo-new-3");
    }
    RunDialogScript("bool NewPassword() { ExtendSetNewPassword(\"bravo-new-3\"); return true; }", "NewPassword");
    SendAndPoll(kDeviceB);
    EXPECT_EQ(Device(kDeviceB).GetValue("QDPC.01_0020.SysLocation"), "Room B");
    EXPECT_EQ(Device(kDeviceB).GetPassword(), "bravo-new-3") << "the device takes the new password";
    {
        const std::vector<std::string> records = LogRecordsSince(nLog);
        auto start = std::find_if(records.begin(), records.end(),
                                  [](const std::string& record) { return record.rfind("SET Start \t", 0) == 0; });
        ASSERT_NE(start, records.end());
        EXPECT_NE(start->find("\tQDPC.01_0020.SysLocation,"), std::string::npos) << *start;
        EXPECT_NE(start->find("\tMIB.kvsAdminPassword,#NULL#,#NULL#"), std::string::npos) << *start;
        for (const std::string& record : records)
            EXPECT_EQ(record.find("bravo-new-3"), std::string::npos) << record;
    }
    // The device now asks for the new password; the old one is refused.
    OpenSettings(kDeviceB, {"bravo-2", "bravo-new-3"});
    CancelAndExpectIdle();
    {
        std::map<std::string, std::string> files;
        ReadTree(SettingsFolder(), files);
        for (const auto& file : files)
            EXPECT_EQ(file.second.find("bravo-new-3"), std::string::npos) << file.first;
    }

    clock.Begin("device B: sent, never back");
    OpenSettings(kDeviceB, {"bravo-new-3"});
    ChangeSetting("General_SysLocation", "Room B2");
    Device(kDeviceB).SetNeverReturns(true);
    {
        const std::vector<std::string> texts = RowTexts(m_Rows[kDeviceB]);
        ASSERT_NO_FATAL_FAILURE(SendAndExpect("DLG_SEND_PROGRESS.Caption.End"));
        // The polling gives up after the profile's longest reboot.
        ASSERT_TRUE(CloseSendProgressAndPoll(kDeviceB));
        EXPECT_TRUE(m_Window.WaitForCount("RefreshNIFInfo", 1, 10000)) << "the row is drawn again";
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(m_Rows[kDeviceB]->GetNIFInfo()->IsRebootingError());
        EXPECT_EQ(m_Rows[kDeviceB]->GetState(), 4) << "the row shows the reboot error";
        EXPECT_EQ(RowTexts(m_Rows[kDeviceB]), texts) << "the row keeps what it showed";
    }

    clock.Begin("device A: second send");
    OpenSettings(kDeviceA, {"alpha-1"});
    ChangeSetting("General_SysLocation", "Room A2");
    ASSERT_NO_FATAL_FAILURE(SendAndExpect("DLG_SEND_PROGRESS.Caption.End"));
    CQDCfgNIFInfo* pPolled = m_Rows[kDeviceA]->GetNIFInfo();
    SendProgress().OnOK();
    EXPECT_TRUE(pPolled->IsRebooting()) << "the reboot poll runs";
    // A new search's replies come in while the core shuts down; the new search empties the list
    // and so the window's selection.
    m_Window.SetSelectedNIFInfo(nullptr);
    m_pRequests->Reprobe();
    clock.Begin("close and terminate during the poll");
    ExpectStopsClean(nThreadsBefore);
}

TEST_F(EndToEnd, APortableRunLeavesNothingOfItsFolder)
{
    CPhaseClock clock;
    CScopedTempFolder root;
    clock.Begin("portable start and search");
    StartCore(LinkedResourceRoot(root.Path(), true));
    ASSERT_TRUE(m_pRequests->IsPortable());
    ASSERT_TRUE(PathExists(SettingsFolder())) << "the run made its settings folder";
    // The range set as the options dialog sets it.
    CQDUnicastInfoList starts, ends;
    starts.AddNew((SimulatorBlock() + "1").c_str())->SetAddress((SimulatorBlock() + "1").c_str());
    ends.AddNew((SimulatorBlock() + "3").c_str())->SetAddress((SimulatorBlock() + "3").c_str());
    m_pOptions->SetIPRangeList(&starts, &ends);
    m_pOptions->SetBool("Options/Probe/IPRangeSearch", true);
    m_pRequests->SetProbeOptionChanged(true);
    m_pRequests->ApplyOptions();
    ASSERT_TRUE(SearchThree());

    clock.Begin("portable close and terminate");
    StopCore();
    EXPECT_FALSE(PathExists(SettingsFolder()));
}
