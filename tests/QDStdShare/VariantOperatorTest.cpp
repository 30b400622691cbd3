// Tests of the CQDVariant operators of the script language: result kinds, wrapping, shifts,
// concatenation, comparisons and the failures they raise.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/FamilyExceptionCapture.h"
#include "support/VariantTestValues.h"

namespace
{
using namespace vt;

using TArithmetic = CQDVariant (CQDVariant::*)(const CQDVariant&) const;
using TComparison = bool (CQDVariant::*)(const CQDVariant&) const;

// Takes the place of a kind in a row whose operator must throw; it is not a kind itself, as the
// conversion tests show by passing -1 to ChangeType.
const int kRaises = -1;

// One operation with its two operands and its outcome. The meaning of the text column depends on
// nType, so the two must be changed together.
struct SArithmeticRow
{
    const char* szName;
    TMaker left;
    // A pointer to a const member function, so one test body can apply whichever operator the row
    // names.
    TArithmetic op;
    TMaker right;
    // In the successful rows a number on the left keeps its own kind, even for Int(7) /
    // Double(2.5). A string on the left gives a string for + but a long for the other operators.
    int nType;              // the result's kind, or kRaises
    // Each operator raises with its own line number, so the expected line also shows which one
    // failed: 1820 for +, 1827 for -, 1791 for /.
    std::string text;       // the result's ToString, or the raising line as text
};

std::ostream& operator<<(std::ostream& os, const SArithmeticRow& row) { return os << row.szName; }

// The operator has a single signature, so auto can deduce the pointer type without help.
constexpr auto Add = &CQDVariant::operator+;
// The cast selects the overload that takes a right operand. The address of an overloaded name has
// no single type, so auto could not deduce it alone.
constexpr auto Sub = static_cast<TArithmetic>(&CQDVariant::operator-);
constexpr auto Mul = &CQDVariant::operator*;
constexpr auto Div = &CQDVariant::operator/;
constexpr auto Mod = &CQDVariant::operator%;
// Needs the same cast to select the form with a right operand.
constexpr auto And = static_cast<TArithmetic>(&CQDVariant::operator&);
constexpr auto Or = &CQDVariant::operator|;
constexpr auto Xor = &CQDVariant::operator^;
constexpr auto Shl = &CQDVariant::operator<<;
constexpr auto Shr = &CQDVariant::operator>>;

// The smallest value has no positive counterpart in its width, which makes it the edge case for
// division and multiplication by -1.
const int32_t kIntMin = std::numeric_limits<int32_t>::min();
// Taken from numeric_limits because the value cannot be written as a plain literal: the minus sign
// would apply to 9223372036854775808, which does not fit in a signed 64-bit integer.
const int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The right operand is converted before the operation. Int(7) / Double(2.5) is 7 / 2 = 3, and
// Int(5) / Double(0.5) raises because 0.5 becomes 0. Results are cut to the left kind: Short 300 *
// 300 = 90000, and 90000 - 65536 = 24464; Char(-1) & 0x1F0 leaves 0xF0 = -16. A shift count of -1
// keeps its low five bits, 31, so 1 becomes -2147483648. The smallest integer divided by -1 must
// wrap to itself, since the plain C++ division overflows.
const SArithmeticRow kArithmeticRows[] = {
    // Concatenation: a string on the left takes the right operand's text, with no numeric check.
    {"StringPlusInt", String("abc"), Add, Int(5), QD_VT_STRING, "abc5"},
    {"DigitsPlusInt", String("7"), Add, Int(5), QD_VT_STRING, "75"},
    {"StringPlusDouble", String("abc"), Add, Double(1.5), QD_VT_STRING, "abc1.5"},
    {"StringPlusBinary", String("abc"), Add, Binary({'A', 'B'}), QD_VT_STRING, "abcAB"},
    {"StringPlusTimeBytes", String("at "), Add, Binary({10, 30}), QD_VT_STRING, "at 10:30"},
    {"StringPlusEmpty", String("abc"), Add, Empty(), QD_VT_STRING, "abc"},
    {"ReferenceToStringPlusInt", Ref(String("x")), Add, Int(1), QD_VT_STRING, "x1"},
    {"ObjectOverStringPlusInt", Object(String("ab")), Add, Int(1), QD_VT_STRING, "ab1"},
    // The left kind decides the result kind; the right operand is converted to it.
    {"IntPlusString", Int(5), Add, String("abc"), kRaises, "1820"},
    {"IntPlusDigits", Int(5), Add, String("7"), QD_VT_INT, "12"},
    {"DigitsMinusInt", String("7"), Sub, Int(5), QD_VT_LONG, "2"},
    {"DigitsTimesDigits", String("12"), Mul, String("3"), QD_VT_LONG, "36"},
    {"LettersMinusInt", String("abc"), Sub, Int(1), kRaises, "1827"},
    {"EmptyStringMinusInt", String(""), Sub, Int(5), QD_VT_LONG, "-5"},
    {"BoolPlusInt", Bool(true), Add, Int(1), kRaises, "1820"},
    {"IntPlusBool", Int(1), Add, Bool(true), QD_VT_INT, "2"},
    {"EmptyPlusInt", Empty(), Add, Int(5), QD_VT_EMPTY, ""},
    {"EmptyShiftInt", Empty(), Shl, Int(5), QD_VT_EMPTY, ""},
    {"IntPlusEmpty", Int(5), Add, Empty(), QD_VT_INT, "5"},
    {"IntDividedByDouble", Int(7), Div, Double(2.5), QD_VT_INT, "3"},
    {"DoubleDividedByInt", Double(7.0), Div, Int(2), QD_VT_DOUBLE, "3.5"},
    {"FloatTimesString", Float(1.5f), Mul, String("2"), QD_VT_FLOAT, "3.0"},
    {"ReferencePlusInt", Ref(Int(3)), Add, Int(4), QD_VT_INT, "7"},
    {"ReferenceDigitsMinusInt", Ref(String("7")), Sub, Int(5), QD_VT_LONG, "2"},
    {"ObjectTimesInt", Object(Short(-3)), Mul, Int(3), QD_VT_SHORT, "-9"},
    {"IntMinusReference", Int(10), Sub, Ref(Int(4)), QD_VT_INT, "6"},
    // Two's complement in the kind's width.
    {"ByteWraps", Byte(200), Add, Byte(100), QD_VT_BYTE, "44"},
    {"CharWraps", Char(127), Add, Int(1), QD_VT_CHAR, "-128"},
    {"UShortWraps", UShort(65535), Add, Int(1), QD_VT_USHORT, "0"},
    {"ShortTimesWraps", Short(300), Mul, Short(300), QD_VT_SHORT, "24464"},
    {"Int64TimesWraps", Int64(1LL << 62), Mul, Int(4), QD_VT_INT64, "0"},
    {"Int64MaxPlusOne", Int64(std::numeric_limits<int64_t>::max()), Add, Int(1), QD_VT_INT64,
     "-9223372036854775808"},
    {"IntMaxPlusOne", Int(2147483647), Add, Int(1), QD_VT_INT, "-2147483648"},
    {"IntMinTimesMinusOne", Int(kIntMin), Mul, Int(-1), QD_VT_INT, "-2147483648"},
    {"UInt64ZeroMinusOne", UInt64(0), Sub, Int(1), QD_VT_UINT64, "18446744073709551615"},
    {"ULongMinus", ULong(1), Sub, ULong(2), QD_VT_ULONG, "4294967295"},
    // Division truncates toward zero; the remainder takes the dividend's sign.
    {"NegativeDivision", Int(-7), Div, Int(2), QD_VT_INT, "-3"},
    {"NegativeRemainder", Int(-7), Mod, Int(2), QD_VT_INT, "-1"},
    {"UnsignedDivisionByMinusOne", UInt(7), Div, Int(-1), QD_VT_UINT, "0"},
    {"ByteRemainderIsUnsigned", Byte(250), Mod, Char(-1), QD_VT_BYTE, "250"},
    {"Int64Division", Int64(-9000000000LL), Div, Int(2), QD_VT_INT64, "-4500000000"},
    {"IntMinDividedByMinusOneWraps", Int(kIntMin), Div, Int(-1), QD_VT_INT, "-2147483648"},
    {"IntMinRemainderMinusOne", Int(kIntMin), Mod, Int(-1), QD_VT_INT, "0"},
    {"LongMinDividedByMinusOne", Long(kIntMin), Div, Long(-1), QD_VT_LONG, "-2147483648"},
    {"Int64MinDividedByMinusOne", Int64(kInt64Min), Div, Int(-1), QD_VT_INT64, "-9223372036854775808"},
    {"ShortMinDividedByMinusOne", Short(-32768), Div, Int(-1), QD_VT_SHORT, "-32768"},
    {"DigitsMinDividedByMinusOne", String("-2147483648"), Div, Int(-1), QD_VT_LONG, "-2147483648"},
    // Integer division by zero raises instead of crashing; floating point follows IEEE 754.
    {"IntDividedByZero", Int(5), Div, Int(0), kRaises, "1791"},
    {"IntRemainderByZero", Int(5), Mod, Int(0), kRaises, "1834"},
    {"UInt64DividedByZero", UInt64(5), Div, Empty(), kRaises, "1791"},
    {"CharRemainderByZero", Char(5), Mod, String("0"), kRaises, "1834"},
    {"DigitsDividedByZeroDigits", String("8"), Div, String("0"), kRaises, "1791"},
    {"IntDividedByFraction", Int(5), Div, Double(0.5), kRaises, "1791"},
    {"DoubleDividedByZero", Double(1.0), Div, Double(0.0), QD_VT_DOUBLE, "inf"},
    {"FloatDividedByZero", Float(-1.0f), Div, Int(0), QD_VT_FLOAT, "-inf"},
    // Bitwise operators.
    {"IntAnd", Int(6), And, Int(3), QD_VT_INT, "2"},
    {"IntOr", Int(6), Or, Int(3), QD_VT_INT, "7"},
    {"UIntXor", UInt(6), Xor, Int(3), QD_VT_UINT, "5"},
    {"CharAndIsCut", Char(-1), And, Int(0x1F0), QD_VT_CHAR, "-16"},
    {"Int64Or", Int64(1LL << 40), Or, Int(1), QD_VT_INT64, "1099511627777"},
    // Shifts: the count's low 5 bits (6 for the 64-bit kinds); >> is arithmetic for signed kinds.
    {"UIntShiftRightIsLogical", UInt(2147483648u), Shr, Int(31), QD_VT_UINT, "1"},
    {"IntShiftRightIsArithmetic", Int(kIntMin), Shr, Int(31), QD_VT_INT, "-1"},
    {"IntShiftLeft32", Int(1), Shl, Int(32), QD_VT_INT, "1"},
    {"IntShiftLeft33", Int(1), Shl, Int(33), QD_VT_INT, "2"},
    {"Int64ShiftLeft33", Int64(1), Shl, Int(33), QD_VT_INT64, "8589934592"},
    {"Int64ShiftLeft64", Int64(1), Shl, Int(64), QD_VT_INT64, "1"},
    {"CharShiftLeftIsCut", Char(1), Shl, Int(8), QD_VT_CHAR, "0"},
    {"NegativeShiftRight", Int(-8), Shr, Int(1), QD_VT_INT, "-4"},
    {"ShiftByMinusOne", Int(1), Shl, Int(-1), QD_VT_INT, "-2147483648"},
    {"NegativeShiftLeft", Int(-1), Shl, Int(4), QD_VT_INT, "-16"},
    {"ShiftCountIsLong", Int(1), Shl, String("3"), QD_VT_INT, "8"},
    {"ULongShiftRight", ULong(0x80000000u), Shr, Int(4), QD_VT_ULONG, "134217728"},
    {"CharShiftRightSignExtends", Char(-128), Shr, Int(7), QD_VT_CHAR, "-1"},
    {"ByteShiftRightZeroFills", Byte(128), Shr, Int(7), QD_VT_BYTE, "1"},
    {"Int64ShiftRight63", Int64(-1), Shr, Int(63), QD_VT_INT64, "-1"},
    {"UInt64ShiftRight63", UInt64(std::numeric_limits<uint64_t>::max()), Shr, Int(63), QD_VT_UINT64, "1"},
    {"DigitsShiftLeft", String("3"), Shl, Int(2), QD_VT_LONG, "12"},
    // Kinds that take no part in arithmetic, each at its operator's line.
    {"FloatRemainder", Float(1.5f), Mod, Int(1), kRaises, "1834"},
    {"DoubleAnd", Double(1.0), And, Int(1), kRaises, "1841"},
    {"DoubleOr", Double(1.0), Or, Int(1), kRaises, "1848"},
    {"DoubleXor", Double(1.0), Xor, Int(1), kRaises, "1855"},
    {"DoubleShiftLeft", Double(1.0), Shl, Int(1), kRaises, "2036"},
    {"FloatShiftRight", Float(1.0f), Shr, Int(1), kRaises, "2043"},
    {"BoolTimes", Bool(true), Mul, Int(1), kRaises, "1784"},
    {"BinaryAnd", Binary({1}), And, Int(1), kRaises, "1841"},
    {"DateTimeMinus", DateTime("07:30"), Sub, Int(1), kRaises, "1827"},
    {"AddressPlus", Address("10.0.0.1"), Add, Int(1), kRaises, "1820"},
    {"IntXorLetters", Int(1), Xor, String("x"), kRaises, "1855"},
    {"IntPlusBinary", Int(1), Add, Binary({1}), kRaises, "1820"},
    {"IntMinusReferenceToBinary", Int(1), Sub, Ref(Binary({1})), kRaises, "1827"},
};

// Holds no state of its own; both operands are built from the row inside the test.
class VariantArithmetic : public ::testing::TestWithParam<SArithmeticRow>
{
};

TEST_P(VariantArithmetic, ResultKindAndValue)
{
    const SArithmeticRow& row = GetParam();
    const CQDVariant left = row.left();
    const CQDVariant right = row.right();
    // Both operands are recorded before the operator runs. The dump includes the modified flag, so
    // it also reveals an operator that touches an operand without changing its value.
    const std::string leftBefore = Text(left.Dump());
    const std::string rightBefore = Text(right.Dump());
    if (row.nType == kRaises)
    {
        // The operator runs inside the lambda so that CatchFamily can hand back what it raised;
        // its return value does not matter in this branch.
        TQDExceptionHolder ex = CatchFamily([&] { (left.*row.op)(right); });
        // ASSERT ends the test here when nothing was caught, because the following lines
        // dereference the holder.
        ASSERT_TRUE(ex);
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException");
        EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDStd");
        EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDVariant");
        // The line is turned into text because the row stores it in the same column as ordinary
        // results.
        EXPECT_EQ(std::to_string(ex->GetLine()), row.text);
    }
    else
    {
        const CQDVariant result = (left.*row.op)(right);
        EXPECT_EQ(result.GetType(), row.nType);
        // With a null default an empty result prints as empty text, which is what EmptyPlusInt
        // expects.
        EXPECT_EQ(Text(result.ToString(nullptr)), row.text);
        // A value made by a setter carries the modified flag; an empty result does not.
        EXPECT_EQ(result.IsModify(), row.nType != QD_VT_EMPTY);
    }
    // Placed after both branches, so operands must stay unchanged whether the operator returned or
    // raised.
    EXPECT_EQ(Text(left.Dump()), leftBefore);
    EXPECT_EQ(Text(right.Dump()), rightBefore);
}

INSTANTIATE_TEST_SUITE_P(Operands, VariantArithmetic, ::testing::ValuesIn(kArithmeticRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// The bytes C3 A9 are one character in UTF-8 and cannot occur in ASCII. The result still takes the
// charset of the left operand and receives the two bytes as they are.
TEST(VariantArithmetic, ConcatenationKeepsLeftCharsetAndAppendsBytesUnconverted)
{
    CQDVariant left;
    left.SetString("ab", QD_CHARSET_ASCII);
    CQDVariant right;
    right.SetString("\xC3\xA9", QD_CHARSET_UTF8);
    const CQDVariant result = left + right;
    EXPECT_EQ(result.GetString().GetCharset(), QD_CHARSET_ASCII);
    EXPECT_EQ(Text(result.GetString()), "ab\xC3\xA9");
    // The result owns its own text.
    left.SetString("zz", QD_CHARSET_ASCII);
    // The left operand now holds other text, so a result that shared its buffer would have changed
    // with it.
    EXPECT_EQ(Text(result.GetString()), "ab\xC3\xA9");
}

// Floating point zero divided by zero gives NaN, where the integer kinds raise.
TEST(VariantArithmetic, DoubleNaNStaysNaN)
{
    CQDVariant zero;
    zero.SetDouble(0.0);
    // Checked with isnan because NaN does not equal itself.
    EXPECT_TRUE(std::isnan((zero / zero).GetDouble()));
}

// ---- complement ---------------------------------------------------------------------------------

struct SUnaryRow
{
    const char* szName;
    TMaker operand;
    // The kind of the result, which often differs from the operand's: char, byte, short and ushort
    // widen to int, as C++ promotes them, and strings give a long. Kinds without a complement give
    // an empty variant instead of raising.
    int nType;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const SUnaryRow& row) { return os << row.szName; }

// For signed results ~x is -x - 1, so Long(5) gives -6 and UShort(65535), widened to int first,
// gives -65536. Unsigned 32-bit and 64-bit kinds flip the bits within their width: 0xFFFFFFF0
// becomes 15. Letters read as 0 and give -1, although the same kind of text raises with binary
// minus.
const SUnaryRow kComplementRows[] = {
    {"UIntZero", UInt(0), QD_VT_UINT, "4294967295"},
    {"CharMinusOneWidensToInt", Char(-1), QD_VT_INT, "0"},
    {"ByteOneWidensToInt", Byte(1), QD_VT_INT, "-2"},
    {"UShortWidensToInt", UShort(65535), QD_VT_INT, "-65536"},
    {"ShortWidensToInt", Short(0), QD_VT_INT, "-1"},
    {"Long", Long(5), QD_VT_LONG, "-6"},
    {"ULong", ULong(0xFFFFFFF0u), QD_VT_ULONG, "15"},
    {"Int64", Int64(0), QD_VT_INT64, "-1"},
    {"UInt64", UInt64(0), QD_VT_UINT64, "18446744073709551615"},
    {"DigitsGiveLong", String("5"), QD_VT_LONG, "-6"},
    {"LettersGiveLongOfZero", String("x"), QD_VT_LONG, "-1"},
    {"ReferenceToInt", Ref(Int(5)), QD_VT_INT, "-6"},
    {"ObjectOverByte", Object(Byte(0)), QD_VT_INT, "-1"},
    {"DoubleGivesEmpty", Double(1.0), QD_VT_EMPTY, ""},
    {"BoolGivesEmpty", Bool(true), QD_VT_EMPTY, ""},
    {"EmptyGivesEmpty", Empty(), QD_VT_EMPTY, ""},
    {"BinaryGivesEmpty", Binary({1}), QD_VT_EMPTY, ""},
};

class VariantComplement : public ::testing::TestWithParam<SUnaryRow>
{
};

TEST_P(VariantComplement, ResultKindAndValue)
{
    const CQDVariant operand = GetParam().operand();
    // The one-operand operator cannot be stored in the TArithmetic type used above, so it is
    // called directly and has its own table.
    const CQDVariant result = ~operand;
    EXPECT_EQ(result.GetType(), GetParam().nType);
    // The null default lets an empty result show as empty text, matching the last rows of the
    // table.
    EXPECT_EQ(Text(result.ToString(nullptr)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Operands, VariantComplement, ::testing::ValuesIn(kComplementRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- comparisons and logic ----------------------------------------------------------------------

struct SComparisonRow
{
    const char* szName;
    TMaker left;
    TComparison op;
    TMaker right;
    // The raising lines start at 1929, so they cannot be mistaken for the 0 and 1 that stand for a
    // result.
    int nExpected;          // 1 true, 0 false, otherwise the raising line
};

std::ostream& operator<<(std::ostream& os, const SComparisonRow& row) { return os << row.szName; }

// The declared pointer type fixes the signature, so no cast is needed even if a name has several
// overloads.
constexpr TComparison Less = &CQDVariant::operator<;
constexpr TComparison LessEqual = &CQDVariant::operator<=;
constexpr TComparison Greater = &CQDVariant::operator>;
constexpr TComparison GreaterEqual = &CQDVariant::operator>=;
// As an overloaded operator, && does not short-circuit: both operands are evaluated before the
// call. The same applies to ||.
constexpr TComparison LogicalAnd = &CQDVariant::operator&&;
constexpr TComparison LogicalOr = &CQDVariant::operator||;

// The left kind decides the comparison. "10" is less than "9" as text because '1' sorts before
// '9', but Int(10) reads "9" as a number and is not less. UInt(1) is less than -1 because -1
// becomes 4294967295, and Byte(1) is less than 258 because 258 is cut to 2. Addresses ignore the
// port, so port 80 against 90 still satisfies >=. An empty left side is false even for >= against
// another empty variant, although IsEqual calls the two equal.
const SComparisonRow kComparisonRows[] = {
    {"EmptyLessIsFalse", Empty(), Less, Int(1), 0},
    {"EmptyGreaterEqualIsFalse", Empty(), GreaterEqual, Empty(), 0},
    {"BoolLessRaises", Bool(false), Less, Int(1), 1929},
    {"BoolLessEqualRaises", Bool(false), LessEqual, Int(1), 1936},
    {"BinaryGreaterRaises", Binary({1}), Greater, Int(1), 1943},
    {"DateTimeGreaterEqualRaises", DateTime("07:30"), GreaterEqual, Int(1), 1950},
    {"ReferenceLess", Ref(Int(3)), Less, Int(4), 1},
    {"ObjectGreater", Object(Int(3)), Greater, Int(4), 0},
    {"StringsCompareByBytes", String("10"), Less, String("9"), 1},
    {"IntReadsTextAsNumber", Int(10), Less, String("9"), 0},
    {"StringAgainstInt", String("abc"), Greater, Int(5), 1},
    {"StringLessEqualItself", String("ab"), LessEqual, String("ab"), 1},
    {"ShorterStringFirst", String("ab"), Less, String("abc"), 1},
    {"UnsignedLeftConvertsRight", UInt(1), Less, Int(-1), 1},
    {"SignedLeft", Int(1), Less, Int(-1), 0},
    {"ByteCutsRight", Byte(1), Less, Int(258), 1},
    {"NaNLessIsFalse", Double(std::nan("")), Less, Int(1), 0},
    {"NaNGreaterEqualIsFalse", Double(std::nan("")), GreaterEqual, Int(1), 0},
    {"FloatLessEqual", Float(1.5f), LessEqual, Double(1.5), 1},
    {"Int64Greater", Int64(1LL << 40), Greater, Int(1), 1},
    {"AddressByBytes", Address("10.0.0.1"), Less, String("10.0.0.2"), 1},
    {"AddressGreaterEqual", Address("10.0.0.1", 80), GreaterEqual, Address("10.0.0.1", 90), 1},
    {"AndBothTrue", Int(2), LogicalAnd, String("true"), 1},
    {"AndOneFalse", Int(0), LogicalAnd, Int(1), 0},
    {"AndEmptyIsFalse", Empty(), LogicalAnd, Int(1), 0},
    {"OrOneTrue", Empty(), LogicalOr, String("1"), 1},
    {"OrBothFalse", Double(0.0), LogicalOr, String("false"), 0},
    {"OrThroughReference", Ref(Bool(true)), LogicalOr, Empty(), 1},
};

// Ordering and logic operators share this fixture because they have the same signature.
class VariantComparison : public ::testing::TestWithParam<SComparisonRow>
{
};

TEST_P(VariantComparison, Result)
{
    const SComparisonRow& row = GetParam();
    const CQDVariant left = row.left();
    const CQDVariant right = row.right();
    // The test treats 0 and 1 as results to compare; other values fall through to the exception
    // checks.
    if (row.nExpected == 0 || row.nExpected == 1)
    {
        EXPECT_EQ((left.*row.op)(right), row.nExpected == 1);
        // Leaves before the exception part, which would otherwise fail for an operator that
        // returned normally.
        return;
    }
    TQDExceptionHolder ex = CatchFamily([&] { (left.*row.op)(right); });
    // Ends the test when nothing was raised, before the holder is used.
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException");
    // The line tells the operators apart: a bool on the left raises 1929 for < and 1936 for <=.
    EXPECT_EQ(ex->GetLine(), row.nExpected);
}

INSTANTIATE_TEST_SUITE_P(Operands, VariantComparison, ::testing::ValuesIn(kComparisonRows),
                         [](const auto& info) { return std::string(info.param.szName); });

// ---- secrets ------------------------------------------------------------------------------------

TEST(VariantSecretResults, ResultsOfMarkedOperandsAreMarked)
{
    CQDVariant password;
    password.SetString("s3cret", QD_CHARSET_UTF8);
    // The mark is set after the text and belongs to the variant, not to its characters.
    password.SetSecret(true);
    CQDVariant prefix;
    prefix.SetString("pw=", QD_CHARSET_UTF8);
    // The marked operand is on the right here, so the mark must be taken from that side as well as
    // from the left.
    const CQDVariant joined = prefix + password;
    // The mark does not alter the value: GetString still returns the full joined text.
    EXPECT_EQ(Text(joined.GetString()), "pw=s3cret");
    EXPECT_TRUE(joined.IsSecret());
    // The dump replaces the text with a placeholder but still reports the modified flag.
    EXPECT_EQ(Text(joined.Dump()), "[<Secret>](is modify)");

    CQDVariant reference;
    // The reference receives the address of password, which is declared earlier in the same scope
    // and therefore outlives it.
    reference.SetReference(&password);
    // The reference was never marked itself, so its target's mark has to be found by following it.
    // The empty right operand adds no text and no mark.
    EXPECT_TRUE((reference + CQDVariant()).IsSecret());
    // The complement of text that is not a number is a long of -1, yet the result stays marked
    // even though it no longer contains the text.
    EXPECT_TRUE((~reference).IsSecret());
    // The counter-check: unmarked operands give an unmarked result, and taking part in the earlier
    // join has not marked prefix.
    EXPECT_FALSE((prefix + prefix).IsSecret());
}
} // namespace
