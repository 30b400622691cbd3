// QDScript tests
// QDScriptInterpreterTest: the language as compiled and run, run-time errors, hand-made images, nesting and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QDByteOrder.h"
#include "QDScript.h"
#include "QDScrDbgFileInfo.h"
#include "QDScriptDebug.h"
#include "QDScriptException.h"
#include "QDScriptExtendIF.h"
#include "QDScriptImage.h"
#include "QDScriptInterpreter.h"
#include "QDScriptParams.h"
#include "support/ScriptRunSupport.h"
#include "support/ScriptTestSupport.h"

namespace
{
// One program and its result. The source goes through the compiler and the interpreter together,
// so a failing case does not tell by itself which of the two has changed.
struct LanguageCase
{
    const char* pszName;
    const char* pszSource;   // a function f without parameters
    // The text starts with the kind of the value. A declared return type does not convert the
    // result: an int function that returns 2 * 3 + 4 gives "8:10", a long like its literals, while
    // one that returns an int variable gives a "6:".
    const char* pszExpected; // Describe of its result
};

class LanguageTest : public ::testing::TestWithParam<LanguageCase>
{
};

// Each case compiles its own runner, so no variable or function carries over. The loop cases also
// pin down 32-bit behaviour: shifting in a 1 forty times ends at -1, since by then all 32 bits are
// set.
TEST_P(LanguageTest, RunsTo)
{
    CScriptRunner runner(GetParam().pszSource);
    EXPECT_EQ(Describe(runner.Call("f")), GetParam().pszExpected);
}

// Several results differ from C. With 10, 3 and 2, a - b + c is 10 - (3 + 2) = 5, and 24 / 2 * 3
// is 24 / 6 = 4. In x = y = 1 with y at 5, x first takes 5 and then 1 while y keeps 5, giving 15.
// "&&" works out both sides, so n++ runs after false. A declaration that runs again resets its
// variable, so k is 1 in each of three passes and s ends at 3.
const LanguageCase kLanguageCases[] = {
    // The language's own grouping: "+" binds tighter than "-", "*" than "/", "==" than "!=".
    {"MinusThenPlusGroupsRight", "int f() { int a; int b; int c; a = 10; b = 3; c = 2; return a - b + c; }", "6:5"},
    {"DivideThenTimesGroupsRight", "int f() { int a; a = 24; return a / 2 * 3; }", "6:4"},
    {"TimesThenPlus", "int f() { return 2 * 3 + 4; }", "8:10"},
    {"SameOperatorGroupsLeft", "int f() { return 10 - 3 - 2; }", "8:5"},
    {"Parentheses", "int f() { return (10 - 3) + 2; }", "8:9"},
    {"ShiftBindsTighterThanOr", "int f() { return 1 << 4 | 1; }", "8:17"},
    {"BitwiseAndXorComplement", "int f() { return (12 & 10) ^ ~0; }", "8:-9"},
    {"ShiftRight", "int f() { return 256 >> 4; }", "8:16"},
    {"Remainder", "int f() { return 17 % 5; }", "8:2"},
    {"UnaryMinusTimes", "int f() { int x; x = 4; return -x * 3; }", "6:-12"},
    {"UnaryPlus", "int f() { int x; x = 4; return +x; }", "6:4"},
    {"HexLiteralIsUnsigned", "int f() { return 0x1F; }", "9:31"},
    {"RealLiteral", "double f() { return 1.5 * 2; }", "13:3.0"},
    {"AssignConvertsToTheVariablesKind", "int f() { int x; x = 7 / 2; return x; }", "6:3"},
    {"DivisionOnOperandKindsThenConverted", "double f() { double x; x = 7 / 2; return x; }", "13:3.0"},
    {"AssignmentIsAnExpression", "int f() { int x; int y; y = (x = 4) + 1; return x * 10 + y; }", "6:45"},
    {"AssignmentChainGroupsLeft", "int f() { int x; int y; y = 5; x = y = 1; return x * 10 + y; }", "6:15"},
    {"PostIncrementYieldsOldValue", "int f() { int i; int j; i = 5; j = i++; return j * 100 + i; }", "6:506"},
    {"PreIncrementYieldsNewValue", "int f() { int i; int j; i = 5; j = ++i; return j * 100 + i; }", "6:606"},
    {"PostDecrement", "int f() { int i; int j; i = 5; j = i--; return j * 100 + i; }", "6:504"},
    {"PreDecrement", "int f() { int i; int j; i = 5; j = --i; return j * 100 + i; }", "6:404"},
    {"NotNegates", "bool f() { return !false; }", "bool:true"},
    {"NotOfNumber", "bool f() { int x; x = 3; return !x; }", "bool:false"},
    {"NotOfZero", "bool f() { return !0; }", "bool:true"},
    {"Comparisons", "bool f() { return 1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 3 && 1 != 2 && 2 == 2; }", "bool:true"},
    {"OrOfFalseAndTrue", "bool f() { return false || true; }", "bool:true"},
    {"AndEvaluatesBothSides", "int f() { int n; bool b; n = 0; b = false && n++ > 0; return n; }", "6:1"},
    {"StringConcatenation", "string f() { string s; s = \"ab\"; s = s + \"cd\" + \"ef\"; return s; }", "str:abcdef"},
    {"StringLiteralKeepsUtf8", "string f() { return \"\xC3\xA9t\xC3\xA9\"; }", "str:\xC3\xA9t\xC3\xA9"},
    {"StringLiteralKeepsBackslash", "string f() { return \"a\\\"b\"; }", "str:a\\\"b"},
    {"StringEquality", "bool f() { string s; s = \"x\"; return s == \"x\"; }", "bool:true"},
    {"EmptyLiteral", "string f() { return \"\"; }", "str:"},
    {"NullIsEmpty", "int f() { int x; x = 5; x = NULL; return x; }", "6:0"},
    {"IfElseIfElse",
     "int f() { int x; int r; x = 2; if (x == 1) { r = 10; } else if (x == 2) { r = 20; } else { r = 30; } return r; }",
     "6:20"},
    {"PlainElse", "int f() { int r; if (false) { r = 1; } else { r = 2; } return r; }", "6:2"},
    {"ForLoopSum", "int f() { int i; int s; s = 0; for (i = 0; i < 10; i++) { s = s + i; } return s; }", "6:45"},
    {"ForLoopBreak",
     "int f() { int i; int s; s = 0; for (i = 0; i < 10; i++) { if (i == 5) { break; } s = s + i; } return s * 100 + i; }",
     "6:1005"},
    {"EmptyConditionRunsBodyBeforeStep",
     "int f() { int i; int s; s = 0; for (i = 7; ; i++) { s = s * 10 + i; if (i == 9) { break; } } return s; }",
     "6:789"},
    {"NestedLoops",
     "int f() { int i; int j; int n; n = 0; for (i = 0; i < 4; i++) { for (j = 0; j < i; j++) { n = n + 1; } } return n; }",
     "6:6"},
    {"DeclarationRunAgainResets",
     "int f() { int i; int s; s = 0; for (i = 0; i < 3; i++) { int k; k = k + 1; s = s + k; } return s; }", "6:3"},
    {"ReturnInsideLoop", "int f() { int i; for (i = 0; ; i++) { if (i * i > 50) { return i; } } return -1; }", "6:8"},
    {"NestedCalls", "int sq(int x) { return x * x; } int f() { return sq(sq(2)) + 1; }", "6:17"},
    {"CallWithTwoArguments", "int sub(int a, int b) { return a - b; } int f() { return sub(10, 4); }", "6:6"},
    {"ArgumentsAreConvertedToTheParameterKind", "string g(string s) { return s + \"!\"; } string f() { return g(12); }",
     "str:12!"},
    {"CallWithAnIntAndAConvertedArgument",
     "string h(int a, string s) { return s + a; } string f() { int x; x = 5; return h(x, 7) + h(x, x) + h(1, \"t\"); }",
     "str:7555t1"},
    {"CalleeCannotChangeTheCallersVariable",
     "void g(int a) { a = 99; } int f() { int x; x = 1; g(x); return x; }", "6:1"},
    {"Recursion", "int fact(int n) { if (n <= 1) { return 1; } return n * fact(n - 1); } int f() { return fact(10); }",
     "6:3628800"},
    {"VoidCallGivesEmpty", "void g() { return; } int f() { int x; x = 3; x = g(); return x; }", "6:0"},
    {"ReturnOfALocalIsItsValue", "string g() { string s; s = \"kept\"; return s; } string f() { return g(); }",
     "str:kept"},
    // Loops over 32-bit integers run as traces; these keep to what the instructions give.
    {"LongVariableInALoopKeepsItsKind",
     "long f() { long a; int i; a = 0; for (i = 0; i < 5; i++) { a = a + i; } return a; }", "8:10"},
    {"ShiftsWrapInALoop", "int f() { int i; int x; x = 1; for (i = 0; i < 40; i++) { x = x << 1 | 1; } return x; }",
     "6:-1"},
    {"DivisionByAVariableInALoop",
     "int f() { int i; int s; s = 0; for (i = 1; i < 5; i++) { s = s + 12 / i + i % 3; } return s; }", "6:29"},
    {"ConditionOnAnIntVariable", "int f() { int i; int n; n = 0; for (i = 3; i; i--) { n = n + 2; } return n; }",
     "6:6"},
    {"TextVariableInALoop", "string f() { int i; string t; t = \"a\"; for (i = 0; i < 3; i++) { t = t + i; } return t; }",
     "str:a012"},
    {"ParameterInALoop", "int g(int n) { int s; s = 0; for (; n > 0; n--) { s = s + n; } return s * 100 + n; } int f() { return g(4); }",
     "6:1000"},
    {"PostIncrementResultInAnExpression", "int f() { int i; int s; s = 0; for (i = 0; i < 4; ) { s = s * 10 + i++; } return s; }",
     "6:123"},
    {"ThousandsOfLeftoverValues", "int f() { int i; for (i = 0; i < 100000; i++) { i; 1; \"x\"; } return i; }",
     "6:100000"},
};

INSTANTIATE_TEST_SUITE_P(Script, LanguageTest, ::testing::ValuesIn(kLanguageCases),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.pszName; });

