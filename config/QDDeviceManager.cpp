// QDConfig - configuration
// QDDeviceManager: CQDDeviceManager, the listed devices, the filter menu and the My Devices groups.
#include "QDDeviceManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "QDCfgManagerBase.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDMACKey.h"
#include "QDMyDeviceGroup.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDVariant.h"

namespace
{
// Keeps one device info per MAC key and derives from that map the rows, filter menu entries and
// group marks the window shows. A found record enters through OnDoneGetListInfo or
// AddOrUpdateDevice, is tied to its device info, indexed by address, and ends in
// UpdateDeviceDisplay, which lists, refreshes or drops the row. SetFilter sends every known device
// through that same method, and group actions change the My Devices manager first and then run
// AfterGroupAction. m_AccessSync guards the maps, the index and the current filter; methods
// holding it call others that take it again, so it must be re-entrant. Initialize supplies the
// manager and window pointers, and Clear drops them.
const char* const kModule = "QDConfig";
const char* const kFile = "QDDeviceManager";

// The fixed filter entries in menu order: menu id, string id, and the record's flag of the route
// it stands for (none for "All").
struct SFixedFilter
{
    int nMenuID;
    const char* szStringID;
    const char* szProbedFlag;
};
constexpr int kFixedFilterCount = 4;
// The position here is also the index into m_bFixFilterEnabled, so the table and that array must
// keep the same length and order. "All" has to stay at index 0: it has no probed flag, the route
// loops start at 1 to skip it, and IsFilterMatch tests for index 0.
const SFixedFilter kFixedFilters[kFixedFilterCount] = {
    {QDCFG_FILTER_ALL, "FILTER_ALL", nullptr},
    {QDCFG_FILTER_NETWORK, "FILTER_NETWORK", "ProbedLAN"},
    {QDCFG_FILTER_USB, "FILTER_USB", "ProbedUSB"},
    {QDCFG_FILTER_COM, "FILTER_COM", "ProbedCOM"},
};

// The index of a fixed entry's menu id; -1 for any other id.
int FixedFilterIndex(int menuID)
{
    for (int k = 0; k < kFixedFilterCount; ++k)
        if (kFixedFilters[k].nMenuID == menuID)
            return k;
    // For example, 3202 gives 2, while a group's menu id gives -1, which sends IsFilterMatch on to
    // the groups.
    return -1;
}

// Callers take a text of length 0 to mean that the record has no such value.
CQDString PropertyText(CQDCfgNIFInfo* pNIFInfo, const char* path) { return pNIFInfo->GetPropertyValue(path).ToString(""); }

bool PropertyFlag(CQDCfgNIFInfo* pNIFInfo, const char* path) { return pNIFInfo->GetPropertyValue(path).ToBool(false); }

// The record's MAC goes through the same normalising as FindDeviceInfo's argument, so both
// spellings meet at one map key.
CQDString MACKeyOf(CQDCfgNIFInfo* pNIFInfo) { return QDNormalizeMACKey(PropertyText(pNIFInfo, "MACAddress")); }
} // namespace

CQDDeviceManager::CQDDeviceManager()
    : m_pConfigManager(nullptr)
    , m_pConfigMainWindowIF(nullptr)
    , m_nCurrentFilterMenuID(QDCFG_FILTER_ALL)
    , m_bFixFilterEnabled{false, false, false, false}
{
}

// Clear can raise, and an exception leaving a destructor would end the process, so failures are
// dropped here.
CQDDeviceManager::~CQDDeviceManager()
{
    QD_SILENT_BEGIN
    Clear();
    QD_SILENT_END
}

CQDCfgManagerBase* CQDDeviceManager::GetConfigManager() { return m_pConfigManager; }

// Null before Initialize and after Clear, so the callers in this class test the result before
// using it.
CQDConfigOptions* CQDDeviceManager::GetOptions()
{
    return m_pConfigManager != nullptr ? m_pConfigManager->GetOptions() : nullptr;
}

// ---- life cycle -------------------------------------------------------------------------------

