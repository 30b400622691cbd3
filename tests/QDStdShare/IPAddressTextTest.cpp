// QDStdShare - base library tests
// QDIPAddressText: IPv4 text and number, IPv6 text and bytes, in both directions, with invalid texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FamilyExceptionCapture.h"
#include "QDByteArray.h"
#include "QDIPAddressText.h"

namespace
{

// Builds the array type that the converters take. An empty vector skips Append, since its data
// pointer may be null.
CQDByteArray Bytes(const std::vector<unsigned char>& bytes)
{
    CQDByteArray array;
    if (!bytes.empty())
        array.Append(bytes.data(), static_cast<int>(bytes.size()));
    return array;
}

// Writes 16-bit groups as bytes, high byte first: 0xFE80 becomes 0xFE, 0x80. Eight groups make the
// 16 bytes of an address, and each value must fit into 16 bits.
std::vector<unsigned char> Groups(std::initializer_list<unsigned> groups)
{
    std::vector<unsigned char> bytes;
    for (unsigned g : groups)
    {
        bytes.push_back(static_cast<unsigned char>(g >> 8));
        bytes.push_back(static_cast<unsigned char>(g & 0xFF));
    }
    return bytes;
}

// Copies the array into a vector for comparison. A null data pointer counts as empty, which avoids
// pointer arithmetic on null.
std::vector<unsigned char> Contents(const CQDByteArray& array)
{
    const unsigned char* data = array.GetData();
    if (data == nullptr)
        return {};
    return std::vector<unsigned char>(data, data + array.GetSize());
}

} // namespace

