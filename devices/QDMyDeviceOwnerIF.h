// QDDevices - device records
// QDMyDeviceOwnerIF: what the My Devices groups ask of the device manager that owns them and of
// its device infos.
#pragma once

#include <map>

#include "QDString.h"

class CQDMyDeviceGroup;
class CQDMyDeviceGroupInfoList;
class IQDNIFInfoIF;

// Cached properties of a device: property name -> text.
using TQDDeviceCacheMap = std::map<CQDString, CQDString>;

// IQDMyDeviceMemberIF: one device info, the member side of the groups. Called while the My
// Devices lock is held: it must not call back into the device manager's locked operations. Calls
// come from several threads at once (group actions, cache refreshes under the owner's lock): the
// device info guards its own state.
class IQDMyDeviceMemberIF
{
public:
    virtual ~IQDMyDeviceMemberIF() = default;
    // The record of the current search; null while the device is not found.
    virtual IQDNIFInfoIF* GetRecord() = 0;
    // Records the group (once).
    virtual void AddGroup(CQDMyDeviceGroup* pGroup) = 0;
    virtual void RemoveGroup(const CQDString& groupID) = 0;
    // Every group of the device removes it; the device is then in none.
    virtual void RemoveFromAllGroups() = 0;
    virtual bool IsInGroup() = 0;
    virtual bool HasCacheProperties() = 0;
    // Replaces the cached properties by a copy.
    virtual void SetCacheProperties(const TQDDeviceCacheMap& properties) = 0;
};

// IQDMyDeviceOwnerIF: the device manager, with the options store behind it. Never called while
// the My Devices lock is held.
class IQDMyDeviceOwnerIF
{
public:
    virtual ~IQDMyDeviceOwnerIF() = default;
    // The device info of the MAC; null when unknown, unless bCreate makes one.
    virtual IQDMyDeviceMemberIF* FindDeviceInfo(const char* mac, bool bCreate) = 0;
    // The options store's groups in menu order.
    virtual void GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) = 0;
    // Replaces the options store's groups and saves the options.
    virtual void SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) = 0;
    // The options store's filter setting (a group id, empty for a fixed filter).
    virtual CQDString GetFilterSetting() = 0;
    virtual void SetFilterSetting(const char* groupID) = 0;
};
