// QDDUI tests
// ScriptStringFunctionsTest: the string and bit functions of dialog scripts, case tables and counts.
#include <gtest/gtest.h>

#include "DUIScriptStringFunctions.h"
#include "support/ScriptFunctionTestSupport.h"

namespace
{
// One row of the text table: a function, its arguments and the exact text it must give. The test
// below hands pFunction and args to CallScriptFunction and compares the returned value; szName
// serves only to label a failure.
struct STextCase
{
    const char* szName;
    TDUIScriptFunctionHandler pFunction;
    std::vector<CQDVariant> args;
    const char* szExpected;
};

// Gives a std::string, so EXPECT_EQ against the row's const char* compares contents and not
// pointers.
std::string TextOf(const SScriptCall& call) { return call.value.ToString("").GetBuffer(); }

TEST(ScriptStringFunctionsTest, TextResultsFollowTheExamples)
{
    const std::vector<unsigned char> dump = {0x01, 0xAB, 0xFF};
    // The token rows keep an empty token apart from a missing one: "a,b," has an empty token 2,
    // while token 3 of "a,b,c" is "#NULL#". Index -1 counts from the end and gives "c". Replacing
    // runs left to right over the source text: in "aaa" the first "aa" becomes "b" and the single
    // "a" left over stays, giving "ba". The literal "a\xE2\x82\xAC" "b" is split because b is a
    // hex digit and would otherwise be read as part of the escape.
    const std::vector<STextCase> cases = {
        {"decimal 42", DUIScriptConvertToString, {DUINumber(42)}, "42"},
        {"decimal -7", DUIScriptConvertToString, {DUINumber(-7)}, "-7"},
        {"numeric text", DUIScriptConvertToString, {DUIText("15")}, "15"},
        {"other text", DUIScriptConvertToString, {DUIText("abc")}, "0"},
        {"dump", DUIScriptGetHexDumpString, {ScriptBytes(dump)}, "01 ab ff"},
        {"dump of 2", DUIScriptGetHexDumpString, {ScriptBytes(dump), DUINumber(2)}, "01 ab"},
        {"dump of 0", DUIScriptGetHexDumpString, {ScriptBytes(dump), DUINumber(0)}, ""},
        {"dump of 10", DUIScriptGetHexDumpString, {ScriptBytes(dump), DUINumber(10)}, "01 ab ff"},
        {"dump of -1 is all", DUIScriptGetHexDumpString, {ScriptBytes(dump), DUINumber(-1)}, "01 ab ff"},
        {"dump of nothing", DUIScriptGetHexDumpString, {ScriptBytes({})}, ""},
        {"replace all", DUIScriptReplaceSpecifiedString, {DUIText("a-b-c"), DUIText("-"), DUIText("+")},
         "a+b+c"},
        {"no overlaps", DUIScriptReplaceSpecifiedString, {DUIText("aaa"), DUIText("aa"), DUIText("b")}, "ba"},
        {"replacement not searched", DUIScriptReplaceSpecifiedString,
         {DUIText("aa"), DUIText("a"), DUIText("aa")}, "aaaa"},
        {"empty search", DUIScriptReplaceSpecifiedString, {DUIText("abc"), DUIText(""), DUIText("x")}, "abc"},
        {"empty text", DUIScriptReplaceSpecifiedString, {DUIText(""), DUIText("a"), DUIText("x")}, ""},
        {"token 0", DUIScriptGetTokenString, {DUIText("a,b,c"), DUIText(","), DUINumber(0)}, "a"},
        {"token 1", DUIScriptGetTokenString, {DUIText("a,b,c"), DUIText(","), DUINumber(1)}, "b"},
        {"token 2", DUIScriptGetTokenString, {DUIText("a,b,c"), DUIText(","), DUINumber(2)}, "c"},
        {"token 3", DUIScriptGetTokenString, {DUIText("a,b,c"), DUIText(","), DUINumber(3)}, "#NULL#"},
        {"token -1", DUIScriptGetTokenString, {DUIText("a,b,c"), DUIText(","), DUINumber(-1)}, "c"},
        {"leading delimiter", DUIScriptGetTokenString, {DUIText(",a"), DUIText(","), DUINumber(0)}, ""},
        {"two delimiters", DUIScriptGetTokenString, {DUIText("a,,c"), DUIText(","), DUINumber(1)}, ""},
        {"trailing delimiter", DUIScriptGetTokenString, {DUIText("a,b,"), DUIText(","), DUINumber(2)}, ""},
        {"no delimiter", DUIScriptGetTokenString, {DUIText("abc"), DUIText(","), DUINumber(0)}, "abc"},
        {"no delimiter, 1", DUIScriptGetTokenString, {DUIText("abc"), DUIText(","), DUINumber(1)}, "#NULL#"},
        {"empty text token", DUIScriptGetTokenString, {DUIText(""), DUIText(","), DUINumber(0)}, "#NULL#"},
        {"long delimiter", DUIScriptGetTokenString, {DUIText("a,b"), DUIText(",,"), DUINumber(0)}, "a,b"},
        {"empty delimiter", DUIScriptGetTokenString, {DUIText("a,b"), DUIText(""), DUINumber(0)}, "a,b"},
        {"characters, not bytes", DUIScriptGetTokenString,
         {DUIText("\xC3\xA9\xE2\x82\xAC;\xF0\x9F\x98\x80x"), DUIText(";"), DUINumber(1)}, "\xF0\x9F\x98\x80x"},
        {"a multi-byte delimiter", DUIScriptGetTokenString,
         {DUIText("a\xE2\x82\xAC" "b"), DUIText("\xE2\x82\xAC"), DUINumber(1)}, "b"},
    };
    for (const STextCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        const SScriptCall call = CallScriptFunction(row.pFunction, row.args);
        // An error makes the value below meaningless, so this assertion ends the test here and the
        // later rows do not run. A mere mismatch in the EXPECT lines lets the loop go on.
        ASSERT_EQ(call.nError, 0);
        EXPECT_EQ(call.value.GetType(), QD_VT_STRING);
        EXPECT_EQ(TextOf(call), row.szExpected);
    }
}

// The expected number is 64 bits wide because one row expects 0x80000000, which a signed 32-bit
// int cannot hold as a positive value.
struct SNumberCase
{
    const char* szName;
    TDUIScriptFunctionHandler pFunction;
    std::vector<CQDVariant> args;
    int64_t nExpected;
};

TEST(ScriptStringFunctionsTest, NumberResultsFollowTheExamples)
{
    // When one text is a prefix of the other, the comparison gives the difference in length: "ab"
    // against "abcd" is 2 - 4 = -2. InvertBitStream mirrors the bit order within the given number
    // of bytes: 0x1234 is 0001 0010 0011 0100, which read backwards is 0010 1100 0100 1000, or
    // 0x2C48. With one byte, 511 first loses its ninth bit, and the remaining 255 mirrors to
    // itself. FindString positions start at 0 and count bytes, so x after a two-byte character is
    // at 2.
    const std::vector<SNumberCase> cases = {
        {"equal", DUIScriptCompareString, {DUIText("abc"), DUIText("abc")}, 0},
        {"longer first", DUIScriptCompareString, {DUIText("abc"), DUIText("ab")}, 1},
        {"shorter first", DUIScriptCompareString, {DUIText("ab"), DUIText("abcd")}, -2},
        {"empty first", DUIScriptCompareString, {DUIText(""), DUIText("a")}, -1},
        {"empty second", DUIScriptCompareString, {DUIText("a"), DUIText("")}, 1},
        {"both empty", DUIScriptCompareString, {DUIText(""), DUIText("")}, 0},
        {"find", DUIScriptFindString, {DUIText("hello"), DUIText("l")}, 2},
        {"find from 3", DUIScriptFindString, {DUIText("hello"), DUIText("l"), DUINumber(3)}, 3},
        {"find from 4", DUIScriptFindString, {DUIText("hello"), DUIText("l"), DUINumber(4)}, -1},
        {"find absent", DUIScriptFindString, {DUIText("hello"), DUIText("x")}, -1},
        {"find empty", DUIScriptFindString, {DUIText("hello"), DUIText("")}, -1},
        {"find at the end", DUIScriptFindString, {DUIText("hello"), DUIText("o"), DUINumber(5)}, -1},
        {"negative start is 0", DUIScriptFindString, {DUIText("hello"), DUIText("h"), DUINumber(-3)}, 0},
        {"byte positions", DUIScriptFindString, {DUIText("\xC3\xA9x"), DUIText("x")}, 2},
        {"1 in a byte", DUIScriptInvertBitStream, {ScriptULong(1), DUINumber(1)}, 128},
        {"15 in a byte", DUIScriptInvertBitStream, {ScriptULong(15), DUINumber(1)}, 240},
        {"two bytes", DUIScriptInvertBitStream, {ScriptULong(0x1234), DUINumber(2)}, 0x2C48},
        {"bit 31", DUIScriptInvertBitStream, {ScriptULong(0x80000000U), DUINumber(4)}, 1},
        {"high bits ignored", DUIScriptInvertBitStream, {ScriptULong(511), DUINumber(1)}, 255},
        {"no bytes", DUIScriptInvertBitStream, {ScriptULong(5), DUINumber(0)}, 0},
        {"negative bytes", DUIScriptInvertBitStream, {ScriptULong(5), DUINumber(-2)}, 0},
        {"more than 4 bytes work on 4", DUIScriptInvertBitStream, {ScriptULong(1), DUINumber(9)}, 0x80000000LL},
    };
    for (const SNumberCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        const SScriptCall call = CallScriptFunction(row.pFunction, row.args);
        ASSERT_EQ(call.nError, 0);
        EXPECT_EQ(call.value.ToInt64(0), row.nExpected);
    }
    // The loop compares converted numbers, which would hide a change of kind, so the kinds of the
    // bit and find results are checked apart.
    EXPECT_EQ(CallScriptFunction(DUIScriptInvertBitStream, {ScriptULong(1), DUINumber(1)}).value.GetType(),
              QD_VT_ULONG);
    EXPECT_EQ(CallScriptFunction(DUIScriptFindString, {DUIText("a"), DUIText("a")}).value.GetType(), QD_VT_INT);
}

TEST(ScriptStringFunctionsTest, OrderOfDifferingTextsHasTheSignOfTheFirstDifference)
{
    // Only the sign is checked when the texts differ within their common length; the size of the
    // number is fixed only for the prefix rows in the table above.
    EXPECT_LT(CallScriptFunction(DUIScriptCompareString, {DUIText("abc"), DUIText("abd")}).value.ToInt(0), 0);
    EXPECT_GT(CallScriptFunction(DUIScriptCompareString, {DUIText("abd"), DUIText("abc")}).value.ToInt(0), 0);
    // Bytes compare unsigned: a byte above 0x7F sorts after ASCII.
    EXPECT_GT(CallScriptFunction(DUIScriptCompareString, {DUIText("\xC3\xA9"), DUIText("z")}).value.ToInt(0), 0);
}

// The counts in refused are those the function must reject; a count left out of the list must be
// accepted. FindString lists 0, 1 and 4, so it takes two or three arguments.
struct SCountCase
{
    const char* szName;
    TDUIScriptFunctionHandler pFunction;
    std::vector<int> refused;
};

TEST(ScriptStringFunctionsTest, WrongCountsFailWith3001AndLeaveNoResult)
{
    const std::vector<SCountCase> cases = {
        {"ConvertToString", DUIScriptConvertToString, {0, 2, 3, 4}},
        {"GetHexDumpString", DUIScriptGetHexDumpString, {0, 3, 4}},
        {"CompareString", DUIScriptCompareString, {0, 1, 3, 4}},
        {"FindString", DUIScriptFindString, {0, 1, 4}},
        {"ReplaceSpecifiedString", DUIScriptReplaceSpecifiedString, {0, 1, 2, 4}},
        {"GetTokenString", DUIScriptGetTokenString, {0, 1, 2, 4}},
        {"InvertBitStream", DUIScriptInvertBitStream, {0, 1, 3, 4}},
    };
    for (const SCountCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        // The expected lists reach one past the number given here: with 3, a count of 4 is tried
        // as well.
        EXPECT_EQ(RefusedCounts(row.pFunction, 3), row.refused);
        // Five arguments are more than any function in the table takes, so this one call must be
        // refused in each row and can be used to look at the error details.
        const SScriptCall call = CallScriptFunction(row.pFunction, ZeroArgs(5));
        EXPECT_EQ(call.nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
        EXPECT_EQ(call.strErrorModule, "QDDUIFW");
        EXPECT_EQ(call.strErrorFile, "DUIScriptExtend");
        // A refused call must leave the value empty, so that a script cannot take a leftover for a
        // result.
        EXPECT_TRUE(call.value.IsEmpty());
    }
}
} // namespace
