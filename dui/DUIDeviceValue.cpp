// QDDUI - dialog framework
// DUIDeviceValue: the text forms of device-information values.
#include "DUIDeviceValue.h"

#include <vector>

#include "DUIBaseType.h"
#include "QDByteArray.h"
#include "QDByteOrder.h"
#include "QDIconvWrapper.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"

namespace
{
// The byte width of a numeric base type, 0 for the others.
int NumericWidth(int baseType)
{
    // The width steers both directions: the formatter writes this many bytes as digits, and the
    // parser takes its numeric path only when it is above 0. A new numeric type needs an entry
    // here and a case in both switches, since the parser's numeric default reads a Double.
    switch (baseType)
    {
    case DUI_BASETYPE_SINT8:
    case DUI_BASETYPE_UINT8:
        return 1;
    case DUI_BASETYPE_SINT16:
    case DUI_BASETYPE_UINT16:
        return 2;
    case DUI_BASETYPE_SINT32:
    case DUI_BASETYPE_UINT32:
        return 4;
    case DUI_BASETYPE_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

void SetHex(CQDString& text, const unsigned char* bytes, int length)
{
    // With nothing to convert the text is left alone, so it stays empty as the formatter's first
    // step made it.
    if (length > 0)
        text.BinaryToHexString(bytes, length, false);
}

// A charset fit to tag a string with: a known one, else UTF-8.
int UsableCharset(int charset)
{
    // An empty charset name is taken as the sign of an unknown charset.
    return CQDIconvWrapper::GetCharsetName(charset).GetLength() != 0 ? charset : static_cast<int>(QD_CHARSET_UTF8);
}
} // namespace

void DUIFormatDeviceValue(int baseType, int charset, const CQDVariant& value, CQDString& text)
{
    text.Empty();
    // Leaving early keeps the conversion defaults out of the text: a missing UInt8 must not be
    // written as "00", which would read back as a real zero.
    if (value.IsEmpty())
        return;
    // Sized for the widest numeric type, Double. Narrower types fill only the front, and
    // NumericWidth at the end decides how many bytes become digits.
    unsigned char bytes[8] = {};
    switch (baseType)
    {
    case DUI_BASETYPE_SINT8:
        // The cast keeps the bit pattern, so -1 becomes the byte 255 and the text "ff".
        bytes[0] = static_cast<unsigned char>(value.ToChar(0));
        break;
    case DUI_BASETYPE_UINT8:
        bytes[0] = value.ToByte(0);
        break;
    case DUI_BASETYPE_SINT16:
        CQDByteOrder::SetInt16(value.ToShort(0), QD_BYTEORDER_BIG_ENDIAN, bytes);
        break;
    case DUI_BASETYPE_UINT16:
        // The high byte comes first whatever the machine's own order: 255 gives the bytes 00 ff
        // and the text "00ff".
        CQDByteOrder::SetUInt16(value.ToUShort(0), QD_BYTEORDER_BIG_ENDIAN, bytes);
        break;
    case DUI_BASETYPE_SINT32:
        CQDByteOrder::SetInt32(value.ToLong(0), QD_BYTEORDER_BIG_ENDIAN, bytes);
        break;
    case DUI_BASETYPE_UINT32:
        CQDByteOrder::SetUInt32(value.ToULong(0), QD_BYTEORDER_BIG_ENDIAN, bytes);
        break;
    case DUI_BASETYPE_DOUBLE:
        CQDByteOrder::SetDouble(value.ToDouble(0.0), QD_BYTEORDER_BIG_ENDIAN, bytes);
        break;
    case DUI_BASETYPE_DECIMAL:
    case DUI_BASETYPE_STRING:
    case DUI_BASETYPE_ASCIISTRING:
        text = value.ToString(nullptr);
        return;
    case DUI_BASETYPE_HEXSTRING: {
        // Byte data has its own length, so this case and Binary return before the fixed-width
        // conversion below the switch.
        const CQDByteArray data = value.ToBinary(nullptr, 0);
        SetHex(text, data.GetData(), data.GetSize());
        return;
    }
    case DUI_BASETYPE_IPV4ADDRESS:
        text = value.ToSocketAddress(nullptr).GetHost();
        return;
    case DUI_BASETYPE_BOOLEAN:
        text = value.ToBool(false) ? "1" : "0";
        return;
    case DUI_BASETYPE_BINARY: {
        const CQDByteArray data = value.ToBinary(nullptr, 0);
        SetHex(text, data.GetData(), data.GetSize());
        // The digits are ASCII: only a charset that keeps them readable may tag them.
        if (text.GetLength() != 0 && CQDIconvWrapper::GetCharSize(charset) == 1 &&
            CQDIconvWrapper::GetCharsetName(charset).GetLength() != 0)
            text.SetCharset(charset);
        return;
    }
    default:
        return;
    }
    SetHex(text, bytes, NumericWidth(baseType));
}

void DUIParseDeviceValue(int baseType, int charset, const char* text, bool bParse, CQDVariant& value)
{
    // Cleared before anything else, so that the early returns below leave an empty value and not
    // the caller's previous one.
    value.Clear();
    if (!bParse)
        return;
    const CQDString source(text == nullptr ? "" : text);
    const int width = NumericWidth(baseType);
    if (width > 0)
    {
        unsigned char decoded[8] = {};
        // The limit is the type's width, so the decoded bytes fit the buffer and n never exceeds
        // the width, which keeps the index in the copy loop from going negative.
        const int n = source.HexStringToBinary(decoded, width);
        if (n < 1)
            return;
        // Right-aligned with zero fill: nothing is read that was not decoded.
        unsigned char bytes[8] = {};
        // For UInt32 the text "1ff" decodes to 01 ff, so n is 2 and the bytes go to positions 2
        // and 3. The result 00 00 01 ff is 511.
        for (int i = 0; i < n; ++i)
            bytes[width - n + i] = decoded[i];
        switch (baseType)
        {
        case DUI_BASETYPE_SINT8:
            value.SetChar(static_cast<char>(bytes[0]));
            break;
        case DUI_BASETYPE_UINT8:
            value.SetByte(bytes[0]);
            break;
        case DUI_BASETYPE_SINT16:
            // The fill is zero and does not extend the sign: "ff" is read as 255, while -1 needs
            // the full "ffff".
            value.SetShort(CQDByteOrder::GetInt16(QD_BYTEORDER_BIG_ENDIAN, bytes));
            break;
        case DUI_BASETYPE_UINT16:
            value.SetUShort(CQDByteOrder::GetUInt16(QD_BYTEORDER_BIG_ENDIAN, bytes));
            break;
        case DUI_BASETYPE_SINT32:
            value.SetLong(CQDByteOrder::GetInt32(QD_BYTEORDER_BIG_ENDIAN, bytes));
            break;
        case DUI_BASETYPE_UINT32:
            value.SetULong(CQDByteOrder::GetUInt32(QD_BYTEORDER_BIG_ENDIAN, bytes));
            break;
        default:
            // Only Double gets here, as the other types with a non-zero width have their own case.
            value.SetDouble(CQDByteOrder::GetDouble(QD_BYTEORDER_BIG_ENDIAN, bytes));
            break;
        }
        return;
    }
    switch (baseType)
    {
    case DUI_BASETYPE_DECIMAL:
        value.SetLong(source.ToLong(0));
        break;
    case DUI_BASETYPE_STRING:
    case DUI_BASETYPE_ASCIISTRING:
        value.SetString(source);
        break;
    case DUI_BASETYPE_HEXSTRING: {
        // The extra byte keeps the vector from being empty, so data() gives a usable pointer even
        // when the text has no characters.
        std::vector<unsigned char> bytes(static_cast<size_t>(source.GetLength() / 2) + 1);
        const int n = source.HexStringToBinary(bytes.data(), source.GetLength() / 2);
        // When nothing was decoded an empty string is stored, unlike the numeric types, which
        // leave the value cleared.
        if (n > 0)
            value.SetString(CQDString(bytes.data(), n, UsableCharset(charset)));
        else
            value.SetString(CQDString());
        break;
    }
    case DUI_BASETYPE_IPV4ADDRESS: {
        CQDSocketAddress address;
        // Only the host is set, matching the formatter, which writes nothing but the host.
        address.SetHost(source.GetBuffer());
        value.SetSocketAddress(address);
        break;
    }
    case DUI_BASETYPE_BOOLEAN:
        value.SetBool(source.ToBool(false));
        break;
    case DUI_BASETYPE_BINARY: {
        std::vector<unsigned char> bytes(static_cast<size_t>(source.GetLength() / 2) + 1);
        const int n = source.HexStringToBinary(bytes.data(), static_cast<int>(bytes.size()));
        value.SetBinary(bytes.data(), n);
        break;
    }
    // Types without a text form keep the cleared value, just as the formatter gives them an empty
    // text.
    default:
        break;
    }
}
