// simulator tests
// Inside a private loopback-only namespace (tools/loopback-netns.sh), with nftables dropping one
// reply in ten at random: a QDPC broadcast search of 200 devices with the shipped two
// repetitions still finds them, missing a device only when all three of its replies are lost
// (0.2 devices expected, at most 3 allowed), and the searcher's socket itself drops nothing: every
// loss is the network's. The repetitions come 500 ms apart here, so the case takes seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "QDModuleController.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "support/DevSimReplyLoss.h"
#include "support/DevSimTestSupport.h"

namespace
{

constexpr int kDevices = 200;
constexpr int kRetryIntervalMs = 500;
// A reply that has not come this long after the last probe was lost.
constexpr int kSettleMs = 1000;

TEST(DevSimPacketLossNetnsTest, ShippedRepetitionsFindTheDevicesDespiteLoss)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace (run by tools/loopback-netns.sh)";
    SDevSimEngineOptions options;
    options.m_bStandard = true;
    options.m_bShippedTimings = true;
    CDevSimEngine engine("<Device first=\"127.77.0.1\" count=\"200\" mac=\"02:00:00:38:70:01\"/>",
                         {"Probe.QDPC_for_UDP"}, options);
    engine.Api().SetUserConst("Probe_RetryInterval", std::to_string(kRetryIntervalMs).c_str(), nullptr, "Probe");
    CDevSimReplyLoss loss(10);
    ASSERT_TRUE(loss.IsOn()) << loss.Error();

    CDevSimListener listener;
    CQDTargetList* pList = engine.Api().NewTargetList();
    CQDModuleInstance* pSearch = engine.Api().Request(&listener, pList, "Probe", "Probe", nullptr);
    // Every device, or the third probe's replies are over.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kRetryIntervalMs + kSettleMs);
    while (pList->GetCount() < kDevices && std::chrono::steady_clock::now() < tEnd)
        engine.Api().ProcessCallback(5);
    const uint64_t nSocketDrops = DevSimSearcherDrops();
    engine.Api().GetController()->DestroyModuleInstance(pSearch);
    std::set<std::string> setFound;
    for (CQDTargetIterator it = pList->Begin(); !it.IsEnd(); it.Next())
        setFound.insert(engine.Value(it.Get(), "MACAddress"));
    engine.Api().GetController()->DeleteTargetList(pList);

    EXPECT_GE(setFound.size(), static_cast<size_t>(kDevices - 3));
    EXPECT_LE(setFound.size(), static_cast<size_t>(kDevices));
    EXPECT_EQ(0u, nSocketDrops) << "the searcher's own socket dropped replies";
    // The network did lose replies (about one in ten of some 400 to 600).
    EXPECT_GT(loss.Dropped(), 0u);
    EXPECT_TRUE(listener.m_strException.empty()) << listener.m_strException;
}

}  // namespace
