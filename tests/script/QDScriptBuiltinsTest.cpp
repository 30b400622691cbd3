// QDScript tests
// QDScriptBuiltinsTest: every built-in function called from a script, with its edge cases and errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDBoostWrapper.h"
#include "QDByteOrder.h"
#include "QDScript.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "support/ScriptRunSupport.h"

namespace
{
// Checks the script built-ins by running them from small scripts and comparing both the type and
// the value of the result. Results, IPv4 texts and wrong argument counts come from table rows: the
// row's text becomes part of a script function f or its argument, CScriptRunner runs f, and the
// outcome is compared with the row. Describe turns a result into text such as "6:3" or "bin:04".
// Single tests cover the default byte order, the forms an argument can take and the CallBuiltin
// override. Each table feeds its own suite, so a new row needs no further code.
struct BuiltinCase
{
    const char* pszName;
    const char* pszExpression; // the value f returns
    const char* pszExpected;   // Describe of it
};

class BuiltinTest : public ::testing::TestWithParam<BuiltinCase>
{
};

TEST_P(BuiltinTest, Gives)
{
    // f is declared to return a string in every row, yet the expected texts include numbers,
    // booleans and binaries. The returned value keeps the type of the expression, so "6:3" for Len
    // pins the integer type as well as the 3.
    CScriptRunner runner(std::string("string f() { return ") + GetParam().pszExpression + "; }");
    EXPECT_EQ(Describe(runner.Call("f")), GetParam().pszExpected);
}

// Three two-byte characters in UTF-8.
#define QD_THREE_UMLAUTS "\xC3\xA4\xC3\xB6\xC3\xBC"

const BuiltinCase kBuiltinCases[] = {
    {"MidFrom", "Mid(\"abcdef\", 2)", "str:cdef"},
    {"MidFromCount", "Mid(\"abcdef\", 2, 2)", "str:cd"},
    {"MidCountsCharacters", "Mid(\"" QD_THREE_UMLAUTS "\", 1, 1)", "str:\xC3\xB6"},
    {"MidBCountsBytes", "MidB(\"" QD_THREE_UMLAUTS "\", 2, 2)", "str:\xC3\xB6"},
    {"MidBFrom", "MidB(\"abcdef\", 4)", "str:ef"},
    {"LenCountsCharacters", "Len(\"" QD_THREE_UMLAUTS "\")", "6:3"},
    {"LenBCountsBytes", "LenB(\"" QD_THREE_UMLAUTS "\")", "6:6"},
    {"LenOfEmpty", "Len(\"\")", "6:0"},
    {"SubBinaryCountClipped", "SubBinary(HexStringToBinary(\"01020304\"), 3, 10)", "bin:04"},
    {"SubBinaryToTheEnd", "SubBinary(HexStringToBinary(\"01020304\"), 1)", "bin:020304"},
    {"SubBinaryMiddle", "SubBinary(HexStringToBinary(\"01020304\"), 1, 2)", "bin:0203"},
    {"SubBinaryFromTheLength", "SubBinary(HexStringToBinary(\"01020304\"), 4)", "bin:"},
    {"SubBinaryFromNegative", "SubBinary(HexStringToBinary(\"01020304\"), -1)", "bin:"},
    {"SubBinaryNegativeCount", "SubBinary(HexStringToBinary(\"01020304\"), 1, -2)", "bin:"},
    {"SubBinaryHugeCount", "SubBinary(HexStringToBinary(\"01020304\"), 2, 2147483647)", "bin:0304"},
    {"DataLength", "DataLength(HexStringToBinary(\"010203\"))", "8:3"},
    {"DataLengthOfEmpty", "DataLength(HexStringToBinary(\"\"))", "8:0"},
    {"ConvertToLatin1", "StringToHexString(Convert(\"" "\xC3\xA4" "x\", \"ISO-8859-1\"))", "str:E478"},
    {"ConvertDiscardsWhatTheCharsetCannotHold", "StringToHexString(Convert(\"a\xE2\x82\xAC" "b\", \"ISO-8859-1\"))",
     "str:6162"},
    {"CompareEqual", "Compare(\"abc\", \"abc\")", "6:0"},
    {"CompareLess", "Compare(\"abc\", \"abd\") < 0", "bool:true"},
    {"CompareIsCaseSensitive", "Compare(\"abc\", \"ABC\") != 0", "bool:true"},
    {"CompareNoCaseFolds", "CompareNoCase(\"abc\", \"ABC\")", "6:0"},
    {"CompareNoCaseGreater", "CompareNoCase(\"abd\", \"ABC\") > 0", "bool:true"},
    {"StringToHexString", "StringToHexString(\"AB\")", "str:4142"},
    {"StringToHexStringUtf8Bytes", "StringToHexString(\"\xC3\xA4\")", "str:C3A4"},
    {"HexStringToStringOddDigits", "StringToHexString(HexStringToString(\"414\"))", "str:0414"},
    {"HexStringToStringCutAtZero", "HexStringToString(\"4142004344\")", "str:AB"},
    {"HexStringToStringEmpty", "HexStringToString(\"\")", "str:"},
    {"HexStringToStringNotHex", "HexStringToString(\"4G\")", "str:"},
    {"ConvertNetworkAddress", "ConvertNetworkAddress(\"192.168.1.77\", \"255.255.255.0\") == \"192.168.1.0\"", "bool:true"},
    {"BinaryToHexString", "BinaryToHexString(HexStringToBinary(\"00ff1a\"))", "str:00FF1A"},
    {"BinaryToHexStringEmpty", "BinaryToHexString(HexStringToBinary(\"\"))", "str:"},
    {"HexStringToBinaryWith0x", "HexStringToBinary(\"0x0102\")", "bin:0102"},
    {"HexStringToBinaryKeepsZeros", "HexStringToBinary(\"000100\")", "bin:000100"},
    {"HexStringToBinaryEmpty", "HexStringToBinary(\"\")", "bin:"},
    {"StringToBinary", "StringToBinary(\"AB\")", "bin:4142"},
    {"StringToBinarySecondArgumentIgnored", "StringToBinary(\"AB\", \"whatever\")", "bin:4142"},
    {"BinaryToStringUtf8", "BinaryToString(HexStringToBinary(\"C3A4\"))", "str:\xC3\xA4"},
    {"BinaryToStringNamedCharset", "StringToHexString(Convert(BinaryToString(HexStringToBinary(\"E4\"), \"ISO-8859-1\"), \"UTF-8\"))",
     "str:C3A4"},
    {"BinaryToStringEmpty", "BinaryToString(HexStringToBinary(\"\"))", "str:"},
    {"ByteToBinary", "ByteToBinary(65)", "bin:41"},
    {"ByteToBinaryTruncates", "ByteToBinary(258)", "bin:02"},
    {"BinaryToByte", "BinaryToByte(HexStringToBinary(\"7F\"))", "3:127"},
    {"UShortToBinaryBig", "UShortToBinary(258, \"Big\")", "bin:0102"},
    {"UShortToBinaryLittleAnyCase", "UShortToBinary(258, \"little\")", "bin:0201"},
    {"BinaryToUShortDefaultsToBigEndian", "BinaryToUShort(HexStringToBinary(\"0102\"))", "5:258"},
    {"BinaryToUShortLittle", "BinaryToUShort(HexStringToBinary(\"0102\"), \"LITTLE\")", "5:513"},
    {"BinaryToUShortUnknownWordIsBigEndian", "BinaryToUShort(HexStringToBinary(\"0102\"), \"middle\")", "5:258"},
    {"BinaryToUShortShort", "BinaryToUShort(HexStringToBinary(\"01\"))", "5:0"},
    {"BinaryToUShortReadsTheFirstTwo", "BinaryToUShort(HexStringToBinary(\"010203\"))", "5:258"},
    {"ULongToBinaryBig", "ULongToBinary(16909060, \"big\")", "bin:01020304"},
    {"ULongToBinaryLittle", "ULongToBinary(16909060, \"Little\")", "bin:04030201"},
    {"BinaryToULong", "BinaryToULong(HexStringToBinary(\"01020304\"))", "9:16909060"},
    {"BinaryToULongLittle", "BinaryToULong(HexStringToBinary(\"01020304\"), \"little\")", "9:67305985"},
    {"BinaryToULongOfThreeBytes", "BinaryToULong(HexStringToBinary(\"010203\"))", "9:0"},
    {"StringToUInt", "StringToUInt(\"4000000000\")", "7:4000000000"},
    {"StringToUIntNotANumber", "StringToUInt(\"x\")", "7:0"},
    {"MergeBinary", "MergeBinary(HexStringToBinary(\"0102\"), HexStringToBinary(\"03\"))", "bin:010203"},
    {"MergeBinaryOfEmpties", "MergeBinary(HexStringToBinary(\"\"), HexStringToBinary(\"\"))", "bin:"},
    {"IPv4StringToULong", "IPv4StringToULong(\"192.168.0.1\")", "9:3232235521"},
    {"IPv4StringToULongSpills", "IPv4StringToULong(\"1.2.3.300\")", "9:16909100"},
    {"IPv4StringToULongNotANumberCountsZero", "IPv4StringToULong(\"1.x.3.4\")", "9:16777988"},
    {"IPv4StringToULongFewerDots", "IPv4StringToULong(\"1.2\")", "9:16908288"},
    {"IPv4StringToULongNoDot", "IPv4StringToULong(\"7\")", "9:117440512"},
    {"ReplaceStringNonOverlapping", "ReplaceString(\"aaa\", \"aa\", \"b\")", "str:ba"},
    {"ReplaceStringEvery", "ReplaceString(\"a-b-c\", \"-\", \"+\")", "str:a+b+c"},
    {"ReplaceStringEmptyFind", "ReplaceString(\"abc\", \"\", \"x\")", "str:abc"},
};

// The row's name becomes part of the test's name, so it has to be unique within its table and may
// hold only letters, digits and underscores; GoogleTest refuses other names.
INSTANTIATE_TEST_SUITE_P(Script, BuiltinTest, ::testing::ValuesIn(kBuiltinCases),
                         [](const ::testing::TestParamInfo<BuiltinCase>& info) { return info.param.pszName; });

struct IPv4Case
{
    const char* pszName;
    const char* pszText;
    bool bExpected;
};

class IsIPv4StringTest : public ::testing::TestWithParam<IPv4Case>
{
};

TEST_P(IsIPv4StringTest, Answers)
{
    // Ends the row here when the helper library is not loaded, so that the log names the cause
    // instead of showing a wrong answer for the address.
    ASSERT_TRUE(CQDBoostWrapper::IsLoaded()) << "the regular-expression helper library is not found";
    // The text is handed over as an argument and not pasted into the source, so a row needs no
    // script quoting.
    CScriptRunner runner("bool f(string s) { return IsIPv4String(s); }");
    EXPECT_EQ(runner.Call("f", {TextValue(GetParam().pszText)}).ToBool(false), GetParam().bExpected);
}

// Leading zeros are accepted as long as the octet's value fits, as in 010.001.000.009. The whole
// text has to be an address: a single letter before or after it, or a blank inside, gives false.
// 256 fails by its value, since 255 with as many digits passes.
const IPv4Case kIPv4Cases[] = {
    {"Plain", "192.168.0.1", true},
    {"LeadingZeros", "192.168.000.001", true},
    {"AllLeadingZeros", "010.001.000.009", true},
    {"Top", "255.255.255.255", true},
    {"Empty", "", false},
    {"ThreeParts", "1.2.3", false},
    {"OctetAbove255", "1.2.3.256", false},
    {"FiveParts", "1.2.3.4.5", false},
    {"TrailingText", "1.2.3.4x", false},
    {"LeadingText", "x1.2.3.4", false},
    {"Blank", "1.2.3. 4", false},
};

INSTANTIATE_TEST_SUITE_P(Script, IsIPv4StringTest, ::testing::ValuesIn(kIPv4Cases),
                         [](const ::testing::TestParamInfo<IPv4Case>& info) { return info.param.pszName; });

// Writing without a named order follows the host, while BinaryToUShort without one reads big
// endian. On a little-endian host 258 is therefore written as 02 01, and reading that back without
// naming an order would give 513. Scripts that exchange data have to name the order on both sides.
TEST(BuiltinsTest, HostOrderIsTheDefaultForWriting)
{
    CScriptRunner runner("string f() { return UShortToBinary(258); }");
    const char* expected = CQDByteOrder::GetHostByteOrder() == QD_BYTEORDER_LITTLE_ENDIAN ? "bin:0201" : "bin:0102";
    EXPECT_EQ(Describe(runner.Call("f")), expected);
}

TEST(BuiltinsTest, StringToBinaryLeavesTheCallersVariable)
{
    // The result goes into b, so s should still hold its text afterwards. Returning s + b shows
    // both in one value: "AB" from the untouched s, followed by the two bytes 41 42 from b.
    CScriptRunner runner("string f() { string s; string b; s = \"AB\"; b = StringToBinary(s); return s + b; }");
    EXPECT_EQ(Describe(runner.Call("f")), "str:ABAB");
}

// A call gives the same whether its arguments are literals, variables or expressions, and
// wherever it stands (alone, nested, in a condition, in a loop).
TEST(BuiltinsTest, EveryFormOfACallGivesTheSameResult)
{
    struct Row
    {
        const char* label;
        const char* body;
        const char* expected;
    };
    // The rows share the arguments s = "abcdef", i = 2, n = 3 and b = 01 02 03. In the nested row
    // the inner Mid gives "bcdef", and the outer one starts at i - 1 = 1 and takes three
    // characters, again "cde". In the row that keeps its result, n - 1 = 2 bytes from position 1
    // are 02 03.
    const Row rows[] = {
        {"literals", "return Mid(\"abcdef\", 2, 3);", "str:cde"},
        {"variables", "return Mid(s, i, n);", "str:cde"},
        {"expressions", "return Mid(s + \"\", i + 0, n * 1);", "str:cde"},
        {"nested", "return Mid(Mid(s, 1), i - 1, n);", "str:cde"},
        {"in a condition", "if (Mid(s, i, n) == \"cde\") { return \"yes\"; } return \"no\";", "str:yes"},
        {"in a loop", "string r; int j; for (j = 0; j < Len(s); j++) { r = r + Mid(s, j, 1); } return r;",
         "str:abcdef"},
        {"binary variables", "return BinaryToByte(SubBinary(b, i, 1));", "3:3"},
        {"binary literal", "return BinaryToByte(SubBinary(HexStringToBinary(\"010203\"), 2, 1));", "3:3"},
        {"result kept", "binary r; r = SubBinary(b, 1, n - 1); return BinaryToHexString(r);", "str:0203"},
    };
    for (const Row& row : rows)
    {
        // Adds the row's label to a failure message, because all rows run inside one test and
        // would otherwise look alike in the log.
        SCOPED_TRACE(row.label);
        // Every row gets the same four parameters, even those it does not use, so one call with
        // one argument list serves them all.
        CScriptRunner runner(std::string("string f(string s, int i, int n, binary b) { ") + row.body + " }");
        EXPECT_EQ(Describe(runner.Call("f", {TextValue("abcdef"), LongValue(2), LongValue(3),
                                             BinaryValue({1, 2, 3})})),
                  row.expected);
    }
}

// A script class of its own that answers CallBuiltin: it is asked for every built-in call.
class CAskedScript : public CQDScript
{
public:
    bool CallBuiltin(const CQDString& name, CQDScriptParams& args, const unsigned char* instruction) const override
    {
        // The name is noted before the base class runs the built-in, so a call that fails there is
        // still in the list. Handing on the same arguments and instruction leaves the result
        // unchanged.
        m_vecNames.emplace_back(name.GetBuffer());
        return CQDScript::CallBuiltin(name, args, instruction);
    }
    // Mutable because CallBuiltin is const and yet has to record the names.
    mutable std::vector<std::string> m_vecNames;
};

TEST(BuiltinsTest, AScriptClassOfItsOwnIsAskedForEveryBuiltin)
{
    CScriptRunner runner("int f(string s) { return Len(\"abc\") + LenB(s) + Len(Mid(s, 1)); }");
    CAskedScript script;
    // Copies the compiled f into an object of the derived class. Running that object, and not the
    // one in the runner's collection, is what brings the override into play.
    script.Copy(*runner.Scripts().Find("f"));
    CQDScriptParams args;
    args.AddNew()->SetString("xyz", QD_CHARSET_UTF8);
    script.Run(&args, &runner.Scripts(), nullptr, nullptr);
    // With s = "xyz" the sum is 3 for "abc", 3 bytes for s and 2 for "yz", which makes 8.
    EXPECT_EQ(args.GetReturnValue().ToInt(0), 8);
    // The names stand in the order of execution. The argument of the last Len is worked out first,
    // so Mid comes before it although it stands further right in the source.
    EXPECT_EQ(script.m_vecNames, (std::vector<std::string>{"Len", "LenB", "Mid", "Len"}));
}

struct CountCase
{
    const char* pszName;
    const char* pszCall;
};

class BuiltinArgumentCountTest : public ::testing::TestWithParam<CountCase>
{
};

// A wrong count fails on the calling line with PARAMS_COUNT_ERROR, before any argument is read.
TEST_P(BuiltinArgumentCountTest, Refused)
{
    CScriptRunner runner(std::string("void f()\n{\n int x;\n ") + GetParam().pszCall + ";\n}");
    const ScriptRunError error = runner.Error("f");
    EXPECT_EQ(error.nCode, QD_SCRIPT_PARAMS_COUNT_ERROR) << error.strMessage;
    EXPECT_EQ(error.nLine, 4);
    EXPECT_EQ(error.strScript, "S");
}

// The last two rows do pass one argument, as BinaryToByte requires. They are refused because the
// data is not exactly one byte long, and that raises the same code as a wrong count. Whoever
// handles this error cannot tell the two causes apart by the code alone.
const CountCase kCountCases[] = {
    {"MidOne", "Mid(\"a\")"},
    {"MidFour", "Mid(\"a\", 1, 2, 3)"},
    {"LenNone", "Len()"},
    {"LenBTwo", "LenB(\"a\", \"b\")"},
    {"SubBinaryOne", "SubBinary(x)"},
    {"ConvertOne", "Convert(\"a\")"},
    {"CompareThree", "Compare(\"a\", \"b\", \"c\")"},
    {"StringToBinaryThree", "StringToBinary(1, 2, 3)"},
    {"BinaryToUShortThree", "BinaryToUShort(x, \"big\", 1)"},
    {"MergeBinaryOne", "MergeBinary(x)"},
    {"ReplaceStringTwo", "ReplaceString(\"a\", \"b\")"},
    {"IsIPv4StringNone", "IsIPv4String()"},
    {"BinaryToByteOfEmpty", "BinaryToByte(HexStringToBinary(\"\"))"},
    {"BinaryToByteOfTwo", "BinaryToByte(HexStringToBinary(\"0102\"))"},
};

INSTANTIATE_TEST_SUITE_P(Script, BuiltinArgumentCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.pszName; });
}  // namespace
