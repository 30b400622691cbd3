// CoreModule tests
// BytesToInteger / IntegerToBytes: the shortest big-endian two's-complement coding and its reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "VLProtocol/IntegerCoding.h"
#include "VLSDK/VLResultCode.h"

namespace
{

using vlq::BytesToInteger;
using vlq::IntegerToBytes;

// Gives two upper-case digits per byte with single blanks between, the form of szHex in the rows.
// The loop variable must be unsigned: 0xFF gives the indexes 15 and 15, where a signed char would
// be negative and c >> 4 would index before kDigits.
std::string Hex(const std::string& strBytes)
{
    static const char* const kDigits = "0123456789ABCDEF";
    std::string strOut;
    for (unsigned char c : strBytes)
    {
        if (!strOut.empty())
            strOut += ' ';
        strOut += kDigits[c >> 4];
        strOut += kDigits[c & 15];
    }
    return strOut;
}

struct SEncodeRow
{
    const char* szName;
    int64_t nValue;
    bool bSigned;
    const char* szHex;
};

class IntegerToBytesTest : public testing::TestWithParam<SEncodeRow>
{
};

TEST_P(IntegerToBytesTest, ShortestForm)
{
    const SEncodeRow& row = GetParam();
    // Filled beforehand so that a coding appended to the old content, instead of replacing it,
    // fails.
    std::string strBytes = "previous";
    EXPECT_EQ(IntegerToBytes(row.nValue, strBytes, row.bSigned), vlq::VL_OK);
    EXPECT_EQ(Hex(strBytes), row.szHex);
}

// Signed rows need a top bit that agrees with the sign: 255 is 00 FF because FF alone reads as -1,
// and -200 is FF 38 because 38 alone reads as 56. Unsigned rows drop that extra byte. A negative
// value in unsigned mode loses its leading FF bytes, so -256 shrinks to 00 and can't be read back.
INSTANTIATE_TEST_SUITE_P(
    Vectors, IntegerToBytesTest,
    testing::Values(SEncodeRow{"Zero", 0, false, "00"}, SEncodeRow{"ZeroSigned", 0, true, "00"},
                    SEncodeRow{"Byte255Unsigned", 255, false, "FF"}, SEncodeRow{"Byte255Signed", 255, true, "00 FF"},
                    SEncodeRow{"MinusOneUnsigned", -1, false, "FF"}, SEncodeRow{"MinusOneSigned", -1, true, "FF"},
                    SEncodeRow{"Minus200Signed", -200, true, "FF 38"},
                    SEncodeRow{"Minus256Signed", -256, true, "FF 00"},
                    SEncodeRow{"Minus256Unsigned", -256, false, "00"},
                    SEncodeRow{"Minus257Signed", -257, true, "FE FF"},
                    SEncodeRow{"Word65535Unsigned", 65535, false, "FF FF"},
                    SEncodeRow{"Word65535Signed", 65535, true, "00 FF FF"},
                    SEncodeRow{"Value256", 256, false, "01 00"}, SEncodeRow{"Value127Signed", 127, true, "7F"},
                    SEncodeRow{"Value128Signed", 128, true, "00 80"},
                    SEncodeRow{"Minus128Signed", -128, true, "80"},
                    SEncodeRow{"Minus129Signed", -129, true, "FF 7F"},
                    SEncodeRow{"Int64Max", std::numeric_limits<int64_t>::max(), true, "7F FF FF FF FF FF FF FF"},
                    SEncodeRow{"Int64Min", std::numeric_limits<int64_t>::min(), true, "80 00 00 00 00 00 00 00"}),
    [](const testing::TestParamInfo<SEncodeRow>& info) { return std::string(info.param.szName); });

struct SDecodeRow
{
    const char* szName;
    std::string strBytes;
    bool bSigned;
    uint32_t nResult;
    int64_t nValue;  // expected when nResult is 0; else the value must stay at its sentinel
};

class BytesToIntegerTest : public testing::TestWithParam<SDecodeRow>
{
};

// The sentinel 0x5A5A (23130) is not the expected value of any row. A success that writes nothing
// is therefore noticed, and so is a failure that touches the output.
TEST_P(BytesToIntegerTest, Reads)
{
    const SDecodeRow& row = GetParam();
    constexpr int64_t kSentinel = 0x5A5A;
    int64_t nValue = kSentinel;
    EXPECT_EQ(BytesToInteger(row.strBytes, nValue, row.bSigned), row.nResult);
    EXPECT_EQ(nValue, row.nResult == vlq::VL_OK ? row.nValue : kSentinel);
}

// The length must be given: the literal starts with a zero byte, and without the 9 the string
// would end there and be empty.
const std::string kNineBytes("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9);

// The number of bytes alone decides nothing: twelve zeros read as 0, and ten bytes of sign padding
// before 80 read as -128. What counts is what remains without the padding. kNineBytes is 2^64 - 1,
// too large for a signed reading, while the unsigned one drops the zero and lets the 64 one bits
// fill the int64_t, giving -1. 01 followed by eight zero bytes needs 65 bits and is refused in
// unsigned mode too.
INSTANTIATE_TEST_SUITE_P(
    Vectors, BytesToIntegerTest,
    testing::Values(
        SDecodeRow{"Empty", "", true, vlq::VL_OK, 0},
        SDecodeRow{"LeadingZeros", std::string("\x00\x00\x01", 3), false, vlq::VL_OK, 1},
        SDecodeRow{"NegativeSigned", "\xFF\xFF\xFE", true, vlq::VL_OK, -2},
        SDecodeRow{"WordUnsigned", "\xFF\xFE", false, vlq::VL_OK, 65534},
        SDecodeRow{"AllOnesSigned", "\xFF\xFF\xFF", true, vlq::VL_OK, -1},
        SDecodeRow{"AllZeros", std::string(12, '\0'), true, vlq::VL_OK, 0},
        SDecodeRow{"SignBytePositive", std::string("\x00\x80", 2), true, vlq::VL_OK, 128},
        SDecodeRow{"SignByteNegative", "\xFF\x7F", true, vlq::VL_OK, -129},
        SDecodeRow{"NineBytesSigned", kNineBytes, true, vlq::VL_E_OUT_OF_RANGE, 0},
        SDecodeRow{"NineBytesUnsigned", kNineBytes, false, vlq::VL_OK, -1},
        SDecodeRow{"NineSignificantBytes", std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9), false,
                   vlq::VL_E_OUT_OF_RANGE, 0},
        SDecodeRow{"PaddedNegativeSigned", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x80", true, vlq::VL_OK, -128}),
    [](const testing::TestParamInfo<SDecodeRow>& info) { return std::string(info.param.szName); });

// Every coding reads back as the value it came from, in both modes.
TEST(IntegerCodingRoundTrip, EncodeThenDecodeGivesTheValue)
{
    // Values on both sides of the points where the coding grows by a byte, such as 127 and 128 or
    // -128 and -129. 0x80000000 is an unsigned literal and so stays positive, 2147483648; its
    // negative counterpart is written as -0x7FFFFFFFLL - 1.
    const int64_t aEdges[] = {0,      1,       -1,         127,        128,     -128,   -129,
                              255,    256,     -256,       -257,       32767,   32768,  -32768,
                              65535,  65536,   0x7FFFFFFF, 0x80000000, -0x7FFFFFFFLL - 1,
                              std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (int64_t nValue : aEdges)
    {
        std::string strSigned;
        ASSERT_EQ(IntegerToBytes(nValue, strSigned, true), vlq::VL_OK);
        int64_t nRead = 0;
        ASSERT_EQ(BytesToInteger(strSigned, nRead, true), vlq::VL_OK) << nValue;
        EXPECT_EQ(nRead, nValue) << "signed " << Hex(strSigned);
        // Negative values are left out because the unsigned coding does not keep the sign: -1
        // becomes FF, which reads back as 255.
        if (nValue >= 0)
        {
            std::string strUnsigned;
            ASSERT_EQ(IntegerToBytes(nValue, strUnsigned, false), vlq::VL_OK);
            ASSERT_EQ(BytesToInteger(strUnsigned, nRead, false), vlq::VL_OK);
            EXPECT_EQ(nRead, nValue) << "unsigned " << Hex(strUnsigned);
            // The signed form may need a leading 00 that the unsigned one omits: 128 is 00 80
            // signed and 80 unsigned.
            EXPECT_LE(strUnsigned.size(), strSigned.size());
        }
    }
}

} // namespace
