// QDConfig - configuration
// QDConfigManagerRequestsDevices: the search's reports, the device options and the My Devices and
// filter operations, forwarded to the device manager.
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "QDDeviceInfo.h"
#include "QDException.h"
#include "QDMyDeviceGroupInfoList.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";
} // namespace

// ---- the search's reports ---------------------------------------------------------------------

void CQDConfigManager::OnProbe(CQDCMNIFInfo* pNIFInfo, bool)
{
    RunOperation(__LINE__, [&] {
        auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo);
        // A reply merged into a record whose list information is still being read is no listed
        // device yet and no error: the record is reported again when its list information is in.
        if (pRecord != nullptr && !pRecord->GetPropertyValue("DoneGetListInfo").ToBool(false))
            return;
        // A record answers again in later searches: it is given the manager once.
        if (pRecord != nullptr && pRecord->GetConfigManager() != this)
            pRecord->SetConfigManager(this);
        m_DeviceManager.OnDoneGetListInfo(pRecord);
    });
}

void CQDConfigManager::TerminateDevices()
{
    QD_WRAP_BEGIN
    m_DeviceManager.Terminate();
    // The template check's record has its tree from the engine, which ends after this.
    m_DummyPropertyNIFInfo.ReleaseProperties();
    QD_WRAP_END(kModule, kFile)
}

CQDNIFList* CQDConfigManager::GetNIFList() { return m_DeviceManager.GetDisplayNIFList(); }

void CQDConfigManager::ApplyDeviceOptions()
{
    QD_WRAP_BEGIN
    m_DeviceManager.LoadUnicastInfoList(m_pOptions);
    if (m_bMyDeviceGroupChanged && m_pOptions != nullptr)
    {
        CQDMyDeviceGroupInfoList groups;
        m_pOptions->GetMyDeviceGroups(&groups);
        m_DeviceManager.ApplyGroupList(&groups);
        m_DeviceManager.RebuildFilterMenus(true);
        UpdateMenus();
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnDeviceManagerReset()
{
    QD_WRAP_BEGIN
    m_DeviceManager.RebuildFilterMenus(false);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::OnDeviceManagerSave()
{
    QD_WRAP_BEGIN
    m_DeviceManager.SaveFilter();
    QD_WRAP_END(kModule, kFile)
}

// ---- My Devices and filters -------------------------------------------------------------------

bool CQDConfigManager::GetSelectedMACAddress(CQDString& strMAC, IQDNIFInfoIF** ppRow)
{
    IQDNIFInfoIF* pRow = m_pMainWindowIF != nullptr ? m_pMainWindowIF->GetSelectedNIFInfo() : nullptr;
    if (ppRow != nullptr)
        *ppRow = pRow;
    if (pRow == nullptr)
        return false;
    // A device info knows its device by the MAC it is kept under.
    if (auto* pDevice = dynamic_cast<CQDDeviceInfo*>(pRow))
        strMAC = pDevice->GetMACAddress();
    else
        strMAC = pRow->GetValueString("MACAddress", false);
    return true;
}

template <class TFn>
void CQDConfigManager::WithSelectedDevice(TFn fn)
{
    QD_WRAP_BEGIN
    CQDString mac;
    IQDNIFInfoIF* pRow = nullptr;
    if (GetSelectedMACAddress(mac, &pRow))
        fn(mac.GetBuffer(), pRow);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::CreateGroup(const char* szGroupName)
{
    WithSelectedDevice([&](const char* szMAC, IQDNIFInfoIF*) { m_DeviceManager.CreateGroup(szGroupName, szMAC); });
}

void CQDConfigManager::AddDeviceToGroup(int nGroupID)
{
    WithSelectedDevice([&](const char* szMAC, IQDNIFInfoIF*) { m_DeviceManager.AddDeviceToGroup(nGroupID, szMAC); });
}

void CQDConfigManager::RemoveDeviceFromGroup(int nGroupID)
{
    WithSelectedDevice(
        [&](const char* szMAC, IQDNIFInfoIF*) { m_DeviceManager.RemoveDeviceFromGroup(nGroupID, szMAC); });
}

void CQDConfigManager::RemoveDeviceFromAllGroups()
{
    WithSelectedDevice([&](const char* szMAC, IQDNIFInfoIF*) { m_DeviceManager.RemoveDeviceFromAllGroups(szMAC); });
}

void CQDConfigManager::UpdateGroupMarks()
{
    WithSelectedDevice([&](const char*, IQDNIFInfoIF* pRow) { m_DeviceManager.UpdateGroupMarks(pRow); });
}

void CQDConfigManager::SetFilter(int nFilterID)
{
    QD_WRAP_BEGIN
    m_DeviceManager.SetFilter(nFilterID, false);
    QD_WRAP_END(kModule, kFile)
}
