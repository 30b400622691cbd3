// QDDevices - device records
// QDMyDeviceManager: CQDMyDeviceManager, the My Devices groups ("MyDevices.xml") and the caches
// of their members.
#include "QDMyDeviceManager.h"

#include <utility>
#include <vector>

#include "QDException.h"
#include "QDGUIDUtility.h"
#include "QDMACKey.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFInfoIF.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Keeps the My Devices groups in step between the owner's group list, the XML document and the
// members, and looks after the members' cached properties. Initialize must come first: it sets the
// owner, loads both files and rebuilds the groups. Groups live in two maps: one by id, which owns
// them, and one by menu id, which holds just those with a menu entry. m_AccessSync guards maps and
// document; the owner's lock comes before it and the caches' lock after it, so devices are looked
// up through the owner while it is not held.
const char* const kModule = "QDConfig";
const char* const kFile = "QDMyDeviceManager";
const char* const kRoot = "GroupList";
const char* const kXmlns = "http://quindara.invalid/Quindara/Config/MyDevices/1-1";
const char* const kGroup = "Group";
const char* const kDevice = "Device";

CQDString MACKey(const char* mac) { return QDNormalizeMACKey(CQDString(mac != nullptr ? mac : "")); }
} // namespace

CQDMyDeviceManager::CQDMyDeviceManager()
    : m_File(QD_MY_DEVICES_FILE_NAME, kRoot, kXmlns, "MyDeviceGroupList File Open Error!!")
{
}

CQDMyDeviceManager::~CQDMyDeviceManager()
{
    // Clear can raise, and an exception leaving a destructor would end the program.
    QD_SILENT_BEGIN
    Clear();
    QD_SILENT_END
}

// Works in stages: read the groups of the file, match them with the owner's list, note the file's
// devices, then give each its cached properties and its group. The lock is released before the
// owner is asked for devices.
void CQDMyDeviceManager::Initialize(IQDMyDeviceOwnerIF* pOwner, const char* folder, CQDMyDeviceGroupInfoList* pGroups)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::Initialize(IQDMyDeviceOwnerIF* pOwner, const char* folder, "
                                   "CQDMyDeviceGroupInfoList* pGroups)");
    QD_WRAP_BEGIN
    if (pOwner == nullptr || folder == nullptr || pGroups == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_pOwner = pOwner;
    Load(folder);
    // Members of the file with the id of their group ("" outside a known group).
    std::vector<std::pair<CQDString, CQDString>> members;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        // Groups of the file must be known before the list is applied; otherwise each listed group
        // would look new and get a second element.
        QDWalkElements(m_pGroupListElement, false, [this](CQDXmlElement* pElement) {
            if (pElement->GetTagName() != kGroup)
                return;
            const CQDString id = pElement->GetAttribute("id");
            if (id.GetLength() == 0 || m_MyDeviceGroupMap.count(id) != 0)
                return;
            CQDMyDeviceGroup* pGroup = QD_NEW(kModule, kFile, CQDMyDeviceGroup);
            pGroup->InitFromElement(m_pOwner, id.GetBuffer(), pElement);
            m_MyDeviceGroupMap[id] = pGroup;
        });
        // Options without any group (lost or reset) must not empty the file.
        const bool bKeepUnlisted = pGroups->GetCount() == 0;
        ApplyGroupListLocked(pGroups, nullptr, bKeepUnlisted);
        // Runs after the list was applied, so devices of groups that it removed, together with
        // their elements, no longer turn up.
        QDWalkElements(m_pGroupListElement, false, [&](CQDXmlElement* pElement) {
            if (pElement->GetTagName() != kDevice)
                return;
            const CQDString mac = QDNormalizeMACKey(pElement->GetAttribute("mac"));
            if (mac.GetLength() == 0)
                return;
            // A device outside a group keeps an empty id here: it still gets its cache below but
            // joins no group.
            CQDString groupID;
            IQDXmlNode* pParent = pElement->GetParentNode();
            if (pParent != nullptr && pParent->GetNodeType() == QD_XML_ELEMENT_NODE && pParent->GetNodeName() == kGroup)
                groupID = static_cast<CQDXmlElement*>(pParent)->GetAttribute("id");
            members.emplace_back(mac, groupID);
        });
    }
    m_MyDeviceCaches.Load(folder);
    for (const auto& member : members)
    {
        IQDMyDeviceMemberIF* pMember = m_pOwner->FindDeviceInfo(member.first.GetBuffer(), true);
        if (pMember == nullptr)
            continue;
        TQDDeviceCacheMap cache = m_MyDeviceCaches.GetCache(member.first.GetBuffer());
        // An empty map means no cache entry. One is made and read back, so the member gets all ten
        // properties, if only with empty texts.
        if (cache.empty())
        {
            m_MyDeviceCaches.AddEmptyCache(member.first.GetBuffer());
            cache = m_MyDeviceCaches.GetCache(member.first.GetBuffer());
        }
        pMember->SetCacheProperties(cache);
        // Taken anew for each member and let go at the end of the pass, because the next pass asks
        // the owner again.
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        auto it = member.second.GetLength() > 0 ? m_MyDeviceGroupMap.find(member.second) : m_MyDeviceGroupMap.end();
        if (it != m_MyDeviceGroupMap.end())
            it->second->AddDevice(pMember, member.first, false);
    }
    // Entries whose MAC the owner does not know are dropped; Remove does not write the file, so
    // one save follows for all of them.
    for (const CQDString& mac : m_MyDeviceCaches.GetCacheMacs())
        if (m_pOwner->FindDeviceInfo(mac.GetBuffer(), false) == nullptr)
            m_MyDeviceCaches.Remove(mac.GetBuffer());
    m_MyDeviceCaches.Save(false);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::Load(const char* folder)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::Load(const char* folder)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // Null while loading: if the load raises, the methods that test this pointer see that there is
    // no document to add to.
    m_pGroupListElement = nullptr;
    m_pGroupListElement = m_File.Load(folder);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::Save(bool bForce)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::Save(bool bForce)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_File.Save(bForce);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::ApplyGroupList(CQDMyDeviceGroupInfoList* pList, int* pCurrentFilterMenuID)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "void CQDMyDeviceManager::ApplyGroupList(CQDMyDeviceGroupInfoList* pList, int* pCurrentFilterMenuID)");
    QD_WRAP_BEGIN
    if (pList == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    ApplyGroupListLocked(pList, pCurrentFilterMenuID, false);
    QD_WRAP_END(kModule, kFile)
}

