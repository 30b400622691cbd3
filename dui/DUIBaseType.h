// QDDUI - dialog framework
// DUIBaseType: the base types of the dialog framework and the two free functions over them.
#pragma once

class CQDVariant;

// Base-type codes, as named in the definitions ("type", "base" attributes).
enum DUI_BASE_TYPE : int
{
    DUI_BASETYPE_SINT8 = 0,
    DUI_BASETYPE_SINT16 = 1,
    DUI_BASETYPE_SINT32 = 2,
    DUI_BASETYPE_UINT8 = 3,
    DUI_BASETYPE_UINT16 = 4,
    DUI_BASETYPE_UINT32 = 5,
    DUI_BASETYPE_DOUBLE = 6,
    DUI_BASETYPE_DECIMAL = 7,
    DUI_BASETYPE_STRING = 8,
    DUI_BASETYPE_ASCIISTRING = 9,
    DUI_BASETYPE_HEXSTRING = 10,
    DUI_BASETYPE_IPV4ADDRESS = 11,
    DUI_BASETYPE_IPV6ADDRESS = 12,
    DUI_BASETYPE_BOOLEAN = 13,
    DUI_BASETYPE_BINARY = 14,
    DUI_BASETYPE_DATE = 15,
    DUI_BASETYPE_TIME = 16,
    DUI_BASETYPE_DATETIME = 17,
    DUI_BASETYPE_COUNT = 18
};

// The code of a base-type name, compared exactly; unknown, empty and null names give
// DUI_BASETYPE_STRING.
int DUIGetBaseType(const char* name);
// The name of a code ("String" for an unknown code).
const char* DUIGetBaseTypeName(int baseType);

// destination = source converted to the variant kind of the base type: SInt8 char, SInt16 short,
// SInt32 and Decimal long, UInt8 byte, UInt16 ushort, UInt32 ulong, Double double (defaults 0),
// String and AsciiString the text in UTF-8, HexString the text in the given charset, IPv4Address
// a socket address, Boolean bool (default false), Binary the bytes; Date, Time and DateTime a
// date-time (time zone and time-of-day mark kept); IPv6Address leaves the destination as it was;
// any other code makes it empty. Source and destination may be one variant. Each setter marks the
// destination modified as the variant's setters do.
void DUIConvertVariant(int baseType, int charset, const CQDVariant& source, CQDVariant& destination);