// Arguments are converted on entry: the text "12" becomes the int 12, so a + 1 is 13 and not a
// longer text. In g the text stands on the left, so n is appended to it.
TEST(InterpreterTest, ParametersTakeTheirDeclaredKind)
{
    CScriptRunner runner("int f(int a) { return a + 1; }\nstring g(string s, int n) { return s + n; }");
    EXPECT_EQ(Describe(runner.Call("f", {TextValue("12")})), "6:13");
    EXPECT_EQ(Describe(runner.Call("g", {TextValue("n="), LongValue(5)})), "str:n=5");
}

TEST(InterpreterTest, ReturnValueIsClearedAtStart)
{
    CScriptRunner runner("void f() { }");
    CQDScriptParams params;
    // Gives the parameters a leftover result. The function returns nothing, so without the
    // clearing at the start of the run the caller would read 5 as its answer.
    params.GetReturnValue().SetInt(5);
    runner.Scripts().Find("f")->Run(&params, &runner.Scripts(), nullptr, nullptr);
    EXPECT_TRUE(params.GetReturnValue().IsEmpty());
}

// ---- run-time errors from compiled text -------------------------------------------------------------

struct ErrorCase
{
    const char* pszName;
    const char* pszSource;   // function f
    // The test knows three forms: 0, 1, and anything else, which passes two arguments. A case with
    // three needs a new branch there.
    int nArgs;               // long arguments 1, 2, ... passed to f
    int nCode;
    // 0 means the error arose before the first instruction ran, so there is no line to name.
    int nLine;
};

class RunErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

