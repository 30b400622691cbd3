// QDConfig - configuration
// QDDeviceAddressIndex: CQDDeviceAddressIndex, the device infos by the "IPAddress" of the record
// each wraps.
#include "QDDeviceAddressIndex.h"

#include <algorithm>

// Keeps two maps in step: address text to the device infos entered there, and device info to the
// one address it is entered under. Set and Remove change both, so a device info sits in at most
// one bucket and is taken out without searching the others. Find reads only the first map and
// returns a copy of the bucket, empty for an unknown address.
std::string CQDDeviceAddressIndex::Key(const CQDString& address)
{
    return std::string(address.GetBuffer(), static_cast<size_t>(address.GetLength()));
}

void CQDDeviceAddressIndex::Set(CQDDeviceInfo* pDeviceInfo, const CQDString& address)
{
    std::string key = Key(address);
    auto it = m_AddressOf.find(pDeviceInfo);
    // An unchanged address returns early, so the device info keeps its place in the bucket's
    // order.
    if (it != m_AddressOf.end() && it->second == key)
        return;
    Remove(pDeviceInfo);
    if (key.empty())
        return;
    m_ByAddress[key].push_back(pDeviceInfo);
    m_AddressOf.emplace(pDeviceInfo, std::move(key));
}

void CQDDeviceAddressIndex::Remove(CQDDeviceInfo* pDeviceInfo)
{
    auto it = m_AddressOf.find(pDeviceInfo);
    if (it == m_AddressOf.end())
        return;
    auto bucket = m_ByAddress.find(it->second);
    if (bucket != m_ByAddress.end())
    {
        std::vector<CQDDeviceInfo*>& devices = bucket->second;
        devices.erase(std::remove(devices.begin(), devices.end(), pDeviceInfo), devices.end());
        // An emptied bucket is dropped, or the map would keep a key for each address left behind.
        if (devices.empty())
            m_ByAddress.erase(bucket);
    }
    m_AddressOf.erase(it);
}

void CQDDeviceAddressIndex::Clear()
{
    m_ByAddress.clear();
    m_AddressOf.clear();
}

std::vector<CQDDeviceInfo*> CQDDeviceAddressIndex::Find(const CQDString& address) const
{
    auto it = m_ByAddress.find(Key(address));
    return it != m_ByAddress.end() ? it->second : std::vector<CQDDeviceInfo*>();
}
