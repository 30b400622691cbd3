// Tests of CQDDeviceManager and CQDDeviceInfo over a started configuration manager: icon states,
// the filter menu's fixed entries, address doubling, the unicast group, group actions with their
// menu ids, marks and caches, and what survives a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDMyDeviceGroup.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDUnicastInfoList.h"
#include "QDVariant.h"
#include "support/DeviceManagerFixture.h"

namespace
{
using TCalls = std::vector<std::string>;

// Copies by length instead of up to the first zero byte, so a comparison sees the whole text.
std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// Twelve upper-case hex digits without separators: the form in which the fixture lists the rows,
// whatever form a record reports.
const char* const kMacA = "001B00000001";
const char* const kMacB = "001B00000002";
const char* const kMacC = "001B00000003";

// Adds the options' side to the fixture: a test fills the groups and the unicast list first and
// then calls StartDevices, which takes them from the options.
class DeviceManagerTest : public CDeviceManagerFixture
{
protected:
    // The options hold the groups (id, name) in menu order.
    void SetGroups(const std::vector<std::pair<std::string, std::string>>& groups)
    {
        // The temporary list lives until the end of this statement, so the pointer is valid for
        // the call alone.
        m_pOptions->SetMyDeviceGroups(GroupList(groups).get());
    }
    static std::unique_ptr<CQDMyDeviceGroupInfoList> GroupList(const std::vector<std::pair<std::string, std::string>>& groups)
    {
        auto pList = std::make_unique<CQDMyDeviceGroupInfoList>();
        for (const auto& group : groups)
        {
            // AddNew hands out a pointer to an entry that stays in the list; nothing here deletes
            // it.
            CQDMyDeviceGroupInfo* pInfo = pList->AddNew();
            pInfo->SetID(group.first.c_str());
            pInfo->SetName(group.second.c_str());
        }
        return pList;
    }
    // The options' unicast search list: address and group id.
    void SetUnicast(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        CQDUnicastInfoList list;
        for (const auto& entry : entries)
        {
            CQDUnicastInfo* pInfo = list.AddNew(entry.first.c_str());
            pInfo->SetAddress(entry.first.c_str());
            pInfo->SetGroupID(entry.second.c_str());
            pInfo->SetFlag(true);
        }
        m_pOptions->SetUnicastList(&list);
    }
    // Gives the manager a whole new group list: the order becomes the menu order, and a group
    // whose id is not in it is dropped.
    static void ApplyNames(CQDDeviceManager& devices, const std::vector<std::pair<std::string, std::string>>& groups)
    {
        devices.ApplyGroupList(GroupList(groups).get());
    }
};

// ---- rows and their icons -----------------------------------------------------------------------

TEST_F(DeviceManagerTest, IconStateFollowsTheRecordOutsideAGroupAndIsShiftedInsideOne)
{
    StartDevices();
    struct SCase
    {
        int nRecordState;
        int nUngrouped;
        int nGrouped;
    };
    // Outside a group the record's state comes back unchanged, even 9. Inside one, 0 becomes 5, 1
    // and 2 share 6, 3 and 4 share 7, and 9, which has no grouped form, becomes -1.
    const SCase cases[] = {{0, 0, 5}, {1, 1, 6}, {2, 2, 6}, {3, 3, 7}, {4, 4, 7}, {9, 9, -1}};
    int n = 0;
    for (const SCase& c : cases)
    {
        char mac[13];
        std::snprintf(mac, sizeof(mac), "0022000000%02d", n++);
        CQDCfgNIFInfo* pRecord = Found({mac, "192.0.2." + std::to_string(n)});
        Manager().SetRecordState(pRecord, c.nRecordState);
        CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(mac, false);
        ASSERT_NE(pDeviceInfo, nullptr);
        EXPECT_EQ(pDeviceInfo->GetState(), c.nUngrouped) << c.nRecordState;
        // CreateGroup also puts the device in the new group. The same device info then answers
        // differently, so the state is worked out from the membership when asked.
        ASSERT_NE(m_Devices.CreateGroup(("G" + std::to_string(n)).c_str(), mac), nullptr);
        EXPECT_EQ(pDeviceInfo->GetState(), c.nGrouped) << c.nRecordState;
    }
}

TEST_F(DeviceManagerTest, AnUnfoundDeviceIsMinusOneAloneAndSevenInAGroupAndReadsItsCache)
{
    StartDevices();
    // With true an unknown MAC gets a new device info; with false the lookup gives null instead.
    CQDDeviceInfo* pLoose = m_Devices.FindDeviceInfo(kMacB, true);
    ASSERT_NE(pLoose, nullptr);
    EXPECT_EQ(pLoose->GetState(), -1);
    // An empty or null MAC gives null even when a new device info is asked for.
    EXPECT_EQ(m_Devices.FindDeviceInfo("", true), nullptr);
    EXPECT_EQ(m_Devices.FindDeviceInfo(nullptr, true), nullptr);

    CQDCfgNIFInfo* pRecord = Found({kMacA, "192.0.2.7"});
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacA, false);
    // Joining a group is what writes the device's values to the cache. Without it there would be
    // no address to read once the record is gone.
    ASSERT_NE(m_Devices.CreateGroup("Office", kMacA), nullptr);
    EXPECT_EQ(pDeviceInfo->GetNIFInfo(), pRecord);
    // The engine deletes the record: the device info stays, unfound, and shows its cache.
    Destroy(pRecord);
    EXPECT_EQ(pDeviceInfo->GetNIFInfo(), nullptr);
    EXPECT_EQ(pDeviceInfo->GetState(), 7);
    EXPECT_EQ(Str(pDeviceInfo->GetValueString("IPAddress", false)), "192.0.2.7");
    CQDVariant value;
    EXPECT_TRUE(pDeviceInfo->GetValue("MACAddress", value));
    // An unknown property is reported in two ways: GetValue returns false, GetValueString an empty
    // text.
    EXPECT_FALSE(pDeviceInfo->GetValue("NoSuchProperty", value));
    EXPECT_EQ(Str(pDeviceInfo->GetValueString("NoSuchProperty", false)), "");
}