// The message is added to the number checks so that a wrong code or line shows which error came
// instead.
TEST_P(RunErrorTest, Raises)
{
    const ErrorCase& c = GetParam();
    CScriptRunner runner(c.pszSource);
    ScriptRunError error;
    if (c.nArgs == 0)
        error = runner.Error("f");
    else if (c.nArgs == 1)
        error = runner.Error("f", {LongValue(1)});
    else
        error = runner.Error("f", {LongValue(1), LongValue(2)});
    EXPECT_EQ(error.nCode, c.nCode) << error.strMessage;
    EXPECT_EQ(error.nLine, c.nLine) << error.strMessage;
    EXPECT_EQ(error.strScript, "S");
}

const ErrorCase kErrorCases[] = {
    {"TooManyArguments", "int f(int a)\n{\n return a;\n}", 2, QD_SCRIPT_PARAMS_COUNT_ERROR, 0},
    {"TooFewArguments", "int f(int a, int b)\n{\n return a;\n}", 1, QD_SCRIPT_PARAMS_COUNT_ERROR, 0},
    {"ArgumentsToAFunctionWithoutParameters", "void f()\n{\n}", 1, QD_SCRIPT_PARAMS_COUNT_ERROR, 0},
    {"CalleeArgumentCount", "int g(int a) { return a; }\nint f()\n{\n int x;\n x = g(1, 2);\n return x;\n}", 0,
     QD_SCRIPT_PARAMS_COUNT_ERROR, 0},
    {"UnknownName", "int f()\n{\n int x;\n x = 1;\n return x + y;\n}", 0, QD_SCRIPT_NO_VARIABLE_ERROR, 5},
    {"UnknownFunction", "void f()\n{\n int x;\n x = 1;\n Nowhere(x);\n}", 0, QD_SCRIPT_NO_FUNCTION_ERROR, 5},
    {"BuiltinNameInOtherCase", "string f()\n{\n return mid(\"abc\", 1);\n}", 0, QD_SCRIPT_NO_FUNCTION_ERROR, 3},
    {"BuiltinArgumentCount", "string f()\n{\n\n return Mid(\"abc\");\n}", 0, QD_SCRIPT_PARAMS_COUNT_ERROR, 4},
    {"DivisionByZero", "int f()\n{\n int x;\n x = 0;\n return 1 / x;\n}", 0, QD_SCRIPT_UNEXPECTED_ERROR, 5},
    {"EndlessRecursion", "int f()\n{\n return f() + 1;\n}", 0, QD_SCRIPT_STACK_ERROR, 3},
    {"EndlessMutualRecursion", "int g(int n) { return f(n); }\nint f(int n)\n{\n return g(n + 1);\n}", 1,
     QD_SCRIPT_STACK_ERROR, 1},
};

// The generator gives each row its own test name, so a row can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Script, RunErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.pszName; });

TEST(InterpreterTest, MessageOfARunError)
{
    CScriptRunner runner("void f()\n{\n Nowhere();\n}");
    // Fixes the whole text, so a change in wording, in the order of the parts or in the error's
    // name shows up here.
    EXPECT_EQ(runner.Error("f").strMessage, "EQDScriptException: Script name=S: Script line=3: Error=NO_FUNCTION_ERROR(3005)");
}

TEST(InterpreterTest, NestingJustBelowTheLimitRuns)
{
    CScriptRunner runner("int d(int n) { if (n <= 1) { return 1; } return d(n - 1) + 1; }");
    // d(n) nests n runs deep, so the limit itself still runs and one more fails. The expected 256
    // is written out, so a change of kMaxCallDepth needs a change here too. The kind is that of
    // the literal 1 at the bottom.
    EXPECT_EQ(Describe(runner.Call("d", {LongValue(CQDScriptInterpreter::kMaxCallDepth)})), "8:256");
    EXPECT_EQ(runner.Error("d", {LongValue(CQDScriptInterpreter::kMaxCallDepth + 1)}).nCode, QD_SCRIPT_STACK_ERROR);
}

TEST(InterpreterTest, NestingLimitHoldsOnAThreadToo)
{
    CScriptRunner runner("int f() { return f(); }");
    int code = 0;
    // A thread may have a smaller stack than the main one, so the call limit has to strike before
    // the real stack runs out. The error is handled inside the worker, because an exception that
    // leaves a thread's function ends the process. join comes before code is read, so the two
    // threads do not race for it.
    std::thread worker([&] { code = runner.Error("f").nCode; });
    worker.join();
    EXPECT_EQ(code, QD_SCRIPT_STACK_ERROR);
}

TEST(InterpreterTest, ScriptWithoutCode)
{
    CQDScript script;
    CQDScriptParams params;
    try
    {
        script.Run(&params, nullptr, nullptr, nullptr);
        FAIL() << "ran";
    }
    catch (EQDScriptException* ex)
    {
        EXPECT_EQ(ex->GetErrorCode(), QD_SCRIPT_NO_CODE);
        EXPECT_EQ(ex->GetScriptLine(), 0);
        // Exceptions are thrown as pointers, so whoever catches one also has to release it.
        ex->Delete();
    }
}

TEST(InterpreterTest, StepLimitStopsAnEndlessLoop)
{
    CScriptRunner runner("void f()\n{\n int i;\n for (i = 0; ; i++) {\n }\n}");
    // The limit is set on the class and not on one run, so it holds for later scripts as well. It
    // goes back to 0, meaning no limit, before anything is checked.
    CQDScriptInterpreter::SetStepLimit(10000);
    const ScriptRunError error = runner.Error("f");
    CQDScriptInterpreter::SetStepLimit(0);
    EXPECT_EQ(error.nCode, QD_SCRIPT_UNEXPECTED_ERROR);
    // The loop's header and its closing brace.
    EXPECT_GE(error.nLine, 4);
    // A range is accepted because the budget may run out at the loop's header or at its closing
    // brace, depending on how many instructions one pass takes.
    EXPECT_LE(error.nLine, 5);
}