bool CQDDeviceManager::Initialize(CQDCfgManagerBase* pConfigManager, IQDCfgWindowIF* pWindow, const char* folder,
                                  CQDMyDeviceGroupInfoList* pGroups)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDDeviceManager::Initialize(CQDCfgManagerBase* pConfigManager, "
                                   "IQDCfgWindowIF* pWindow, const char* folder, CQDMyDeviceGroupInfoList* pGroups)");
    QD_WRAP_BEGIN
    if (pConfigManager == nullptr || pWindow == nullptr || folder == nullptr || pGroups == nullptr ||
        pConfigManager->GetOptions() == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // Both pointers are set before the loading below: the My Devices manager receives this object
    // as its owner, and the owner methods reach the options store through m_pConfigManager.
    m_pConfigManager = pConfigManager;
    m_pConfigMainWindowIF = pWindow;
    m_nCurrentFilterMenuID = QDCFG_FILTER_ALL;
    for (int k = 0; k < kFixedFilterCount; ++k)
        m_bFixFilterEnabled[k] = k == 0;
    try
    {
        LoadUnicastInfoList(pConfigManager->GetOptions());
        m_MyDeviceManager.Initialize(this, folder, pGroups);
    }
    catch (...)
    {
        // A settings file that cannot be used leaves the manager as it was.
        m_pConfigManager = nullptr;
        m_pConfigMainWindowIF = nullptr;
        throw;
    }
    // The saved filter is kept as a group id, so it can be turned into a menu id only once the
    // groups are loaded. The window is not told here; RebuildFilterMenus selects the entry.
    m_nCurrentFilterMenuID = m_MyDeviceManager.GetSavedFilter();
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::Clear()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::Clear()");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The groups, the listed rows and the address index refer to device infos that
    // m_AllDeviceInfoMap owns, so they are all emptied before the loop deletes those objects.
    m_MyDeviceManager.Clear();
    m_DisplayDeviceInfoMap.clear();
    m_DisplayNIFList.RemoveAll();
    m_AddressIndex.Clear();
    for (auto& entry : m_AllDeviceInfoMap)
    {
        entry.second->Reset();
        delete entry.second;
    }
    m_AllDeviceInfoMap.clear();
    m_pConfigManager = nullptr;
    m_pConfigMainWindowIF = nullptr;
    for (int k = 0; k < kFixedFilterCount; ++k)
        m_bFixFilterEnabled[k] = k == 0;
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::Terminate() { Clear(); }

void CQDDeviceManager::LoadUnicastInfoList(CQDConfigOptions* pOptions)
{
    QD_WRAP_BEGIN
    if (pOptions == nullptr)
        return;
    // This list has its own lock, separate from m_AccessSync. Initialize arrives here with
    // m_AccessSync held, so code holding the list's lock must not go on to take m_AccessSync.
    CQDThreadLock lock(&m_UnicastInfoListSync);
    lock.Lock();
    pOptions->GetUnicastList(&m_UnicastInfoList);
    QD_WRAP_END(kModule, kFile)
}

CQDNIFList* CQDDeviceManager::GetDisplayNIFList() { return &m_DisplayNIFList; }

CQDNIFList* CQDDeviceManager::GetNIFList() { return GetDisplayNIFList(); }

CQDMyDeviceManager& CQDDeviceManager::GetMyDeviceManager() { return m_MyDeviceManager; }

int CQDDeviceManager::GetCurrentFilter()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    return m_nCurrentFilterMenuID;
}

// ---- device infos -----------------------------------------------------------------------------

