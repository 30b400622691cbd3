// Tests of CQDByteOrder: reads and writes in both byte orders, reversal for foreign codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QDByteOrder.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Checks CQDByteOrder mostly against fixed byte patterns, so the expected values are the same on
// every host. The reading tests turn known bytes into numbers, the writing tests compare stored
// bytes, and floating-point values go both ways. In the literal order arguments, 1 puts the least
// significant byte first and 2 the most significant. Where a test needs a reversal whatever the
// machine, OtherOrder supplies the order that the host does not use.
const unsigned char kBytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

// Picks the order opposite to the host's, so that copying in it has to reverse the bytes.
int OtherOrder()
{
    return CQDByteOrder::GetHostByteOrder() == QD_BYTEORDER_LITTLE_ENDIAN ? QD_BYTEORDER_BIG_ENDIAN
                                                                          : QD_BYTEORDER_LITTLE_ENDIAN;
}

TEST(ByteOrder, HostOrderMatchesTheMachine)
{
    // The low byte of 0x0102 is 0x02; finding it at the lowest address means the host is
    // little-endian.
    const uint16_t probe = 0x0102;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    EXPECT_EQ(CQDByteOrder::GetHostByteOrder(), first == 0x02 ? QD_BYTEORDER_LITTLE_ENDIAN : QD_BYTEORDER_BIG_ENDIAN);
}

// fnGet widens each result to 64 bits, which lets one table cover getters of different widths.
struct SGetCase
{
    const char* szName;
    int nOrder;
    uint64_t (*fnGet)(int, const void*);
    uint64_t nExpected;
};

class ByteOrderGet : public ::testing::TestWithParam<SGetCase>
{
};

TEST_P(ByteOrderGet, ReadsTheValue)
{
    const SGetCase& c = GetParam();
    EXPECT_EQ(c.fnGet(c.nOrder, kBytes), c.nExpected);
}

// Expands to a lambda without captures, which converts to the plain function pointer in SGetCase.
// The rows use unsigned getters, so widening adds zero bits and no sign.
#define QD_GETTER(fn) [](int order, const void* src) { return static_cast<uint64_t>(CQDByteOrder::fn(order, src)); }

// The bytes 01 02 read as 0x0102 in order 2 and as 0x0201 in order 1. GetULong takes 4 bytes,
// giving 0x04030201, however wide long is on the platform.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteOrderGet,
    ::testing::Values(SGetCase{"UInt8", 2, QD_GETTER(GetUInt8), 0x01},
                      SGetCase{"UInt16Big", 2, QD_GETTER(GetUInt16), 0x0102},
                      SGetCase{"UInt16Little", 1, QD_GETTER(GetUInt16), 0x0201},
                      SGetCase{"UInt32Big", 2, QD_GETTER(GetUInt32), 0x01020304},
                      SGetCase{"ULongLittle", 1, QD_GETTER(GetULong), 0x04030201},
                      SGetCase{"UInt64Big", 2, QD_GETTER(GetUInt64), 0x0102030405060708ULL},
                      SGetCase{"UInt64Little", 1, QD_GETTER(GetUInt64), 0x0807060504030201ULL}),
    [](const ::testing::TestParamInfo<SGetCase>& info) { return std::string(info.param.szName); });

TEST(ByteOrder, SignedReadsExtendTheSign)
{
    // Most significant byte first this is 0xFFFE, or 65534; as a signed 16-bit value it is 65534 -
    // 65536 = -2.
    const unsigned char minusTwo16[2] = {0xFF, 0xFE};
    EXPECT_EQ(CQDByteOrder::GetInt16(2, minusTwo16), -2);
    EXPECT_EQ(CQDByteOrder::GetUInt16(2, minusTwo16), 0xFFFE);
    const unsigned char minusOne32[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CQDByteOrder::GetInt32(1, minusOne32), -1);
    // The array holds 4 bytes, so GetLong must read exactly 32 bits and extend the sign from
    // there.
    EXPECT_EQ(CQDByteOrder::GetLong(2, minusOne32), -1);
    const unsigned char minus8[1] = {0xF8};
    EXPECT_EQ(CQDByteOrder::GetInt8(1, minus8), -8);
    const unsigned char minusTwo64[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CQDByteOrder::GetInt64(1, minusTwo64), -2);
}