TEST(InterpreterTest, ValueSizeLimitStopsAGrowingString)
{
    // The text doubles with each pass, so from 2 bytes it would reach 2 GiB after thirty passes. A
    // step limit would not help in time; the size of the value is what has to be bounded.
    CScriptRunner runner("string f()\n{\n string s; s = \"ab\";\n for (;;) {\n  s = s + s;\n }\n return s;\n}");
    CQDScriptInterpreter::SetValueSizeLimit(1024);
    const ScriptRunError error = runner.Error("f");
    CQDScriptInterpreter::SetValueSizeLimit(0);
    EXPECT_EQ(error.nCode, QD_SCRIPT_UNEXPECTED_ERROR);
    EXPECT_EQ(error.nLine, 5);
}

// ---- hand-made images: what the compiler never writes ---------------------------------------------

// A loadable image of the code, with the pool "f", "H" and any extra names, one line-table entry
// (offset 0, line 7) and no parameters.
std::vector<unsigned char> MakeImage(const std::vector<unsigned char>& code, const std::vector<std::string>& names = {})
{
    // Names are addressed by their byte offset in the pool: "f" is at 0, "H" at 2, and the first
    // extra name at 4. The hand-made code uses these offsets as operands, so changing the two
    // fixed names shifts them.
    std::vector<unsigned char> pool = {'f', 0, 'H', 0};
    for (const std::string& name : names)
    {
        pool.insert(pool.end(), name.begin(), name.end());
        pool.push_back(0);
    }
    const uint32_t poolAt = QD_SCRIPT_HEADER_SIZE;
    const uint32_t paramsAt = poolAt + static_cast<uint32_t>(pool.size());
    // There are no parameters, so their section takes no bytes and the code starts at the same
    // offset.
    const uint32_t codeAt = paramsAt;
    const uint32_t linesAt = codeAt + static_cast<uint32_t>(code.size());
    const uint32_t total = linesAt + QD_SCRIPT_LINE_HEAD_SIZE + QD_SCRIPT_LINE_ENTRY_SIZE;
    // The zero fill counts: header fields that are not set below stay 0.
    std::vector<unsigned char> image(total, 0);
    std::memcpy(image.data(), QD_SCRIPT_MAGIC, QD_SCRIPT_MAGIC_SIZE);
    image[QD_SCRIPT_OFS_VERSION] = QD_SCRIPT_VERSION;
    // The image holds its numbers as 32-bit big-endian values, whatever the machine uses. This is
    // why operands in the code tables have their low byte last.
    auto put = [&](uint32_t at, uint32_t value) { CQDByteOrder::SetUInt32(value, QD_BYTEORDER_BIG_ENDIAN, &image[at]); };
    put(QD_SCRIPT_OFS_TOTAL_SIZE, total);
    put(QD_SCRIPT_OFS_POOL, poolAt);
    put(QD_SCRIPT_OFS_PARAMS, paramsAt);
    put(QD_SCRIPT_OFS_CODE, codeAt);
    put(QD_SCRIPT_OFS_LINES, linesAt);
    std::memcpy(&image[poolAt], pool.data(), pool.size());
    // data() of an empty vector may be null, and memcpy must not be given null even for a length
    // of 0.
    if (!code.empty())
        std::memcpy(&image[codeAt], code.data(), code.size());
    put(linesAt, 2);
    put(linesAt + 4, 0);
    put(linesAt + 8, 7);
    return image;
}

// Code bytes and the error they should raise. Operands are written out by hand, and jump targets
// are offsets from the start of the code: a lone five-byte jump to 5 lands exactly at its end.
struct ImageCase
{
    const char* pszName;
    std::vector<unsigned char> code;
    int nCode; // 0: runs
};

class HandMadeImageTest : public ::testing::TestWithParam<ImageCase>
{
};

// These images load without complaint although their code is wrong, so the checks have to be made
// while running: on the stack, on jump targets and on operands.
TEST_P(HandMadeImageTest, Runs)
{
    const std::vector<unsigned char> image = MakeImage(GetParam().code);
    CQDScript script;
    script.Load(image.data(), static_cast<unsigned>(image.size()), true);
    CQDScriptParams params;
    int code = 0;
    try
    {
        script.Run(&params, nullptr, nullptr, nullptr);
    }
    catch (EQDScriptException* ex)
    {
        code = ex->GetErrorCode();
        // The name comes from the image's pool and the line from its line table, which shows that
        // errors are stamped even for code the compiler did not write. Both checks run just for
        // the cases that raise an error.
        EXPECT_EQ(ex->GetScriptName(), "H");
        EXPECT_EQ(ex->GetScriptLine(), 7);
        ex->Delete();
    }
    EXPECT_EQ(code, GetParam().nCode);
}

