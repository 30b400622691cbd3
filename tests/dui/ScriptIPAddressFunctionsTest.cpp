// QDDUI tests
// ScriptIPAddressFunctionsTest: IPv4 and IPv6 conversions of dialog scripts, round trips and counts.
#include <gtest/gtest.h>

#include <random>

#include "DUIScriptIPAddressFunctions.h"
#include "support/ScriptFunctionTestSupport.h"

namespace
{
using TBytes16 = std::vector<unsigned char>;

TBytes16 Zeros(size_t n) { return TBytes16(n, 0); }
// Joins byte runs in the order given, so an address reads from its high byte to its low byte:
// Cat({Zeros(15), {1}}) is 15 zero bytes followed by 0x01, the address ::1.
TBytes16 Cat(std::initializer_list<TBytes16> parts)
{
    TBytes16 all;
    for (const TBytes16& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ScriptIPAddressFunctionsTest, IPv4TextsAndNumbers)
{
    const struct
    {
        const char* szText;
        uint32_t ulValue;
    } cases[] = {{"192.168.0.1", 3232235521U}, {"0.0.0.0", 0}, {"255.255.255.255", 4294967295U}, {"1.0.0.10", 16777226U}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szText);
        const SScriptCall toNumber = CallScriptFunction(DUIScriptIPv4ConvertStringToULong, {DUIText(row.szText)});
        EXPECT_EQ(toNumber.value.GetType(), QD_VT_ULONG);
        EXPECT_EQ(toNumber.value.ToULong(0), row.ulValue);
        const SScriptCall toText = CallScriptFunction(DUIScriptIPv4ConvertULongToString, {ScriptULong(row.ulValue)});
        EXPECT_EQ(std::string(toText.value.ToString("").GetBuffer()), row.szText);
    }
}

TEST(ScriptIPAddressFunctionsTest, IPv4TextsThatAreNotAddressesGiveNumbersWithoutAnError)
{
    const struct
    {
        const char* szText;
        uint32_t ulValue;
    } cases[] = {
        {"", 0},
        {"1.x.3.4", 0x01000304U},
        {"1..3.4", 0x01000304U},
        {"10.1", 0x0A010000U},
        {"1.2.3.4.5", 0x01020304U},
        {"0.0.1.256", 0x00000200U},
        {"abc", 0},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szText);
        const SScriptCall call = CallScriptFunction(DUIScriptIPv4ConvertStringToULong, {DUIText(row.szText)});
        EXPECT_EQ(call.nError, 0);
        EXPECT_EQ(call.value.ToULong(1), row.ulValue);
    }
}

