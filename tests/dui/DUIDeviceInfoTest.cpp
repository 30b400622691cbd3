// QDDUI tests
// DUIDeviceInfoTest: the text forms of device values and the device-information items reading and
// writing their elements.
#include <gtest/gtest.h>

#include <memory>

#include "DUIBaseType.h"
#include "DUIDeviceInfo.h"
#include "DUIDeviceInfoCollection.h"
#include "DUIDeviceValue.h"
#include "DUIIODataIF.h"
#include "QDByteArray.h"
#include "QDIconvWrapper.h"
#include "QDSocketAddress.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DUITestSupport.h"

namespace
{
CQDVariant Real(double v)
{
    CQDVariant x;
    x.SetDouble(v);
    return x;
}
CQDVariant Str(const char* v)
{
    CQDVariant x;
    x.SetString(CQDString(v));
    return x;
}
CQDVariant Bool(bool v)
{
    CQDVariant x;
    x.SetBool(v);
    return x;
}

// "kind:text" of a value.
std::string Show(const CQDVariant& v)
{
    // The leading number is the value's type code, so a comparison catches a wrong type as well as
    // a wrong value: fffe read as UInt16 shows as 5:65534, and as SInt16 it shows as 4:-2. An
    // empty value shows as 0: with nothing after it.
    return std::to_string(v.GetType()) + ":" + v.ToString(nullptr).GetBuffer();
}

struct ParseRow
{
    const char* name;
    int baseType;
    const char* text;
    // Compared as a prefix of what Show returns, so a row may give just the type part, as the
    // Binary row does with 15:.
    std::string expected;
};

TEST(DUIDeviceInfoTest, ParsingTextForms)
{
    // Numeric text is hex, cut or right-aligned to the width of the type: 12345678 as UInt16 stops
    // after four digits, and 0x1234 is 4660. Signed types use two's complement, so fffe is 65534 -
    // 65536 = -2. A Double is the 64-bit IEEE 754 pattern. Numeric text without usable digits
    // leaves the value empty, while Decimal falls back to 0, Boolean to false and HexString to an
    // empty string.
    const std::vector<ParseRow> rows = {
        {"UInt16 fffe", DUI_BASETYPE_UINT16, "fffe", "5:65534"},
        {"SInt16 fffe", DUI_BASETYPE_SINT16, "fffe", "4:-2"},
        {"UInt32 0000000a", DUI_BASETYPE_UINT32, "0000000a", "9:10"},
        {"SInt8 ff", DUI_BASETYPE_SINT8, "ff", "2:-1"},
        {"UInt8 upper case", DUI_BASETYPE_UINT8, "FF", "3:255"},
        {"Double 1.5", DUI_BASETYPE_DOUBLE, "3ff8000000000000", "13:1.5"},
        {"short text right-aligned", DUI_BASETYPE_UINT16, "ff", "5:255"},
        {"odd digit count", DUI_BASETYPE_UINT16, "fff", "5:4095"},
        {"0x prefix", DUI_BASETYPE_SINT32, "0x10", "8:16"},
        {"longer text stops at the width", DUI_BASETYPE_UINT16, "12345678", "5:4660"},
        {"0x alone", DUI_BASETYPE_UINT16, "0x", "0:"},
        {"empty numeric", DUI_BASETYPE_SINT32, "", "0:"},
        {"malformed hex", DUI_BASETYPE_UINT32, "zz", "0:"},
        {"Decimal", DUI_BASETYPE_DECIMAL, "-42", "8:-42"},
        {"Decimal not numeric", DUI_BASETYPE_DECIMAL, "4x", "8:0"},
        {"String", DUI_BASETYPE_STRING, "caf\xC3\xA9", "14:caf\xC3\xA9"},
        {"AsciiString", DUI_BASETYPE_ASCIISTRING, "abc", "14:abc"},
        {"HexString", DUI_BASETYPE_HEXSTRING, "414243", "14:ABC"},
        {"HexString empty", DUI_BASETYPE_HEXSTRING, "", "14:"},
        {"HexString one digit", DUI_BASETYPE_HEXSTRING, "4", "14:"},
        {"Boolean True", DUI_BASETYPE_BOOLEAN, "True", "1:true"},
        {"Boolean 0", DUI_BASETYPE_BOOLEAN, "0", "1:false"},
        {"Boolean empty", DUI_BASETYPE_BOOLEAN, "", "1:false"},
        {"Binary", DUI_BASETYPE_BINARY, "0a0b", "15:"},
        {"IPv6Address has no form", DUI_BASETYPE_IPV6ADDRESS, "::1", "0:"},
        {"DateTime has no form", DUI_BASETYPE_DATETIME, "2024", "0:"},
        {"unknown code", 77, "x", "0:"},
    };
    for (const ParseRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts filled, so a row that expects 0: proves that the parse emptied the value and did
        // not just leave it alone.
        CQDVariant value = LongValue(9);
        DUIParseDeviceValue(row.baseType, QD_CHARSET_UTF8, row.text, true, value);
        const std::string shown = Show(value);
        // The expected text of this row stops after the type code, so the size is what shows that
        // the four digits 0a0b became two bytes.
        if (row.baseType == DUI_BASETYPE_BINARY)
        {
            EXPECT_EQ(2, value.GetSize());
        }
        EXPECT_EQ(row.expected, shown.substr(0, row.expected.size()));
        // A value left empty by the parse must not carry the modified mark either. For the other
        // rows the condition is false from the start and checks nothing.
        EXPECT_FALSE(row.expected == "0:" && value.IsModify());
    }
    // With false as the fourth argument the text is ignored and the old value is still cleared.
    // Both keeping the old 1 and parsing 01 would leave a filled value and fail here.
    CQDVariant untouched = LongValue(1);
    DUIParseDeviceValue(DUI_BASETYPE_UINT8, QD_CHARSET_UTF8, "01", false, untouched);
    EXPECT_TRUE(untouched.IsEmpty());
    CQDVariant address;
    DUIParseDeviceValue(DUI_BASETYPE_IPV4ADDRESS, QD_CHARSET_UTF8, "10.0.0.9", true, address);
    ASSERT_EQ(QD_VT_SOCKETADDRESS, address.GetType());
    EXPECT_STREQ("10.0.0.9", address.GetSocketAddress().GetHost().GetBuffer());
    CQDVariant wide;
    // The digits are the bytes 00 41 00 42, which are two UTF-16BE units. The string keeps that
    // charset, and the conversion to UTF-8 gives AB.
    DUIParseDeviceValue(DUI_BASETYPE_HEXSTRING, QD_CHARSET_UTF16BE, "00410042", true, wide);
    EXPECT_EQ(QD_CHARSET_UTF16BE, wide.GetString().GetCharset());
    EXPECT_STREQ("AB", wide.GetString().Convert(QD_CHARSET_UTF8).GetBuffer());
}

struct FormatRow
{
    const char* name;
    int baseType;
    CQDVariant value;
    // Compared in full, so padding and letter case count: 10 is 0a as UInt8 and 0000000a as
    // UInt32.
    const char* text;
};

TEST(DUIDeviceInfoTest, FormattingTextForms)
{
    CQDVariant binary;
    const unsigned char bytes[] = {0x00, 0xab, 0x10};
    // The zero byte in front shows that the length comes from the count 3 and that no byte is
    // taken as a terminator: all six digits, 00ab10, must appear.
    binary.SetBinary(bytes, 3);
    CQDVariant address;
    address.SetSocketAddress(CQDSocketAddress(1, "172.16.0.1", 0, false));
    // Integers are written at the full width of their type in lower-case hex, negative ones in
    // two's complement, so -1 is ff as SInt8 and ffffffff as SInt32. Decimal keeps its sign and
    // decimal digits. Types without a text form, and an empty value, give an empty text.
    const std::vector<FormatRow> rows = {
        {"SInt16 -2", DUI_BASETYPE_SINT16, LongValue(-2), "fffe"},
        {"UInt16 65534", DUI_BASETYPE_UINT16, LongValue(65534), "fffe"},
        {"SInt8 -1", DUI_BASETYPE_SINT8, LongValue(-1), "ff"},
        {"UInt8 10", DUI_BASETYPE_UINT8, LongValue(10), "0a"},
        {"SInt32 -1", DUI_BASETYPE_SINT32, LongValue(-1), "ffffffff"},
        {"UInt32 10", DUI_BASETYPE_UINT32, LongValue(10), "0000000a"},
        {"Double 1.5", DUI_BASETYPE_DOUBLE, Real(1.5), "3ff8000000000000"},
        {"Decimal", DUI_BASETYPE_DECIMAL, LongValue(-42), "-42"},
        {"String", DUI_BASETYPE_STRING, Str("abc"), "abc"},
        {"HexString", DUI_BASETYPE_HEXSTRING, Str("AB"), "4142"},
        {"HexString empty", DUI_BASETYPE_HEXSTRING, Str(""), ""},
        {"Boolean true", DUI_BASETYPE_BOOLEAN, Bool(true), "1"},
        {"Boolean false", DUI_BASETYPE_BOOLEAN, Bool(false), "0"},
        {"Binary", DUI_BASETYPE_BINARY, binary, "00ab10"},
        {"IPv4Address", DUI_BASETYPE_IPV4ADDRESS, address, "172.16.0.1"},
        {"IPv6Address", DUI_BASETYPE_IPV6ADDRESS, Str("::1"), ""},
        {"Date", DUI_BASETYPE_DATE, Str("2024/01/01"), ""},
        {"empty value", DUI_BASETYPE_UINT8, CQDVariant(), ""},
    };
    for (const FormatRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Holds a text beforehand, so the rows that expect an empty result prove that the output
        // is overwritten even when there is nothing to write.
        CQDString text("old");
        DUIFormatDeviceValue(row.baseType, QD_CHARSET_UTF8, row.value, text);
        EXPECT_STREQ(row.text, text.GetBuffer());
        // A numeric text reads back as the value it came from.
        if (row.baseType <= DUI_BASETYPE_DOUBLE && !row.value.IsEmpty())
        {
            CQDVariant back;
            DUIParseDeviceValue(row.baseType, QD_CHARSET_UTF8, text.GetBuffer(), true, back);
            // The texts are compared and not the types: the parsed type follows the base type,
            // while the integer rows hold whatever type LongValue sets.
            EXPECT_STREQ(row.value.ToString(nullptr).GetBuffer(), back.ToString(nullptr).GetBuffer());
        }
    }
}

// One row per item element: what is written (or nothing), then what the element holds and reads.
struct ItemRow
{
    const char* name;
    const char* element;
    // When false, value, kind and modify are not used, and the element must come out of the read
    // unchanged.
    bool write;
    CQDVariant value;
    // 0 stores the value, 1 removes the text and sets empty="1", 2 removes the text and sets
    // enable="0". With 1 and 2 the value passed along is ignored.
    int kind;
    // True sets modify="1" on the element; false removes a mark that is already there.
    bool modify;
    const char* after;
    std::string read;
    // 0 means a value was read, 1 that the element is empty and 2 that it is not available.
    int status;
};

TEST(DUIDeviceInfoTest, ItemsReadAndWriteTheirElements)
{
    // Writing kind 0 also removes an empty or enable="false" attribute. Missing text depends on
    // the type: a UInt8 without text reads as empty with status 1, but a String without text reads
    // as an empty string with status 0.
    const std::vector<ItemRow> rows = {
        {"read fffe as UInt16", "<v type=\"UInt16\">fffe</v>", false, {}, 0, false, "<v type=\"UInt16\">fffe</v>",
         "5:65534", 0},
        {"write -2 as SInt16", "<v type=\"SInt16\"/>", true, LongValue(-2), 0, true,
         "<v type=\"SInt16\" modify=\"1\">fffe</v>", "4:-2", 0},
        {"write 1.5 as Double", "<v type=\"Double\">00</v>", true, Real(1.5), 0, false,
         "<v type=\"Double\">3ff8000000000000</v>", "13:1.5", 0},
        {"read True", "<v type=\"Boolean\">True</v>", false, {}, 0, false, "<v type=\"Boolean\">True</v>", "1:true", 0},
        {"write true", "<v type=\"Boolean\"/>", true, Bool(true), 0, false, "<v type=\"Boolean\">1</v>", "1:true", 0},
        {"unknown type reads as String", "<v type=\"Nope\">x</v>", false, {}, 0, false, "<v type=\"Nope\">x</v>", "14:x",
         0},
        {"disabled reads 2 whatever its text", "<v type=\"UInt8\" enable=\"false\">07</v>", false, {}, 0, false,
         "<v type=\"UInt8\" enable=\"false\">07</v>", "0:", 2},
        {"empty mark reads 1", "<v type=\"UInt8\" empty=\"1\">07</v>", false, {}, 0, false,
         "<v type=\"UInt8\" empty=\"1\">07</v>", "0:", 1},
        {"no text reads 1", "<v type=\"UInt8\"/>", false, {}, 0, false, "<v type=\"UInt8\"/>", "0:", 1},
        {"kind 1 marks empty", "<v type=\"UInt8\">07</v>", true, LongValue(3), 1, true,
         "<v type=\"UInt8\" empty=\"1\" modify=\"1\"/>", "0:", 1},
        // The item keeps the enable flag it was loaded with until the tables are rebuilt.
        {"kind 2 disables", "<v type=\"UInt8\">07</v>", true, LongValue(3), 2, false, "<v type=\"UInt8\" enable=\"0\"/>", "0:",
         1},
        {"a value clears the empty mark", "<v type=\"UInt8\" empty=\"1\"/>", true, LongValue(5), 0, false,
         "<v type=\"UInt8\">05</v>", "3:5", 0},
        {"a value enables a disabled element", "<v type=\"UInt8\" enable=\"false\"/>", true, LongValue(5), 0, false,
         "<v type=\"UInt8\">05</v>", "0:", 2},
        {"without modify the mark goes", "<v type=\"UInt8\" modify=\"1\">01</v>", true, LongValue(2), 0, false,
         "<v type=\"UInt8\">02</v>", "3:2", 0},
        {"an empty value removes the text", "<v type=\"String\">old</v>", true, CQDVariant(), 0, false,
         "<v type=\"String\"/>", "14:", 0},
    };
    for (const ItemRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Declared before the collection so that it is destroyed after it, because the items work
        // on elements that belong to this document. They are found below DeviceInformation and
        // Data.
        TDocument document(ParseXml(std::string("<DeviceInformation><Data>") + row.element + "</Data></DeviceInformation>"));
        CDUIDeviceInfoCollection items;
        items.Load(document.get());
        CDUIDeviceInfo* item = items.Find("v");
        ASSERT_NE(nullptr, item);
        if (row.write)
            item->SetValue(row.value, row.kind, row.modify);
        // Looks the element up through the document and not through the item, which shows that
        // SetValue changes the loaded document itself.
        EXPECT_STREQ(row.after, document->GetDocumentElement()->GetChildElement("Data")->GetChildElement("v")->ToString(false).GetBuffer());
        // Neither 77 nor the status -1 is expected by a row, so GetValue has to set both, also
        // when there is no value to give.
        CQDVariant value = LongValue(77);
        int status = -1;
        item->GetValue(value, &status);
        EXPECT_EQ(row.read, Show(value).substr(0, row.read.size()));
        EXPECT_EQ(row.status, status);
    }
}

TEST(DUIDeviceInfoTest, CollectionLoadsOnlyDeviceInformation)
{
    CDUIDeviceInfoCollection items;
    items.Load(nullptr);
    // Each text fails one condition: the first has another root name, the second has no Data
    // element between the root and the item.
    for (const char* text : {"<Other><Data><a/></Data></Other>", "<DeviceInformation><a/></DeviceInformation>"})
    {
        TDocument document(ParseXml(text));
        items.Load(document.get());
        EXPECT_EQ(0, items.GetCount()) << text;
    }
    // The second a repeats a key and makes Load throw. The order of the elements matters for the
    // checks below: a and b come before the repeat, c comes after it.
    TDocument document(ParseXml("<DeviceInformation><Data><a type=\"HexString\" charset=\"no-such-charset\">41</a>"
                                "<b/><a/><c/></Data></DeviceInformation>"));
    // The user string of the document is the data set name its items answer to. The comparison is
    // case sensitive, as the check with detail shows.
    document->SetUserString("Detail");
    EXPECT_EQ("EQDInvalidParamException QDStd TQDStringKeyCollection", Describe(Caught([&] { items.Load(document.get()); })));
    // A failed load is not rolled back: the two items added before the repeated key stay and can
    // be used.
    EXPECT_EQ(2, items.GetCount());
    EXPECT_EQ(nullptr, items.Find("c"));
    // A charset name that is not known falls back to UTF-8 and does not fail the load.
    EXPECT_EQ(QD_CHARSET_UTF8, items.Find("a")->GetCharSet());
    EXPECT_TRUE(items.Find("b")->IsInDataSet("Detail"));
    EXPECT_FALSE(items.Find("b")->IsInDataSet("detail"));
    // An item that was not loaded has no element. It belongs to no data set, not even one with an
    // empty name, and reads as not available.
    CDUIDeviceInfo loose;
    EXPECT_FALSE(loose.IsInDataSet(""));
    CQDVariant value;
    int status = 0;
    loose.GetValue(value, &status);
    EXPECT_EQ(2, status);
    loose.SetValue(LongValue(1), 0, true);   // nothing without an element
}
} // namespace
