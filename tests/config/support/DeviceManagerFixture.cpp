// config tests - support
// DeviceManagerFixture: CDeviceManagerFixture, a device manager over a started configuration manager.
#include "DeviceManagerFixture.h"

#include <algorithm>

#include "QDCMApi.h"
#include "QDMyDeviceGroup.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDThreadLock.h"
#include "QDVariant.h"
#include "NIFRecordTestSupport.h"

// Runs a device manager on top of the started configuration manager and feeds it records created
// by the engine. SetUp starts only the configuration manager; a test calls StartDevices itself and
// then reports records with Found. Listed, GroupID and Calls read back the rows, groups and window
// calls that result. Created records are tracked in m_Records until Destroy or TearDown deletes
// them. Record states live in a map behind a mutex, which both accessors take.
void CStateCfgManager::SetRecordState(CQDCMNIFInfo* pNIFInfo, int nState)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_States[pNIFInfo] = nState;
}

int CStateCfgManager::GetRecordState(CQDCMNIFInfo* pNIFInfo)
{
    std::lock_guard<std::mutex> lock(m_StateMutex);
    // Looks up without inserting, so asking about an unknown record yields 0 and leaves the map
    // unchanged.
    auto it = m_States.find(pNIFInfo);
    return it != m_States.end() ? it->second : 0;
}

CDeviceManagerFixture::CDeviceManagerFixture()
{
    // Replaces the manager the base constructor made, which is destroyed here. The window still
    // points to that one and must be given the new address.
    m_pManager = std::make_unique<CStateCfgManager>(m_Home.Join("Operate.log"));
    m_Window.SetManager(m_pManager.get());
}

void CDeviceManagerFixture::SetUp() { Start(); }

void CDeviceManagerFixture::TearDown()
{
    // The device manager lets go of its rows before their records are destroyed, and the
    // configuration manager, which the records point to, stops last.
    m_Devices.Clear();
    for (CQDCfgNIFInfo* pNIFInfo : m_Records)
        pNIFInfo->Destroy(false);
    m_Records.clear();
    Stop();
}

void CDeviceManagerFixture::StartDevices()
{
    CQDMyDeviceGroupInfoList groups;
    m_pOptions->GetMyDeviceGroups(&groups);
    ASSERT_TRUE(m_Devices.Initialize(m_pManager.get(), &m_Window, SettingsFolder().c_str(), &groups));
}

CQDCfgNIFInfo* CDeviceManagerFixture::Record(const SDeviceRecord& device)
{
    auto* pNIFInfo = static_cast<CQDCfgNIFInfo*>(m_pWrapper->GetApi()->NewTarget());
    // Tracked at once, so TearDown destroys the record even if the test ends early.
    m_Records.push_back(pNIFInfo);
    pNIFInfo->SetConfigManager(m_pManager.get());
    pNIFInfo->SetUnicast(true);
    pNIFInfo->SetProbedByUnicastModule(device.bUnicastModule);
    auto text = [&](const char* path, const std::string& value) {
        CQDVariant variant;
        variant.SetString(value.c_str(), QD_CHARSET_UTF8);
        pNIFInfo->SetPropertyValue(path, variant, true);
    };
    auto flag = [&](const char* path, bool value) {
        CQDVariant variant;
        variant.SetBool(value);
        pNIFInfo->SetPropertyValue(path, variant, true);
    };
    // An empty text leaves the property unset, which is different from setting it to an empty
    // string.
    if (!device.strMAC.empty())
        text("MACAddress", device.strMAC);
    if (!device.strIP.empty())
        text("IPAddress", device.strIP);
    // Flags are written only when true; a record with the default flags gets ProbedLAN and neither
    // of the other two.
    if (device.bLAN)
        flag("ProbedLAN", true);
    if (device.bUSB)
        flag("ProbedUSB", true);
    if (device.bCOM)
        flag("ProbedCOM", true);
    flag("DoneGetListInfo", true);
    // The list texts the row shows come from the record's list set.
    std::vector<TDeviceValue> values;
    // The addresses go in a second time as list values, under the same rule that an empty one is
    // left out.
    if (!device.strMAC.empty())
        values.emplace_back("MACAddress", "String", device.strMAC);
    if (!device.strIP.empty())
        values.emplace_back("IPAddress", "IPv4Address", device.strIP);
    SetListValues(pNIFInfo->GetListInfoSet(), values, device.vecTexts);
    return pNIFInfo;
}

CQDCfgNIFInfo* CDeviceManagerFixture::Found(const SDeviceRecord& device)
{
    CQDCfgNIFInfo* pNIFInfo = Record(device);
    m_Devices.OnDoneGetListInfo(pNIFInfo);
    return pNIFInfo;
}

void CDeviceManagerFixture::Destroy(CQDCfgNIFInfo* pNIFInfo)
{
    // Taken off the list first, so that TearDown does not destroy the same record again.
    m_Records.erase(std::remove(m_Records.begin(), m_Records.end(), pNIFInfo), m_Records.end());
    pNIFInfo->Destroy(false);
}

std::vector<std::string> CDeviceManagerFixture::Calls(const std::vector<std::string>& prefixes)
{
    std::vector<std::string> calls;
    for (const std::string& call : m_Window.GetCallTexts())
    {
        bool bWanted = prefixes.empty();
        // Matches the start of the call text: "Show" accepts "ShowDialog()", and a call shorter
        // than the prefix never matches.
        for (const std::string& prefix : prefixes)
            bWanted = bWanted || call.compare(0, prefix.size(), prefix) == 0;
        if (bWanted)
            calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> CDeviceManagerFixture::Listed()
{
    std::vector<std::string> macs;
    CQDNIFList* pList = m_Devices.GetDisplayNIFList();
    for (int i = 0; i < pList->GetCount(); ++i)
    {
        auto* pDeviceInfo = dynamic_cast<CQDDeviceInfo*>(pList->GetAt(i));
        // A row of another type gives "?" instead of being skipped, so positions and count still
        // agree with the list.
        macs.push_back(pDeviceInfo != nullptr ? pDeviceInfo->GetMACAddress().GetBuffer() : "?");
    }
    return macs;
}

std::string CDeviceManagerFixture::GroupID(int nMenuID)
{
    CQDMyDeviceManager& groups = m_Devices.GetMyDeviceManager();
    // The lock object is created first and locked by a separate call. The id is copied into the
    // returned string while the lock is still held.
    CQDThreadLock lock(&groups.GetAccessSync());
    lock.Lock();
    auto it = groups.GetGroupsByMenuID().find(nMenuID);
    return it != groups.GetGroupsByMenuID().end() ? it->second->GetID().GetBuffer() : std::string();
}
