// QDConfig - configuration
// QDDeviceInfo: CQDDeviceInfo, one row of the device list.
#include "QDDeviceInfo.h"

#include "QDException.h"
#include "QDMyDeviceGroup.h"
#include "QDThreadLock.h"
#include "QDVariant.h"

namespace
{
// Answers row queries from the wrapped record while there is one and from the cached properties
// otherwise. SetNIFInfo keeps the listener registration matched to the record pointer, and
// OnDeleteNIFInfo drops the pointer when the record goes first. m_Sync guards the pointer, the
// MAC, the cache and the groups, while calls out to the groups are made on a copied list.
const char* const kModule = "QDConfig";
const char* const kFile = "QDDeviceManager";
} // namespace

CQDDeviceInfo::CQDDeviceInfo(CQDDeviceManager* pDeviceManager, const char* mac)
    : m_pDeviceManager(pDeviceManager)
    , m_strMACAddress(mac != nullptr ? mac : "")
    , m_pNIFInfo(nullptr)
{
}

// Leaves the record's listeners, so that a record outliving this object does not call back into
// it.
CQDDeviceInfo::~CQDDeviceInfo()
{
    QD_SILENT_BEGIN
    SetNIFInfo(nullptr);
    QD_SILENT_END
}

bool CQDDeviceInfo::GetValue(const char* name, CQDVariant& value)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // The record's answer is final: a name it does not know is not looked up in the cache.
    if (m_pNIFInfo != nullptr)
        return m_pNIFInfo->GetValue(name, value);
    const CQDString* pText = FindCached(name);
    // An uncached name leaves value untouched.
    if (pText == nullptr)
        return false;
    value.SetString(*pText);
    return true;
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDDeviceInfo::GetValueString(const char* name, bool flag)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (m_pNIFInfo != nullptr)
        return m_pNIFInfo->GetValueString(name, flag);
    // Without a record the flag has no effect, and an uncached name gives the same empty text as a
    // cached empty one.
    const CQDString* pText = FindCached(name);
    return pText != nullptr ? *pText : CQDString();
    QD_WRAP_END(kModule, kFile)
}

// The result points into m_CacheProperties, so callers copy the text before releasing m_Sync. A
// null name is looked up as the empty name.
const CQDString* CQDDeviceInfo::FindCached(const char* name)
{
    auto it = m_CacheProperties.find(CQDString(name != nullptr ? name : ""));
    return it != m_CacheProperties.end() ? &it->second : nullptr;
}

void CQDDeviceInfo::Release() {}

int CQDDeviceInfo::GetState()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (m_Groups.empty())
        return m_pNIFInfo != nullptr ? m_pNIFInfo->GetState() : -1;
    if (m_pNIFInfo == nullptr)
        return 7;
    // Record state 2, for example, is reported as 6 in a group but stays 2 outside one.
    switch (m_pNIFInfo->GetState())
    {
    case 0:
        return 5;
    case 1:
    case 2:
        return 6;
    case 3:
    case 4:
        return 7;
    default:
        return -1;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceInfo::OnDeleteNIFInfo(CQDCfgNIFInfo* pNIFInfo)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // The comparison keeps a notice from an earlier record from detaching the current one.
    if (pNIFInfo != nullptr && pNIFInfo == m_pNIFInfo)
        m_pNIFInfo = nullptr;
}

IQDNIFInfoIF* CQDDeviceInfo::GetRecord()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_pNIFInfo;
}

void CQDDeviceInfo::AddGroup(CQDMyDeviceGroup* pGroup)
{
    if (pGroup == nullptr)
        return;
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // emplace keeps an existing entry, so a second group with the same ID does not replace the
    // first.
    m_Groups.emplace(pGroup->GetID(), pGroup);
}

void CQDDeviceInfo::RemoveGroup(const CQDString& groupID)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    m_Groups.erase(groupID);
}

void CQDDeviceInfo::RemoveFromAllGroups()
{
    QD_WRAP_BEGIN
    // A group that removes the device calls RemoveGroup back: the groups are asked without the
    // lock held.
    std::vector<CQDMyDeviceGroup*> groups = GetGroupList();
    const CQDString mac = GetMACAddress();
    for (CQDMyDeviceGroup* pGroup : groups)
        pGroup->RemoveDevice(mac);
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // Drops any entry that the groups' own removals left behind.
    m_Groups.clear();
    QD_WRAP_END(kModule, kFile)
}

bool CQDDeviceInfo::IsInGroup()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return !m_Groups.empty();
}

bool CQDDeviceInfo::HasCacheProperties()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return !m_CacheProperties.empty();
}

void CQDDeviceInfo::SetCacheProperties(const TQDDeviceCacheMap& properties)
{
    QD_WRAP_BEGIN
    TQDDeviceCacheMap copy = properties;
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // The old map ends up in copy, which was declared before the lock and so is destroyed after
    // it.
    m_CacheProperties.swap(copy);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceInfo::SetNIFInfo(CQDCfgNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // Setting the same record again must not register this listener twice.
    if (pNIFInfo == m_pNIFInfo)
        return;
    if (m_pNIFInfo != nullptr)
        m_pNIFInfo->RemoveListener(this);
    // Cleared before AddListener, so if that throws the device is left unfound instead of holding
    // a record it does not listen to.
    m_pNIFInfo = nullptr;
    if (pNIFInfo != nullptr)
        pNIFInfo->AddListener(this);
    m_pNIFInfo = pNIFInfo;
    QD_WRAP_END(kModule, kFile)
}

// The lock ends with the call, so the returned pointer does not keep the record alive; WithNIFInfo
// holds the lock during use.
CQDCfgNIFInfo* CQDDeviceInfo::GetNIFInfo()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_pNIFInfo;
}

CQDString CQDDeviceInfo::GetMACAddress()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_strMACAddress;
}

bool CQDDeviceInfo::IsFound() { return GetNIFInfo() != nullptr; }

bool CQDDeviceInfo::IsInGroupID(const CQDString& groupID)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_Groups.count(groupID) != 0;
}

std::vector<CQDMyDeviceGroup*> CQDDeviceInfo::GetGroupList()
{
    QD_WRAP_BEGIN
    std::vector<CQDMyDeviceGroup*> groups;
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // A snapshot in group ID order; later changes to m_Groups do not affect it.
    groups.reserve(m_Groups.size());
    for (const auto& entry : m_Groups)
        groups.push_back(entry.second);
    return groups;
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceInfo::Reset()
{
    QD_WRAP_BEGIN
    SetNIFInfo(nullptr);
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    m_strMACAddress = "";
    m_CacheProperties.clear();
    // Clears this side only: unlike RemoveFromAllGroups, it does not ask the groups to remove the
    // device.
    m_Groups.clear();
    QD_WRAP_END(kModule, kFile)
}