TEST_F(DeviceManagerTest, AMACIsKeyedInOneFormWhateverItsSeparators)
{
    StartDevices();
    // The record reports lower case with colons, while the lookups use plain digits and upper case
    // with dashes. All meet in one key, so the device has one row.
    Found({"00:1b:00:00:00:01", "192.0.2.7"});
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacA, false);
    ASSERT_NE(pDeviceInfo, nullptr);
    EXPECT_EQ(m_Devices.FindDeviceInfo("00-1B-00-00-00-01", false), pDeviceInfo);
    EXPECT_EQ(Listed(), TCalls({kMacA}));
}

// ---- found devices ------------------------------------------------------------------------------

TEST_F(DeviceManagerTest, AFoundDeviceIsListedOnceAndRefreshedAfterwards)
{
    StartDevices();
    // Drops what the start itself recorded, so that the expected lists hold the discovery's calls
    // alone.
    m_Window.ClearCalls();
    CQDCfgNIFInfo* pRecord = Found({kMacA, "192.0.2.7"});
    // The first device on a route brings the route's menu entry, then its row at index 0, then the
    // status bar.
    EXPECT_EQ(Calls({"InsertNIFInfo", "RefreshNIFInfo", "SetStatusBarProbeStatus", "AddFilter", "InsertFilter"}),
              TCalls({"AddFilter(FILTER_NETWORK, 3201)", "InsertNIFInfo(0, false)", "SetStatusBarProbeStatus(true)"}));
    m_Window.ClearCalls();
    // The same record reported again finds its row and refreshes it; neither a second row nor a
    // second route entry appears.
    m_Devices.OnDoneGetListInfo(pRecord);
    EXPECT_EQ(Calls({"InsertNIFInfo", "RefreshNIFInfo", "AddFilter"}), TCalls({"RefreshNIFInfo()"}));
    Found({kMacB, "192.0.2.8"});
    EXPECT_EQ(Listed(), TCalls({kMacA, kMacB}));
    m_Window.ClearCalls();
    m_Devices.UpdateDisplayedDevice(m_Devices.FindDeviceInfo(kMacB, false));
    // Null is ignored, so the two calls leave one SetNIFIcon.
    m_Devices.UpdateDisplayedDevice(nullptr);
    EXPECT_EQ(Calls({"SetNIFIcon"}), TCalls({"SetNIFIcon(0)"}));
}

TEST_F(DeviceManagerTest, BadRecordsAreRefusedAndARecordWithoutMACListsNothing)
{
    StartDevices();
    // ThrownName gives the class name of the exception that the call throws, and an empty text
    // when it throws none.
    EXPECT_EQ(ThrownName([&] { m_Devices.OnDoneGetListInfo(nullptr); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Devices.AddOrUpdateDevice(nullptr, true); }), "EQDInvalidParamException");
    CQDCfgNIFInfo* pUnfinished = Record({kMacA, "192.0.2.7"});
    CQDVariant no;
    no.SetBool(false);
    // OnDoneGetListInfo accepts a record only once its DoneGetListInfo property is true.
    pUnfinished->SetPropertyValue("DoneGetListInfo", no, true);
    EXPECT_EQ(ThrownName([&] { m_Devices.OnDoneGetListInfo(pUnfinished); }), "EQDInvalidParamException");
    // The refusal comes before a device info is made, so nothing half-entered stays behind.
    EXPECT_EQ(m_Devices.FindDeviceInfo(kMacA, false), nullptr);

    m_Window.ClearCalls();
    // Unlike an unfinished record, one without a MAC is no error: nothing is thrown and no row
    // appears, but the status bar is still updated.
    Found({"", "192.0.2.9"});
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Calls({"InsertNIFInfo", "SetStatusBarProbeStatus"}), TCalls({"SetStatusBarProbeStatus(true)"}));
}

