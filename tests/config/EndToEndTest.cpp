// config tests
// EndToEndTest: the configuration core as one whole over the real lower layers: three simulated
// devices of the test's own loopback block found by the IP-range search of a seeded fast profile,
// the device operations on them, and the shut-down while work is still running; a portable run
// that leaves nothing of its settings folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "support/EndToEndHarness.h"
#include "QDUnicastInfoList.h"

namespace
{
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
        const size_t nBoxes = Boxes("ShowErrorMessageBox").size();
        Select(nDevice);
        RunAsUser([this] { m_pRequests->StartDeviceSetting(); });
        for (size_t i = 0; i < passwords.size(); ++i)
        {
            ASSERT_TRUE(TypePassword(passwords[i])) << "the password dialog for " << passwords[i];
            if (i + 1 < passwords.size())
                ASSERT_TRUE(WaitFor([&] { return Boxes("ShowErrorMessageBox").size() > nBoxes + i; }));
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
    const int nThreadsBefore = ThreadCount();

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

    clock.Begin("device A: wrong then right password");
    OpenSettings(kDeviceA, {"wrong", "alpha-1"});
    CancelAndExpectIdle();

    clock.Begin("device A asleep: woken, then its settings");
    Device(kDeviceA).SetAsleep(true);
    OpenSettings(kDeviceA, {"alpha-1"});
    EXPECT_FALSE(Device(kDeviceA).IsAsleep());
    CancelAndExpectIdle();

    clock.Begin("close and terminate");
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
