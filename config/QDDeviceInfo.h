// QDConfig - configuration
// QDDeviceInfo: CQDDeviceInfo, one row of the device list: a found device's record, or a device
// known only from a My Devices group and its cache entry.
#pragma once

#include <map>
#include <vector>

#include "QDCfgNIFInfo.h"
#include "QDMyDeviceOwnerIF.h"
#include "QDNIFInfoIF.h"
#include "QDString.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

class CQDDeviceManager;
class CQDMyDeviceGroup;

// CQDDeviceInfo: owned by the device manager, one per MAC. It wraps the record of the current
// search (none while the device is not found), keeps the cached properties of its My Devices
// entry and the groups it belongs to. Calls come from several threads (list, search callbacks,
// group actions under the My Devices lock): its own lock guards its state and is taken after
// every other lock but a record's target lock. The record is called while that lock is held, so
// a record being deleted waits in OnDeleteNIFInfo until a running call has ended.
class CQDDeviceInfo : public IQDNIFInfoIF, public CQDCfgNIFInfo::IDeleteListener, public IQDMyDeviceMemberIF
{
public:
    CQDDeviceInfo(CQDDeviceManager* pDeviceManager, const char* mac);
    CQDDeviceInfo(const CQDDeviceInfo&) = delete;
    CQDDeviceInfo& operator=(const CQDDeviceInfo&) = delete;
    // Detaches from the record.
    ~CQDDeviceInfo() override;

    // ---- the device-list row
    // The record's value; without a record the cached text of the name.
    bool GetValue(const char* name, CQDVariant& value) override;
    CQDString GetValueString(const char* name, bool flag) override;
    // Nothing: the device manager owns its device infos.
    void Release() override;
    // Outside any group the record's state (-1 without one); in a group 7 without a record, else
    // 0 gives 5, 1 and 2 give 6, 3 and 4 give 7, any other -1.
    int GetState() override;

    // ---- the record's delete listener: the device info stays, unfound
    void OnDeleteNIFInfo(CQDCfgNIFInfo* pNIFInfo) override;

    // ---- the member side of the My Devices groups
    IQDNIFInfoIF* GetRecord() override;
    void AddGroup(CQDMyDeviceGroup* pGroup) override;
    void RemoveGroup(const CQDString& groupID) override;
    // Every group removes this device's MAC; the group map is empty afterwards.
    void RemoveFromAllGroups() override;
    bool IsInGroup() override;
    bool HasCacheProperties() override;
    void SetCacheProperties(const TQDDeviceCacheMap& properties) override;

    // Registers with the new record's delete listeners and leaves the old one's; null detaches.
    virtual void SetNIFInfo(CQDCfgNIFInfo* pNIFInfo);
    virtual CQDCfgNIFInfo* GetNIFInfo();
    virtual CQDString GetMACAddress();
    // A record is wrapped.
    virtual bool IsFound();
    virtual bool IsInGroupID(const CQDString& groupID);
    virtual std::vector<CQDMyDeviceGroup*> GetGroupList();
    // Runs fn(record) under the device info's lock while a record is wrapped: the record cannot be
    // deleted meanwhile.
    template <class TFn>
    void WithNIFInfo(TFn fn)
    {
        CQDThreadLock lock(&m_Sync);
        lock.Lock();
        if (m_pNIFInfo != nullptr)
            fn(m_pNIFInfo);
    }
    // Detaches from the record and empties the MAC, the cache and the groups.
    virtual void Reset();

protected:
    // The cached text of the name, or null; under m_Sync.
    const CQDString* FindCached(const char* name);

    CQDDeviceManager* m_pDeviceManager;
    CQDString m_strMACAddress;
    CQDCfgNIFInfo* m_pNIFInfo;
    TQDDeviceCacheMap m_CacheProperties;
    std::map<CQDString, CQDMyDeviceGroup*> m_Groups;
    CQDThreadSync m_Sync;
};
