// QDDUI tests
// DUIBaseTypeTest: base-type names and the conversion of a value to a base type's kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIBaseType.h"
#include "QDDateTime.h"
#include "QDIconvWrapper.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"

namespace
{
// Both directions are checked: name to code and code to name. The match is exact, so letter case
// and trailing blanks count.
TEST(DUIBaseTypeTest, NamesGiveTheirCodesExactly)
{
    // The index of a name is its code, so the order matters. A new base type needs its name at the
    // same place here, or the loop below, which runs to DUI_BASETYPE_COUNT, compares with the
    // wrong entry or reads past the array.
    const char* names[] = {"SInt8",  "SInt16",    "SInt32",      "UInt8",       "UInt16",  "UInt32",
                           "Double", "Decimal",   "String",      "AsciiString", "HexString", "IPv4Address",
                           "IPv6Address", "Boolean", "Binary", "Date",        "Time",    "DateTime"};
    for (int code = 0; code < DUI_BASETYPE_COUNT; ++code)
    {
        EXPECT_EQ(code, DUIGetBaseType(names[code])) << names[code];
        EXPECT_STREQ(names[code], DUIGetBaseTypeName(code));
    }
    // The lookup has no failure result: an empty, unknown or differently spelled name, and a null
    // pointer, all come back as String. A caller can't tell such a name from a real "String".
    for (const char* other : {"", "sint8", "UInt64", "Boolean "})
        EXPECT_EQ(DUI_BASETYPE_STRING, DUIGetBaseType(other)) << other;
    EXPECT_EQ(DUI_BASETYPE_STRING, DUIGetBaseType(nullptr));
}

struct ConvertRow
{
    const char* name;
    int baseType;
    CQDVariant source;
    int kind;
    // Expected ToString() result. An empty text means that the row checks the kind alone, as for
    // IPv4Address and Binary.
    std::string text;
};

CQDVariant Text(const char* text)
{
    CQDVariant v;
    v.SetString(CQDString(text));
    return v;
}

TEST(DUIBaseTypeTest, ConvertGivesTheKindOfTheBaseType)
{
    // Text that can't be read as the target still gives the target's kind, with zero or false as
    // its value: "abc" as SInt8 is 0, "maybe" as Boolean is false. Only a code outside the known
    // base types gives an empty variant.
    const std::vector<ConvertRow> rows = {
        {"SInt8 from text", DUI_BASETYPE_SINT8, Text("-3"), QD_VT_CHAR, "-3"},
        {"SInt8 from a word", DUI_BASETYPE_SINT8, Text("abc"), QD_VT_CHAR, "0"},
        {"SInt16", DUI_BASETYPE_SINT16, Text("-300"), QD_VT_SHORT, "-300"},
        {"SInt32", DUI_BASETYPE_SINT32, Text("70000"), QD_VT_LONG, "70000"},
        {"Decimal as SInt32", DUI_BASETYPE_DECIMAL, Text("12"), QD_VT_LONG, "12"},
        {"UInt8", DUI_BASETYPE_UINT8, Text("200"), QD_VT_BYTE, "200"},
        {"UInt16", DUI_BASETYPE_UINT16, Text("65535"), QD_VT_USHORT, "65535"},
        {"UInt32", DUI_BASETYPE_UINT32, Text("4000000000"), QD_VT_ULONG, "4000000000"},
        {"Double", DUI_BASETYPE_DOUBLE, Text("1.5"), QD_VT_DOUBLE, "1.5"},
        {"String", DUI_BASETYPE_STRING, Text("abc"), QD_VT_STRING, "abc"},
        {"AsciiString", DUI_BASETYPE_ASCIISTRING, Text("x"), QD_VT_STRING, "x"},
        {"Boolean", DUI_BASETYPE_BOOLEAN, Text("TRUE"), QD_VT_BOOL, "true"},
        {"Boolean from a word", DUI_BASETYPE_BOOLEAN, Text("maybe"), QD_VT_BOOL, "false"},
        {"IPv4Address", DUI_BASETYPE_IPV4ADDRESS, Text("192.168.0.7"), QD_VT_SOCKETADDRESS, ""},
        {"Binary", DUI_BASETYPE_BINARY, Text("ab"), QD_VT_BINARY, ""},
        {"unknown code", 99, Text("x"), QD_VT_EMPTY, ""},
        {"negative code", -1, Text("x"), QD_VT_EMPTY, ""},
    };
    for (const ConvertRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDVariant out;
        DUIConvertVariant(row.baseType, QD_CHARSET_UTF8, row.source, out);
        EXPECT_EQ(row.kind, out.GetType());
        if (!row.text.empty())
        {
            EXPECT_STREQ(row.text.c_str(), out.ToString(nullptr).GetBuffer());
        }
        // The same variant as source and destination gives the same.
        CQDVariant same = row.source;
        // With one variant as both arguments, the conversion must have finished reading the source
        // before it overwrites the destination.
        DUIConvertVariant(row.baseType, QD_CHARSET_UTF8, same, same);
        EXPECT_EQ(row.kind, same.GetType());
    }
}

// Takes a length and a charset, so the text may contain zero bytes, as UTF-16 text does.
CQDVariant Bytes(const void* data, int nBytes, int charset)
{
    CQDVariant v;
    v.SetString(CQDString(data, nBytes, charset));
    return v;
}

// Every source becomes a UTF-8 text with all its bytes, whatever its kind or charset; a UTF-8 text
// is taken over unchanged, a value left empty by the provider becomes an empty text.
TEST(DUIBaseTypeTest, StringTypesGiveUtf8TextsOfEverySource)
{
    // The UTF-16BE row holds 00 41 00 E9, two characters in four bytes; as UTF-8 they are the
    // three bytes 41 C3 A9.
    const struct
    {
        const char* name;
        CQDVariant source;
        std::string bytes;
    } rows[] = {
        {"UTF-8 text", Bytes("b\xC3\xA9", 3, QD_CHARSET_UTF8), "b\xC3\xA9"},
        {"UTF-16BE text", Bytes("\0A\0\xE9", 4, QD_CHARSET_UTF16BE), "A\xC3\xA9"},
        {"empty UTF-8 text", Bytes("", 0, QD_CHARSET_UTF8), ""},
        {"empty value", CQDVariant(), ""},
        {"number", [] { CQDVariant v; v.SetLong(-42); return v; }(), "-42"},
    };
    for (const auto& row : rows)
    {
        for (int baseType : {DUI_BASETYPE_STRING, DUI_BASETYPE_ASCIISTRING})
        {
            SCOPED_TRACE(std::string(row.name) + " as " + DUIGetBaseTypeName(baseType));
            CQDVariant out;
            // The old text and the cleared mark make the IsModify check below meaningful: the mark
            // can come only from the conversion, also where the new text is empty.
            out.SetString(CQDString("old"));
            out.ResetModify();
            // UTF-16BE is passed on purpose: String and AsciiString results stay UTF-8 whatever
            // charset the caller names, unlike HexString in the next test.
            DUIConvertVariant(baseType, QD_CHARSET_UTF16BE, row.source, out);
            ASSERT_EQ(QD_VT_STRING, out.GetType());
            EXPECT_EQ(QD_CHARSET_UTF8, out.GetString().GetCharset());
            // Built from pointer and length, so a stray byte at the end would show up as a
            // difference.
            EXPECT_EQ(row.bytes, std::string(out.GetString().GetBuffer(), out.GetString().GetLength()));
            EXPECT_TRUE(out.IsModify());
            // Converted in place, the same text again leaves the value unmodified.
            out.ResetModify();
            DUIConvertVariant(baseType, QD_CHARSET_UTF16BE, out, out);
            EXPECT_EQ(row.bytes, std::string(out.GetString().GetBuffer(), out.GetString().GetLength()));
            EXPECT_FALSE(out.IsModify());
        }
    }
}

TEST(DUIBaseTypeTest, SpecialCases)
{
    // IPv6Address leaves the destination alone.
    CQDVariant kept;
    // A long is a kind that no address conversion would produce, so kind and modify mark together
    // show that the destination was not touched.
    kept.SetLong(5);
    kept.ResetModify();
    DUIConvertVariant(DUI_BASETYPE_IPV6ADDRESS, QD_CHARSET_UTF8, Text("::1"), kept);
    EXPECT_EQ(QD_VT_LONG, kept.GetType());
    EXPECT_FALSE(kept.IsModify());

    // An empty destination made empty again stays unmodified.
    CQDVariant empty;
    // Code 50 belongs to no base type, so the result is empty. Emptying a variant that is already
    // empty must not count as a change.
    DUIConvertVariant(50, QD_CHARSET_UTF8, Text("x"), empty);
    EXPECT_FALSE(empty.IsModify());

    // Dates keep their value, time zone and time-of-day mark.
    CQDDateTime when;
    when.Set(2024, 2, 29, 13, 14, 15, 0);
    when.SetTimeZone(60);
    // The mark is set although the value has a full date. Converting to Date, Time or DateTime
    // must copy the whole value and neither cut off a part nor reset the mark.
    when.SetTimeOnly(true);
    CQDVariant date;
    date.SetDateTime(when);
    for (int type : {DUI_BASETYPE_DATE, DUI_BASETYPE_TIME, DUI_BASETYPE_DATETIME})
    {
        CQDVariant out;
        DUIConvertVariant(type, QD_CHARSET_UTF8, date, out);
        ASSERT_EQ(QD_VT_DATETIME, out.GetType());
        EXPECT_EQ(0, out.GetDateTime().Compare(when));
        EXPECT_TRUE(out.GetDateTime().HasTimeZone());
        EXPECT_EQ(60, out.GetDateTime().GetTimeZone());
        EXPECT_TRUE(out.GetDateTime().IsTimeOnly());
    }

    // HexString carries the data type's charset.
    CQDVariant hex;
    DUIConvertVariant(DUI_BASETYPE_HEXSTRING, QD_CHARSET_UTF16BE, Text("A"), hex);
    ASSERT_EQ(QD_VT_STRING, hex.GetType());
    EXPECT_EQ(QD_CHARSET_UTF16BE, hex.GetString().GetCharset());
    // GetLength counts bytes: "A" in UTF-16BE is 00 41, hence 2.
    EXPECT_EQ(2, hex.GetString().GetLength());
}
} // namespace