CQDDeviceInfo* CQDDeviceManager::FindDeviceInfo(const char* mac, bool bCreate)
{
    QD_WRAP_BEGIN
    if (mac == nullptr)
        return nullptr;
    // Any spelling of a MAC may be passed in; one that normalises to nothing counts as no MAC,
    // even with bCreate.
    const CQDString key = QDNormalizeMACKey(CQDString(mac));
    if (key.GetLength() == 0)
        return nullptr;
    CQDThreadLock lock(&m_AccessSync);
    // Lookup and insertion share one hold, so two threads asking for the same new MAC get the same
    // device info. The pointer returned lasts only until the device info is deleted, so a caller
    // that needs it to stay holds m_AccessSync around the call and its use.
    lock.Lock();
    auto it = m_AllDeviceInfoMap.find(key);
    if (it != m_AllDeviceInfoMap.end())
        return it->second;
    if (!bCreate)
        return nullptr;
    CQDDeviceInfo* pDeviceInfo = QD_NEW(kModule, kFile, CQDDeviceInfo, this, key.GetBuffer());
    m_AllDeviceInfoMap[key] = pDeviceInfo;
    return pDeviceInfo;
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::DeleteDeviceInfo(const char* mac)
{
    QD_WRAP_BEGIN
    const CQDString key = QDNormalizeMACKey(CQDString(mac != nullptr ? mac : ""));
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    auto it = m_AllDeviceInfoMap.find(key);
    if (it == m_AllDeviceInfoMap.end())
        return;
    // The pointer is saved before the erase, which invalidates the iterator. The index and the
    // list let go of the device info before the delete. The window is not called here;
    // AfterGroupAction has its row removed through UpdateDeviceDisplay beforehand.
    CQDDeviceInfo* pDeviceInfo = it->second;
    m_AllDeviceInfoMap.erase(it);
    m_AddressIndex.Remove(pDeviceInfo);
    // A listed row is taken out of the list before it goes.
    if (m_DisplayDeviceInfoMap.erase(key) != 0)
        m_DisplayNIFList.Remove(pDeviceInfo);
    delete pDeviceInfo;
    QD_WRAP_END(kModule, kFile)
}

CQDDeviceInfo* CQDDeviceManager::AttachNIFInfo(CQDCfgNIFInfo* pNIFInfo)
{
    const CQDString mac = MACKeyOf(pNIFInfo);
    if (mac.GetLength() == 0)
        return nullptr;
    CQDDeviceInfo* pDeviceInfo = FindDeviceInfo(mac.GetBuffer(), true);
    if (pDeviceInfo != nullptr)
        pDeviceInfo->SetNIFInfo(pNIFInfo);
    return pDeviceInfo;
}

// ---- found devices ----------------------------------------------------------------------------

void CQDDeviceManager::OnDoneGetListInfo(CQDCfgNIFInfo* pNIFInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::OnDoneGetListInfo(CQDCfgNIFInfo* pNIFInfo)");
    QD_WRAP_BEGIN
    if (pNIFInfo == nullptr || !PropertyFlag(pNIFInfo, "DoneGetListInfo"))
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The window pointer is copied under the lock and used after the block, so the status bar call
    // does not run under this method's hold. That call is made even for a record without a MAC,
    // which skips the whole block.
    IQDCfgWindowIF* pWindow = nullptr;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        pWindow = m_pConfigMainWindowIF;
        if (CQDDeviceInfo* pDeviceInfo = AttachNIFInfo(pNIFInfo))
        {
            // Indexing lets later records at this address find this one. Joining a unicast group
            // may already list the row through AfterGroupAction; the display update stays last so
            // that the row is shown with its final group membership and doubling state.
            IndexAddress(pDeviceInfo);
            EnableFixedFilters(pNIFInfo);
            ApplyUnicastGroup(pNIFInfo);
            CheckDuplicateIP(pNIFInfo);
            m_MyDeviceManager.UpdateDeviceCache(pDeviceInfo);
            UpdateDeviceDisplay(pDeviceInfo);
        }
    }
    if (pWindow != nullptr)
        pWindow->SetStatusBarProbeStatus(true);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::AddOrUpdateDevice(CQDCfgNIFInfo* pNIFInfo, bool bUpdateCache)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::AddOrUpdateDevice(CQDCfgNIFInfo* pNIFInfo, bool bUpdateCache)");
    QD_WRAP_BEGIN
    if (pNIFInfo == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    const CQDString mac = MACKeyOf(pNIFInfo);
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // A record without a MAC key gives null here despite bCreate and is ignored quietly, whereas a
    // null record raises.
    CQDDeviceInfo* pDeviceInfo = FindDeviceInfo(mac.GetBuffer(), true);
    if (pDeviceInfo == nullptr)
        return;
    // A device info made anew here (the list was reset while the device rebooted) wraps the record
    // again, or the device would stay unlisted and unfound.
    if (pDeviceInfo->GetNIFInfo() == nullptr)
        pDeviceInfo->SetNIFInfo(pNIFInfo);
    // The device may come back at another address.
    IndexAddress(pDeviceInfo);
    if (bUpdateCache)
    {
        CheckDuplicateIP(pNIFInfo);
        m_MyDeviceManager.UpdateDeviceCache(pDeviceInfo);
    }
    UpdateDeviceDisplay(pDeviceInfo);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::EnableFixedFilters(CQDCfgNIFInfo* pNIFInfo)
{
    IQDCfgWindowIF* pWindow = m_pConfigMainWindowIF;
    // A record may carry several probed flags, so every route is checked, and one already in the
    // menu is skipped so that it is not added twice.
    for (int k = 1; k < kFixedFilterCount; ++k)
    {
        if (m_bFixFilterEnabled[k] || !PropertyFlag(pNIFInfo, kFixedFilters[k].szProbedFlag))
            continue;
        const CQDString text = m_pConfigManager->GetString(kFixedFilters[k].szStringID);
        // Finds the entry to insert ahead of, taking the nearest enabled later route. With only
        // COM enabled, a first network record has k = 1, passes over USB and gets 3203, so the
        // network entry lands before COM. With no later route enabled, the first group id is used,
        // and without groups the entry is appended.
        int before = -1;
        for (int later = k + 1; later < kFixedFilterCount && before == -1; ++later)
            if (m_bFixFilterEnabled[later])
                before = kFixedFilters[later].nMenuID;
        // The route entries stay ahead of the groups.
        if (before == -1 && m_MyDeviceManager.GetGroupCount() > 0)
            before = QD_MY_DEVICE_FIRST_MENU_ID;
        if (pWindow != nullptr)
        {
            if (before != -1)
                pWindow->InsertFilter(text.GetBuffer(), kFixedFilters[k].nMenuID, before);
            else
                pWindow->AddFilter(text.GetBuffer(), kFixedFilters[k].nMenuID);
        }
        m_bFixFilterEnabled[k] = true;
    }
}

void CQDDeviceManager::ApplyUnicastGroup(CQDCfgNIFInfo* pNIFInfo)
{
    if (!pNIFInfo->IsProbedByUnicastModule())
        return;
    const CQDString address = PropertyText(pNIFInfo, "IPAddress");
    const CQDString mac = MACKeyOf(pNIFInfo);
    if (address.GetLength() == 0)
        return;
    // The group id is copied out so that the list's lock is released before AddDeviceToGroupByID
    // takes m_AccessSync; holding both in that order could deadlock with a thread that holds
    // m_AccessSync and wants the list.
    CQDString groupID;
    {
        // The entry's group is taken and emptied in one step, so the device joins it once.
        CQDThreadLock lock(&m_UnicastInfoListSync);
        lock.Lock();
        CQDUnicastInfo* pInfo = m_UnicastInfoList.Find(address.GetBuffer());
        if (pInfo == nullptr || pInfo->GetGroupID().GetLength() == 0)
            return;
        groupID = pInfo->GetGroupID();
        pInfo->SetGroupID("");
    }
    AddDeviceToGroupByID(groupID.GetBuffer(), mac.GetBuffer());
    // Emptying the list entry alone would last only until LoadUnicastInfoList refills it from the
    // options, so the options are told as well.
    if (CQDConfigOptions* pOptions = GetOptions())
        pOptions->ClearUnicastMdID(address.GetBuffer());
}

void CQDDeviceManager::IndexAddress(CQDDeviceInfo* pDeviceInfo)
{
    // The address is copied out in the callback and indexed afterwards. It starts empty, so a
    // device info without a record is indexed under no address.
    CQDString address;
    pDeviceInfo->WithNIFInfo([&](CQDCfgNIFInfo* pNIFInfo) { address = PropertyText(pNIFInfo, "IPAddress"); });
    m_AddressIndex.Set(pDeviceInfo, address);
}

void CQDDeviceManager::CheckDuplicateIP(CQDCfgNIFInfo* pNIFInfo)
{
    const CQDString address = PropertyText(pNIFInfo, "IPAddress");
    bool bDuplicate = false;
    // Records without an address do not count as sharing one.
    if (address.GetLength() != 0)
    {
        std::vector<CQDDeviceInfo*> flagged;
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        // The index names the device infos last seen at the address; each record's own address
        // decides, as it may have changed since.
        for (CQDDeviceInfo* pDeviceInfo : m_AddressIndex.Find(address))
        {
            pDeviceInfo->WithNIFInfo([&](CQDCfgNIFInfo* pOther) {
                if (pOther == pNIFInfo || PropertyText(pOther, "IPAddress") != address)
                    return;
                // Set before the test for an existing flag: if two devices at the address are
                // already doubling and a third arrives, neither is flagged or shown again, yet the
                // third must still count as a duplicate.
                bDuplicate = true;
                if (pOther->IsDoubling())
                    return;
                pOther->SetDoubling(true);
                pOther->SetUnicast(false);
                // The row is only noted here and shown after the loop, because UpdateDeviceDisplay
                // can enter WithNIFInfo on the same device info again and calls the window.
                flagged.push_back(pDeviceInfo);
            });
        }
        // The rows are shown again in MAC order, as the devices are kept.
        std::sort(flagged.begin(), flagged.end(),
                  [](CQDDeviceInfo* a, CQDDeviceInfo* b) { return a->GetMACAddress() < b->GetMACAddress(); });
        for (CQDDeviceInfo* pDeviceInfo : flagged)
            UpdateDeviceDisplay(pDeviceInfo);
    }
    // Written in both cases, so a record that has moved to an address of its own loses its flag.
    // Its own row is not shown again here; OnDoneGetListInfo and AddOrUpdateDevice do that
    // afterwards.
    pNIFInfo->SetDoubling(bDuplicate);
    if (bDuplicate)
        pNIFInfo->SetUnicast(false);
}

// ---- the listed rows --------------------------------------------------------------------------

bool CQDDeviceManager::IsFilterMatch(CQDDeviceInfo* pDeviceInfo)
{
    int filter = QDCFG_FILTER_ALL;
    {
        CQDThreadLock lock(&m_AccessSync);
        lock.Lock();
        filter = m_nCurrentFilterMenuID;
    }
    const int fixed = FixedFilterIndex(filter);
    // "All" includes group members that have not been found, so a grouped device stays listed
    // while it has no record. The route filters below need a record with the matching flag.
    if (fixed == 0)
        return pDeviceInfo->IsFound() || pDeviceInfo->IsInGroup();
    if (fixed > 0)
    {
        bool bMatch = false;
        pDeviceInfo->WithNIFInfo(
            [&](CQDCfgNIFInfo* pNIFInfo) { bMatch = PropertyFlag(pNIFInfo, kFixedFilters[fixed].szProbedFlag); });
        return bMatch;
    }
    // Any other id is taken as a group's menu id. The group id is copied under the My Devices lock
    // and compared after it; if the group no longer exists, no device matches.
    CQDString groupID;
    {
        CQDThreadLock lock(&m_MyDeviceManager.GetAccessSync());
        lock.Lock();
        CQDMyDeviceManager::TGroupsByMenuID& groups = m_MyDeviceManager.GetGroupsByMenuID();
        auto it = groups.find(filter);
        if (it == groups.end())
            return false;
        groupID = it->second->GetID();
    }
    return pDeviceInfo->IsInGroupID(groupID);
}

// Compares whether the device should be listed with whether it is: both means refresh, only the
// first means append, only the second means remove, neither means nothing. The map and the list
// change before the window is called, and this method's hold is released first, though a caller
// such as SetFilter still keeps its own.
void CQDDeviceManager::UpdateDeviceDisplay(CQDDeviceInfo* pDeviceInfo)
{
    QD_WRAP_BEGIN
    if (pDeviceInfo == nullptr)
        return;
    const bool bMatch = IsFilterMatch(pDeviceInfo);
    const CQDString mac = pDeviceInfo->GetMACAddress();
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    IQDCfgWindowIF* pWindow = m_pConfigMainWindowIF;
    const bool bListed = m_DisplayDeviceInfoMap.count(mac) != 0;
    if (bMatch)
    {
        if (bListed)
        {
            lock.Unlock();
            if (pWindow != nullptr)
                pWindow->RefreshNIFInfo(pDeviceInfo);
            return;
        }
        // The count before Add is the new row's index: with three rows listed, the device goes in
        // at index 3.
        const int index = m_DisplayNIFList.GetCount();
        m_DisplayDeviceInfoMap[mac] = pDeviceInfo;
        m_DisplayNIFList.Add(pDeviceInfo);
        lock.Unlock();
        if (pWindow != nullptr)
            pWindow->InsertNIFInfo(index, pDeviceInfo, false);
        return;
    }
    if (!bListed)
        return;
    m_DisplayDeviceInfoMap.erase(mac);
    m_DisplayNIFList.Remove(pDeviceInfo);
    lock.Unlock();
    if (pWindow != nullptr)
        pWindow->RemoveNIFInfo(pDeviceInfo);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::UpdateDisplayedDevice(CQDDeviceInfo* pDeviceInfo)
{
    QD_WRAP_BEGIN
    if (pDeviceInfo == nullptr)
        return;
    CQDThreadLock lock(&m_AccessSync);
    // The lock stays held across the icon call, so the row cannot be unlisted or its device info
    // deleted between the check and the call.
    lock.Lock();
    if (m_pConfigMainWindowIF != nullptr && m_DisplayDeviceInfoMap.count(pDeviceInfo->GetMACAddress()) != 0)
        m_pConfigMainWindowIF->SetNIFIcon(pDeviceInfo, pDeviceInfo->GetState());
    QD_WRAP_END(kModule, kFile)
}

// ---- filters ----------------------------------------------------------------------------------

void CQDDeviceManager::SetFilter(int menuID, bool bForce)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::SetFilter(int menuID, bool bForce)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    IQDCfgWindowIF* pWindow = m_pConfigMainWindowIF;
    // Done before the early return, because RebuildFilterMenus has just made the menu anew and its
    // entry needs selecting even when the filter itself is unchanged.
    if (pWindow != nullptr)
        pWindow->SelectFilter(menuID);
    if (menuID == m_nCurrentFilterMenuID && !bForce)
        return;
    m_nCurrentFilterMenuID = menuID;
    if (pWindow != nullptr)
        pWindow->ClearNIFList();
    // With both containers empty, each matching device counts as unlisted and is inserted again,
    // in MAC key order from index 0. If the map kept its entries, UpdateDeviceDisplay would only
    // refresh rows that the window has just cleared.
    m_DisplayDeviceInfoMap.clear();
    m_DisplayNIFList.RemoveAll();
    for (auto& entry : m_AllDeviceInfoMap)
        UpdateDeviceDisplay(entry.second);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::RebuildFilterMenus(bool bForce)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::RebuildFilterMenus(bool bForce)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    IQDCfgWindowIF* pWindow = m_pConfigMainWindowIF;
    if (pWindow == nullptr || m_pConfigManager == nullptr)
        return;
    pWindow->DeleteAllFilter();
    // Stays "All" unless the current entry is put back below. If the current group has vanished,
    // 3200 differs from the stored filter, so SetFilter lists the devices again even without
    // bForce.
    int selected = QDCFG_FILTER_ALL;
    for (int k = 0; k < kFixedFilterCount; ++k)
    {
        if (!m_bFixFilterEnabled[k])
            continue;
        pWindow->AddFilter(m_pConfigManager->GetString(kFixedFilters[k].szStringID).GetBuffer(),
                           kFixedFilters[k].nMenuID);
        if (kFixedFilters[k].nMenuID == m_nCurrentFilterMenuID)
            selected = m_nCurrentFilterMenuID;
    }
    // The group entries are gathered under the My Devices lock and handed over after it.
    std::vector<std::pair<CQDString, int>> groups;
    {
        CQDThreadLock groupLock(&m_MyDeviceManager.GetAccessSync());
        groupLock.Lock();
        for (const auto& entry : m_MyDeviceManager.GetGroupsByMenuID())
            groups.emplace_back(entry.second->GetName(), entry.first);
    }
    for (const auto& group : groups)
    {
        pWindow->AddFilter(group.first.GetBuffer(), group.second);
        if (group.second == m_nCurrentFilterMenuID)
            selected = m_nCurrentFilterMenuID;
    }
    SetFilter(selected, bForce);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::ClearFoundDevices()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDDeviceManager::ClearFoundDevices()");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // A group filter survives the reset, since groups stay in the menu. A route filter does not:
    // with 3202 current and its entry deleted, the selection becomes 3200.
    int selected = m_nCurrentFilterMenuID;
    for (int k = 1; k < kFixedFilterCount; ++k)
    {
        if (!m_bFixFilterEnabled[k])
            continue;
        if (m_pConfigMainWindowIF != nullptr)
            m_pConfigMainWindowIF->DeleteFilter(kFixedFilters[k].nMenuID);
        m_bFixFilterEnabled[k] = false;
        if (kFixedFilters[k].nMenuID == m_nCurrentFilterMenuID)
            selected = QDCFG_FILTER_ALL;
    }
    m_DisplayDeviceInfoMap.clear();
    m_DisplayNIFList.RemoveAll();
    // No device info keeps a record.
    m_AddressIndex.Clear();
    for (auto it = m_AllDeviceInfoMap.begin(); it != m_AllDeviceInfoMap.end();)
    {
        CQDDeviceInfo* pDeviceInfo = it->second;
        // Every device info gives up its record, but group members stay in the map and remain
        // visible under "All" or their group. The others are erased, with the loop going on from
        // the iterator erase returns.
        pDeviceInfo->SetNIFInfo(nullptr);
        if (pDeviceInfo->IsInGroup())
        {
            ++it;
            continue;
        }
        it = m_AllDeviceInfoMap.erase(it);
        delete pDeviceInfo;
    }
    // Forced, because the selection is often unchanged, and the early return would then leave the
    // window's old rows in place after the list behind them was emptied.
    SetFilter(selected, true);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::ResetDevices() { ClearFoundDevices(); }

void CQDDeviceManager::SaveFilter()
{
    QD_WRAP_BEGIN
    m_MyDeviceManager.SaveFilter(GetCurrentFilter());
    QD_WRAP_END(kModule, kFile)
}

// ---- group actions ----------------------------------------------------------------------------
// Each holds m_AccessSync throughout, so that no device info the My Devices groups were handed is
// deleted while they use it.

CQDMyDeviceGroup* CQDDeviceManager::CreateGroup(const char* name, const char* mac)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDMyDeviceGroup* CQDDeviceManager::CreateGroup(const char* name, const char* mac)");
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    CQDMyDeviceGroup* pGroup = m_MyDeviceManager.CreateGroup(name, mac);
    if (pGroup == nullptr)
        return nullptr;
    // Menu id and name are read from the group itself under the My Devices lock, and the window is
    // called only after that lock is released.
    int menuID = -1;
    CQDString groupName;
    {
        CQDThreadLock groupLock(&m_MyDeviceManager.GetAccessSync());
        groupLock.Lock();
        menuID = pGroup->GetMenuID();
        groupName = pGroup->GetName();
    }
    AfterGroupAction(mac, false);
    if (m_pConfigMainWindowIF != nullptr)
        m_pConfigMainWindowIF->AddFilter(groupName.GetBuffer(), menuID);
    return pGroup;
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::AddDeviceToGroup(int menuID, const char* mac)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_MyDeviceManager.AddDeviceToGroup(menuID, mac);
    AfterGroupAction(mac, false);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::AddDeviceToGroupByID(const char* groupID, const char* mac)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_MyDeviceManager.AddDeviceToGroupByID(groupID, mac);
    AfterGroupAction(mac, false);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::RemoveDeviceFromGroup(int menuID, const char* mac)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_MyDeviceManager.RemoveDeviceFromGroup(menuID, mac);
    // Losing a group may leave the device with neither a record nor a group, so the removals ask
    // for a loose device info to be deleted; creating a group or adding to one passes false.
    AfterGroupAction(mac, true);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::RemoveDeviceFromAllGroups(const char* mac)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    m_MyDeviceManager.RemoveDeviceFromAllGroups(mac);
    AfterGroupAction(mac, true);
    QD_WRAP_END(kModule, kFile)
}

void CQDDeviceManager::AfterGroupAction(const char* mac, bool bDeleteLoose)
{
    // Null for an unknown MAC, which UpdateDeviceDisplay ignores. For a device that has become
    // loose, no filter matches, so its row leaves the window before the delete below.
    CQDDeviceInfo* pDeviceInfo = FindDeviceInfo(mac, false);
    UpdateDeviceDisplay(pDeviceInfo);
    // The marks come before a loose device info is deleted: the window may still have it selected.
    if (m_pConfigMainWindowIF != nullptr)
        UpdateGroupMarksNoFlag(m_pConfigMainWindowIF->GetSelectedNIFInfo());
    // A device that was not found and has just left its last group is deleted here, while a found
    // one stays and can still be listed under "All".
    if (bDeleteLoose && pDeviceInfo != nullptr && !pDeviceInfo->IsFound() && !pDeviceInfo->IsInGroup())
        DeleteDeviceInfo(pDeviceInfo->GetMACAddress().GetBuffer());
}

void CQDDeviceManager::ApplyGroupList(CQDMyDeviceGroupInfoList* pList)
{
    QD_SILENT_BEGIN
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The current filter is passed by address so that it can be adjusted together with the groups,
    // under the lock. Neither the menu nor the rows change until the caller runs
    // RebuildFilterMenus.
    m_MyDeviceManager.ApplyGroupList(pList, &m_nCurrentFilterMenuID);
    QD_SILENT_END
}

bool CQDDeviceManager::GetGroupFlag(const char* groupID) { return m_MyDeviceManager.GetGroupFlag(groupID); }

void CQDDeviceManager::UpdateGroupMarks(IQDNIFInfoIF* pRow) { SendGroupMarks(pRow, true); }

void CQDDeviceManager::UpdateGroupMarksNoFlag(IQDNIFInfoIF* pRow) { SendGroupMarks(pRow, false); }

void CQDDeviceManager::UpdateGroupMenus(IQDNIFInfoIF* pRow) { UpdateGroupMarksNoFlag(pRow); }

void CQDDeviceManager::SendGroupMarks(IQDNIFInfoIF* pRow, bool bFlag)
{
    QD_SILENT_BEGIN
    if (pRow == nullptr)
        return;
    // A device info knows its MAC even when its record is gone and its cache entry is empty.
    CQDDeviceInfo* pDeviceInfo = dynamic_cast<CQDDeviceInfo*>(pRow);
    // Other row types are looked up by their MAC text, without creating anything, so asking for
    // marks never adds a device.
    if (pDeviceInfo == nullptr)
        pDeviceInfo = FindDeviceInfo(pRow->GetValueString("MACAddress", false).GetBuffer(), false);
    if (pDeviceInfo == nullptr)
        return;
    // Holds an entry for every group, not just those the device is in, so the window can clear
    // marks as well as set them. It is filled under the My Devices lock and handed over after that
    // lock is released.
    QDCFG_GROUP_MENU_MAP marks;
    {
        CQDThreadLock groupLock(&m_MyDeviceManager.GetAccessSync());
        groupLock.Lock();
        for (const auto& entry : m_MyDeviceManager.GetGroupsByMenuID())
        {
            QDCFG_GROUP_MENU_INFO& mark = marks[entry.first];
            mark.strGroupName = entry.second->GetName();
            mark.nMenuID = entry.first;
            mark.bRegistered = pDeviceInfo->IsInGroupID(entry.second->GetID());
        }
    }
    if (IQDCfgWindowIF* pWindow = m_pConfigMainWindowIF)
        pWindow->SetGroupList(marks, bFlag);
    QD_SILENT_END
}

// ---- the owner of the groups ------------------------------------------------------------------

void CQDDeviceManager::GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    if (CQDConfigOptions* pOptions = GetOptions())
        pOptions->GetMyDeviceGroups(pList);
}

void CQDDeviceManager::SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList)
{
    if (CQDConfigOptions* pOptions = GetOptions())
    {
        // Group changes are written out at once by Save, while SetFilterSetting only updates the
        // options object.
        pOptions->SetMyDeviceGroups(pList);
        pOptions->Save();
    }
}

CQDString CQDDeviceManager::GetFilterSetting()
{
    CQDConfigOptions* pOptions = GetOptions();
    // Without an options store the result is empty, the same as for a saved fixed filter.
    return pOptions != nullptr ? pOptions->GetFilter() : CQDString();
}

void CQDDeviceManager::SetFilterSetting(const char* groupID)
{
    if (CQDConfigOptions* pOptions = GetOptions())
        pOptions->SetFilter(groupID);
}
