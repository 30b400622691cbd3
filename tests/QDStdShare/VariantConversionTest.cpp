// Tests of the CQDVariant conversions: every source kind against every conversion, with defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/VariantTestValues.h"

namespace
{
using namespace vt;

// Negative sources are expected in the 64-bit unsigned column as an offset from this maximum,
// because -n wraps to 2^64 - n. Int(-7), for example, gives kU64Max - 6.
const uint64_t kU64Max = std::numeric_limits<uint64_t>::max();

// Builds the float whose stored bytes are exactly these bits, which is what ToFloat is expected to
// return for a binary source. The copy through memcpy keeps the bit pattern; a cast would convert
// the number instead, turning 0xFE into 254.0 rather than a tiny denormal value.
float FloatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double DoubleFromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The defaults passed to every conversion: a result equal to them shows the default was taken.
const bool kDefBool = true;
// 99 fits in a signed char, so the default comes through the narrowest target unchanged and one
// value can serve the whole integer part of a row.
const int kDefInt = 99;
// 99.5 is exact in both float and double, so the cast to float loses nothing. Its fraction also
// tells it apart from the integer default 99.
const double kDefFloat = 99.5;
// The text default is taken independently of the numeric ones: BinaryEmpty expects 0 from the
// integer conversions but this text from ToString, while StringLetters expects the numeric
// defaults but its own text.
const char* const kDefText = "def";

// One source with its expected result for each conversion. The narrow targets use wider columns,
// so the table can show plain numbers such as 255 or -56; the test casts them to the target type
// before comparing.
struct SNumberRow
{
    const char* szName;
    // Called inside the test body, so each test works on a variant built for that test and not on
    // one shared through the table.
    TMaker make;
    bool b;
    // Integers are cut to their low eight bits and then read as signed: Byte(200) gives 200 - 256
    // = -56.
    int c;              // ToChar
    unsigned by;        // ToByte
    // A one-byte binary is extended with zeros and not by its sign. The byte 0xFE gives -2 as a
    // char but 254 here.
    int s;              // ToShort
    unsigned us;        // ToUShort
    // One column is enough for both conversions because both results are 32 bits wide. Integers
    // wrap: 3000000000 - 4294967296 = -1294967296. Doubles and digit strings saturate instead, so
    // 5e9 and "4294967296" both give 2147483647.
    int32_t i;          // ToInt and ToLong
    // Negative sources differ by kind. Integers and digit strings wrap, so -7 gives 4294967289,
    // whereas a negative double such as -2.9 gives 0.
    uint32_t ui;        // ToUInt and ToULong
    // Doubles are truncated toward zero and saturate at the top of the range: 2.9 gives 2, and
    // 2^63 gives the largest int64_t.
    int64_t ll;
    // A negative double is truncated and then wrapped here, unlike in the 32-bit unsigned column:
    // -2.9 becomes -2 and then kU64Max - 1.
    uint64_t ull;
    // Large integers are rounded to the nearest float, so the UIntMax row expects 4294967296 for
    // the source 4294967295.
    float f;
    double d;
    // Floating point sources keep a decimal point even for whole values, hence "0.0" and
    // "5000000000.0", while integers print digits alone.
    std::string str;    // ToString(kDefText)
};

// GoogleTest prints a failing parameter through this operator. Without it the message would show
// the raw bytes of the row.
std::ostream& operator<<(std::ostream& os, const SNumberRow& row) { return os << row.szName; }

// Short name that keeps the columns of the table readable. It is undefined right after the table
// so that it cannot replace a D in later code.
#define D kDefInt
// The values follow the field order of SNumberRow. In ULong3e9 the source is 0xB2D05E00, so its
// low byte is 0 and its low 16 bits are 0x5E00 = 24064. In Double5e9 the signed path saturates to
// 0x7FFFFFFF and the cut to char or short then leaves -1. In BinaryFiveBytes the source is too
// wide for 32-bit targets, which fall back to the default, while the 64-bit ones read
// 0x0504030201. Row names become test names, so they must be unique and use only letters, digits
// and underscores.
const SNumberRow kNumberRows[] = {
    {"Empty", Empty(), true, D, D, D, D, D, D, D, D, 99.5f, 99.5, "def"},
    {"BoolTrue", Bool(true), true, 1, 1, 1, 1, 1, 1, 1, 1, 1.0f, 1.0, "true"},
    {"BoolFalse", Bool(false), false, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, "false"},
    {"CharMinusOne", Char(-1), true, -1, 255, -1, 65535, -1, 4294967295u, -1, kU64Max, -1.0f, -1.0, "-1"},
    {"Byte200", Byte(200), true, -56, 200, 200, 200, 200, 200, 200, 200, 200.0f, 200.0, "200"},
    {"ShortMinusTwo", Short(-2), true, -2, 254, -2, 65534, -2, 4294967294u, -2, kU64Max - 1, -2.0f, -2.0, "-2"},
    {"UShortMax", UShort(65535), true, -1, 255, -1, 65535, 65535, 65535, 65535, 65535, 65535.0f, 65535.0, "65535"},
    {"IntMinusSeven", Int(-7), true, -7, 249, -7, 65529, -7, 4294967289u, -7, kU64Max - 6, -7.0f, -7.0, "-7"},
    {"UIntMax", UInt(4294967295u), true, -1, 255, -1, 65535, -1, 4294967295u, 4294967295LL, 4294967295u,
     4294967296.0f, 4294967295.0, "4294967295"},
    {"LongMinusFive", Long(-5), true, -5, 251, -5, 65531, -5, 4294967291u, -5, kU64Max - 4, -5.0f, -5.0, "-5"},
    {"ULong3e9", ULong(3000000000u), true, 0, 0, 24064, 24064, -1294967296, 3000000000u, 3000000000LL,
     3000000000u, 3e9f, 3e9, "3000000000"},
    {"Int64TwoPow40", Int64(1LL << 40), true, 0, 0, 0, 0, 0, 0, 1LL << 40, 1ULL << 40, 1099511627776.0f,
     1099511627776.0, "1099511627776"},
    {"UInt64Max", UInt64(kU64Max), true, -1, 255, -1, 65535, -1, 4294967295u, -1, kU64Max,
     18446744073709551616.0f, 18446744073709551616.0, "18446744073709551615"},
    {"FloatMinusOneHalf", Float(-1.5f), true, -1, 255, -1, 65535, -1, 0, -1, kU64Max, -1.5f, -1.5, "-1.5"},
    {"Double2Point9", Double(2.9), true, 2, 2, 2, 2, 2, 2, 2, 2, 2.9f, 2.9, "2.9"},
    {"DoubleMinus2Point9", Double(-2.9), true, -2, 254, -2, 65534, -2, 0, -2, kU64Max - 1, -2.9f, -2.9, "-2.9"},
    // Outside the 32-bit range: signed targets saturate before they are cut, unsigned ones saturate.
    {"Double5e9", Double(5e9), true, -1, 255, -1, 65535, 2147483647, 4294967295u, 5000000000LL, 5000000000u,
     5e9f, 5e9, "5000000000.0"},
    {"DoubleTwoPow63", Double(9223372036854775808.0), true, -1, 255, -1, 65535, 2147483647, 4294967295u,
     std::numeric_limits<int64_t>::max(), 1ULL << 63, 9223372036854775808.0f, 9223372036854775808.0,
     "9223372036854775808.0"},
    {"DoubleZero", Double(0.0), false, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, "0.0"},
    {"StringTwelve", String("12"), true, 12, 12, 12, 12, 12, 12, 12, 12, 12.0f, 12.0, "12"},
    {"StringMinusOne", String("-1"), true, -1, 255, -1, 65535, -1, 4294967295u, -1, kU64Max, -1.0f, -1.0, "-1"},
    {"StringAboveInt32", String("4294967296"), true, -1, 255, -1, 65535, 2147483647, 4294967295u,
     4294967296LL, 4294967296ULL, 4294967296.0f, 4294967296.0, "4294967296"},
    {"StringDecimal", String("2.5"), true, 2, 2, 2, 2, 2, 2, 2, 2, 2.5f, 2.5, "2.5"},
    {"StringLetters", String("ab"), true, D, D, D, D, D, D, D, D, 99.5f, 99.5, "ab"},
    {"StringFalse", String("false"), false, D, D, D, D, D, D, D, D, 99.5f, 99.5, "false"},
    // Binary: at most the target's width, read in host byte order (the tests run little-endian).
    // As text the bytes end at the first zero byte, like every CQDString.
    {"BinaryFloatOne", Binary({0x00, 0x00, 0x80, 0x3F}), true, D, D, D, D, 0x3F800000, 0x3F800000, 0x3F800000,
     0x3F800000, 1.0f, DoubleFromBits(0x3F800000), ""},
    {"BinaryFiveBytes", Binary({1, 2, 3, 4, 5}), true, D, D, D, D, D, D, 0x0504030201LL, 0x0504030201ULL, 99.5f,
     DoubleFromBits(0x0504030201ULL), "\x01\x02\x03\x04\x05"},
    {"BinaryOneByte", Binary({0xFE}), true, -2, 254, 254, 254, 254, 254, 254, 254, FloatFromBits(0xFE),
     DoubleFromBits(0xFE), "\xFE"},
    // Two bytes that form a valid time of day print as that time.
    {"BinaryTimeOfDay", Binary({10, 30}), true, D, D, 0x1E0A, 0x1E0A, 0x1E0A, 0x1E0A, 0x1E0A, 0x1E0A,
     FloatFromBits(0x1E0A), DoubleFromBits(0x1E0A), "10:30"},
    {"BinaryInvalidHour", Binary({24, 61}), true, D, D, 0x3D18, 0x3D18, 0x3D18, 0x3D18, 0x3D18, 0x3D18,
     FloatFromBits(0x3D18), DoubleFromBits(0x3D18), "\x18="},
    {"BinaryNineBytes", Binary({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}), true, D, D, D, D, D, D, D, D,
     99.5f, 99.5, "abcdefghi"},
    {"BinaryEmpty", Binary({}), true, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0, "def"},
    {"DateTime", DateTime("2009/05/07 09:05:00"), true, D, D, D, D, D, D, D, D, 99.5f, 99.5,
     "2009/05/07 09:05:00"},
    {"SocketAddress", Address("192.168.0.1", 80), true, D, D, D, D, D, D, D, D, 99.5f, 99.5, "192.168.0.1"},
    {"ReferenceToInt", Ref(Int(5)), true, 5, 5, 5, 5, 5, 5, 5, 5, 5.0f, 5.0, "5"},
    {"ReferenceToReference", Ref(Ref(String("7"))), true, 7, 7, 7, 7, 7, 7, 7, 7, 7.0f, 7.0, "7"},
    {"ObjectOverInt", Object(Int(5)), true, 5, 5, 5, 5, 5, 5, 5, 5, 5.0f, 5.0, "5"},
    {"ObjectOverEmpty", Object(Empty()), true, D, D, D, D, D, D, D, D, 99.5f, 99.5, "def"},
};
#undef D

// The fixture carries no state; it only ties the row type to the parameterized tests.
class VariantNumberConversion : public ::testing::TestWithParam<SNumberRow>
{
};

TEST_P(VariantNumberConversion, EveryTarget)
{
    const SNumberRow& row = GetParam();
    // Being const, the variant can be read only through const conversions, and the same object
    // serves them one after another.
    const CQDVariant v = row.make();
    EXPECT_EQ(v.ToBool(kDefBool), row.b);
    // The cast brings the wide column to the target type, so both sides are compared as char. The
    // same holds for the three checks that follow.
    EXPECT_EQ(v.ToChar(kDefInt), static_cast<char>(row.c));
    EXPECT_EQ(v.ToByte(kDefInt), static_cast<unsigned char>(row.by));
    EXPECT_EQ(v.ToShort(kDefInt), static_cast<short>(row.s));
    EXPECT_EQ(v.ToUShort(kDefInt), static_cast<unsigned short>(row.us));
    EXPECT_EQ(v.ToInt(kDefInt), row.i);
    // ToLong shares the ToInt column, so a change that lets the two conversions differ fails here.
    EXPECT_EQ(v.ToLong(kDefInt), row.i);
    EXPECT_EQ(v.ToUInt(kDefInt), row.ui);
    EXPECT_EQ(v.ToULong(kDefInt), row.ui);
    EXPECT_EQ(v.ToInt64(kDefInt), row.ll);
    EXPECT_EQ(v.ToUInt64(kDefInt), row.ull);
    // The comparison allows a distance of four representable values, which absorbs rounding in
    // decimal fractions such as 2.9f.
    EXPECT_FLOAT_EQ(v.ToFloat(static_cast<float>(kDefFloat)), row.f);
    EXPECT_DOUBLE_EQ(v.ToDouble(kDefFloat), row.d);
    // Kept in a local because both its text and its charset are checked.
    const CQDString text = v.ToString(kDefText);
    EXPECT_EQ(Text(text), row.str);
    // The result is expected in UTF-8 whatever the source was, including the rows where the
    // default text is returned.
    EXPECT_EQ(text.GetCharset(), QD_CHARSET_UTF8);
}

// The last argument names each test after its row, giving names such as
// Sources/VariantNumberConversion.EveryTarget/Empty instead of an index.
INSTANTIATE_TEST_SUITE_P(Sources, VariantNumberConversion, ::testing::ValuesIn(kNumberRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// NaN counts as a value, not as a failed conversion. The defaults false and 7 differ from the
// expected true and 0, so a conversion that fell back to its default would fail. The plain TEST
// can share the fixture's name because the parameterized suite is registered with the prefix
// Sources/.
TEST(VariantNumberConversion, NaNReadsAsZeroAndTrue)
{
    CQDVariant v;
    v.SetDouble(std::nan(""));
    EXPECT_TRUE(v.ToBool(false));
    EXPECT_EQ(v.ToInt(7), 0);
    EXPECT_EQ(v.ToUInt(7), 0u);
    EXPECT_EQ(v.ToInt64(7), 0);
    EXPECT_EQ(v.ToUInt64(7), 0u);
    // NaN is unequal to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(v.ToFloat(0.0f)));
}

// Unlike the integer targets, float does not saturate at its largest finite value (about 3.4e38);
// the sign of the source is kept in the infinity.
TEST(VariantNumberConversion, HugeDoubleToFloatIsInfinite)
{
    CQDVariant v;
    v.SetDouble(1e300);
    // Exact equality matters here: EXPECT_FLOAT_EQ would also accept the largest finite float,
    // which is the value next to infinity.
    EXPECT_EQ(v.ToFloat(0.0f), std::numeric_limits<float>::infinity());
    v.SetDouble(-1e300);
    EXPECT_EQ(v.ToFloat(0.0f), -std::numeric_limits<float>::infinity());
}

// ---- ToBinary -----------------------------------------------------------------------------------

struct SBinaryRow
{
    const char* szName;
    TMaker make;
    // Numbers appear low byte first. Dates are packed with the year high byte first, so 2009 =
    // 0x07D9 is written 0x07, 0xD9.
    std::vector<unsigned char> expected;
};

std::ostream& operator<<(std::ostream& os, const SBinaryRow& row) { return os << row.szName; }

// Passed by address with length 1. No other row expects a lone 0xEE, so seeing it means the
// default was used.
const unsigned char kDefByte = 0xEE;

// A string is packed only when it has the exact layout of a date or time: "07:30" becomes the two
// bytes 7 and 30 (0x1E), while "07x30", of the same length, stays as its five characters. Dropping
// the last digit of the seconds likewise leaves the date as plain text. An address gives its four
// octets in reading order, and references and objects give the bytes of what they hold.
const SBinaryRow kBinaryRows[] = {
    {"EmptyGivesDefault", Empty(), {kDefByte}},
    {"Bool", Bool(true), {0x01}},
    {"Char", Char(-1), {0xFF}},
    {"Short", Short(0x1234), {0x34, 0x12}},
    {"UShort", UShort(0xABCD), {0xCD, 0xAB}},
    {"Int", Int(0x01020304), {0x04, 0x03, 0x02, 0x01}},
    {"ULong", ULong(0x01020304u), {0x04, 0x03, 0x02, 0x01}},
    {"Int64", Int64(1), {1, 0, 0, 0, 0, 0, 0, 0}},
    {"Float", Float(1.0f), {0x00, 0x00, 0x80, 0x3F}},
    {"Double", Double(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    {"StringText", String("ab"), {'a', 'b'}},
    {"StringDateTime", String("2009/05/07 09:05:00"), {0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x00}},
    {"StringDateTimeMissingDigit", String("2009/05/07 09:05:0"),
     {'2', '0', '0', '9', '/', '0', '5', '/', '0', '7', ' ', '0', '9', ':', '0', '5', ':', '0'}},
    {"StringTimeOfDay", String("07:30"), {0x07, 0x1E}},
    {"StringFiveCharactersNotATime", String("07x30"), {'0', '7', 'x', '3', '0'}},
    {"Binary", Binary({1, 2, 3}), {1, 2, 3}},
    {"DateTime", DateTime("2009/05/07 09:05:00"), {0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x00}},
    {"SocketAddress", Address("192.168.0.1"), {0xC0, 0xA8, 0x00, 0x01}},
    {"Reference", Ref(Short(0x1234)), {0x34, 0x12}},
    {"Object", Object(String("xy")), {'x', 'y'}},
};

class VariantToBinary : public ::testing::TestWithParam<SBinaryRow>
{
};

TEST_P(VariantToBinary, Bytes)
{
    const SBinaryRow& row = GetParam();
    // The temporary variant lives until the end of the full expression, so its bytes are collected
    // while it still exists.
    EXPECT_EQ(Bytes(row.make().ToBinary(&kDefByte, 1)), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, VariantToBinary, ::testing::ValuesIn(kBinaryRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// A default needs both a pointer and a length. With a null pointer the length 4 must not lead to a
// read, and with length 0 the valid pointer adds nothing.
TEST(VariantToBinary, EmptyWithoutDefaultIsEmpty)
{
    const CQDVariant v;
    EXPECT_EQ(v.ToBinary(nullptr, 4).GetSize(), 0);
    EXPECT_EQ(v.ToBinary(&kDefByte, 0).GetSize(), 0);
}

// ---- ToDateTime and ToSocketAddress -------------------------------------------------------------

struct STextRow
{
    const char* szName;
    TMaker make;
    // For the date table this is the text of the converted date; for the address table it is the
    // host without its port.
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const STextRow& row) { return os << row.szName; }

// A source that gives no date yields the all-zero text rather than an error, as for month 0,
// "yesterday" or an integer. Eight bytes give date and time, two give a time alone, and three more
// bytes add a zone: '-', 2, 30 prints as -02:30.
const STextRow kDateTimeRows[] = {
    {"BinaryDateAndTime", Binary({0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x01}), "2009/05/07 09:05:00"},
    {"BinaryWithZone", Binary({0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x01, '-', 2, 30}),
     "2009/05/07 09:05:00-02:30"},
    {"BinaryTime", Binary({7, 30}), "07:30"},
    {"BinaryInvalidMonth", Binary({0x07, 0xD9, 0x00, 0x07, 0x09, 0x05, 0x00, 0x00}), "00/00/00 00:00:00"},
    {"String", String("2009/05/07 09:05:00+09:00"), "2009/05/07 09:05:00+09:00"},
    {"StringNotADate", String("yesterday"), "00/00/00 00:00:00"},
    {"DateTime", DateTime("2010/01/02 03:04:05"), "2010/01/02 03:04:05"},
    {"IntIsNotADate", Int(5), "00/00/00 00:00:00"},
    {"ReferenceToString", Ref(String("07:45")), "07:45"},
};

class VariantToDateTime : public ::testing::TestWithParam<STextRow>
{
};

TEST_P(VariantToDateTime, Text)
{
    EXPECT_EQ(Text(GetParam().make().ToDateTime().ToString()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, VariantToDateTime, ::testing::ValuesIn(kDateTimeRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// Binary sources must have exactly four bytes in these rows; six keep the default, although the
// first four could be read as an address.
const STextRow kAddressRows[] = {
    {"FourBytes", Binary({0xC0, 0xA8, 0x00, 0x01}), "192.168.0.1"},
    {"SixBytesKeepDefault", Binary({1, 2, 3, 4, 5, 6}), "10.0.0.9"},
    {"String", String("10.1.2.3"), "10.1.2.3"},
    {"StringInOtherCharset", Make([](CQDVariant& v) {
         // The units are 16 bits wide and the closing 0 ends the text. On a little-endian host
         // their memory layout is UTF-16LE, matching the charset given to the string.
         const unsigned short text[] = {'1', '.', '2', '.', '3', '.', '4', 0};
         CQDString s(QD_CHARSET_UTF16LE);
         s = text;
         v.SetString(s);
     }),
     "1.2.3.4"},
    {"IntKeepsDefault", Int(5), "10.0.0.9"},
    {"Address", Address("127.0.0.1", 161), "127.0.0.1"},
    {"Reference", Ref(Address("127.0.0.2")), "127.0.0.2"},
};

class VariantToSocketAddress : public ::testing::TestWithParam<STextRow>
{
};

TEST_P(VariantToSocketAddress, Host)
{
    EXPECT_EQ(Text(GetParam().make().ToSocketAddress("10.0.0.9").GetHost()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, VariantToSocketAddress, ::testing::ValuesIn(kAddressRows),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(VariantToSocketAddress, NullDefaultIsAnyAddressAndPortIsKept)
{
    EXPECT_EQ(Text(CQDVariant().ToSocketAddress(nullptr).GetHost()), "0.0.0.0");
    // The first call makes a maker and the empty parentheses run it, giving the variant. The port
    // is checked here because the table compares hosts alone.
    EXPECT_EQ(Address("127.0.0.1", 161)().ToSocketAddress(nullptr).GetPort(), 161);
}

// ---- ChangeType ---------------------------------------------------------------------------------

struct SChangeRow
{
    const char* szName;
    int nType;
    TMaker source;
    // Differs from the requested kind when the source cannot supply it: asking for a reference or
    // an object from an int leaves the target empty.
    int nExpectedType;
    // A string is dumped as text and as hexadecimal bytes, so -3 shows 2D33, the codes of '-' and
    // '3'. An empty result shows no modified flag.
    std::string expectedText;   // Dump of the result, modified flag included
};

std::ostream& operator<<(std::ostream& os, const SChangeRow& row) { return os << row.szName; }

// Failed number conversions store 0 here, as "ab" to int shows. Narrowing truncates first and then
// wraps: 300.7 becomes 300, and 300 - 256 = 44 as a byte.
const SChangeRow kChangeRows[] = {
    {"StringDigitsToInt", QD_VT_INT, String("12"), QD_VT_INT, "[12](is modify)"},
    {"StringLettersToInt", QD_VT_INT, String("ab"), QD_VT_INT, "[0](is modify)"},
    {"DoubleToByte", QD_VT_BYTE, Double(300.7), QD_VT_BYTE, "[44](is modify)"},
    {"IntToString", QD_VT_STRING, Int(-3), QD_VT_STRING, "[-3][binary:2D33](is modify)"},
    {"IntToBinary", QD_VT_BINARY, Int(1), QD_VT_BINARY, "[binary:01000000](is modify)"},
    {"StringToDateTime", QD_VT_DATETIME, String("07:30"), QD_VT_DATETIME, "[07:30](is modify)"},
    {"StringToAddress", QD_VT_SOCKETADDRESS, String("127.0.0.1"), QD_VT_SOCKETADDRESS, "[127.0.0.1](is modify)"},
    {"ToEmpty", QD_VT_EMPTY, Int(1), QD_VT_EMPTY, "[<Empty>]"},
    {"ReferenceKeepsPointer", QD_VT_REFERENCE, Ref(Int(4)), QD_VT_REFERENCE, "[4](is modify)"},
    {"NonReferenceToReferenceEmpties", QD_VT_REFERENCE, Int(4), QD_VT_EMPTY, "[<Empty>]"},
    {"NonObjectToObjectEmpties", QD_VT_OBJECT, Int(4), QD_VT_EMPTY, "[<Empty>]"},
    {"ObjectKeepsPointer", QD_VT_OBJECT, Object(Int(8)), QD_VT_OBJECT, "[8](is modify)"},
    {"ReferenceSourceIsReadThrough", QD_VT_LONG, Ref(String("21")), QD_VT_LONG, "[21](is modify)"},
};

class VariantChangeType : public ::testing::TestWithParam<SChangeRow>
{
};

TEST_P(VariantChangeType, Result)
{
    const SChangeRow& row = GetParam();
    // The source stays alive until the test ends, so a target that became a reference or object is
    // dumped while the source still exists.
    const CQDVariant source = row.source();
    CQDVariant target;
    target.ChangeType(row.nType, source);
    EXPECT_EQ(target.GetType(), row.nExpectedType);
    EXPECT_EQ(Text(target.Dump()), row.expectedText);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VariantChangeType, ::testing::ValuesIn(kChangeRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// Neither 21 nor -1 is a known kind. The source is empty, so a conversion carried out by mistake
// would lose the 3.
TEST(VariantChangeType, UnknownKindChangesNothing)
{
    CQDVariant v;
    v.SetInt(3);
    // Clears the flag set by SetInt, so that the final check can detect a write that happened to
    // leave the value alone.
    v.ResetModify();
    v.ChangeType(21, CQDVariant());
    v.ChangeType(-1, CQDVariant());
    EXPECT_EQ(v.GetInt(), 3);
    EXPECT_FALSE(v.IsModify());
}

// ---- IsEqual, IsNumeric, GetSize ----------------------------------------------------------------

struct SEqualRow
{
    const char* szName;
    // The left kind decides how the two sides are compared, so swapping them can change the
    // answer: Int(5) reads "05" as 5 and matches, but the string "05" is compared with the text
    // "5" and does not.
    TMaker left;
    TMaker right;
    bool bEqual;
};

std::ostream& operator<<(std::ostream& os, const SEqualRow& row) { return os << row.szName; }

// The right side is converted to the left kind, with the cuts this brings: 257 keeps the low byte
// 1 and equals Byte(1), 2 reads as true, and -1 equals the largest unsigned int. An empty right
// side reads as 0 for an int. An empty left side matches another empty variant but not a reference
// to one, while a reference on the left is followed first.
const SEqualRow kEqualRows[] = {
    {"IntEqualsStringReadAsNumber", Int(5), String("05"), true},
    {"StringDoesNotEqualIntWrittenAsText", String("05"), Int(5), false},
    {"EmptyEqualsEmpty", Empty(), Empty(), true},
    {"EmptyNotEqualReferenceToEmpty", Empty(), Ref(Empty()), false},
    {"ReferenceToEmptyEqualsEmpty", Ref(Empty()), Empty(), true},
    {"IntNotEqualEmpty", Int(1), Empty(), false},
    {"IntZeroEqualsEmpty", Int(0), Empty(), true},
    {"BoolTrueEqualsIntTwo", Bool(true), Int(2), true},
    {"UIntMaxEqualsIntMinusOne", UInt(4294967295u), Int(-1), true},
    {"ByteComparesLowBits", Byte(1), Int(257), true},
    {"DoubleEqualsText", Double(0.5), String("0.5"), true},
    {"DoubleNaNNeverEqual", Double(std::nan("")), Double(std::nan("")), false},
    {"StringIgnoresCharset", String("ab", QD_CHARSET_ASCII), String("ab"), true},
    {"StringAgainstDouble", String("2.5"), Double(2.5), true},
    {"BinarySameBytes", Binary({1, 2}), Binary({1, 2}), true},
    {"BinaryAgainstIntBytes", Binary({1, 0, 0, 0}), Int(1), true},
    {"BinaryDifferentLength", Binary({1, 2}), Binary({1, 2, 3}), false},
    {"DateTimeAgainstText", DateTime("2009/05/07 09:05:00"), String("2009/05/07 09:05:00"), true},
    {"DateTimeAgainstOtherTime", DateTime("2009/05/07 09:05:00"), String("2009/05/07 09:05:01"), false},
    {"AddressAgainstText", Address("192.168.0.1", 80), String("192.168.0.1"), true},
    {"AddressAgainstOtherAddress", Address("192.168.0.1"), Address("192.168.0.2"), false},
    {"ReferenceComparesTarget", Ref(Int(5)), Int(5), true},
    {"ObjectComparesValue", Object(Int(5)), String("5"), true},
};

class VariantIsEqual : public ::testing::TestWithParam<SEqualRow>
{
};

TEST_P(VariantIsEqual, ByLeftKind)
{
    const SEqualRow& row = GetParam();
    const CQDVariant left = row.left();
    const CQDVariant right = row.right();
    EXPECT_EQ(left.IsEqual(right), row.bEqual);
    EXPECT_EQ(left == right, row.bEqual);
    // Inequality must be the exact negation of equality, so two NaN values compare as different.
    EXPECT_EQ(left != right, !row.bEqual);
}

INSTANTIATE_TEST_SUITE_P(Pairs, VariantIsEqual, ::testing::ValuesIn(kEqualRows),
                         [](const auto& info) { return std::string(info.param.szName); });

struct SSizeRow
{
    const char* szName;
    TMaker make;
    // For dates this is the length of the text form, 19 characters for a full date and time and 5
    // for "07:30". For an address it is the four octets, and for references and objects the size
    // of the value behind them.
    int nSize;
    // An empty string and an empty variant both count as numeric; binary data, dates and addresses
    // do not.
    bool bNumeric;
    // The kind after references and objects have been followed, through more than one level if
    // needed: an object over a reference to a short reports the short.
    int nValueType;
};

std::ostream& operator<<(std::ostream& os, const SSizeRow& row) { return os << row.szName; }

const SSizeRow kSizeRows[] = {
    {"Empty", Empty(), 0, true, QD_VT_EMPTY},
    {"Bool", Bool(false), 1, true, QD_VT_BOOL},
    {"Byte", Byte(1), 1, true, QD_VT_BYTE},
    {"UShort", UShort(1), 2, true, QD_VT_USHORT},
    {"Long", Long(1), 4, true, QD_VT_LONG},
    {"UInt64", UInt64(1), 8, true, QD_VT_UINT64},
    {"Float", Float(1), 4, true, QD_VT_FLOAT},
    {"Double", Double(1), 8, true, QD_VT_DOUBLE},
    {"StringNumber", String("-12.5"), 5, true, QD_VT_STRING},
    {"StringText", String("abc"), 3, false, QD_VT_STRING},
    {"StringEmpty", String(""), 0, true, QD_VT_STRING},
    {"Binary", Binary({1, 2, 3}), 3, false, QD_VT_BINARY},
    {"DateTime", DateTime("2009/05/07 09:05:00"), 19, false, QD_VT_DATETIME},
    {"TimeOfDay", DateTime("07:30"), 5, false, QD_VT_DATETIME},
    {"Address", Address("10.0.0.1"), 4, false, QD_VT_SOCKETADDRESS},
    {"ReferenceToInt64", Ref(Int64(1)), 8, true, QD_VT_INT64},
    {"ReferenceToBinary", Ref(Binary({1})), 1, false, QD_VT_BINARY},
    {"ObjectOverString", Object(String("abcd")), 4, false, QD_VT_STRING},
    {"ObjectOverReference", Object(Ref(Short(1))), 2, true, QD_VT_SHORT},
};

class VariantSize : public ::testing::TestWithParam<SSizeRow>
{
};

// The three answers are checked together because all of them must look through references and
// objects to the same value.
TEST_P(VariantSize, SizeNumericAndValueType)
{
    const SSizeRow& row = GetParam();
    const CQDVariant v = row.make();
    EXPECT_EQ(v.GetSize(), row.nSize);
    EXPECT_EQ(v.IsNumeric(), row.bNumeric);
    EXPECT_EQ(v.GetValueType(), row.nValueType);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VariantSize, ::testing::ValuesIn(kSizeRows),
                         [](const auto& info) { return std::string(info.param.szName); });
} // namespace