TEST_F(DeviceManagerTest, InitializeRefusesMissingArguments)
{
    CQDMyDeviceGroupInfoList groups;
    const std::string folder = SettingsFolder();
    // Each of the four arguments is left out in turn while the other three are valid, so each
    // refusal is due to that one.
    EXPECT_EQ(ThrownName([&] { m_Devices.Initialize(nullptr, &m_Window, folder.c_str(), &groups); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Devices.Initialize(m_pManager.get(), nullptr, folder.c_str(), &groups); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Devices.Initialize(m_pManager.get(), &m_Window, nullptr, &groups); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Devices.Initialize(m_pManager.get(), &m_Window, folder.c_str(), nullptr); }), "EQDInvalidParamException");
    // The refused calls leave the manager uninitialized, and the same object can then be
    // initialized with valid arguments.
    EXPECT_EQ(m_Devices.GetConfigManager(), nullptr);
    EXPECT_TRUE(m_Devices.Initialize(m_pManager.get(), &m_Window, folder.c_str(), &groups));
    EXPECT_EQ(m_Devices.GetConfigManager(), m_pManager.get());
    EXPECT_EQ(m_Devices.GetCurrentFilter(), QDCFG_FILTER_ALL);
}

TEST_F(DeviceManagerTest, AnUnreadableGroupFileIsKeptAsideAndInitializeGoesOn)
{
    WriteOptions("");
    const std::string path = SettingsFolder() + "/MyDevices.xml";
    ASSERT_TRUE(WriteFileText(path, "<GroupList><Group"));
    CQDMyDeviceGroupInfoList groups;
    EXPECT_TRUE(m_Devices.Initialize(m_pManager.get(), &m_Window, SettingsFolder().c_str(), &groups));
    EXPECT_EQ(m_Devices.GetConfigManager(), m_pManager.get());
    // The manager counts the files it set aside, here the group file alone; a caller can tell from
    // this list that something was unusable although Initialize returned true.
    EXPECT_EQ(m_Devices.GetMyDeviceManager().GetBrokenCopies().size(), 1u);
    m_Devices.Clear();
    EXPECT_EQ(ReadFileText(path + ".broken"), "<GroupList><Group");
}

// ---- the filter menu ----------------------------------------------------------------------------

TEST_F(DeviceManagerTest, ARouteEntryGoesBeforeALaterRouteEntryElseBeforeTheGroupsElseAtTheEnd)
{
    // The entries have fixed ids: 3201 network, 3202 USB, 3203 COM, and the groups from 3204 on. A
    // route entry that turns up late is inserted before the next higher entry present, which keeps
    // the menu in id order.
    struct SCase
    {
        const char* szName;
        bool bGroups;
        std::vector<SDeviceRecord> devices;
        TCalls expected;
    };
    // The flags after the address are network, USB and COM. In "before COM" the COM device comes
    // first and is added at the end as 3203; the USB device then finds 3203 present, so 3202 is
    // inserted before it.
    const SCase cases[] = {
        {"alone", false, {{kMacA, "", false, true}}, {"AddFilter(FILTER_USB, 3202)"}},
        {"before COM",
         false,
         {{kMacA, "", false, false, true}, {kMacB, "", false, true}},
         {"AddFilter(FILTER_COM, 3203)", "InsertFilter(FILTER_USB, 3202, 3203)"}},
        {"before the groups", true, {{kMacA, "", false, true}}, {"InsertFilter(FILTER_USB, 3202, 3204)"}},
        {"one device on two routes",
         false,
         {{kMacA, "192.0.2.7", true, true}},
         {"AddFilter(FILTER_NETWORK, 3201)", "AddFilter(FILTER_USB, 3202)"}},
        {"once only", false, {{kMacA, "", false, true}, {kMacB, "", false, true}}, {"AddFilter(FILTER_USB, 3202)"}},
    };
    CQDMyDeviceGroupInfoList none;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        StartDevices();
        if (c.bGroups)
        {
            // This MAC was not found by a search, so the group gets 3204 without any route entry
            // being added.
            ASSERT_NE(m_Devices.CreateGroup("First", "0033000000FF"), nullptr);
        }
        m_Window.ClearCalls();
        for (const SDeviceRecord& device : c.devices)
            Found(device);
        EXPECT_EQ(Calls({"AddFilter", "InsertFilter"}), c.expected);
        // The groups are emptied in both the manager and the options before Clear. A group left
        // over would turn the next case's AddFilter into an InsertFilter before 3204.
        m_Devices.ApplyGroupList(&none);
        m_pOptions->SetMyDeviceGroups(&none);
        m_Devices.Clear();
    }
}