// In the case that jumps to 9, the push at 5 has its operand in bytes 6 to 9, so byte 9 is read as
// an opcode whose own operand passes the end. In the backward case the code goes from 19 to 35 and
// from 41 back to 24. That jump empties the stack, so the assignment at 30 finds the result of the
// increment and nothing else.
const ImageCase kImageCases[] = {
    {"ReturnOnly", {QD_OP_RETURN}, 0},
    {"ArgumentWithoutFrame", {QD_OP_PUSH_TRUE, QD_OP_ARG, QD_OP_RETURN}, QD_SCRIPT_PARAMS_STACK_ERROR},
    {"CallWithoutFrame", {QD_OP_CALL, 0, 0, 0, 0, QD_OP_RETURN}, QD_SCRIPT_PARAMS_STACK_ERROR},
    {"BinaryOperatorWithOneValue", {QD_OP_PUSH_TRUE, QD_OP_ADD, QD_OP_RETURN}, QD_SCRIPT_STACK_ERROR},
    {"AssignmentWithOneValue", {QD_OP_PUSH_TRUE, QD_OP_ASSIGN, QD_OP_RETURN}, QD_SCRIPT_STACK_ERROR},
    {"UnaryOperatorOnEmptyStack", {QD_OP_NOT, QD_OP_RETURN}, QD_SCRIPT_STACK_ERROR},
    {"ConditionOnEmptyStack", {QD_OP_JUMP_IF_FALSE, 0, 0, 0, 5, QD_OP_RETURN}, QD_SCRIPT_STACK_ERROR},
    {"ReturnValueOnEmptyStack", {QD_OP_RETURN_VALUE}, QD_SCRIPT_STACK_ERROR},
    {"OpcodeNeverWritten", {4, QD_OP_RETURN}, QD_SCRIPT_UNEXPECTED_ERROR},
    {"OpcodeZero", {0, QD_OP_RETURN}, QD_SCRIPT_UNEXPECTED_ERROR},
    {"OpcodeTop", {255, QD_OP_RETURN}, QD_SCRIPT_UNEXPECTED_ERROR},
    {"EndOfCodeWithoutReturn", {QD_OP_PUSH_TRUE}, QD_SCRIPT_NO_CODE},
    {"JumpToTheEnd", {QD_OP_JUMP, 0, 0, 0, 5}, QD_SCRIPT_NO_CODE},
    // The jump lands inside an operand: the instruction read there runs past the code.
    {"JumpIntoAnOperandRunningPastTheEnd", {QD_OP_JUMP, 0, 0, 0, 9, QD_OP_PUSH_LONG, 0, 0, 0, 96, QD_OP_RETURN},
     QD_SCRIPT_INVALID_POINTER},
    // The jump lands inside an operand whose bytes read as a jump far beyond the code.
    {"JumpIntoAnOperandJumpingOut", {QD_OP_JUMP, 0, 0, 0, 6, QD_OP_PUSH_LONG, QD_OP_JUMP, 0xFF, 0xFF, 0xFF, QD_OP_RETURN},
     QD_SCRIPT_INVALID_POINTER},
    // A name offset read from inside an operand points beyond the pool: the empty name is unknown.
    {"NameFromInsideAnOperand", {QD_OP_JUMP, 0, 0, 0, 6, QD_OP_PUSH_LONG, QD_OP_PUSH_NAME, 0x7F, 0xFF, 0xFF, 0xFF, QD_OP_RETURN},
     QD_SCRIPT_NO_VARIABLE_ERROR},
    // Names resolve at each use: before its declaration has run a local does not exist.
    {"NameUsedBeforeItsDeclaration", {QD_OP_PUSH_NAME, 0, 0, 0, 0, QD_OP_DECLARE, 0, 0, 0, 0, QD_VT_INT, QD_OP_RETURN},
     QD_SCRIPT_NO_VARIABLE_ERROR},
    // A straight run that follows a backward jump drops what stood on the stack before it, as the
    // jump does: the last assignment finds one value only.
    {"BackwardJumpInsideARunDropsTheStack",
     {QD_OP_DECLARE, 0, 0, 0, 2, QD_VT_INT, QD_OP_PUSH_TRUE, QD_OP_NOT, QD_OP_PUSH_NAME, 0, 0, 0, 2, QD_OP_PUSH_LONG, 0, 0,
      0, 0, QD_OP_ASSIGN, QD_OP_JUMP, 0, 0, 0, 35, QD_OP_PUSH_NAME, 0, 0, 0, 2, QD_OP_POST_INCREMENT, QD_OP_ASSIGN,
      QD_OP_RETURN, QD_OP_RETURN, QD_OP_RETURN, QD_OP_RETURN, QD_OP_PUSH_NAME, 0, 0, 0, 2, QD_OP_PRE_INCREMENT,
      QD_OP_JUMP, 0, 0, 0, 24},
     QD_SCRIPT_STACK_ERROR},
    {"DeclareKindBeyondTheKinds", {QD_OP_DECLARE, 0, 0, 0, 0, 99, QD_OP_RETURN}, QD_SCRIPT_UNEXPECTED_ERROR},
    {"DeclareReferenceStartsEmpty", {QD_OP_DECLARE, 0, 0, 0, 0, QD_VT_REFERENCE, QD_OP_PUSH_NAME, 0, 0, 0, 0,
                                     QD_OP_PUSH_TRUE, QD_OP_ASSIGN, QD_OP_RETURN}, 0},
};

INSTANTIATE_TEST_SUITE_P(Script, HandMadeImageTest, ::testing::ValuesIn(kImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.pszName; });

// A jump may land inside a run of instructions the interpreter takes as one (here 2 + 3, then the
// addition): what runs is what the bytes from there say.
TEST(InterpreterTest, JumpIntoTheMiddleOfAnExpression)
{
    // The 5 is pushed first, and the jump to 15 skips the push of 2, so the addition sees 5 and 3
    // and gives 8. An interpreter that ran the fused 2 + 3 as a unit would give 5.
    const std::vector<unsigned char> image = MakeImage({QD_OP_PUSH_LONG, 0, 0, 0, 5,  // 0
                                                        QD_OP_JUMP, 0, 0, 0, 15,      // 5
                                                        QD_OP_PUSH_LONG, 0, 0, 0, 2,  // 10
                                                        QD_OP_PUSH_LONG, 0, 0, 0, 3,  // 15
                                                        QD_OP_ADD, QD_OP_RETURN_VALUE});
    CQDScript script;
    script.Load(image.data(), static_cast<unsigned>(image.size()), true);
    CQDScriptParams params;
    script.Run(&params, nullptr, nullptr, nullptr);
    EXPECT_EQ(Describe(params.GetReturnValue()), "8:8");
}