// Groups are written in upper-case hex without leading zeros. Just the first run of zero groups
// becomes "::", even if a later run is as long or the run is a single group. The rows of four
// bytes and of no bytes fix the text for input that is not 16 bytes long.
TEST(ScriptIPAddressFunctionsTest, IPv6BytesToText)
{
    const struct
    {
        const char* szName;
        TBytes16 bytes;
        const char* szText;
    } cases[] = {
        {"all zero", Zeros(16), "::"},
        {"loopback", Cat({Zeros(15), {1}}), "::1"},
        {"high byte", Cat({{1}, Zeros(15)}), "100::"},
        {"first group", Cat({{0, 1}, Zeros(14)}), "1::"},
        {"first run only", {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:DB8::1:0:0:1"},
        {"link local", Cat({{0xFE, 0x80}, Zeros(12), {0xAB, 0xCD}}), "FE80::ABCD"},
        {"single zero group at the end", {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}, "1:2:3:4:5:6:7::"},
        {"no zero group", {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, "1:2:3:4:5:6:7:8"},
        {"four bytes", Zeros(4), ":::"},
        {"no bytes", {}, ""},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        const SScriptCall call = CallScriptFunction(DUIScriptIPv6ConvertBinaryToString, {ScriptBytes(row.bytes)});
        EXPECT_EQ(call.value.GetType(), QD_VT_STRING);
        EXPECT_EQ(std::string(call.value.ToString("").GetBuffer()), row.szText);
    }
}

// A text gives 16 bytes or none. Without "::" the missing groups are filled with zeros at the end,
// so 1:2 gives 00 01 00 02 and twelve zeros. A prefix length is ignored, and a dotted tail fills
// the last four bytes. A ninth group, a fifth hex digit, a trailing single colon or a lone group
// gives no bytes.
TEST(ScriptIPAddressFunctionsTest, IPv6TextToBytes)
{
    const struct
    {
        const char* szText;
        TBytes16 bytes;
    } cases[] = {
        {"::1", Cat({Zeros(15), {1}})},
        {"fe80::1/64", Cat({{0xFE, 0x80}, Zeros(13), {1}})},
        {"::ffff:192.168.0.1", Cat({Zeros(10), {0xFF, 0xFF, 0xC0, 0xA8, 0x00, 0x01}})},
        {"1:2", Cat({{0, 1, 0, 2}, Zeros(12)})},
        {"1:2/8", Cat({{0, 1, 0, 2}, Zeros(12)})},
        {"1:2:", {}},
        {"::", Zeros(16)},
        {"1:2:3:4:5:6:7:8:9", {}},
        {"1:::2", {}},
        {"12345::1", {}},
        {"1.2.3.256", {}},
        {"g::1", {}},
        {"1", {}},
        {"", {}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szText);
        const SScriptCall call = CallScriptFunction(DUIScriptIPv6ConvertStringToBinary, {DUIText(row.szText)});
        // A refused text is told by its empty binary value, not by an error code, so a script has
        // to look at the length.
        EXPECT_EQ(call.nError, 0);
        EXPECT_EQ(call.value.GetType(), QD_VT_BINARY);
        EXPECT_EQ(BytesOf(call.value), row.bytes);
    }
}

TEST(ScriptIPAddressFunctionsTest, EveryIPv6TextConvertsBackToItsBytes)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> zeroRun(0, 3);
    for (int round = 0; round < 2000; ++round)
    {
        TBytes16 bytes(16);
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(byte(random));
        // Zero groups in runs, so that the "::" forms are exercised too.
        for (int group = 0; group < 8; ++group)
        {
            // Zeroes both bytes, since the text shortens whole 16-bit groups. One chance in four
            // gives two zero groups per address on average; plain random bytes would give a zero
            // group once in 65536.
            if (zeroRun(random) == 0)
                bytes[2 * group] = bytes[2 * group + 1] = 0;
        }
        const SScriptCall text = CallScriptFunction(DUIScriptIPv6ConvertBinaryToString, {ScriptBytes(bytes)});
        const SScriptCall back = CallScriptFunction(DUIScriptIPv6ConvertStringToBinary, {text.value});
        ASSERT_EQ(BytesOf(back.value), bytes) << text.value.ToString("").GetBuffer();
    }
}

// The number after a single slash is returned without a look at the address, so /128 gives 128. No
// slash, a second slash, or nothing or letters after the slash gives 0.
TEST(ScriptIPAddressFunctionsTest, PrefixLengths)
{
    const struct
    {
        const char* szText;
        int nPrefix;
    } cases[] = {{"2001:db8::/32", 32}, {"fe80::1", 0}, {"", 0}, {"::/", 0}, {"::/abc", 0}, {"a/b/64", 0}, {"/128", 128}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szText);
        const SScriptCall call = CallScriptFunction(DUIScriptIPv6ConvertStringToPrefix, {DUIText(row.szText)});
        EXPECT_EQ(call.value.GetType(), QD_VT_INT);
        EXPECT_EQ(call.value.ToInt(-1), row.nPrefix);
    }
}

TEST(ScriptIPAddressFunctionsTest, EachTakesExactlyOneArgument)
{
    for (TDUIScriptFunctionHandler function :
         {DUIScriptIPv4ConvertStringToULong, DUIScriptIPv4ConvertULongToString, DUIScriptIPv6ConvertBinaryToString,
          DUIScriptIPv6ConvertStringToBinary, DUIScriptIPv6ConvertStringToPrefix})
    {
        EXPECT_EQ(RefusedCounts(function, 2), (std::vector<int> {0, 2, 3}));
    }
}
} // namespace
