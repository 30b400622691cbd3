// QDConfig - configuration
// QDDeviceManager: CQDDeviceManager, which devices the main window lists, the filter menu and the
// My Devices groups kept consistent with each other.
#pragma once

#include <map>

#include "QDDeviceAddressIndex.h"
#include "QDDeviceInfo.h"
#include "QDMyDeviceManager.h"
#include "QDMyDeviceOwnerIF.h"
#include "QDNIFList.h"
#include "QDString.h"
#include "QDThreadSync.h"
#include "QDUnicastInfoList.h"

class CQDCfgManagerBase;
class CQDCfgNIFInfo;
class CQDConfigOptions;
class CQDMyDeviceGroup;
class CQDMyDeviceGroupInfoList;
class IQDCfgWindowIF;

// Menu ids of the fixed filter entries (the groups follow from QD_MY_DEVICE_FIRST_MENU_ID).
constexpr int QDCFG_FILTER_ALL = 3200;
constexpr int QDCFG_FILTER_NETWORK = 3201;
constexpr int QDCFG_FILTER_USB = 3202;
constexpr int QDCFG_FILTER_COM = 3203;

// CQDDeviceManager: one device info per known MAC (the MAC key form of QDMACKey.h), the devices
// the current filter lets through in list order, the unicast search list with the groups its
// addresses join, and the My Devices groups. Every operation may be called from any task thread.
// Lock order: m_AccessSync, the My Devices lock, the caches' lock, a device info's lock, a
// record's target lock. The window is called with m_AccessSync held where noted.
class CQDDeviceManager : public IQDMyDeviceOwnerIF
{
public:
    CQDDeviceManager();
    CQDDeviceManager(const CQDDeviceManager&) = delete;
    CQDDeviceManager& operator=(const CQDDeviceManager&) = delete;
    // Runs Clear.
    ~CQDDeviceManager() override;

    virtual CQDCfgManagerBase* GetConfigManager();
    // The group exists and holds at least one device.
    virtual bool GetGroupFlag(const char* groupID);
    // The options keep the id of the group whose menu id is the current filter (empty for a fixed
    // filter).
    virtual void SaveFilter();

    // Null arguments, or a manager without an options store, raise EQDInvalidParamException. A
    // settings file that cannot be used is kept aside and started empty
    // (GetMyDeviceManager().GetBrokenCopies()); one that cannot even be copied raises its
    // EQDOpenException. True once initialised.
    bool Initialize(CQDCfgManagerBase* pConfigManager, IQDCfgWindowIF* pWindow, const char* folder,
                    CQDMyDeviceGroupInfoList* pGroups);
    // Termination: the groups released and their files closed, every device info deleted.
    void Clear();
    // The same as Clear.
    void Terminate();
    // Refills the unicast list from the options; null is ignored.
    void LoadUnicastInfoList(CQDConfigOptions* pOptions);
    // The listed rows in list order; guarded by the manager's operations.
    CQDNIFList* GetDisplayNIFList();
    CQDNIFList* GetNIFList();

    // The device info of the MAC; null for a null or empty MAC, or an unknown one unless bCreate.
    CQDDeviceInfo* FindDeviceInfo(const char* mac, bool bCreate) override;
    void DeleteDeviceInfo(const char* mac);

    // A found device has its list information: its device info (made when new) takes the record,
    // the fixed filters, the unicast group, the address doubling and the cache follow, and the row
    // is listed or refreshed. A null record, or one whose "DoneGetListInfo" is not set, raises
    // EQDInvalidParamException.
    void OnDoneGetListInfo(CQDCfgNIFInfo* pNIFInfo);
    // After reboot polling; with bUpdateCache the doubling and the cache are checked again. A null
    // record raises EQDInvalidParamException.
    void AddOrUpdateDevice(CQDCfgNIFInfo* pNIFInfo, bool bUpdateCache);
    // Lists, refreshes or removes the row as the current filter decides; null is ignored.
    void UpdateDeviceDisplay(CQDDeviceInfo* pDeviceInfo);
    // A listed row's icon follows its state.
    void UpdateDisplayedDevice(CQDDeviceInfo* pDeviceInfo);

