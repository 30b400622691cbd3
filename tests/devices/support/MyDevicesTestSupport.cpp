// devices tests - support
// MyDevicesTestSupport: a device manager stand-in for the My Devices groups.
#include "MyDevicesTestSupport.h"

#include <vector>

// Stands in for the device manager behind the device groups, holding everything in memory. The
// owner hands out members by MAC and copies group lists in and out, while a member tracks the
// groups it belongs to. A name missing from a record's map makes GetValue return false and leaves
// value untouched.
bool CFakeRecord::GetValue(const char* name, CQDVariant& value)
{
    auto it = m_Values.find(name);
    if (it == m_Values.end())
        return false;
    value.SetString(CQDString(it->second.c_str()));
    return true;
}

CQDString CFakeRecord::GetValueString(const char* name, bool)
{
    auto it = m_Values.find(name);
    return it != m_Values.end() ? CQDString(it->second.c_str()) : CQDString();
}

void CFakeMember::RemoveFromAllGroups()
{
    // The groups are copied first because a RemoveGroup during the calls below would erase from
    // m_Groups and break a running iteration. It also means no group is called with this member's
    // lock held.
    std::vector<CQDMyDeviceGroup*> groups;
    {
        std::lock_guard<std::recursive_mutex> hold(m_Lock);
        for (const auto& entry : m_Groups)
            groups.push_back(entry.second);
    }
    for (CQDMyDeviceGroup* pGroup : groups)
        pGroup->RemoveDevice(CQDString(m_strMAC.c_str()));
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    m_Groups.clear();
}

IQDMyDeviceMemberIF* CFakeOwner::FindDeviceInfo(const char* mac, bool bCreate)
{
    if (mac == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    auto it = m_Members.find(mac);
    if (it != m_Members.end())
        return it->second.get();
    if (!bCreate)
        return nullptr;
    // The map owns the member through a unique_ptr, so the returned pointer stays valid as more
    // are added.
    return (m_Members[mac] = std::make_unique<CFakeMember>(mac)).get();
}

void CFakeOwner::GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    pList->RemoveAll();
    for (int i = 0; i < m_Groups.GetCount(); ++i)
        *pList->AddNew() = *m_Groups.GetAt(i);
}

void CFakeOwner::SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    m_Groups.RemoveAll();
    for (int i = 0; i < pList->GetCount(); ++i)
        *m_Groups.AddNew() = *pList->GetAt(i);
    // Counts writes through the interface only; SetGroups fills the store without raising it.
    ++m_nGroupWrites;
}

// Unlike FindDeviceInfo, this never creates a member, so a test can check that none was made.
CFakeMember* CFakeOwner::Member(const std::string& mac)
{
    auto it = m_Members.find(mac);
    return it != m_Members.end() ? it->second.get() : nullptr;
}

void CFakeOwner::SetGroups(const std::vector<std::pair<std::string, std::string>>& groups)
{
    m_Groups.RemoveAll();
    for (const auto& group : groups)
    {
        CQDMyDeviceGroupInfo* pInfo = m_Groups.AddNew();
        pInfo->SetID(group.first.c_str());
        pInfo->SetName(group.second.c_str());
    }
}
