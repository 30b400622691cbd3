// QDStdShare - base library tests
// CQDMACAddress: parsing the usual text forms and odd input, formatting with and without separators.
#include <gtest/gtest.h>

#include <array>

#include "QDMACAddress.h"

namespace
{
using Bytes = std::array<unsigned char, 6>;

// Checks that CQDMACAddress turns text or raw bytes into six bytes and back into text. Of copies
// those bytes into a std::array, so a test can compare a whole address in one step. The parse
// table runs each text through both Parse and the text constructor, and the remaining tests judge
// an address by IsEmpty and ToString. Each test builds its own addresses, so the tests do not
// depend on their order.
Bytes Of(const CQDMACAddress& address)
{
    Bytes bytes;
    for (int i = 0; i < 6; ++i)
        bytes[i] = address.GetBytes()[i];
    return bytes;
}
} // namespace

TEST(MACAddressTest, ParseTextForms)
{
    struct Row
    {
        const char* name;
        const char* text;
        Bytes bytes;
    } rows[] = {
        {"dashes, lower case", "00-1b-2c-3d-4e-5f", {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
        {"colons, upper case", "00:1B:2C:3D:4E:5F", {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
        {"bare digits", "001B2C3D4E5F", {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
        {"short text fills from the first byte", "1b2c", {0x1B, 0x2C, 0, 0, 0, 0}},
        {"odd digit count gets a leading zero", "12345", {0x01, 0x23, 0x45, 0, 0, 0}},
        {"digits beyond six bytes are ignored", "00112233445566778899", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"non-hex character ends the conversion", "0011zz223344", {0x00, 0x11, 0, 0, 0, 0}},
        {"no hex digits", "hello", {0, 0, 0, 0, 0, 0}},
        {"empty", "", {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        CQDMACAddress address;
        // Every byte is set to ff first, so a row that expects zeros, such as 1b2c giving 1B 2C 00
        // 00 00 00, passes only if Parse also resets the bytes its text does not reach.
        address.Parse("ff:ff:ff:ff:ff:ff");
        address.Parse(row.text);
        EXPECT_EQ(Of(address), row.bytes) << row.name;
        EXPECT_EQ(Of(CQDMACAddress(row.text)), row.bytes) << row.name;
    }
}

TEST(MACAddressTest, EmptyAndNullInput)
{
    CQDMACAddress address("hello");
    EXPECT_TRUE(address.IsEmpty());
    address.Parse("00:00:00:00:00:01");
    EXPECT_FALSE(address.IsEmpty());
    // The last byte is 01 at this point, so a null text has to clear the address rather than leave
    // it alone.
    address.Parse(nullptr);
    EXPECT_TRUE(address.IsEmpty());
    address.SetBytes(nullptr);
    EXPECT_TRUE(address.IsEmpty());
    EXPECT_TRUE(CQDMACAddress().IsEmpty());
}

TEST(MACAddressTest, ToStringForms)
{
    const unsigned char raw[6] = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    const CQDMACAddress address(raw);
    EXPECT_STREQ(address.ToString(":", true).GetBuffer(), "00:1B:2C:3D:4E:5F");
    EXPECT_STREQ(address.ToString(nullptr, true).GetBuffer(), "001B2C3D4E5F");
    EXPECT_STREQ(address.ToString("-", false).GetBuffer(), "00-1b-2c-3d-4e-5f");
    EXPECT_STREQ(address.ToString("", true).GetBuffer(), "001B2C3D4E5F");
}

TEST(MACAddressTest, CopiesAreIndependent)
{
    CQDMACAddress a("00:1B:2C:3D:4E:5F");
    CQDMACAddress b(a);
    CQDMACAddress c;
    c = a;
    // If b or c shared its bytes with a, this would empty them too.
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(b.ToString(":", true).GetBuffer(), "00:1B:2C:3D:4E:5F");
    EXPECT_STREQ(c.ToString(":", true).GetBuffer(), "00:1B:2C:3D:4E:5F");
    const CQDMACAddress& same = c;  // a self-assignment, as through an alias
    c = same;
    EXPECT_STREQ(c.ToString(":", true).GetBuffer(), "00:1B:2C:3D:4E:5F");
}