TEST(ByteOrder, SetStoresInTheGivenOrder)
{
    // The buffer is reused, so each comparison covers just the bytes written by the call before
    // it.
    unsigned char out[8] = {};
    CQDByteOrder::SetUInt32(0x01020304, 2, out);
    EXPECT_EQ(std::memcmp(out, "\x01\x02\x03\x04", 4), 0);
    CQDByteOrder::SetUInt32(0x01020304, 1, out);
    EXPECT_EQ(std::memcmp(out, "\x04\x03\x02\x01", 4), 0);
    CQDByteOrder::SetInt16(-2, 2, out);
    EXPECT_EQ(std::memcmp(out, "\xFF\xFE", 2), 0);
    CQDByteOrder::SetUInt64(0x0102030405060708ULL, 2, out);
    EXPECT_EQ(std::memcmp(out, kBytes, 8), 0);
    CQDByteOrder::SetInt64(-2, 1, out);
    EXPECT_EQ(std::memcmp(out, "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), 0);
}

TEST(ByteOrder, UnknownCodesReverseLikeTheForeignOrder)
{
    // None of these codes names an order. They are treated as not being the host's, so the bytes
    // are reversed instead of the call being refused.
    for (int code : {0, 3, -1})
    {
        unsigned char out[4] = {};
        unsigned char expected[4] = {};
        CQDByteOrder::SetUInt32(0x01020304, code, out);
        CQDByteOrder::SetUInt32(0x01020304, OtherOrder(), expected);
        EXPECT_EQ(std::memcmp(out, expected, 4), 0) << "code " << code;
        EXPECT_EQ(CQDByteOrder::GetUInt32(code, kBytes), CQDByteOrder::GetUInt32(OtherOrder(), kBytes)) << "code " << code;
    }
}

TEST(ByteOrder, FloatsRoundTripInBothOrders)
{
    // Exact comparison is right here because the bytes are only moved and no arithmetic rounds the
    // value.
    for (int order : {1, 2})
    {
        unsigned char out[8];
        CQDByteOrder::SetFloat(-1.5f, order, out);
        EXPECT_EQ(CQDByteOrder::GetFloat(order, out), -1.5f);
        CQDByteOrder::SetDouble(3.25e100, order, out);
        EXPECT_EQ(CQDByteOrder::GetDouble(order, out), 3.25e100);
    }
    // IEEE single 1.0 is 3F 80 00 00 most significant first.
    const unsigned char one[4] = {0x3F, 0x80, 0x00, 0x00};
    // The round trips would also pass if reading and writing shared the same ordering mistake;
    // this fixed pattern rules that out.
    EXPECT_EQ(CQDByteOrder::GetFloat(2, one), 1.0f);
}

TEST(ByteOrder, CopyInOrderReversesInPlace)
{
    unsigned char buffer[5] = {1, 2, 3, 4, 5};
    // Source and destination are the same buffer, so the reversal must not overwrite bytes it
    // still needs. With an odd length the middle byte stays in place.
    CQDByteOrder::CopyInOrder(OtherOrder(), 5, buffer, buffer);
    EXPECT_EQ(std::memcmp(buffer, "\x05\x04\x03\x02\x01", 5), 0);
    // Host order copies unchanged, so the buffer keeps the reversed content from the call before.
    CQDByteOrder::CopyInOrder(CQDByteOrder::GetHostByteOrder(), 5, buffer, buffer);
    EXPECT_EQ(std::memcmp(buffer, "\x05\x04\x03\x02\x01", 5), 0);
}

TEST(ByteOrder, NullPointersThrow)
{
    unsigned char out[8] = {};
    const char* const invalid = "EQDInvalidParamException";
    EXPECT_EQ(ThrownName([] { CQDByteOrder::GetUInt16(1, nullptr); }), invalid);
    EXPECT_EQ(ThrownName([] { CQDByteOrder::GetDouble(2, nullptr); }), invalid);
    EXPECT_EQ(ThrownName([] { CQDByteOrder::SetInt32(1, 1, nullptr); }), invalid);
    EXPECT_EQ(ThrownName([] { CQDByteOrder::CopyInOrder(1, 2, nullptr, nullptr); }), invalid);
    // Both pointers are valid here, which leaves the negative length as the only reason to throw.
    EXPECT_EQ(ThrownName([&] { CQDByteOrder::CopyInOrder(1, -1, kBytes, out); }), invalid);
    // A single byte has no order to apply, yet the null pointer is still refused.
    TQDExceptionHolder ex = CatchFamily([] { CQDByteOrder::GetUInt8(1, nullptr); });
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDByteOrder");
}
} // namespace