    // Selects the entry; unless it is the current one and not forced, lists the devices again.
    void SetFilter(int menuID, bool bForce);
    // The filter menu again from the enabled fixed entries and the groups; a vanished current
    // entry falls back to "All".
    void RebuildFilterMenus(bool bForce);
    // Before a new search: the route entries leave the menu, every device info leaves its record,
    // those in no group are deleted, and the filter is applied again.
    void ClearFoundDevices();
    // The same as ClearFoundDevices.
    void ResetDevices();
    virtual int GetCurrentFilter();

    // ---- group actions (the MAC is the selected device's); each refreshes the selected row's marks
    // A new group holding the device, with its filter entry; null when no menu id is free.
    CQDMyDeviceGroup* CreateGroup(const char* name, const char* mac);
    void AddDeviceToGroup(int menuID, const char* mac);
    void AddDeviceToGroupByID(const char* groupID, const char* mac);
    // A device that is then neither found nor in a group is deleted.
    void RemoveDeviceFromGroup(int menuID, const char* mac);
    void RemoveDeviceFromAllGroups(const char* mac);
    // The groups as the list names and orders them; the caller rebuilds the filter menu. Failures
    // are dropped.
    void ApplyGroupList(CQDMyDeviceGroupInfoList* pList);
    // The window learns which groups the row's device is in (flag true / false); failures are
    // dropped. A null row, or one without a device info, changes nothing.
    void UpdateGroupMarks(IQDNIFInfoIF* pRow);
    void UpdateGroupMarksNoFlag(IQDNIFInfoIF* pRow);
    // The same as UpdateGroupMarksNoFlag.
    void UpdateGroupMenus(IQDNIFInfoIF* pRow);
    CQDMyDeviceManager& GetMyDeviceManager();

    // ---- the owner of the My Devices groups: the options store behind the configuration manager
    void GetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) override;
    void SetMyDeviceGroups(CQDMyDeviceGroupInfoList* pList) override;
    CQDString GetFilterSetting() override;
    void SetFilterSetting(const char* groupID) override;

protected:
    // The current filter lets the device through.
    bool IsFilterMatch(CQDDeviceInfo* pDeviceInfo);
    // The device info of the record's MAC takes the record; null without a MAC.
    CQDDeviceInfo* AttachNIFInfo(CQDCfgNIFInfo* pNIFInfo);
    // The route entries the record is found on join the menu ahead of later ones and the groups.
    void EnableFixedFilters(CQDCfgNIFInfo* pNIFInfo);
    // A record found at a unicast address that carries a group joins it, once.
    void ApplyUnicastGroup(CQDCfgNIFInfo* pNIFInfo);
    // The device info is found in the address index at its record's "IPAddress" (nowhere without
    // a record or an address).
    void IndexAddress(CQDDeviceInfo* pDeviceInfo);
    // Records sharing an "IPAddress" are all flagged as doubling and lose their unicast flag; the
    // address index gives the candidates.
    void CheckDuplicateIP(CQDCfgNIFInfo* pNIFInfo);
    void SendGroupMarks(IQDNIFInfoIF* pRow, bool bFlag);
    // After a group action: the row again, a device neither found nor grouped deleted with
    // bDeleteLoose, the selected row's marks.
    void AfterGroupAction(const char* mac, bool bDeleteLoose);
    CQDConfigOptions* GetOptions();

    CQDCfgManagerBase* m_pConfigManager;
    IQDCfgWindowIF* m_pConfigMainWindowIF;
    CQDMyDeviceManager m_MyDeviceManager;
    std::map<CQDString, CQDDeviceInfo*> m_AllDeviceInfoMap;
    std::map<CQDString, CQDDeviceInfo*> m_DisplayDeviceInfoMap;
    // The device infos of m_AllDeviceInfoMap by their records' addresses, refreshed whenever a
    // record reaches the manager; guarded by m_AccessSync.
    CQDDeviceAddressIndex m_AddressIndex;
    CQDNIFList m_DisplayNIFList;
    CQDThreadSync m_AccessSync;
    CQDUnicastInfoList m_UnicastInfoList;
    CQDThreadSync m_UnicastInfoListSync;
    int m_nCurrentFilterMenuID;
    bool m_bFixFilterEnabled[4];
};