TEST_F(DeviceManagerTest, ANewSearchDropsTheRouteEntriesAndFallsBackToAllFromARouteFilter)
{
    SetGroups({{"g1", "First"}});
    StartDevices();
    Found({kMacA, "192.0.2.7", false, true});
    Found({kMacB, "192.0.2.8", true});
    ASSERT_NE(m_Devices.GetMyDeviceManager().GetGroupCount(), 0);
    // 3204 is the menu id of First, the only group. Membership is what lets this device outlive
    // the new search below.
    m_Devices.AddDeviceToGroup(3204, kMacB);
    m_Devices.SetFilter(QDCFG_FILTER_USB, false);
    EXPECT_EQ(Listed(), TCalls({kMacA}));
    m_Window.ClearCalls();
    m_Devices.ClearFoundDevices();
    // The network and USB entries go, and COM is not named because it was never added. The current
    // filter was USB, whose entry no longer exists, so All is selected before the list is emptied.
    EXPECT_EQ(Calls({"DeleteFilter", "SelectFilter", "ClearNIFList"}),
              TCalls({"DeleteFilter(3201)", "DeleteFilter(3202)", "SelectFilter(3200)", "ClearNIFList()"}));
    EXPECT_EQ(m_Devices.GetCurrentFilter(), QDCFG_FILTER_ALL);
    // The grouped device stays, unfound; the other one is gone.
    EXPECT_EQ(m_Devices.FindDeviceInfo(kMacA, false), nullptr);
    CQDDeviceInfo* pGrouped = m_Devices.FindDeviceInfo(kMacB, false);
    ASSERT_NE(pGrouped, nullptr);
    EXPECT_FALSE(pGrouped->IsFound());
    EXPECT_EQ(pGrouped->GetState(), 7);
    EXPECT_EQ(Listed(), TCalls({kMacB}));
    // The next search enables the entries again.
    m_Window.ClearCalls();
    // The group's entry stayed in the menu, so the returning USB entry is inserted before 3204 and
    // not added at the end.
    Found({kMacA, "192.0.2.7", false, true});
    EXPECT_EQ(Calls({"AddFilter", "InsertFilter"}), TCalls({"InsertFilter(FILTER_USB, 3202, 3204)"}));
}

TEST_F(DeviceManagerTest, EachFilterListsItsDevicesAndTheCurrentOneUnforcedOnlyReselects)
{
    SetGroups({{"g1", "First"}});
    StartDevices();
    Found({kMacA, "192.0.2.7", true});
    Found({kMacB, "", false, true});
    Found({kMacC, "", false, false, true});
    // The COM device is now in a group too, so it shows under All, COM and 3204.
    m_Devices.AddDeviceToGroup(3204, kMacC);
    struct SCase
    {
        int nFilter;
        TCalls listed;
    };
    // 3299 belongs to no entry. It is still taken as the current filter and simply lists nothing.
    const SCase cases[] = {{QDCFG_FILTER_ALL, {kMacA, kMacB, kMacC}},
                           {QDCFG_FILTER_NETWORK, {kMacA}},
                           {QDCFG_FILTER_USB, {kMacB}},
                           {QDCFG_FILTER_COM, {kMacC}},
                           {3204, {kMacC}},
                           {3299, {}}};
    for (const SCase& c : cases)
    {
        m_Devices.SetFilter(c.nFilter, false);
        EXPECT_EQ(Listed(), c.listed) << c.nFilter;
        m_Window.ClearCalls();
        // The filter is already current and the second argument is false, so the only call to the
        // window is SelectFilter; the rows are not built again.
        m_Devices.SetFilter(c.nFilter, false);
        EXPECT_EQ(Calls(), TCalls({"SelectFilter(" + std::to_string(c.nFilter) + ")"})) << c.nFilter;
    }
}

// ---- address doubling and the unicast group -----------------------------------------------------

