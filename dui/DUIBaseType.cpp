// QDDUI - dialog framework
// DUIBaseType: the base types of the dialog framework and the two free functions over them.
#include "DUIBaseType.h"

#include <cstring>

#include "QDByteArray.h"
#include "QDDateTime.h"
#include "QDIconvWrapper.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"

namespace
{
// Indexed by code.
constexpr const char* kBaseTypeNames[DUI_BASETYPE_COUNT] = {
    "SInt8",  "SInt16",    "SInt32",      "UInt8",       "UInt16",  "UInt32", "Double", "Decimal", "String",
    "AsciiString", "HexString", "IPv4Address", "IPv6Address", "Boolean", "Binary", "Date", "Time", "DateTime"};
} // namespace

int DUIGetBaseType(const char* name)
{
    if (name == nullptr)
        return DUI_BASETYPE_STRING;
    for (int code = 0; code < DUI_BASETYPE_COUNT; ++code)
    {
        if (std::strcmp(name, kBaseTypeNames[code]) == 0)
            return code;
    }
    return DUI_BASETYPE_STRING;
}

const char* DUIGetBaseTypeName(int baseType)
{
    if (baseType < 0 || baseType >= DUI_BASETYPE_COUNT)
        return kBaseTypeNames[DUI_BASETYPE_STRING];
    return kBaseTypeNames[baseType];
}

void DUIConvertVariant(int baseType, int charset, const CQDVariant& source, CQDVariant& destination)
{
    // Every value is taken from the source before the destination changes (they may be one).
    switch (baseType)
    {
    case DUI_BASETYPE_SINT8:
        destination.SetChar(source.ToChar(0));
        break;
    case DUI_BASETYPE_SINT16:
        destination.SetShort(source.ToShort(0));
        break;
    case DUI_BASETYPE_SINT32:
    case DUI_BASETYPE_DECIMAL:
        destination.SetLong(source.ToLong(0));
        break;
    case DUI_BASETYPE_UINT8:
        destination.SetByte(source.ToByte(0));
        break;
    case DUI_BASETYPE_UINT16:
        destination.SetUShort(source.ToUShort(0));
        break;
    case DUI_BASETYPE_UINT32:
        destination.SetULong(source.ToULong(0));
        break;
    case DUI_BASETYPE_DOUBLE:
        destination.SetDouble(source.ToDouble(0.0));
        break;
    case DUI_BASETYPE_STRING:
    case DUI_BASETYPE_ASCIISTRING:
        // A text already in UTF-8 goes over as it is; the conversion would only copy it twice.
        if (source.GetType() == QD_VT_STRING && source.GetString().GetCharset() == QD_CHARSET_UTF8)
            destination.SetString(source.GetString());
        else if (source.IsEmpty())
            destination.SetString(CQDString(QD_CHARSET_UTF8)); // what the conversion makes of no value
        else
            destination.SetString(source.ToString(nullptr).Convert(QD_CHARSET_UTF8));
        break;
    case DUI_BASETYPE_HEXSTRING:
        destination.SetString(source.ToString(nullptr).Convert(charset));
        break;
    case DUI_BASETYPE_IPV4ADDRESS:
        destination.SetSocketAddress(source.ToSocketAddress(nullptr));
        break;
    case DUI_BASETYPE_IPV6ADDRESS:
        break;
    case DUI_BASETYPE_BOOLEAN:
        destination.SetBool(source.ToBool(false));
        break;
    case DUI_BASETYPE_BINARY:
        destination.SetBinary(source.ToBinary(nullptr, 0));
        break;
    case DUI_BASETYPE_DATE:
    case DUI_BASETYPE_TIME:
    case DUI_BASETYPE_DATETIME:
        // A date-time keeps its value, time zone and time-of-day mark (emptying it would send an
        // edited date to the device as nothing).
        destination.SetDateTime(source.ToDateTime());
        break;
    default:
        destination.SetEmpty();
        break;
    }
}
