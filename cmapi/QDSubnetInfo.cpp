// cmapi - module engine
// QDSubnetInfo: CQDSubnetInfo.
#include "QDSubnetInfo.h"

#include <cstdint>

#include "QDIPAddressText.h"

// Holds an address and a mask as unchecked text and parses them only when the broadcast address is
// asked for.
CQDSubnetInfo::CQDSubnetInfo() = default;

CQDSubnetInfo::CQDSubnetInfo(const CQDSubnetInfo& other) : m_strAddress(other.m_strAddress), m_strMask(other.m_strMask) {}

CQDSubnetInfo::~CQDSubnetInfo() = default;

CQDString& CQDSubnetInfo::GetAddress() { return m_strAddress; }

void CQDSubnetInfo::SetAddress(const char* address) { m_strAddress = address != nullptr ? address : ""; }

CQDString& CQDSubnetInfo::GetMask() { return m_strMask; }

void CQDSubnetInfo::SetMask(const char* mask) { m_strMask = mask != nullptr ? mask : ""; }

CQDSubnetInfo& CQDSubnetInfo::operator=(const CQDSubnetInfo& other)
{
    if (&other != this)
    {
        m_strAddress = other.m_strAddress;
        m_strMask = other.m_strMask;
    }
    return *this;
}

CQDString CQDSubnetInfo::GetMaskedAddress() const
{
    uint32_t address = 0;
    if (!QDTryIPv4StringToULong(m_strAddress, address))
        return CQDString("0.0.0.0");
    uint32_t mask = 0;
    if (QDTryIPv4StringToULong(m_strMask, mask))
        address |= ~mask;
    return QDULongToIPv4String(address);
}