// The caller holds the lock. Menu ids follow the list order from QD_MY_DEVICE_FIRST_MENU_ID on.
// Say groups A, B and C have first, first + 1 and first + 2, C is selected and the new list is C,
// A: C becomes first, A first + 1, the selection moves to first with C, and B is destroyed unless
// bKeepUnlisted is set.
void CQDMyDeviceManager::ApplyGroupListLocked(CQDMyDeviceGroupInfoList* pList, int* pCurrentFilterMenuID,
                                              bool bKeepUnlisted)
{
    // A fresh GUID equals no listed id, so a selection that is no group, such as "All", stays as
    // it is.
    CQDString current = CQDGUIDUtility::CreateGUIDString(false, false);
    // The selection follows its group; when that group goes, it falls back to "All" rather than
    // to whichever group takes over its menu id.
    bool bCurrentIsGroup = false;
    // Resolved before the map by menu id is cleared, as FindByMenuID reads that map.
    if (pCurrentFilterMenuID != nullptr)
        if (CQDMyDeviceGroup* pCurrent = FindByMenuID(*pCurrentFilterMenuID))
        {
            current = pCurrent->GetID();
            bCurrentIsGroup = true;
        }
    m_MyDeviceGroupSortedMap.clear();
    std::map<CQDString, bool> listed;
    int next = QD_MY_DEVICE_FIRST_MENU_ID;
    for (int i = 0; i < pList->GetCount(); ++i)
    {
        const CQDMyDeviceGroupInfo* pInfo = pList->GetAt(i);
        // A null info and a blank or repeated id are skipped before they can use up a menu id.
        if (pInfo == nullptr || pInfo->GetID().GetLength() == 0 || listed.count(pInfo->GetID()) != 0)
            continue;
        listed[pInfo->GetID()] = true;
        // Past the limit a group keeps its members in the file but gets no menu entry.
        const int menuID = next < QD_MY_DEVICE_FIRST_MENU_ID + QD_MY_DEVICE_MAX_GROUPS ? next++ : -1;
        auto it = m_MyDeviceGroupMap.find(pInfo->GetID());
        CQDMyDeviceGroup* pGroup = nullptr;
        if (it == m_MyDeviceGroupMap.end())
        {
            if (m_pGroupListElement == nullptr)
                continue;
            pGroup = QD_NEW(kModule, kFile, CQDMyDeviceGroup);
            try
            {
                pGroup->InitGroup(m_pOwner, pInfo->GetID().GetBuffer(), pInfo->GetName().GetBuffer(), menuID,
                                  m_pGroupListElement);
            }
            catch (...)
            {
                // The map does not own the group yet, so it must be freed here.
                delete pGroup;
                throw;
            }
            m_MyDeviceGroupMap[pInfo->GetID()] = pGroup;
        }
        else
        {
            pGroup = it->second;
            pGroup->SetName(pInfo->GetName().GetBuffer());
            pGroup->SetMenuID(menuID);
        }
        if (menuID != -1)
            m_MyDeviceGroupSortedMap[menuID] = pGroup;
        if (pCurrentFilterMenuID != nullptr && pInfo->GetID() == current)
        {
            *pCurrentFilterMenuID = menuID != -1 ? menuID : QD_MY_DEVICE_FILTER_ALL;
            // Marks the selection as settled, so the fallback after the loop does not overwrite
            // it.
            bCurrentIsGroup = false;
        }
    }
    if (bCurrentIsGroup)
        *pCurrentFilterMenuID = QD_MY_DEVICE_FILTER_ALL;
    if (!bKeepUnlisted)
    {
        // Collected first, since DestroyGroup erases from the map that is read here.
        std::vector<CQDMyDeviceGroup*> unlisted;
        for (const auto& entry : m_MyDeviceGroupMap)
            if (listed.count(entry.first) == 0)
                unlisted.push_back(entry.second);
        for (CQDMyDeviceGroup* pGroup : unlisted)
            DestroyGroup(pGroup);
    }
    m_File.Save(false);
}