TEST_F(DeviceManagerTest, TwoDevicesWithOneAddressAreBothFlaggedAndAThirdIsNotTouched)
{
    StartDevices();
    CQDCfgNIFInfo* pFirst = Found({kMacA, "192.0.2.7"});
    CQDCfgNIFInfo* pOther = Found({kMacC, "192.0.2.9"});
    EXPECT_FALSE(pFirst->IsDoubling());
    m_Window.ClearCalls();
    CQDCfgNIFInfo* pSecond = Found({kMacB, "192.0.2.7"});
    // The flags exclude each other here: a doubled address takes away IsUnicast from both devices,
    // while the one on its own address keeps it.
    for (CQDCfgNIFInfo* pRecord : {pFirst, pSecond})
    {
        EXPECT_TRUE(pRecord->IsDoubling());
        EXPECT_FALSE(pRecord->IsUnicast());
    }
    EXPECT_FALSE(pOther->IsDoubling());
    EXPECT_TRUE(pOther->IsUnicast());
    // The first one's row is shown again with its new flag.
    EXPECT_EQ(Calls({"RefreshNIFInfo", "InsertNIFInfo"}), TCalls({"RefreshNIFInfo()", "InsertNIFInfo(2, false)"}));
    // The list hides a doubled address, the cache keeps it.
    ASSERT_NE(m_Devices.CreateGroup("Doubled", kMacA), nullptr);
    EXPECT_EQ(Str(m_Devices.GetMyDeviceManager().GetCaches().GetCache(kMacA)["IPAddress"]), "192.0.2.7");
    // The second one moves to another address: a new check clears its own flag.
    CQDVariant address;
    address.SetString("192.0.2.10", QD_CHARSET_UTF8);
    pSecond->SetPropertyValue("IPAddress", address, true);
    m_Devices.AddOrUpdateDevice(pSecond, true);
    EXPECT_FALSE(pSecond->IsDoubling());
}

// A device comes back from reboot polling at another address, with or without the check.
void MoveTo(CQDDeviceManager& devices, CQDCfgNIFInfo* pRecord, const char* address, bool bCheck)
{
    CQDVariant value;
    value.SetString(address, QD_CHARSET_UTF8);
    // The address is set on the record first, because AddOrUpdateDevice reads it from there. With
    // bCheck false the manager still notes the new address but compares it with no other device.
    pRecord->SetPropertyValue("IPAddress", value, true);
    devices.AddOrUpdateDevice(pRecord, bCheck);
}

TEST_F(DeviceManagerTest, ADeviceThatMovedDoublesAtItsNewAddressOnly)
{
    StartDevices();
    const char* const kMacD = "001B00000004";
    CQDCfgNIFInfo* pFirst = Found({kMacA, "192.0.2.7"});
    CQDCfgNIFInfo* pMoved = Found({kMacB, "192.0.2.8"});
    // Polling failed: no check, but the manager has seen the new address.
    MoveTo(m_Devices, pMoved, "192.0.2.9", false);
    EXPECT_FALSE(Found({kMacC, "192.0.2.8"})->IsDoubling());
    CQDCfgNIFInfo* pThere = Found({kMacD, "192.0.2.9"});
    EXPECT_TRUE(pThere->IsDoubling());
    EXPECT_TRUE(pMoved->IsDoubling());
    EXPECT_FALSE(pFirst->IsDoubling());
    // Back with the check, onto the first one's address: both are flagged.
    MoveTo(m_Devices, pMoved, "192.0.2.7", true);
    EXPECT_TRUE(pMoved->IsDoubling());
    EXPECT_TRUE(pFirst->IsDoubling());
}

TEST_F(DeviceManagerTest, OfTwoDevicesOnOneAddressTheOneLeftStillDoubles)
{
    StartDevices();
    CQDCfgNIFInfo* pFirst = Found({kMacA, "192.0.2.7"});
    CQDCfgNIFInfo* pSecond = Found({kMacB, "192.0.2.7"});
    MoveTo(m_Devices, pSecond, "192.0.2.10", true);
    EXPECT_FALSE(pSecond->IsDoubling());
    EXPECT_TRUE(Found({kMacC, "192.0.2.7"})->IsDoubling());
    EXPECT_TRUE(pFirst->IsDoubling());
}

TEST_F(DeviceManagerTest, AGoneRecordOrDeviceInfoLeavesNoDoublingBehind)
{
    StartDevices();
    const char* const kMacD = "001B00000004";
    CQDCfgNIFInfo* pGone = Found({kMacA, "192.0.2.7"});
    // The group keeps the device info alive when its record is destroyed, which gives the unfound
    // device at a known address that this test needs.
    ASSERT_NE(m_Devices.CreateGroup("Kept", kMacA), nullptr);
    // The engine deletes the record: its device info stays, unfound, and doubles nothing.
    Destroy(pGone);
    CQDCfgNIFInfo* pNext = Found({kMacB, "192.0.2.7"});
    EXPECT_FALSE(pNext->IsDoubling());
    // The unfound device leaves its group and is deleted; the address is checked again.
    m_Devices.RemoveDeviceFromAllGroups(kMacA);
    ASSERT_EQ(m_Devices.FindDeviceInfo(kMacA, false), nullptr);
    // Deleting the old device info must not take the address from the device found there since:
    // the third device still meets the second one, and both are flagged.
    EXPECT_TRUE(Found({kMacC, "192.0.2.7"})->IsDoubling());
    EXPECT_TRUE(pNext->IsDoubling());
    // A new search: the records of the last one count no more.
    m_Devices.ClearFoundDevices();
    EXPECT_FALSE(Found({kMacD, "192.0.2.7"})->IsDoubling());
}

