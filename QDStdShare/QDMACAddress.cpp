// QDStdShare - base library
// QDMACAddress: CQDMACAddress, a six-byte MAC address with parsing from and formatting to text.
#include "QDMACAddress.h"

#include <cstring>

// Keeps a MAC address as six raw bytes and converts it from and to hexadecimal text. The
// constructors fill the bytes by a copy or through Clear, SetBytes or Parse, so none of them
// starts out undefined.
CQDMACAddress::CQDMACAddress() { Clear(); }

CQDMACAddress::CQDMACAddress(const CQDMACAddress& other) { std::memcpy(m_byAddress, other.m_byAddress, kSize); }

CQDMACAddress::CQDMACAddress(const unsigned char* bytes) { SetBytes(bytes); }

CQDMACAddress::CQDMACAddress(const char* text) { Parse(text); }

CQDMACAddress::~CQDMACAddress() = default;

CQDMACAddress& CQDMACAddress::operator=(const CQDMACAddress& other)
{
    // memmove permits overlap, so assigning an address to itself is harmless.
    std::memmove(m_byAddress, other.m_byAddress, kSize);
    return *this;
}

void CQDMACAddress::Clear() { std::memset(m_byAddress, 0, kSize); }

bool CQDMACAddress::IsEmpty() const
{
    for (unsigned char byte : m_byAddress)
    {
        if (byte != 0)
            return false;
    }
    return true;
}

void CQDMACAddress::Parse(const char* text)
{
    Clear();
    if (text == nullptr)
        return;
    CQDString digits(text, QD_CHARSET_UTF8);
    digits.Replace(":", "");
    digits.Replace("-", "");
    // Both separators are gone by now, so "00:1A-2b" arrives as "001A2b". With fewer than twelve
    // digits the remaining bytes keep the zeros from Clear.
    digits.HexStringToBinary(m_byAddress, kSize);
}

void CQDMACAddress::SetBytes(const unsigned char* bytes)
{
    if (bytes == nullptr)
        Clear();
    else
        std::memmove(m_byAddress, bytes, kSize);
}

CQDString CQDMACAddress::ToString(const char* separator, bool upper) const
{
    CQDString result;
    for (int i = 0; i < kSize; ++i)
    {
        // The separator goes before each pair but the first: ":" gives 17 characters, NULL gives
        // 12.
        if (separator != nullptr && i > 0)
            result += separator;
        CQDString pair;
        pair.ByteToHexString(m_byAddress[i], upper);
        result += pair;
    }
    return result;
}

unsigned char* CQDMACAddress::GetBytes() { return m_byAddress; }
