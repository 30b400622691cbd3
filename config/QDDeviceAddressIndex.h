// QDConfig - configuration
// QDDeviceAddressIndex: CQDDeviceAddressIndex, the device infos by the "IPAddress" of the record
// each wraps.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "QDString.h"

class CQDDeviceInfo;

// CQDDeviceAddressIndex: which device infos wrapped a record at an address when the device manager
// last looked, so that the duplicate-address check asks only those. A record's address can change
// without the index knowing (a record leaves its device info, a device moves): entries are hints,
// and the caller checks each candidate's record again. No lock of its own: the device manager's
// m_AccessSync guards it.
class CQDDeviceAddressIndex
{
public:
    // The device info is found at the address from now on, and no longer at its earlier one; an
    // empty address takes it out of the index.
    void Set(CQDDeviceInfo* pDeviceInfo, const CQDString& address);
    void Remove(CQDDeviceInfo* pDeviceInfo);
    void Clear();
    // The device infos entered at the address, in the order they were entered there.
    std::vector<CQDDeviceInfo*> Find(const CQDString& address) const;

private:
    static std::string Key(const CQDString& address);

    std::unordered_map<std::string, std::vector<CQDDeviceInfo*>> m_ByAddress;
    std::unordered_map<CQDDeviceInfo*, std::string> m_AddressOf;
};