TEST_F(DeviceManagerTest, AUnicastAddressWithAGroupPutsTheDeviceThereOnItsFirstDiscoveryOnly)
{
    SetGroups({{"g1", "First"}});
    SetUnicast({{"192.0.2.20", "g1"}, {"192.0.2.21", ""}});
    StartDevices();
    // Found by broadcast at that address: no group.
    Found({kMacB, "192.0.2.20", true, false, false, false});
    EXPECT_FALSE(m_Devices.FindDeviceInfo(kMacB, false)->IsInGroup());
    Found({kMacC, "192.0.2.21", true, false, false, true});
    EXPECT_FALSE(m_Devices.FindDeviceInfo(kMacC, false)->IsInGroup());

    Found({kMacA, "192.0.2.20", true, false, false, true});
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacA, false);
    EXPECT_TRUE(pDeviceInfo->IsInGroupID("g1"));
    EXPECT_TRUE(m_Devices.GetGroupFlag("g1"));
    CQDUnicastInfoList stored;
    m_pOptions->GetUnicastList(&stored);
    ASSERT_NE(stored.Find("192.0.2.20"), nullptr);
    // The entry stays on the list and only its group id is emptied. That is how the assignment
    // happens once: a later discovery at this address finds no group to join.
    EXPECT_EQ(Str(stored.Find("192.0.2.20")->GetGroupID()), "");

    // Taken out of the group, the device is not put back by the next discovery.
    m_Devices.RemoveDeviceFromAllGroups(kMacA);
    // Forgets the ungrouped device altogether, so the next find is a real new discovery and not a
    // refresh of a known row.
    m_Devices.ClearFoundDevices();
    Found({kMacA, "192.0.2.20", true, false, false, true});
    EXPECT_FALSE(m_Devices.FindDeviceInfo(kMacA, false)->IsInGroup());
    EXPECT_FALSE(m_Devices.GetGroupFlag("g1"));
}

// ---- group actions ------------------------------------------------------------------------------

TEST_F(DeviceManagerTest, TwentyGroupsGetMenuEntriesAndATwentyFirstIsRefused)
{
    StartDevices();
    Found({kMacA, "192.0.2.7"});
    m_Window.ClearCalls();
    // One device may be in all twenty groups. The ids run from 3204 to 3204 + 19 = 3223.
    for (int i = 0; i < 20; ++i)
    {
        CQDMyDeviceGroup* pGroup = m_Devices.CreateGroup(("G" + std::to_string(i)).c_str(), kMacA);
        ASSERT_NE(pGroup, nullptr) << i;
        EXPECT_EQ(pGroup->GetMenuID(), 3204 + i);
    }
    EXPECT_EQ(Calls({"AddFilter"}).size(), 20u);
    EXPECT_EQ(Calls({"AddFilter"}).back(), "AddFilter(G19, 3223)");
    m_Window.ClearCalls();
    // The refusal is a null return without an exception. It comes before any change: no menu
    // entry, no marks, no row, and the options still hold twenty groups.
    EXPECT_EQ(m_Devices.CreateGroup("G20", kMacA), nullptr);
    EXPECT_TRUE(Calls({"AddFilter", "SetGroupList", "InsertNIFInfo", "RefreshNIFInfo"}).empty());
    CQDMyDeviceGroupInfoList groups;
    m_pOptions->GetMyDeviceGroups(&groups);
    EXPECT_EQ(groups.GetCount(), 20);
}

TEST_F(DeviceManagerTest, MenuIDsRenumberFromTheFirstAndTheSelectionFollowsItsGroup)
{
    StartDevices();
    Found({kMacA, "192.0.2.7"});
    Found({kMacB, "192.0.2.8"});
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    ASSERT_NE(m_Devices.CreateGroup("B", kMacA), nullptr);
    ASSERT_NE(m_Devices.CreateGroup("C", kMacB), nullptr);
    // The group ids are read before the renumbering, because a menu id means another group
    // afterwards: 3204 is A here and C below.
    const std::string a = GroupID(3204), b = GroupID(3205), c = GroupID(3206);
    m_Devices.SetFilter(3206, false);
    EXPECT_EQ(Listed(), TCalls({kMacB}));

    m_Window.ClearCalls();
    // A is left out and C moves to the front, so C gets 3204 and B gets 3205, and 3206 names no
    // group any more.
    ApplyNames(m_Devices, {{c, "C"}, {b, "B"}});
    m_Devices.RebuildFilterMenus(true);
    EXPECT_EQ(GroupID(3204), c);
    EXPECT_EQ(GroupID(3205), b);
    EXPECT_EQ(GroupID(3206), "");
    // The selection was 3206, which was C. It follows the group to its new number 3204, and the
    // rows stay the same.
    EXPECT_EQ(m_Devices.GetCurrentFilter(), 3204);
    EXPECT_EQ(Calls({"DeleteAllFilter", "AddFilter", "SelectFilter"}),
              TCalls({"DeleteAllFilter()", "AddFilter(FILTER_ALL, 3200)", "AddFilter(FILTER_NETWORK, 3201)",
                      "AddFilter(C, 3204)", "AddFilter(B, 3205)", "SelectFilter(3204)"}));
    // Still C's only member. Had the number been kept instead of the group, 3206 would now match
    // nothing and the list would be empty.
    EXPECT_EQ(Listed(), TCalls({kMacB}));
    EXPECT_FALSE(m_Devices.GetGroupFlag(a.c_str()));

    // The selected group goes away: back to "All".
    ApplyNames(m_Devices, {{b, "B"}});
    m_Devices.RebuildFilterMenus(true);
    EXPECT_EQ(m_Devices.GetCurrentFilter(), QDCFG_FILTER_ALL);
    // The devices of the dropped groups were found by the search, so they stay and both show under
    // All.
    EXPECT_EQ(Listed(), TCalls({kMacA, kMacB}));
}

