// devices tests
// MyDevicesThreadTest: group actions against cache refreshes that hold the device manager's lock,
// as the device manager makes them; no deadlock, no race.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "../QDStdShare/support/FileTestSupport.h"
#include "QDMyDeviceManager.h"
#include "support/MyDevicesTestSupport.h"

namespace
{
const char* const kMac = "001122334455";

TEST(MyDevicesThreadTest, GroupActionsAndRefreshesUnderTheOwnersLockDoNotDeadlock)
{
    CScopedTempFolder temp;
    CFakeOwner owner;
    owner.SetGroups({{"{a}", "A"}, {"{b}", "B"}});
    CQDMyDeviceManager manager;
    manager.Initialize(&owner, temp.Join("s").c_str(), &owner.m_Groups);
    CFakeRecord record;
    record.m_Values = {{"MACAddress", kMac}, {"IPAddress", "10.0.0.1"}};
    CFakeMember* pMember = static_cast<CFakeMember*>(owner.FindDeviceInfo(kMac, true));
    pMember->m_pRecord = &record;

    std::atomic<bool> bStop{false};
    auto actions = std::async(std::launch::async, [&] {
        for (int i = 0; i < 30; ++i)
        {
            manager.AddDeviceToGroup(3204 + i % 2, kMac);
            manager.RemoveDeviceFromGroup(3204 + i % 2, kMac);
            manager.CreateGroup("C", kMac);
            manager.RemoveDeviceFromAllGroups(kMac);
        }
        bStop = true;
    });
    // The device manager's side: its lock first, then the groups' and the caches'.
    auto refreshes = std::async(std::launch::async, [&] {
        while (!bStop)
        {
            std::lock_guard<std::recursive_mutex> hold(owner.m_Lock);
            manager.UpdateDeviceCache(pMember);
            manager.GetGroupCount();
            manager.GetGroupFlag("{a}");
        }
    });
    // A generous watchdog: a lock-order fault hangs both threads.
    ASSERT_EQ(actions.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    ASSERT_EQ(refreshes.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    EXPECT_FALSE(pMember->IsInGroup());
}
} // namespace