// The caller holds the lock and has already rebuilt the map by menu id without this group, since
// only the map by id is cleaned here.
void CQDMyDeviceManager::DestroyGroup(CQDMyDeviceGroup* pGroup)
{
    const CQDString id = pGroup->GetID();
    // Members must forget the group while it still exists, or they could keep a pointer to a
    // deleted one.
    pGroup->RemoveAllDevices();
    if (m_pGroupListElement != nullptr)
    {
        // Every "Group" child with the id goes, so a repeated element cannot bring the group back
        // at the next start.
        std::vector<IQDXmlNode*> doomed;
        CQDXmlNodeList* children = m_pGroupListElement->GetChildNodes();
        for (int i = 0; children != nullptr && i < children->GetLength(); ++i)
        {
            IQDXmlNode* node = children->Item(i);
            if (node->GetNodeType() == QD_XML_ELEMENT_NODE && node->GetNodeName() == kGroup &&
                static_cast<CQDXmlElement*>(node)->GetAttribute("id") == id)
                doomed.push_back(node);
        }
        for (IQDXmlNode* node : doomed)
            m_pGroupListElement->RemoveChild(node);
    }
    m_MyDeviceGroupMap.erase(id);
    delete pGroup;
}

CQDMyDeviceGroup* CQDMyDeviceManager::FindByMenuID(int menuID)
{
    auto it = m_MyDeviceGroupSortedMap.find(menuID);
    return it != m_MyDeviceGroupSortedMap.end() ? it->second : nullptr;
}

// The member gets the texts as read back from the cache, cleaned and clipped, not those of the
// record. Without a record it keeps what it has.
void CQDMyDeviceManager::RefreshMemberCache(IQDMyDeviceMemberIF* pMember, const CQDString& mac)
{
    IQDNIFInfoIF* pRecord = pMember->GetRecord();
    if (pRecord == nullptr)
        return;
    m_MyDeviceCaches.Update(pRecord);
    pMember->SetCacheProperties(m_MyDeviceCaches.GetCache(mac.GetBuffer()));
}

