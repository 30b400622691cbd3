// QDStdShare - base library
// QDMACAddress: CQDMACAddress, a six-byte MAC address with parsing from and formatting to text.
#pragma once

#include "QDString.h"

// CQDMACAddress: six bytes in wire order (the first byte is the first one written in text).
// A new address is all zero. The order of the virtual operations is fixed.
class CQDMACAddress
{
public:
    static constexpr int kSize = 6;

    CQDMACAddress();
    CQDMACAddress(const CQDMACAddress& other);
    // Copies six bytes from bytes (NULL gives zeros).
    explicit CQDMACAddress(const unsigned char* bytes);
    // Parse of the text.
    explicit CQDMACAddress(const char* text);
    virtual ~CQDMACAddress();

    virtual CQDMACAddress& operator=(const CQDMACAddress& other);
    // Six zero bytes.
    virtual void Clear();
    // True when all six bytes are zero.
    virtual bool IsEmpty() const;
    // Reads hexadecimal digits into the six bytes after removing every ":" and "-": the bytes
    // are zeroed first, an odd number of digits gets a leading "0", and a character that is not
    // a hexadecimal digit ends the conversion (the bytes read so far stay). Reports nothing.
    virtual void Parse(const char* text);
    // Copies six bytes from bytes (NULL gives zeros).
    virtual void SetBytes(const unsigned char* bytes);
    // Two hexadecimal digits per byte, joined by separator (none when NULL).
    virtual CQDString ToString(const char* separator, bool upper) const;
    // The six bytes themselves.
    virtual unsigned char* GetBytes();

    const unsigned char* GetBytes() const { return m_byAddress; }

private:
    unsigned char m_byAddress[kSize];
};
