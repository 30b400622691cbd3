// devices tests - support
// MyDevicesTestSupport: a device manager stand-in for the My Devices groups, with device infos
// and records that hold their properties in maps.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "QDMyDeviceGroup.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDMyDeviceOwnerIF.h"
#include "QDNIFInfoIF.h"
#include "QDVariant.h"

// A record whose texts come from a map.
class CFakeRecord : public IQDNIFInfoIF
{
public:
    std::map<std::string, std::string> m_Values;
    bool GetValue(const char* name, CQDVariant& value) override;
    CQDString GetValueString(const char* name, bool flag) override;
    void Release() override {}
    int GetState() override { return 0; }
};

class CFakeMember : public IQDMyDeviceMemberIF
{
public:
    explicit CFakeMember(std::string mac) : m_strMAC(std::move(mac)) {}
    IQDNIFInfoIF* GetRecord() override { return m_pRecord; }
    void AddGroup(CQDMyDeviceGroup* pGroup) override
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        m_Groups.emplace(pGroup->GetID(), pGroup);
    }
    void RemoveGroup(const CQDString& groupID) override
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        m_Groups.erase(groupID);
    }
    void RemoveFromAllGroups() override;
    bool IsInGroup() override
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        return !m_Groups.empty();
    }
    bool HasCacheProperties() override
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        return !m_Cache.empty();
    }
    void SetCacheProperties(const TQDDeviceCacheMap& properties) override
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        m_Cache = properties;
    }

    std::recursive_mutex m_Lock;

    std::string m_strMAC;
    IQDNIFInfoIF* m_pRecord = nullptr;
    std::map<CQDString, CQDMyDeviceGroup*> m_Groups;
    TQDDeviceCacheMap m_Cache;
};

// The owner: device infos by MAC, the options store's groups and filter setting.
class CFakeOwner : public IQDMyDeviceOwnerIF
{
public:
    IQDMyDeviceMemberIF* FindDeviceInfo(const char* mac, bool bCreate) override;
    void GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) override;
    void SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) override;
    CQDString GetFilterSetting() override { return CQDString(m_strFilter.c_str()); }
    void SetFilterSetting(const char* groupID) override { m_strFilter = groupID; }

    CFakeMember* Member(const std::string& mac);
    // Sets the groups of the options store: id/name pairs.
    void SetGroups(const std::vector<std::pair<std::string, std::string>>& groups);

    // The device manager's own lock: taken by FindDeviceInfo, and by callers that reach the groups
    // while holding it.
    std::recursive_mutex m_Lock;
    std::map<std::string, std::unique_ptr<CFakeMember>> m_Members;
    CQDMyDeviceGroupInfoList m_Groups;
    std::string m_strFilter;
    int m_nGroupWrites = 0;
};
