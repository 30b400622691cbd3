// Threads of the device manager: search callbacks, group actions, filter changes and icon updates
// at once, as the task threads of the configuration manager make them; the lists agree afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QDMyDeviceGroup.h"
#include "support/DeviceManagerFixture.h"

namespace
{
constexpr int kDevices = 24;
constexpr int kRounds = 30;

std::string Mac(int i)
{
    char mac[13];
    std::snprintf(mac, sizeof(mac), "0044000000%02X", i);
    return mac;
}

class DeviceManagerThreadTest : public CDeviceManagerFixture
{
};

TEST_F(DeviceManagerThreadTest, SearchGroupAndFilterThreadsLeaveConsistentLists)
{
    StartDevices();
    std::vector<CQDCfgNIFInfo*> records;
    for (int i = 0; i < kDevices; ++i)
    {
        // Pairs of devices share an address; every other one is on USB as well.
        SDeviceRecord device{Mac(i), "192.0.2." + std::to_string(1 + i / 2), true, i % 2 == 0};
        records.push_back(Record(device));
    }
    for (int g = 0; g < 3; ++g)
        ASSERT_NE(m_Devices.CreateGroup(("G" + std::to_string(g)).c_str(), Mac(g).c_str()), nullptr);

    std::atomic<bool> bGo{false};
    // Set once a search thread has found the device: a device info not found yet may be a loose
    // one that a group action deletes.
    std::vector<std::atomic<bool>> found(kDevices);
    std::vector<std::thread> threads;
    auto wait = [&] {
        while (!bGo)
            std::this_thread::yield();
    };
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            wait();
            for (int round = 0; round < kRounds; ++round)
                for (int i = t; i < kDevices; i += 2)
                {
                    m_Devices.OnDoneGetListInfo(records[i]);
                    found[i] = true;
                }
        });
    threads.emplace_back([&] {
        wait();
        for (int round = 0; round < kRounds; ++round)
        {
            const std::string mac = Mac(round % kDevices);
            m_Devices.AddDeviceToGroup(3204 + round % 3, mac.c_str());
            m_Devices.RemoveDeviceFromGroup(3204 + (round + 1) % 3, mac.c_str());
            if (round % 7 == 0)
                m_Devices.RemoveDeviceFromAllGroups(mac.c_str());
        }
    });
    threads.emplace_back([&] {
        wait();
        const int filters[] = {QDCFG_FILTER_ALL, QDCFG_FILTER_NETWORK, QDCFG_FILTER_USB, 3204, 3205};
        for (int round = 0; round < kRounds; ++round)
        {
            m_Devices.SetFilter(filters[round % 5], false);
            if (round % 10 == 0)
                m_Devices.RebuildFilterMenus(true);
        }
    });
    threads.emplace_back([&] {
        wait();
        for (int round = 0; round < kRounds * 4; ++round)
        {
            // Found devices are never deleted while they are found.
            if (!found[round % kDevices])
                continue;
            CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(Mac(round % kDevices).c_str(), false);
            if (pDeviceInfo == nullptr)
                continue;
            m_Devices.UpdateDisplayedDevice(pDeviceInfo);
            (void)pDeviceInfo->GetState();
            (void)pDeviceInfo->GetValueString("IPAddress", true);
            m_Devices.UpdateGroupMarks(pDeviceInfo);
        }
    });
    bGo = true;
    for (std::thread& thread : threads)
        thread.join();

    // Every device is found, flagged with its partner, and listed once under "All".
    m_Devices.SetFilter(QDCFG_FILTER_ALL, true);
    std::vector<std::string> listed = Listed();
    EXPECT_EQ(listed.size(), static_cast<size_t>(kDevices));
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
    for (CQDCfgNIFInfo* pRecord : records)
        EXPECT_TRUE(pRecord->IsDoubling());
    // A group's flag agrees with its members.
    for (int menuID = 3204; menuID < 3207; ++menuID)
    {
        const std::string id = GroupID(menuID);
        bool bMember = false;
        for (int i = 0; i < kDevices; ++i)
            bMember = bMember || m_Devices.FindDeviceInfo(Mac(i).c_str(), false)->IsInGroupID(id.c_str());
        EXPECT_EQ(m_Devices.GetGroupFlag(id.c_str()), bMember) << menuID;
    }
}
} // namespace
