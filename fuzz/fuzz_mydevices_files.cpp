// fuzz - fuzz targets
// fuzz_mydevices_files: the bytes as both "MyDevices.xml" and "DeviceCaches.xml", then the My
// Devices groups start over them, alone and inside the device manager, whose rows show what the
// caches hold. Initialize keeps a file it cannot use aside, byte for byte, and starts it empty (or,
// when no copy can be made, raises and leaves the file byte for byte); whatever the operations and
// the shut-down that follow leave reads back at the next start, with nothing kept aside.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../bench/BenchQuietWindow.h"
#include "FuzzFiles.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "QDDeviceManager.h"
#include "QDException.h"
#include "QDMyDeviceGroup.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDMyDeviceManager.h"
#include "QDMyDeviceOwnerIF.h"

namespace
{
class CMember : public IQDMyDeviceMemberIF
{
public:
    IQDNIFInfoIF* GetRecord() override { return nullptr; }
    void AddGroup(CQDMyDeviceGroup* pGroup) override { m_Groups[pGroup->GetID()] = pGroup; }
    void RemoveGroup(const CQDString& groupID) override { m_Groups.erase(groupID); }
    void RemoveFromAllGroups() override
    {
        while (!m_Groups.empty())
            m_Groups.begin()->second->RemoveDevice(m_strMAC);
    }
    bool IsInGroup() override { return !m_Groups.empty(); }
    bool HasCacheProperties() override { return !m_Cache.empty(); }
    void SetCacheProperties(const TQDDeviceCacheMap& properties) override { m_Cache = properties; }

    CQDString m_strMAC;
    std::map<CQDString, CQDMyDeviceGroup*> m_Groups;
    TQDDeviceCacheMap m_Cache;
};

class COwner : public IQDMyDeviceOwnerIF
{
public:
    IQDMyDeviceMemberIF* FindDeviceInfo(const char* mac, bool bCreate) override
    {
        auto it = m_Members.find(mac);
        if (it != m_Members.end())
            return it->second.get();
        if (!bCreate)
            return nullptr;
        std::unique_ptr<CMember>& made = m_Members[mac];
        made = std::make_unique<CMember>();
        made->m_strMAC = mac;
        return made.get();
    }
    void GetMyDeviceGroups(CQDMyDeviceGroupInfoList*) override {}
    void SetMyDeviceGroups(CQDMyDeviceGroupInfoList*) override {}
    CQDString GetFilterSetting() override { return CQDString(); }
    void SetFilterSetting(const char*) override {}

    std::map<std::string, std::unique_ptr<CMember>> m_Members;
};

const std::string& Folder()
{
    static const std::string folder = FuzzScratchFolder("qd_fuzz_mydevices") + "/settings";
    return folder;
}

// The configuration operations with an options store of their own and no start-up.
class CUnstartedConfigManager : public CQDConfigManager
{
public:
    CQDConfigOptions* GetOptions() override { return &m_UnstartedOptions; }
    CQDConfigOptions m_UnstartedOptions;
};

// The same bytes as both files: when either was refused, the refused one keeps them, and a
// refusal of the groups file leaves the caches file unread. Each copy kept aside holds them; the
// copies are removed for the next input.
void CheckStart(bool bRefused, const std::vector<CQDString>& copies, const std::string& input, const std::string& groups,
                const std::string& caches)
{
    if (bRefused && FuzzReadFile(groups) != input && FuzzReadFile(caches) != input)
        __builtin_trap();
    for (const CQDString& copy : copies)
    {
        if (FuzzReadFile(copy.GetBuffer()) != input)
            __builtin_trap();
        std::remove(copy.GetBuffer());
    }
}

// What the last run left must read back: a new start keeps nothing aside.
void CheckReadsBack(CQDMyDeviceGroupInfoList& list)
{
    COwner owner;
    CQDMyDeviceManager manager;
    try
    {
        manager.Initialize(&owner, Folder().c_str(), &list);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        __builtin_trap();
    }
    if (!manager.GetBrokenCopies().empty())
        __builtin_trap();
}

// The device manager over the files: the cached devices listed under every filter, their rows and
// group marks read, then a group action and the shut-down.
bool RunDeviceManager(CQDMyDeviceGroupInfoList& list, std::vector<CQDString>& copies)
{
    static CUnstartedConfigManager* pConfigManager = new CUnstartedConfigManager();
    CQuietWindow window;
    CQDDeviceManager devices;
    bool bRefused = false;
    try
    {
        devices.Initialize(pConfigManager, &window, Folder().c_str(), &list);
        copies = devices.GetMyDeviceManager().GetBrokenCopies();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        bRefused = true;
    }
    try
    {
        devices.RebuildFilterMenus(true);
        for (int filter : {3204, 3200})
        {
            devices.SetFilter(filter, false);
            CQDNIFList* pRows = devices.GetDisplayNIFList();
            for (int i = 0; i < pRows->GetCount(); ++i)
            {
                IQDNIFInfoIF* pRow = pRows->GetAt(i);
                (void)pRow->GetState();
                (void)pRow->GetValueString("IPAddress", false);
                devices.UpdateGroupMarks(pRow);
            }
        }
        devices.RemoveDeviceFromAllGroups("001122334455");
        devices.ApplyGroupList(&list);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    devices.Clear();
    return bRefused;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string groups = Folder() + "/MyDevices.xml";
    const std::string caches = Folder() + "/DeviceCaches.xml";
    auto write = [&] {
        mkdir(Folder().c_str(), 0700);
        std::ofstream(groups, std::ios::binary | std::ios::trunc) << input;
        std::ofstream(caches, std::ios::binary | std::ios::trunc) << input;
    };
    write();

    COwner owner;
    CQDMyDeviceGroupInfoList list;
    CQDMyDeviceGroupInfo* pInfo = list.AddNew();
    pInfo->SetID("{00000000-0000-0000-0000-000000000001}");
    pInfo->SetName("G");
    bool bRefused = false;
    std::vector<CQDString> copies;
    {
        CQDMyDeviceManager manager;
        try
        {
            manager.Initialize(&owner, Folder().c_str(), &list);
            copies = manager.GetBrokenCopies();
        }
        catch (EQDException* pEx)
        {
            pEx->Delete();
            bRefused = true;
        }
        try
        {
            manager.AddDeviceToGroup(3204, "001122334455");
            manager.RemoveDeviceFromAllGroups("001122334455");
            manager.ApplyGroupList(&list, nullptr);
        }
        catch (EQDException* pEx)
        {
            pEx->Delete();
        }
    }
    CheckStart(bRefused, copies, input, groups, caches);
    if (!bRefused)
        CheckReadsBack(list);

    write();
    copies.clear();
    bRefused = RunDeviceManager(list, copies);
    CheckStart(bRefused, copies, input, groups, caches);
    if (!bRefused)
        CheckReadsBack(list);
    return 0;
}
