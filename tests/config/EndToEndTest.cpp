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
