// fuzz - fuzz targets
// Text readers of values that arrive from devices, files and users: date and time (text and SNMP
// octet forms), MAC address, IPv4 and IPv6 text, GUID text and Base64. Each reads the input text;
// a value that reads is written out and must read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QDBase64.h"
#include "QDByteArray.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDGUIDUtility.h"
#include "QDIPAddressText.h"
#include "QDMACAddress.h"
#include "QDString.h"
#include "QDStringStream.h"

namespace
{

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

void DateTimes(const char* szText, const uint8_t* pData, size_t nSize)
{
    CQDDateTime value;
    if (value.FromString(szText))
    {
        // A year that is not a number reads as 65535, which the four-digit text form cannot hold.
        CQDDateTime again;
        Require(value.GetYear() > 9999 || again.FromString(value.ToString().GetBuffer()));
        const CQDByteArray bytes = value.ToBinary();
        CQDDateTime fromBytes;
        fromBytes.FromBinary(bytes.GetData(), bytes.GetSize());
    }
    for (const int nType : {QD_DATETIME_BINARY_TIME_ONLY, QD_DATETIME_BINARY_LOCAL, QD_DATETIME_BINARY_ZONED})
    {
        if (nSize < static_cast<size_t>(nType))
            break;
        CQDDateTime fromBytes;
        fromBytes.FromBinary(pData, nType);
        (void)fromBytes.ToString();
    }
}

void MACAddress(const char* szText)
{
    CQDMACAddress address;
    address.Parse(szText);
    CQDMACAddress again;
    again.Parse(address.ToString(":", false).GetBuffer());
    Require(std::memcmp(static_cast<const CQDMACAddress&>(address).GetBytes(),
                        static_cast<const CQDMACAddress&>(again).GetBytes(), CQDMACAddress::kSize) == 0);
}

void IPAddresses(const CQDString& text)
{
    uint32_t nValue = 0;
    if (QDTryIPv4StringToULong(text, nValue))
    {
        uint32_t nAgain = 0;
        Require(QDTryIPv4StringToULong(QDULongToIPv4String(nValue), nAgain) && nAgain == nValue);
    }
    try
    {
        (void)QDIPv4StringToULong(text);
    }
    catch (EQDException* pException)
    {
        pException->Delete();
    }
    CQDByteArray bytes;
    QDIPv6StringToBinary(text, bytes);
    if (bytes.GetSize() == 16)
    {
        CQDString strWritten;
        QDBinaryToIPv6String(bytes, strWritten);
        CQDByteArray again;
        QDIPv6StringToBinary(strWritten, again);
        Require(again == bytes);
    }
}

void GUID(const char* szText)
{
    QD_GUID guid;
    if (!CQDGUIDUtility::ParseGUIDString(szText, &guid))
        return;
    QD_GUID again;
    Require(CQDGUIDUtility::ParseGUIDString(CQDGUIDUtility::FormatGUIDString(guid, true, false).GetBuffer(), &again));
    Require(std::memcmp(&guid, &again, sizeof guid) == 0);
}

void Base64(const uint8_t* pData, size_t nSize)
{
    CQDStringStream in;
    in.GetString() = CQDString(pData, static_cast<int>(nSize), QD_CHARSET_UTF8);
    CQDStringStream out;
    if (!QDBase64Decode(&in, &out))
        return;
    // Decoded bytes encode to a text that decodes to the same bytes.
    const CQDString decoded = out.GetString();
    CQDStringStream plain;
    plain.GetString() = decoded;
    CQDStringStream encoded;
    QDBase64Encode(&plain, &encoded);
    CQDStringStream text;
    text.GetString() = encoded.GetString();
    CQDStringStream back;
    Require(QDBase64Decode(&text, &back));
    Require(back.GetString().GetLength() == decoded.GetLength() &&
            std::memcmp(back.GetString().GetBuffer(), decoded.GetBuffer(), decoded.GetLength()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The text readers take C texts: the input up to its first NUL.
    const std::string strText(reinterpret_cast<const char*>(pData), strnlen(reinterpret_cast<const char*>(pData), nSize));
    DateTimes(strText.c_str(), pData, nSize);
    MACAddress(strText.c_str());
    IPAddresses(CQDString(strText.c_str()));
    GUID(strText.c_str());
    Base64(pData, nSize);
    return 0;
}