TEST_F(DeviceManagerTest, LeavingTheLastGroupDropsTheCacheEntryAndTheUnfoundDevice)
{
    StartDevices();
    CQDCfgNIFInfo* pRecord = Found({kMacA, "192.0.2.7"});
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    ASSERT_NE(m_Devices.CreateGroup("B", kMacA), nullptr);
    CQDMyDeviceCaches& caches = m_Devices.GetMyDeviceManager().GetCaches();
    EXPECT_FALSE(caches.GetCache(kMacA).empty());
    Destroy(pRecord);
    // The device has no record now and is held by its two groups alone, yet All still lists it.
    m_Devices.ClearFoundDevices();
    EXPECT_EQ(Listed(), TCalls({kMacA}));

    // The first removal leaves the device in B, so the cache entry and the device info must stay.
    // The group A itself stays as well, so 3205 still means B below.
    m_Devices.RemoveDeviceFromGroup(3204, kMacA);
    EXPECT_FALSE(caches.GetCache(kMacA).empty());
    ASSERT_NE(m_Devices.FindDeviceInfo(kMacA, false), nullptr);
    m_Window.ClearCalls();
    // This was the last group. With neither a group nor a record the device info is deleted,
    // together with its cache entry and its row.
    m_Devices.RemoveDeviceFromGroup(3205, kMacA);
    EXPECT_TRUE(caches.GetCache(kMacA).empty());
    EXPECT_EQ(m_Devices.FindDeviceInfo(kMacA, false), nullptr);
    EXPECT_EQ(Calls({"RemoveNIFInfo"}), TCalls({"RemoveNIFInfo()"}));
    EXPECT_TRUE(Listed().empty());
    // The file is read without a Save or Clear in between, so the removal must have been written
    // at once.
    EXPECT_EQ(ReadFileText(SettingsFolder() + "/DeviceCaches.xml").find(kMacA), std::string::npos);
}

TEST_F(DeviceManagerTest, AFoundDeviceLeavingAllGroupsStaysListed)
{
    StartDevices();
    Found({kMacA, "192.0.2.7"});
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    m_Devices.RemoveDeviceFromAllGroups(kMacA);
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacA, false);
    // The search found this device, so its record alone keeps it listed; leaving the groups costs
    // it nothing but the cache entry.
    ASSERT_NE(pDeviceInfo, nullptr);
    EXPECT_FALSE(pDeviceInfo->IsInGroup());
    EXPECT_EQ(Listed(), TCalls({kMacA}));
    EXPECT_TRUE(m_Devices.GetMyDeviceManager().GetCaches().GetCache(kMacA).empty());
}

TEST_F(DeviceManagerTest, GroupActionsRefreshTheMarksOfTheSelectedRow)
{
    StartDevices();
    Found({kMacA, "192.0.2.7"});
    Found({kMacB, "192.0.2.8"});
    // The marks are shown for the selected row, so each group action below reports the membership
    // of this device, whichever device the action was for.
    m_Window.SetSelectedNIFInfo(m_Devices.FindDeviceInfo(kMacA, false));
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    ASSERT_NE(m_Devices.CreateGroup("B", kMacB), nullptr);
    // Each mark is the group's name, its menu id and whether the device is in it. B was created
    // for the other device, so it reads false for the selected one.
    EXPECT_EQ(Calls({"SetGroupList"}).back(), "SetGroupList(A:3204:true;B:3205:false; false)");
    m_Devices.AddDeviceToGroup(3205, kMacA);
    EXPECT_EQ(Calls({"SetGroupList"}).back(), "SetGroupList(A:3204:true;B:3205:true; false)");
    m_Devices.RemoveDeviceFromGroup(3204, kMacA);
    EXPECT_EQ(Calls({"SetGroupList"}).back(), "SetGroupList(A:3204:false;B:3205:true; false)");
    m_Window.ClearCalls();
    m_Devices.UpdateGroupMarks(m_Devices.FindDeviceInfo(kMacB, false));
    // Null is ignored: the two calls leave one SetGroupList.
    m_Devices.UpdateGroupMarks(nullptr);
    EXPECT_EQ(Calls({"SetGroupList"}), TCalls({"SetGroupList(A:3204:false;B:3205:true; true)"}));
    // The device info belongs to m_Devices, so the window is left without a selection before the
    // fixture is torn down.
    m_Window.SetSelectedNIFInfo(nullptr);
}

