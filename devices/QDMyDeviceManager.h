// QDDevices - device records
// QDMyDeviceManager: CQDMyDeviceManager, the My Devices groups ("MyDevices.xml") and the caches
// of their members.
#pragma once

#include <map>
#include <vector>

#include "QDMyDeviceCaches.h"
#include "QDMyDeviceGroup.h"
#include "QDMyDeviceOwnerIF.h"
#include "QDString.h"
#include "QDThreadSync.h"
#include "QDXmlSettingsFile.h"

class CQDMyDeviceGroupInfoList;
class CQDXmlElement;

#define QD_MY_DEVICES_FILE_NAME "MyDevices.xml"
// Menu ids of the groups: the first group has QD_MY_DEVICE_FIRST_MENU_ID; at most
// QD_MY_DEVICE_MAX_GROUPS groups get one (the filter entries below the first belong to the fixed
// filters).
#define QD_MY_DEVICE_FIRST_MENU_ID 3204
#define QD_MY_DEVICE_MAX_GROUPS 20
// The fixed filter "All", the saved filter when no group matches.
#define QD_MY_DEVICE_FILTER_ALL 3200

// CQDMyDeviceManager: which MACs belong to which group; the groups' names and order are the
// options store's (through the owner). Lock order: the owner's own lock, then this one, then the
// caches', then a record's target lock. Device infos are looked up before this lock is taken, and
// the owner is never called while it is held.
class CQDMyDeviceManager
{
public:
    using TGroupsByMenuID = std::map<int, CQDMyDeviceGroup*>;

    CQDMyDeviceManager();
    CQDMyDeviceManager(const CQDMyDeviceManager&) = delete;
    CQDMyDeviceManager& operator=(const CQDMyDeviceManager&) = delete;
    // Runs Clear.
    ~CQDMyDeviceManager();

    // Loads the file of the folder (created when missing), its groups as the list orders and names
    // them, the caches and the members. Null arguments raise EQDInvalidParamException. A file that
    // cannot be used is kept aside and started empty (GetBrokenCopies); only when no copy can be
    // made it raises EQDOpenException and is never written over. An empty list keeps the groups of
    // the file (without menu entries).
    void Initialize(IQDMyDeviceOwnerIF* pOwner, const char* folder, CQDMyDeviceGroupInfoList* pGroups);
    void Load(const char* folder);
    void Save(bool bForce);
    // Makes the groups equal to the list: menu ids from the first in list order (a group past the
    // limit gets none and stays in the file); *pCurrentFilterMenuID follows a group that stays.
    void ApplyGroupList(CQDMyDeviceGroupInfoList* pList, int* pCurrentFilterMenuID);
    // A new group holding the device; null when every menu id is in use.
    CQDMyDeviceGroup* CreateGroup(const char* name, const char* mac);
    void AddDeviceToGroup(int menuID, const char* mac);
    void AddDeviceToGroupByID(const char* groupID, const char* mac);
    void RemoveDeviceFromGroup(int menuID, const char* mac);
    void RemoveDeviceFromAllGroups(const char* mac);
    // Refreshes the cache entry of a cached device from its record.
    virtual void UpdateDeviceCache(IQDMyDeviceMemberIF* pMember);
    // The group exists and has members.
    virtual bool GetGroupFlag(const char* groupID);
    // The owner keeps the id of the group with the menu id (empty for a fixed filter).
    virtual void SaveFilter(int menuID);
    // The menu id of the saved group, else the filter "All".
    virtual int GetSavedFilter();
    // Under GetAccessSync.
    TGroupsByMenuID& GetGroupsByMenuID();
    CQDThreadSync& GetAccessSync();
    int GetGroupCount();
    CQDMyDeviceCaches& GetCaches();
    // The copies the last Initialize kept of unusable files (groups, caches); empty when none.
    std::vector<CQDString> GetBrokenCopies();
    // Termination: groups destroyed, files closed (the caches saved first); no later save writes.
    void Clear();

private:
    CQDMyDeviceGroup* FindByMenuID(int menuID);
    void DestroyGroup(CQDMyDeviceGroup* pGroup);
    // The device info takes the cache of its MAC.
    void RefreshMemberCache(IQDMyDeviceMemberIF* pMember, const CQDString& mac);
    void ApplyGroupListLocked(CQDMyDeviceGroupInfoList* pList, int* pCurrentFilterMenuID, bool bKeepUnlisted);

    IQDMyDeviceOwnerIF* m_pOwner = nullptr;
    CQDXmlSettingsFile m_File;
    CQDXmlElement* m_pGroupListElement = nullptr;
    std::map<CQDString, CQDMyDeviceGroup*> m_MyDeviceGroupMap;
    TGroupsByMenuID m_MyDeviceGroupSortedMap;
    CQDMyDeviceCaches m_MyDeviceCaches;
    CQDThreadSync m_AccessSync;
};