TEST(IPAddressTextTest, IPv4ValueToText)
{
    // The highest byte is the first part of the text: 0xC0A80001 splits into C0, A8, 00 and 01,
    // which read 192.168.0.1.
    struct Row
    {
        const char* name;
        uint32_t value;
        const char* text;
    } rows[] = {
        {"private", 0xC0A80001u, "192.168.0.1"},
        {"zero", 0u, "0.0.0.0"},
        {"all bits", 0xFFFFFFFFu, "255.255.255.255"},
        {"mixed", 0x0A000001u, "10.0.0.1"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(QDULongToIPv4String(row.value).GetBuffer(), row.text) << row.name;
}

TEST(IPAddressTextTest, IPv4TextToValue)
{
    // Leading zeros don't switch to octal: "010" is ten, so the last byte is 0x0A, where an octal
    // reading would give 8.
    struct Row
    {
        const char* name;
        const char* text;
        uint32_t value;
    } rows[] = {
        {"private", "192.168.0.1", 0xC0A80001u},
        {"network order", "10.0.0.1", 0x0A000001u},
        {"broadcast", "255.255.255.255", 0xFFFFFFFFu},
        {"leading zeros read as decimal", "192.168.001.010", 0xC0A8010Au},
        {"zero", "0.0.0.0", 0u},
    };
    for (const Row& row : rows)
    {
        uint32_t value = 0;
        EXPECT_TRUE(QDTryIPv4StringToULong(CQDString(row.text), value)) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
        // The throwing variant must agree with the one that returns a bool.
        EXPECT_EQ(QDIPv4StringToULong(CQDString(row.text)), row.value) << row.name;
    }
}

// A part above 255 must not carry into the next byte, and text that is no address must not
// read as some other address.
TEST(IPAddressTextTest, InvalidIPv4TextIsAnError)
{
    const char* texts[] = {"1.256.0.0", "10.x.0.1", "3232235521", "", "1.2.3", "1.2.3.4.5", "1..2.3",
                           "1.2.3.4.", " 1.2.3.4", "1.2.3.4 ", "1.2.3.0004", "-1.2.3.4", "1.2.3.+4"};
    for (const char* text : texts)
    {
        // The start value is one that no row would produce, so finding it again proves that a
        // refusal leaves the output alone.
        uint32_t value = 0x12345678u;
        EXPECT_FALSE(QDTryIPv4StringToULong(CQDString(text), value)) << '"' << text << '"';
        EXPECT_EQ(value, 0x12345678u) << '"' << text << '"';
        EXPECT_EQ(ThrownName([&] { QDIPv4StringToULong(CQDString(text)); }), "EQDInvalidParamException")
            << '"' << text << '"';
    }
}

TEST(IPAddressTextTest, IPv6BytesToText)
{
    // The first run of zero groups becomes "::", even if it is a single group and a longer run
    // follows: 1,0,2,0,0,0,0,3 gives "1::2:0:0:0:0:3". Hex letters are upper case and groups have
    // no leading zeros. No bytes give an empty text, while other wrong sizes give ":::", which the
    // parser refuses.
    struct Row
    {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* text;
    } rows[] = {
        {"documentation prefix", {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:DB8::1"},
        {"all zero", std::vector<unsigned char>(16, 0), "::"},
        {"first run, not the longest", Groups({1, 0, 2, 0, 0, 0, 0, 3}), "1::2:0:0:0:0:3"},
        {"single zero group is shortened", Groups({1, 0, 1, 0, 0, 0, 0, 1}), "1::1:0:0:0:0:1"},
        {"trailing zero group", Groups({1, 2, 3, 4, 5, 6, 7, 0}), "1:2:3:4:5:6:7::"},
        {"no zero group", Groups({0xFE80, 0xABCD, 3, 4, 5, 6, 7, 8}), "FE80:ABCD:3:4:5:6:7:8"},
        {"leading zero run", Groups({0, 0, 0, 0, 0, 0xFFFF, 0xC0A8, 1}), "::FFFF:C0A8:1"},
        {"no bytes", {}, ""},
        {"fifteen bytes", std::vector<unsigned char>(15, 1), ":::"},
        {"seventeen bytes", std::vector<unsigned char>(17, 1), ":::"},
    };
    for (const Row& row : rows)
    {
        // The old text must be replaced in every row, including those with a wrong size.
        CQDString out("previous");
        QDBinaryToIPv6String(Bytes(row.bytes), out);
        EXPECT_STREQ(out.GetBuffer(), row.text) << row.name;
    }
}

TEST(IPAddressTextTest, IPv6TextToBytes)
{
    // Ten zero bytes, FF FF and the four IPv4 bytes add up to 16. The dotted tail thus fills the
    // place of the last two groups.
    std::vector<unsigned char> mapped(10, 0);
    mapped.insert(mapped.end(), {0xFF, 0xFF, 0xC0, 0xA8, 0x00, 0x01});
    std::vector<unsigned char> loopback(15, 0);
    loopback.push_back(1);
    // In "1::" the first group is 0x0001, so its low byte at index 1 is set and not the one at
    // index 0.
    std::vector<unsigned char> oneAny(16, 0);
    oneAny[1] = 1;

    struct Row
    {
        const char* name;
        const char* text;
        std::vector<unsigned char> bytes;
    } rows[] = {
        {"any", "::", std::vector<unsigned char>(16, 0)},
        {"leading group", "1::", oneAny},
        {"loopback", "::1", loopback},
        {"mapped IPv4 tail", "::FFFF:192.168.0.1", mapped},
        {"prefix length dropped", "fe80::1/64", Groups({0xFE80, 0, 0, 0, 0, 0, 0, 1})},
        {"full form mixed case", "2001:0db8:85A3:0000:0000:8a2e:0370:7334",
         Groups({0x2001, 0x0DB8, 0x85A3, 0, 0, 0x8A2E, 0x0370, 0x7334})},
        {"documentation prefix", "2001:DB8::1", Groups({0x2001, 0xDB8, 0, 0, 0, 0, 0, 1})},
    };
    for (const Row& row : rows)
    {
        CQDByteArray out;
        QDIPv6StringToBinary(CQDString(row.text), out);
        EXPECT_EQ(Contents(out), row.bytes) << row.name;
    }
}

// Invalid texts leave out empty, also when it held an address before.
TEST(IPAddressTextTest, InvalidIPv6TextLeavesOutEmpty)
{
    // Longer than the 45 characters that the longest standard IPv6 text with an IPv4 tail can
    // have. The string must outlive the table below, which keeps only a pointer to its characters.
    const std::string longText(46, '1');
    const char* texts[] = {
        "1:2:3:4:5:6:7:8:9", // nine groups
        "1::2::3",           // two "::"
        "1:::2",             // ":::"
        "12345::1",          // group above 0xFFFF
        "1:2",               // too few groups without "::"
        "1:2:3:4:5:6:7",     // seven groups without "::"
        "::1.2.3.256",       // dotted part above 255
        "fe80::g",           // not a digit
        ":",                 // one byte
        "",                  // empty
        "1.2.3.4",           // IPv4 alone
        longText.c_str(),
    };
    for (const char* text : texts)
    {
        CQDByteArray out;
        // A valid address is parsed first, and the size check confirms that there are 16 bytes to
        // clear before the invalid text is tried.
        QDIPv6StringToBinary(CQDString("::1"), out);
        ASSERT_EQ(out.GetSize(), 16);
        QDIPv6StringToBinary(CQDString(text), out);
        EXPECT_EQ(out.GetSize(), 0) << '"' << text << '"';
    }
}

TEST(IPAddressTextTest, IPv6RoundTrip)
{
    // Only texts in the form the formatter writes can come back unchanged. "2001:db8::1", for
    // example, would return with upper-case letters, and an address with its second zero run
    // shortened would return with the first one shortened.
    const char* texts[] = {"2001:DB8::1", "::", "1::2:0:0:0:0:3", "FE80:ABCD:3:4:5:6:7:8", "1:2:3:4:5:6:7::"};
    for (const char* text : texts)
    {
        CQDByteArray bytes;
        QDIPv6StringToBinary(CQDString(text), bytes);
        CQDString back;
        QDBinaryToIPv6String(bytes, back);
        EXPECT_STREQ(back.GetBuffer(), text);
    }
}