// Adds the group in three steps: check for room, look up the device, then create under the lock.
// The owner's list is extended last, again outside the lock. A null result means that no group was
// made.
CQDMyDeviceGroup* CQDMyDeviceManager::CreateGroup(const char* name, const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDMyDeviceGroup* CQDMyDeviceManager::CreateGroup(const char* name, const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = MACKey(mac);
    if (name == nullptr || key.GetLength() == 0 || m_pOwner == nullptr)
        return nullptr;
    CQDString id;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        // A file that is not loaded takes no new group, as Save (false) would not write it.
        if (m_pGroupListElement == nullptr || !m_File.IsLoaded())
            return nullptr;
        int used = 0;
        for (const auto& entry : m_MyDeviceGroupSortedMap)
            if (entry.first >= QD_MY_DEVICE_FIRST_MENU_ID &&
                entry.first < QD_MY_DEVICE_FIRST_MENU_ID + QD_MY_DEVICE_MAX_GROUPS)
                ++used;
        if (used >= QD_MY_DEVICE_MAX_GROUPS)
            return nullptr;
    }
    // The device info is looked up before the lock (the owner's lock comes first).
    IQDMyDeviceMemberIF* pMember = m_pOwner->FindDeviceInfo(key.GetBuffer(), true);
    CQDMyDeviceGroup* pGroup = nullptr;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        id = CQDGUIDUtility::CreateGUIDString(false, false);
        // Checked again, since the lock was open during the device lookup and the document may
        // have gone.
        if (m_MyDeviceGroupMap.count(id) != 0 || m_pGroupListElement == nullptr)
            return nullptr;
        int menuID = -1;
        // Takes the lowest free id: with first and first + 2 in use, the new group gets first + 1.
        for (int candidate = QD_MY_DEVICE_FIRST_MENU_ID;
             candidate < QD_MY_DEVICE_FIRST_MENU_ID + QD_MY_DEVICE_MAX_GROUPS && menuID == -1; ++candidate)
            if (m_MyDeviceGroupSortedMap.count(candidate) == 0)
                menuID = candidate;
        if (menuID == -1)
            return nullptr;
        pGroup = QD_NEW(kModule, kFile, CQDMyDeviceGroup);
        try
        {
            pGroup->InitGroup(m_pOwner, id.GetBuffer(), name, menuID, m_pGroupListElement);
        }
        catch (...)
        {
            delete pGroup;
            throw;
        }
        m_MyDeviceGroupMap[id] = pGroup;
        m_MyDeviceGroupSortedMap[menuID] = pGroup;
        if (pMember != nullptr)
        {
            pGroup->AddDevice(pMember, key);
            RefreshMemberCache(pMember, key);
        }
        m_File.Save(false);
    }
    CQDMyDeviceGroupInfoList infos;
    // The new group must also enter the owner's list; otherwise the next ApplyGroupList would
    // destroy it as unlisted.
    m_pOwner->GetMyDeviceGroups(&infos);
    CQDMyDeviceGroupInfo* pInfo = infos.AddNew();
    pInfo->SetName(name);
    pInfo->SetID(id.GetBuffer());
    m_pOwner->SetMyDeviceGroups(&infos);
    // The map owns the group; the pointer is good until a later list drops the group or Clear
    // runs.
    return pGroup;
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::AddDeviceToGroup(int menuID, const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::AddDeviceToGroup(int menuID, const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = MACKey(mac);
    if (key.GetLength() == 0 || m_pOwner == nullptr)
        return;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        if (FindByMenuID(menuID) == nullptr)
            return;
    }
    IQDMyDeviceMemberIF* pMember = m_pOwner->FindDeviceInfo(key.GetBuffer(), true);
    if (pMember == nullptr)
        return;
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // Looked up again: the group can be deleted while the lock is open.
    CQDMyDeviceGroup* pGroup = FindByMenuID(menuID);
    if (pGroup == nullptr)
        return;
    pGroup->AddDevice(pMember, key);
    m_File.Save(false);
    RefreshMemberCache(pMember, key);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::AddDeviceToGroupByID(const char* groupID, const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::AddDeviceToGroupByID(const char* groupID, const char* mac)");
    QD_WRAP_BEGIN
    int menuID = -1;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        auto it = m_MyDeviceGroupMap.find(CQDString(groupID != nullptr ? groupID : ""));
        // A group past the menu limit has no menu id to pass on, so it takes no device this way.
        if (it == m_MyDeviceGroupMap.end() || it->second->GetMenuID() == -1)
            return;
        menuID = it->second->GetMenuID();
    }
    AddDeviceToGroup(menuID, mac);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::RemoveDeviceFromGroup(int menuID, const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::RemoveDeviceFromGroup(int menuID, const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = MACKey(mac);
    if (key.GetLength() == 0 || m_pOwner == nullptr)
        return;
    IQDMyDeviceMemberIF* pMember = m_pOwner->FindDeviceInfo(key.GetBuffer(), false);
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    CQDMyDeviceGroup* pGroup = FindByMenuID(menuID);
    if (pGroup == nullptr)
        return;
    pGroup->RemoveDevice(key);
    if (pMember == nullptr)
        return;
    // The cache goes with the last group: a device in A and B keeps it when it leaves A and loses
    // it when it then leaves B.
    if (!pMember->IsInGroup())
    {
        m_MyDeviceCaches.Remove(key.GetBuffer());
        m_MyDeviceCaches.Save(false);
    }
    m_File.Save(false);
    QD_WRAP_END(kModule, kFile)
}

void CQDMyDeviceManager::RemoveDeviceFromAllGroups(const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::RemoveDeviceFromAllGroups(const char* mac)");
    QD_WRAP_BEGIN
    const CQDString key = MACKey(mac);
    if (key.GetLength() == 0 || m_pOwner == nullptr)
        return;
    IQDMyDeviceMemberIF* pMember = m_pOwner->FindDeviceInfo(key.GetBuffer(), false);
    if (pMember == nullptr)
        return;
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    pMember->RemoveFromAllGroups();
    m_MyDeviceCaches.Remove(key.GetBuffer());
    m_MyDeviceCaches.Save(false);
    m_File.Save(false);
    QD_WRAP_END(kModule, kFile)
}

// Update would create an entry for a device that has none, so a member without cache properties is
// left out.
void CQDMyDeviceManager::UpdateDeviceCache(IQDMyDeviceMemberIF* pMember)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::UpdateDeviceCache(IQDMyDeviceMemberIF* pMember)");
    QD_WRAP_BEGIN
    if (pMember == nullptr || !pMember->HasCacheProperties() || pMember->GetRecord() == nullptr)
        return;
    RefreshMemberCache(pMember, QDNormalizeMACKey(pMember->GetRecord()->GetValueString("MACAddress", false)));
    QD_WRAP_END(kModule, kFile)
}

bool CQDMyDeviceManager::GetGroupFlag(const char* groupID)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    auto it = m_MyDeviceGroupMap.find(CQDString(groupID != nullptr ? groupID : ""));
    return it != m_MyDeviceGroupMap.end() && it->second->HasDevices();
    QD_WRAP_END(kModule, kFile)
}