// Device texts of any length (here 4096 Latin-1 bytes, each a U+FFFD in the file) are cached as far
// as the entry reads back, so that the next start lists the device with them.
TEST_F(DeviceManagerTest, LongDeviceTextsAreCachedSoThatTheNextStartListsTheDevice)
{
    StartDevices();
    // The byte E9 alone is no valid UTF-8. Each becomes a three-byte U+FFFD, so one text grows to
    // 4096 * 3 = 12288 bytes and has to be cut for the cache.
    const std::string latin1(4096, '\xE9');
    SDeviceRecord device{kMacA, "192.0.2.7"};
    // The items behind the list's model name and location.
    device.vecTexts = {{"ModelName_02", latin1}, {"NICLocation", latin1}};
    Found(device);
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    m_pOptions->Save();
    m_Devices.Clear();

    // A cache entry too long to read back would show here, as an exception or as a file set aside.
    ASSERT_EQ(ThrownName([&] { StartDevices(); }), "");
    EXPECT_TRUE(m_Devices.GetMyDeviceManager().GetBrokenCopies().empty());
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacA, false);
    // No search has run since the restart, so the device and its texts can only come from the
    // files.
    ASSERT_NE(pDeviceInfo, nullptr);
    EXPECT_EQ(Str(pDeviceInfo->GetValueString("IPAddress", false)), "192.0.2.7");
    const std::string model = Str(pDeviceInfo->GetValueString("ModelName", false));
    EXPECT_GT(model.size(), 1900u) << "a fair share of the start tag";
    // The two texts are equally long, so their shares may differ by one character at most, which
    // is three bytes. A cut that served the first text fully would leave the second one short.
    EXPECT_NEAR(static_cast<double>(Str(pDeviceInfo->GetValueString("SysLocation", false)).size()),
                static_cast<double>(model.size()), 3) << "the two long texts share the room";
    // The length is a multiple of three only if the cut never falls inside a U+FFFD, whose bytes
    // are EF BF BD.
    EXPECT_EQ(model.size() % 3, 0u) << "whole characters";
    EXPECT_EQ(model.substr(0, 3), "\xEF\xBF\xBD");
    m_Devices.RebuildFilterMenus(true);
    EXPECT_EQ(Listed(), TCalls({kMacA}));
}

TEST_F(DeviceManagerTest, GroupsMembersAndTheSavedFilterSurviveARestart)
{
    StartDevices();
    Found({kMacA, "192.0.2.7"});
    Found({kMacB, "192.0.2.8"});
    ASSERT_NE(m_Devices.CreateGroup("A", kMacA), nullptr);
    ASSERT_NE(m_Devices.CreateGroup("B", kMacB), nullptr);
    m_Devices.SetFilter(3205, false);
    m_Devices.SaveFilter();
    // The option stores the group's own id and not the menu number, since the numbers are given
    // out anew with each menu order.
    EXPECT_EQ(Str(m_pOptions->GetFilter()), GroupID(3205));
    // The options are saved before Clear, so that the restart finds the groups and the filter in
    // the file.
    m_pOptions->Save();
    m_Devices.Clear();
    // Clear forgets even a grouped device, so what the checks below see was loaded by the second
    // start.
    EXPECT_EQ(m_Devices.FindDeviceInfo(kMacA, false), nullptr);

    StartDevices();
    // The saved group id is turned back into a menu number: B is again the second group, so it is
    // 3205.
    EXPECT_EQ(m_Devices.GetCurrentFilter(), 3205);
    CQDDeviceInfo* pDeviceInfo = m_Devices.FindDeviceInfo(kMacB, false);
    ASSERT_NE(pDeviceInfo, nullptr);
    EXPECT_FALSE(pDeviceInfo->IsFound());
    // The device is known only from its group and its cache, so it is unfound, with state 7 and
    // the cached address.
    EXPECT_EQ(pDeviceInfo->GetState(), 7);
    EXPECT_EQ(Str(pDeviceInfo->GetValueString("IPAddress", false)), "192.0.2.8");
    m_Devices.RebuildFilterMenus(true);
    // The restored filter is applied to the rows too: only B's member is listed, although A's
    // member was loaded as well.
    EXPECT_EQ(Listed(), TCalls({kMacB}));
}
} // namespace