// The names and literals of an image are read when it is loaded: loading another image into the
// same script object replaces them all.
TEST(InterpreterTest, ScriptLoadedAgainRunsTheNewImage)
{
    // The two functions differ in parameters, names, literals and result kind, so anything left
    // over from the other image would show in the result. Both runners stay alive to the end,
    // because the images are taken from their collections.
    CScriptRunner first("string f(int a) { string s; s = \"one\"; return s + a; }");
    CScriptRunner second("int g(int b, int c) { int t; t = b * 10; return t + c; }");
    const CQDScript* f = first.Scripts().Find("f");
    const CQDScript* g = second.Scripts().Find("g");
    CQDScript script;
    // Two rounds make each image replace the other one, not just the second the first.
    for (int round = 0; round < 2; ++round)
    {
        script.Load(f->GetData(), static_cast<unsigned>(f->GetSize()), true);
        CQDScriptParams one;
        one.AddNew()->SetInt(1);
        script.Run(&one, nullptr, nullptr, nullptr);
        EXPECT_EQ(Describe(one.GetReturnValue()), "str:one1");

        script.Load(g->GetData(), static_cast<unsigned>(g->GetSize()), true);
        CQDScriptParams two;
        two.AddNew()->SetInt(4);
        two.AddNew()->SetInt(2);
        script.Run(&two, nullptr, nullptr, nullptr);
        // 4 * 10 + 2 gives 42, with b and c taken in the order they were added.
        EXPECT_EQ(Describe(two.GetReturnValue()), "6:42");
    }
    // After Unload the object must be as good as new: running it gives the error of a script
    // without code and not the last image's result.
    script.Unload();
    CQDScriptParams none;
    int code = 0;
    try
    {
        script.Run(&none, nullptr, nullptr, nullptr);
    }
    catch (EQDScriptException* ex)
    {
        code = ex->GetErrorCode();
        ex->Delete();
    }
    EXPECT_EQ(code, QD_SCRIPT_NO_CODE);
}

TEST(InterpreterTest, ObjectVariableStartsEmptyAndTakesNoValue)
{
    CScriptRunner runner("int f() { object o; o = 5; return o; }");
    // The assignment of 5 is accepted but leaves the variable empty, and the declared int of f
    // does not turn the empty result into 0.
    EXPECT_TRUE(runner.Call("f").IsEmpty());
}

// ---- threads -------------------------------------------------------------------------------------