// Stores the group's id, not its menu id, because menu ids are dealt out anew with each list. A
// menu id without a group stores a text that names none, which GetSavedFilter reads as "All".
void CQDMyDeviceManager::SaveFilter(int menuID)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::SaveFilter(int menuID)");
    QD_WRAP_BEGIN
    CQDString id;
    IQDMyDeviceOwnerIF* pOwner = nullptr;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        if (CQDMyDeviceGroup* pGroup = FindByMenuID(menuID))
            id = pGroup->GetID();
        pOwner = m_pOwner;
    }
    if (pOwner != nullptr)
        pOwner->SetFilterSetting(id.GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

int CQDMyDeviceManager::GetSavedFilter()
{
    QD_WRAP_BEGIN
    if (m_pOwner == nullptr)
        return QD_MY_DEVICE_FILTER_ALL;
    const CQDString id = m_pOwner->GetFilterSetting();
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    auto it = m_MyDeviceGroupMap.find(id);
    // A saved group that is gone or has no menu entry gives "All".
    if (it == m_MyDeviceGroupMap.end() || it->second->GetMenuID() == -1)
        return QD_MY_DEVICE_FILTER_ALL;
    return it->second->GetMenuID();
    QD_WRAP_END(kModule, kFile)
}

// Hands out the map itself, without a lock: hold GetAccessSync while using it.
CQDMyDeviceManager::TGroupsByMenuID& CQDMyDeviceManager::GetGroupsByMenuID() { return m_MyDeviceGroupSortedMap; }

CQDThreadSync& CQDMyDeviceManager::GetAccessSync() { return m_AccessSync; }

// Counts groups with a menu entry; those past the limit are left out.
int CQDMyDeviceManager::GetGroupCount()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    return static_cast<int>(m_MyDeviceGroupSortedMap.size());
}

CQDMyDeviceCaches& CQDMyDeviceManager::GetCaches() { return m_MyDeviceCaches; }

std::vector<CQDString> CQDMyDeviceManager::GetBrokenCopies()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    std::vector<CQDString> copies;
    for (const CQDString& copy : {m_File.GetBrokenCopy(), m_MyDeviceCaches.GetBrokenCopy()})
        if (copy.GetLength() > 0)
            copies.push_back(copy);
    return copies;
}

void CQDMyDeviceManager::Clear()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDMyDeviceManager::Clear()");
    QD_WRAP_BEGIN
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        for (auto& entry : m_MyDeviceGroupMap)
        {
            // Detaching leaves the XML alone: the groups go from memory, not from the file.
            entry.second->DetachGroup();
            delete entry.second;
        }
        m_MyDeviceGroupMap.clear();
        m_MyDeviceGroupSortedMap.clear();
        m_File.Close();
        m_pGroupListElement = nullptr;
        m_pOwner = nullptr;
    }
    // Saved before Close, after which Save (false) does nothing.
    m_MyDeviceCaches.Save(false);
    m_MyDeviceCaches.Close();
    QD_WRAP_END(kModule, kFile)
}