TEST(InterpreterTest, OneScriptRunsOnEightThreadsAtOnce)
{
    // The script mixes a loop, calls to another script, text and builtins, so many parts of the
    // interpreter are in use at once. The threads share the runner and its compiled scripts.
    CScriptRunner runner(
        "string word(int n) { if (n % 2 == 0) { return \"e\"; } return \"o\"; }\n"
        "string f(int seed)\n{\n int i; string s; int sum; sum = 0; s = \"\";\n"
        " for (i = 0; i < 200; i++) { sum = sum + i * seed; s = s + word(i + seed); }\n"
        " return Mid(s, 0, 6) + \":\" + sum + \":\" + Len(s);\n}");
    std::vector<std::string> expected;
    // The expected results are worked out on one thread before any other starts. Afterwards the
    // vector is just read, so it needs no lock.
    for (int seed = 0; seed < 8; ++seed)
        expected.push_back(Describe(runner.Call("f", {LongValue(seed)})));
    // Checks one reference by hand, in case the single-threaded runs were wrong in the same way.
    // With seed 1 the sum is 0 + 1 + ... + 199 = 19900, word starts with 1 and so with "o", and
    // 200 letters are joined.
    ASSERT_EQ(expected[1], "str:oeoeoe:19900:200");

    // The threads count their failures and the main thread checks the totals after joining, so a
    // failing run gives two numbers instead of up to 200 messages.
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round)
            {
                // In the same round the eight threads use eight different seeds, so variables
                // shared by mistake between runs would give a wrong result instead of passing
                // unnoticed.
                const int seed = (t + round) % 8;
                try
                {
                    if (Describe(runner.Call("f", {LongValue(seed)})) != expected[seed])
                        ++mismatches;
                }
                catch (EQDScriptException* ex)
                {
                    // The exception has to end here: if it left the thread's function, the whole
                    // process would be terminated and the other results lost.
                    ++failures;
                    ex->Delete();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}

// ---- the debug hooks that a run calls ------------------------------------------------------------

class CLineRecorder : public IQDScriptDebugListener
{
public:
    bool Attach() override { return true; }
    void Detach() override {}
    void FileRegistered(CQDScrDbgFileInfo*) override {}
    void LineReached(QDScriptDebugRecord* record) override
    {
        // By the time of this call the record's last line is already the one being reported, so it
        // can be stored as it is.
        m_vecLines.push_back(record->nLastLine);
        // The locals may be missing, and x exists just from its declaration onwards. Taking the
        // dump at each line leaves the latest state of x, as text that outlives the run.
        if (record->pLocals != nullptr && record->pLocals->count(CQDString("x")) != 0)
            m_strLastX = DumpScriptVariables(record->pLocals).GetBuffer();
    }
    // The text is copied at once because the code that catches the exception later deletes it.
    void ExceptionRaised(EQDException* ex) override { m_vecErrors.push_back(ex->GetMessage().GetBuffer()); }

    std::vector<int> m_vecLines;
    std::vector<std::string> m_vecErrors;
    std::string m_strLastX;
};

TEST(InterpreterTest, StepModeReportsEachNewLineOnceAndErrors)
{
    CLineRecorder recorder;
    ASSERT_TRUE(SetScriptDebugListener(&recorder));
    // Step mode and the listener are both set before the runner compiles. A source compiled
    // earlier would have no debug info registered under its name.
    SetScriptStepMode(true);
    {
        CScriptRunner runner("int f()\n{\n int x;\n x = 1 + 2 + 3;\n return x;\n}\nvoid g()\n{\n Nowhere();\n}");
        EXPECT_EQ(Describe(runner.Call("f")), "6:6");
        EXPECT_EQ(runner.Error("g").nCode, QD_SCRIPT_NO_FUNCTION_ERROR);
    }
    SetScriptStepMode(false);
    StopScriptDebug();
    EXPECT_EQ(recorder.m_vecLines, (std::vector<int>{3, 4, 5, 9}));
    EXPECT_NE(recorder.m_strLastX.find("x="), std::string::npos);
    // The one error is reported once, though it also travels on to the caller.
    ASSERT_EQ(recorder.m_vecErrors.size(), 1u);
    EXPECT_NE(recorder.m_vecErrors[0].find("NO_FUNCTION_ERROR"), std::string::npos);
}
TEST(InterpreterTest, BreakpointIsReportedOnceWhenItsLineIsEntered)
{
    CLineRecorder recorder;
    ASSERT_TRUE(SetScriptDebugListener(&recorder));
    {
        CScriptRunner runner("int f()\n{\n int x;\n x = 1;\n x = x + 2 * 3 + 4;\n return x;\n}");
        // "S" is the name the runner compiles under. The info exists because the listener was
        // attached before, so this order must be kept.
        CQDScrDbgFileInfo* info = FindScriptDebugFileInfo("S");
        ASSERT_NE(info, nullptr);
        info->SetBreakpoint(5, true);
        EXPECT_EQ(Describe(runner.Call("f")), "6:11");
    }
    StopScriptDebug();
    EXPECT_EQ(recorder.m_vecLines, (std::vector<int>{5}));
}

// A step budget that ends inside a loop stops the run at the same instruction whether the loop runs
// as a trace or (with a debugger attached) one instruction at a time.
// Where a step budget ends, with the instructions run by their fast forms (traces, fused runs and
// calls) and one by one under the debugger: the same error at the same line, or the same result.
TEST(InterpreterTest, StepBudgetEndsAtTheSameInstructionInATrace)
{
    const char* sources[] = {
        "int f()\n{\n int i;\n int s;\n s = 0;\n for (i = 0; i < 6; i++) {\n  s = s + i * 3 % 7;\n"
        "  s = s + 12 / (i + 1);\n }\n return s;\n}",
        // Calls on names and literals, their results assigned, inside a loop and nested.
        "int add(int a, int b)\n{\n return a + b;\n}\nint g(string t, int n)\n{\n return add(n, 2);\n}\n"
        "int f()\n{\n int i;\n int s;\n s = 0;\n for (i = 0; i < 6; i++) {\n  s = add(s, i);\n"
        "  s = g(\"x\", s);\n  add(1, i);\n }\n return s;\n}",
    };
    for (const char* source : sources)
    {
        CScriptRunner runner(source);
        // Puts a run into one text, the code and line of its error, or "0@0" when it finished. The
        // limit is taken back after each run because it applies to all scripts.
        auto outcome = [&](uint64_t limit) {
            CQDScriptInterpreter::SetStepLimit(limit);
            const ScriptRunError error = runner.Error("f");
            CQDScriptInterpreter::SetStepLimit(0);
            return std::to_string(error.nCode) + "@" + std::to_string(error.nLine);
        };
        // Entry n - 1 belongs to a budget of n steps. Trying each budget from 1 to 400 makes the
        // end fall on every instruction in turn, including those in the middle of a fused run or a
        // call.
        std::vector<std::string> traced;
        for (uint64_t limit = 1; limit <= 400; ++limit)
            traced.push_back(outcome(limit));
        CLineRecorder recorder;
        // The same compiled scripts are run again. Attaching the listener is the sole difference,
        // and it makes the interpreter take one instruction at a time.
        ASSERT_TRUE(SetScriptDebugListener(&recorder));
        std::vector<std::string> stepped;
        for (uint64_t limit = 1; limit <= 400; ++limit)
            stepped.push_back(outcome(limit));
        StopScriptDebug();
        EXPECT_EQ(traced, stepped) << source;
        // The largest budget has to let the script finish and the smallest must not. Otherwise the
        // comparison could pass with all entries alike and prove nothing about where a budget
        // ends.
        EXPECT_EQ(traced.back(), "0@0") << source;
        EXPECT_NE(traced.front(), "0@0") << source;
    }
}

// Keep(x) keeps the variable x refers to; Poke() adds 10 to it, Spoil() makes it the text "5".
class CPokeProvider : public IQDScriptExtendIF
{
public:
    CPokeProvider()
    {
        AddFunction("Keep", &CPokeProvider::Keep);
        AddFunction("Poke", &CPokeProvider::Poke);
        AddFunction("Spoil", &CPokeProvider::Spoil);
    }
    CQDString GetDebugText() override { return CQDString("poke"); }
    static void Keep(IQDScriptExtendIF* self, const CQDString&, CQDScriptParams& args, void*)
    {
        // The argument refers to the caller's variable, and its address is kept beyond the call.
        // It is good while that script's run lasts, so Poke and Spoil must be called during the
        // same run and after Keep.
        static_cast<CPokeProvider*>(self)->m_pKept = args.Begin().Get()->GetReference();
    }
    static void Poke(IQDScriptExtendIF* self, const CQDString&, CQDScriptParams&, void*)
    {
        CQDVariant* kept = static_cast<CPokeProvider*>(self)->m_pKept;
        // Changes the variable without the loop's code taking part, so a trace holding x in a copy
        // of its own would go on with the old number.
        kept->SetInt(kept->ToInt(0) + 10);
    }
    static void Spoil(IQDScriptExtendIF* self, const CQDString&, CQDScriptParams&, void*)
    {
        // Changes the kind and not just the value, so a trace that took the variable for an
        // integer can no longer go on as it was.
        static_cast<CPokeProvider*>(self)->m_pKept->SetString(CQDString("5"));
    }

    CQDVariant* m_pKept = nullptr;
};

// The expected text is either the described result or, for a failing script, the error code and
// line as "3005@6".
struct CallLoopCase
{
    const char* pszName;
    const char* pszSource; // function f
    const char* pszExpected;
};

class CallLoopTest : public ::testing::TestWithParam<CallLoopCase>
{
};

// Calls of scripts inside loops run inside the loop's trace; each gives what the instructions give
// one by one (under the debugger), also where the trace has to leave around a call.
TEST_P(CallLoopTest, GivesWhatSingleStepsGive)
{
    CScriptRunner runner(GetParam().pszSource);
    // A new provider is made for each run, so the variable address kept by one run cannot be used
    // in the next.
    auto outcome = [&]() {
        CPokeProvider provider;
        try
        {
            return Describe(runner.Call("f", {}, &provider));
        }
        catch (EQDScriptException* ex)
        {
            const std::string error = std::to_string(ex->GetErrorCode()) + "@" + std::to_string(ex->GetScriptLine());
            ex->Delete();
            return error;
        }
    };
    // The fast run must come first, before the listener is attached, since with a listener the
    // instructions are run one by one and there would be nothing to compare.
    const std::string fast = outcome();
    CLineRecorder recorder;
    ASSERT_TRUE(SetScriptDebugListener(&recorder));
    const std::string stepped = outcome();
    StopScriptDebug();
    // Comparing with a fixed text as well catches the case in which both ways of running are wrong
    // alike.
    EXPECT_EQ(fast, GetParam().pszExpected);
    EXPECT_EQ(fast, stepped);
}

// Poke makes x 11, 21, 31 and 41 in turn, and t adds up to 104. After Spoil, x is the text "5" and
// still adds 5 in each of four passes, giving 20. In DoubleResultConverted the loop leaves s at 4
// and i at 5: the product takes the kind of its left operand, the int a. CalleeFailsInALoop counts
// down so that three calls succeed before 10 / 0 fails.
const CallLoopCase kCallLoopCases[] = {
    {"IntResults",
     "int add(int a, int b) { return a + b; }\nint f() { int i; int s; s = 0; for (i = 0; i < 100; i++) { s = add(s, i); } return s; }",
     "6:4950"},
    {"LiteralArgument", "int add(int a, int b) { return a + b; }\nint f() { int i; int s; s = 1; for (i = 0; i < 5; i++) { s = add(3, s); } return s; }",
     "6:16"},
    {"DoubleResultConverted",
     "double half(int a) { return a * 1.5; }\nint f() { int i; int s; s = 0; for (i = 0; i < 5; i++) { s = half(i); } return s * 100 + i; }",
     "6:405"},
    {"TextResultConverted",
     "string t(int a) { return \"1\" + a; }\nint f() { int i; int s; for (i = 0; i < 3; i++) { s = t(i); } return s; }", "6:12"},
    {"RecursiveCallee",
     "int fib(int n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }\n"
     "int f() { int i; int s; int t; t = 0; for (i = 0; i < 12; i++) { s = fib(i); t = t + s; } return t; }",
     "6:232"},
    {"VariableChangedDuringTheCall",
     "int g(int a) { Poke(); return a; }\n"
     "int f() { int i; int s; int x; int t; x = 1; t = 0; Keep(x); for (i = 0; i < 4; i++) { s = g(i); t = t + x; } return t; }",
     "6:104"},
    {"VariableTurnedIntoTextDuringTheCall",
     "int g(int a) { Spoil(); return a; }\n"
     "int f() { int i; int s; int x; int t; x = 1; t = 0; Keep(x); for (i = 0; i < 4; i++) { s = g(i); t = t + x; } return t; }",
     "6:20"},
    {"UnknownFunctionInALoop", "int f()\n{\n int i;\n int s;\n for (i = 0; i < 3; i++) {\n  s = Nowhere(i);\n }\n return s;\n}",
     "3005@6"},
    {"CalleeFailsInALoop",
     "int g(int a)\n{\n return 10 / a;\n}\nint f()\n{\n int i;\n int s;\n for (i = 3; i >= 0; i--) {\n  s = g(i);\n }\n return s;\n}",
     "9999@3"},
};

INSTANTIATE_TEST_SUITE_P(Script, CallLoopTest, ::testing::ValuesIn(kCallLoopCases),
                         [](const ::testing::TestParamInfo<CallLoopCase>& info) { return info.param.pszName; });

// Swap() destroys the script g of the runner (the run's user pointer) and compiles another g.
class CSwapProvider : public IQDScriptExtendIF
{
public:
    CSwapProvider() { AddFunction("Swap", &CSwapProvider::Swap); }
    CQDString GetDebugText() override { return CQDString("swap"); }
    static void Swap(IQDScriptExtendIF*, const CQDString&, CQDScriptParams& args, void* user)
    {
        // The user pointer is cast without a check, so this provider works just for runs that were
        // given their own runner as the user pointer.
        CScriptRunner* runner = static_cast<CScriptRunner*>(user);
        // The old g goes away while f is still working out an argument for a call to it, so a
        // pointer to g found before the argument was evaluated would be left dangling.
        runner->Scripts().Remove("g");
        CompileText(runner->Scripts(), "int g(int x) { return x + 100; }");
        args.SetReturnValue(LongValue(5));
    }
};

// A run keeps the scripts its calls found only while the collection stays as it was: the g that
// runs after Swap, also for a call whose arguments were being worked out when g changed, is the new one.
TEST(InterpreterTest, CallsFollowTheCollectionWhenItChanges)
{
    CScriptRunner runner("int g(int x) { return x; }\n"
                         "int f() { int a; a = g(1); a = a * 10 + g(Swap()); return a * 1000 + g(2); }");
    CSwapProvider provider;
    // The first g gives a = 1. Swap returns 5 and the new g makes it 105, so a is 1 * 10 + 105 =
    // 115. The last call gives 102, and 115 * 1000 + 102 = 115102. The old g would have left 15
    // and 2.
    EXPECT_EQ(Describe(runner.Call("f", {}, &provider, &runner)), "6:115102");
}

// The block ends the runner as well as emptying its collection, so the copy has to hold everything
// it needs, images included.
TEST(InterpreterTest, CopiedCollectionRunsAfterTheSourceIsEmptied)
{
    CQDScriptCollection copy;
    {
        CScriptRunner runner("int sq(int x) { return x * x; } int f(int a) { return sq(a) + 1; }");
        copy.Copy(runner.Scripts());
        runner.Scripts().RemoveAll();
    }
    CQDScriptParams args;
    *args.AddNew() = LongValue(4);
    // The run is given the copy as its collection, since that is where f looks for sq. With 4 the
    // result is 4 * 4 + 1 = 17.
    copy.Find("f")->Run(&args, &copy, nullptr, nullptr);
    EXPECT_EQ(Describe(args.GetReturnValue()), "6:17");
}
}  // namespace
