// QDScript tests
// QDScriptCompilerTest: code emitted for expressions and statements, every compile error with its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDStringStream.h"
#include "support/ScriptTestSupport.h"

namespace
{
// Pins what the script compiler emits and how it fails. CodeOf compiles a source and lists one
// function's code as text, and CompileError returns the code and place of an error; both serve
// tables of cases. The listing is in postfix order: operands come first, then the operator's
// number, and jumps show their target offset after "@". The remaining tests cover what a compile
// leaves in the collection and the stream, reuse of a compiler after an error, and the limits for
// nesting and long sources.
std::string CodeOf(const std::string& source, const char* function = "f")
{
    CQDScriptCollection scripts;
    CompileText(scripts, source);
    CQDScript* script = scripts.Find(function);
    // A function that is absent gives a text that no listing equals, so the comparison fails with
    // a readable message instead of a null pointer being followed.
    return script != nullptr ? Disassemble(*script) : std::string("<missing>");
}

struct CodeCase
{
    const char* pszName;
    const char* pszBody;   // statements of a void function
    const char* pszCode;   // the body's code, before the closing 15
};

class ExpressionCodeTest : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(ExpressionCodeTest, EmitsPostfixCode)
{
    const CodeCase& c = GetParam();
    const std::string body(c.pszCode);
    // The code of a void function ends with 15. An empty body has nothing before it, so the
    // separating comma has to go as well.
    EXPECT_EQ(CodeOf(std::string("void f() {\n") + c.pszBody + "\n}"), body.empty() ? "15" : body + ", 15");
}

// The grouping differs from C where the operators have different ids. a - b + c adds first, so 10
// - 3 + 2 would be 10 - 5 = 5, and a / b * c multiplies first, so 12 / 3 * 2 would be 12 / 6 = 2.
// Equal operators group from the left, assignment included. In a call, 10 opens the argument list,
// 11 follows each argument and 104 names the function, which is why nested calls show two 10s in a
// row.
const CodeCase kExpressionCases[] = {
    {"assign_sum", "x = a + 1;", "103 x, 103 a, 96 1, 19, 32"},
    {"call_two_args", "f(a, b + 1);", "10, 103 a, 11, 103 b, 96 1, 19, 11, 104 f"},
    {"call_no_args", "f();", "10, 104 f"},
    {"unary_minus_binds_tighter", "-x * y;", "103 x, 81, 103 y, 16"},
    {"postfix_increment", "i++;", "103 i, 82"},
    {"prefix_increment", "++i;", "103 i, 84"},
    {"postfix_and_prefix_decrement", "i--; --i;", "103 i, 83, 103 i, 85"},
    {"logical_not", "!x;", "103 x, 86"},
    {"complement", "~x;", "103 x, 87"},
    // Lower id binds tighter: "+" (503) before "-" (504), "*" (500) before "/" (501).
    {"minus_then_plus_is_a_minus_sum", "a - b + c;", "103 a, 103 b, 103 c, 19, 20"},
    {"divide_then_multiply_is_a_over_product", "a / b * c;", "103 a, 103 b, 103 c, 16, 17"},
    {"plus_then_minus_is_left_to_right", "a + b - c;", "103 a, 103 b, 19, 103 c, 20"},
    {"multiply_then_plus", "a * b + c;", "103 a, 103 b, 16, 103 c, 19"},
    {"same_operator_groups_from_left", "a - b - c;", "103 a, 103 b, 20, 103 c, 20"},
    {"equal_binds_tighter_than_not_equal", "a == b != c;", "103 a, 103 b, 52, 103 c, 53"},
    {"and_binds_tighter_than_or", "a && b || c;", "103 a, 103 b, 54, 103 c, 55"},
    {"assignment_groups_from_left", "x = y = 1;", "103 x, 103 y, 32, 96 1, 32"},
    {"parentheses_first", "(a + b) * c;", "103 a, 103 b, 19, 103 c, 16"},
    {"shift_and_compare", "a << 2 < b;", "103 a, 96 2, 67, 103 b, 48"},
    {"plus_equals_is_plus_then_assign", "x += 1;", "103 x, 19, 96 1, 32"},
    {"unary_plus_after_assign", "x = +y;", "103 x, 103 y, 80, 32"},
    {"negative_literal", "x = -5;", "103 x, 96 5, 81, 32"},
    {"trailing_comma_passes_one_argument", "f(a, );", "10, 103 a, 11, 104 f"},
    {"parenthesised_argument_is_passed", "f((a));", "10, 103 a, 11, 104 f"},
    {"parenthesised_second_argument", "f(a, (b + 1));", "10, 103 a, 11, 103 b, 96 1, 19, 11, 104 f"},
    {"nested_call", "f(g(x));", "10, 10, 103 x, 11, 104 g, 11, 104 f"},
    {"dotted_call_name", "Obj.Method(1);", "10, 96 1, 11, 104 Obj.Method"},
    {"hex_literal", "x = 0x1F;", "103 x, 97 31, 32"},
    {"real_literal", "x = 1.5;", "103 x, 98 1.5, 32"},
    {"two_points_is_a_name", "x = 1.2.3;", "103 x, 103 1.2.3, 32"},
    {"upper_case_x_is_a_name", "x = 0X1F;", "103 x, 103 0X1F, 32"},
    {"bare_0x_is_a_name", "x = 0x;", "103 x, 103 0x, 32"},
    {"constants", "x = true; y = false; z = NULL;", "103 x, 100, 32, 103 y, 101, 32, 103 z, 102, 32"},
    {"string_keeps_backslash_quote", "s = \"a\\\"b\";", "103 s, 99 \"a\\\"b\", 32"},
    {"empty_string", "s = \"\";", "103 s, 99 \"\", 32"},
    {"comment_skipped", "x = 1; // y = 2;\nz;", "103 x, 96 1, 32, 103 z"},
    {"declaration", "int x; string s;", "1 x:6, 1 s:14"},
    {"empty_statement", ";", ""},
};

INSTANTIATE_TEST_SUITE_P(Compiler, ExpressionCodeTest, ::testing::ValuesIn(kExpressionCases),
                         [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.pszName; });

// Targets are byte offsets from the start of the function's code. A jump, an integer and a
// one-letter name take five bytes each, a plain operator or return one. In the first case the test
// takes 10 bytes, the first block 5 + 1 + 5 = 11, so the else block starts at 21, and its own 11
// bytes lead to 32. Any change to an instruction's size moves all these numbers.
TEST(CompilerStatementTest, StatementsCompileToJumpsAtCodeOffsets)
{
    // In the loop with break the condition starts at 11, the step at 32 and the body at 43. The
    // condition leaves to 74 when false and otherwise jumps over the step to 43; the body ends
    // with a jump to 32, and the step returns to 11. The break is the jump at 59 straight to 74.
    // In the chain with a plain else in the middle, a false condition goes to 15 and on to 35, so
    // the later test at 20 is compiled but never reached.
    struct
    {
        const char* pszName;
        const char* pszSource;
        const char* pszCode;
    } cases[] = {
        {"if_else_then_return", "int f(int a) { if (a) { return 1; } else { return 2; } return 3; }",
         "103 a, 3 @21, 96 1, 14, 2 @32, 96 2, 14, 2 @32, 96 3, 14"},
        {"else_if_chain", "void f() { if (a) { x; } else if (b) { y; } else { z; } }",
         "103 a, 3 @20, 103 x, 2 @50, 103 b, 3 @40, 103 y, 2 @50, 103 z, 2 @50, 15"},
        {"else_if_after_plain_else", "void f() { if (a) { } else { } else if (b) { } }",
         "103 a, 3 @15, 2 @35, 2 @35, 103 b, 3 @35, 2 @35, 15"},
        {"for_with_break", "void f() { for (i = 0; i < 3; i++) { if (i == 1) { break; } } }",
         "103 i, 96 0, 32, 103 i, 96 3, 48, 3 @74, 2 @43, 103 i, 82, 2 @11, 103 i, 96 1, 52, 3 @69, 2 @74, 2 @69, "
         "2 @32, 15"},
        // Without a condition the loop has no exit test: the body runs first, break ends it.
        {"for_without_condition", "void f() { for (;;) { break; } }", "2 @10, 2 @0, 2 @20, 2 @5, 15"},
        {"break_in_nested_block_of_loop", "void f() { for (;;) { { break; } } }", "2 @10, 2 @0, 2 @20, 2 @5, 15"},
        {"void_return_only", "void f() { return; }", "15, 15"},
        {"empty_void_function", "void f() { }", "15"},
        {"return_after_if_compiles", "int f() { if (a) { return 1; } return 0; }",
         "103 a, 3 @21, 96 1, 14, 2 @21, 96 0, 14"},
    };
    // The loop goes on after a mismatch, and the name in the message tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf(c.pszSource), c.pszCode) << c.pszName;
}

struct ErrorCase
{
    const char* pszName;
    const char* pszSource;
    int nCode;
    // Line and column both count from one.
    int nLine;
    int nColumn;
};

class CompileErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CompileErrorTest, RaisesCodeAtTokenPlace)
{
    const ErrorCase& c = GetParam();
    // A source that compiles comes back with code 0, so a row whose error has vanished fails on
    // the code.
    const ScriptCompileError error = CompileError(c.pszSource);
    EXPECT_EQ(error.nCode, c.nCode);
    EXPECT_EQ(error.nLine, c.nLine);
    EXPECT_EQ(error.nColumn, c.nColumn);
}

// The place is that of the token that does not fit: in " int x = 1;" the "=" at column 8 stands
// where the semicolon is due. At the end of input it is one past the last character, so "void
// f(int a" gives 13. An unclosed string is reported at its opening quote. A lone CR ends a line
// just as CRLF does. Names are unique in the whole function, even across separate blocks. An "else
// if" may follow a plain else, so a second plain else is only noticed at its "{", column 27.
const ErrorCase kErrorCases[] = {
    {"syntax_comma_after_open", "void f() { f(, a); }", QD_SCRIPT_SYNTAX_ERROR, 1, 14},
    {"syntax_comma_after_operator", "void f() {\n f(a +, b);\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 7},
    {"syntax_open_after_literal", "void f() {\n x = 1 (2);\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 8},
    {"syntax_open_after_close", "void f() {\n (a)(b);\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 5},
    {"syntax_input_ends_in_expression", "void f() {\n  x = 1", QD_SCRIPT_SYNTAX_ERROR, 2, 8},
    {"syntax_else_without_block", "void f() {\n if (a) {\n }\n else x;\n}", QD_SCRIPT_SYNTAX_ERROR, 4, 7},
    {"syntax_break_without_semicolon", "void f() {\n for (;;) {\n  break x;\n }\n}", QD_SCRIPT_SYNTAX_ERROR, 3, 9},
    {"syntax_value_returned_from_void", "void f() {\n return 1;\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 9},
    {"syntax_missing_semicolon_before_brace", "void f() {\n x = 1\n}", QD_SCRIPT_SYNTAX_ERROR, 3, 1},
    {"syntax_keyword_inside_expression", "void f() {\n x = if;\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 6},
    {"not_variable_function_type", "x f() { }", QD_SCRIPT_NOT_VARIABLE_ERROR, 1, 1},
    {"not_variable_parameter_type", "void f(x a) { }", QD_SCRIPT_NOT_VARIABLE_ERROR, 1, 8},
    {"not_variable_void_parameter", "void f(void) { }", QD_SCRIPT_NOT_VARIABLE_ERROR, 1, 8},
    {"not_function_name", "int (", QD_SCRIPT_NOT_FUNCTION_NAME_ERROR, 1, 5},
    {"not_start_per_function", "void f {", QD_SCRIPT_NOT_START_PER_ERROR, 1, 8},
    {"not_start_per_if", "void f() {\n if a) { }\n}", QD_SCRIPT_NOT_START_PER_ERROR, 2, 5},
    {"not_start_per_for", "void f() {\n for ;\n}", QD_SCRIPT_NOT_START_PER_ERROR, 2, 6},
    {"not_end_per_at_end_of_input", "void f(int a", QD_SCRIPT_NOT_END_PER_ERROR, 1, 13},
    {"not_start_block_function", "void f() x", QD_SCRIPT_NOT_START_BLOCK_ERROR, 1, 10},
    {"not_start_block_if", "void f() {\n if (a) x;\n}", QD_SCRIPT_NOT_START_BLOCK_ERROR, 2, 9},
    {"not_start_block_for", "void f() {\n for (;;) x\n}", QD_SCRIPT_NOT_START_BLOCK_ERROR, 2, 11},
    {"not_end_block", "void f() {\n x;\n", QD_SCRIPT_NOT_END_BLOCK_ERROR, 3, 1},
    {"not_param_name", "void f(int 1) { }", QD_SCRIPT_NOT_PARAM_NAME_ERROR, 1, 12},
    {"double_name_parameters", "void f(int a, int a) { }", QD_SCRIPT_DOUBLE_NAME_ERROR, 1, 19},
    {"double_name_parameter_and_local", "void f(int a) {\n int a;\n}", QD_SCRIPT_DOUBLE_NAME_ERROR, 2, 6},
    {"double_name_in_two_blocks", "void f() {\n { int x; }\n { int x; }\n}", QD_SCRIPT_DOUBLE_NAME_ERROR, 3, 8},
    {"not_comma", "void f(int a int b) { }", QD_SCRIPT_NOT_CONMA_ERROR, 1, 14},
    {"not_variable_name", "void f() {\n int 5;\n}", QD_SCRIPT_NOT_VARIABLE_NAME_ERROR, 2, 6},
    {"not_semicolon_initialiser", "void f() {\n int x = 1;\n}", QD_SCRIPT_NOT_SEMICOLON_ERROR, 2, 8},
    {"not_semicolon_crlf_lines", "void f() {\r\n int x = 1;\r\n}", QD_SCRIPT_NOT_SEMICOLON_ERROR, 2, 8},
    {"not_semicolon_cr_lines", "void f() {\r\r int x = 1;\r}", QD_SCRIPT_NOT_SEMICOLON_ERROR, 3, 8},
    {"not_double_quotation_line_end", "void f() {\n s = \"abc\n\";\n}", QD_SCRIPT_NOT_DOUBLE_QUOTATION_ERROR, 2, 6},
    {"not_double_quotation_input_end", "void f() {\n s = \"abc", QD_SCRIPT_NOT_DOUBLE_QUOTATION_ERROR, 2, 6},
    {"double_else", "void f() {\n if (a) { } else { } else { }\n}", QD_SCRIPT_DOUBLE_ELSE_ERROR, 2, 27},
    {"bad_break_outside_loop", "void f() {\n break;\n}", QD_SCRIPT_BAD_BREAK_ERROR, 2, 2},
    {"bad_break_in_if_outside_loop", "void f() {\n if (a) { break; }\n}", QD_SCRIPT_BAD_BREAK_ERROR, 2, 11},
    {"not_return_empty_body", "int f() { }", QD_SCRIPT_NOT_RETURN_ERROR, 1, 11},
    {"not_return_if_only", "int f() {\n if (a) { return 1; }\n}", QD_SCRIPT_NOT_RETURN_ERROR, 3, 1},
    {"not_return_value", "int f() {\n return;\n}", QD_SCRIPT_NOT_RETURN_VALUE_ERROR, 2, 8},
    {"per_count_open", "void f() {\n x = (1;\n}", QD_SCRIPT_PER_COUNT_ERROR, 2, 8},
    {"per_count_close", "void f() {\n x = 1);\n}", QD_SCRIPT_PER_COUNT_ERROR, 2, 7},
    {"per_count_open_in_for_initialiser", "void f() {\n for (i = (0; ; ) { }\n}", QD_SCRIPT_PER_COUNT_ERROR, 2, 13},
    {"syntax_brace_inside_condition", "void f() {\n if ((a) { }\n}", QD_SCRIPT_SYNTAX_ERROR, 2, 10},
};

INSTANTIATE_TEST_SUITE_P(Compiler, CompileErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.pszName; });

TEST(CompileErrorMessageTest, NamesSourceLineColumnAndCode)
{
    // The message is compared letter for letter, including the name and number of the error, so a
    // change to its wording or to the numbering of the codes shows here.
    const ScriptCompileError error = CompileError("void f() {\n int x = 1;\n}", "Dialog.scr");
    EXPECT_EQ(error.strMessage,
              "EQDScriptCompileException: Script name=Dialog.scr: Line=2: Postion=8: Error=NOT_SEMICOLON_ERROR(1013)");
}

TEST(CompilerTest, FailedFunctionLeavesEarlierFunctionsOnly)
{
    CQDScriptCollection scripts;
    // The compile error is thrown as a pointer. The inner catch releases it and throws an int in
    // its place, so that EXPECT_THROW has a plain type to check and nothing leaks.
    EXPECT_THROW(
        {
            try
            {
                // The second function fails at its initialiser. The first has been added by then
                // and stays, while the third is not compiled any more.
                CompileText(scripts, "void a() { }\nvoid b() { int x = 1; }\nvoid c() { }");
            }
            catch (EQDScriptCompileException* ex)
            {
                ex->Delete();
                throw 1;
            }
        },
        int);
    EXPECT_EQ(scripts.GetCount(), 1);
    EXPECT_NE(scripts.Find("a"), nullptr);
    EXPECT_EQ(scripts.Find("b"), nullptr);
}

TEST(CompilerTest, SourcesWithoutFunctionsCompileToNothing)
{
    // The last source ends inside a comment without a line break, so the end of input has to close
    // a comment too.
    for (const char* source : {"", "   \r\n\t", "// only a comment\n// and another"})
    {
        CQDScriptCollection scripts;
        CompileText(scripts, source);
        EXPECT_EQ(scripts.GetCount(), 0) << source;
    }
}

// AddNew on the collection refuses a name that is taken, but compiling a second definition is no
// error: the later one wins and the count stays at one.
TEST(CompilerTest, SecondFunctionOfSameNameReplacesFirst)
{
    CQDScriptCollection scripts;
    CompileText(scripts, "int f() { return 1; }\nint f() { return 2; }");
    ASSERT_EQ(scripts.GetCount(), 1);
    EXPECT_EQ(Disassemble(*scripts.Find("f")), "96 2, 14");
}

TEST(CompilerTest, ByteOrderMarkIsSkipped)
{
    CQDScriptCollection plain, marked;
    CompileText(plain, "int f(int a) { return a + 1; }");
    // The escape \xBF ends before "int" because i is not a hex digit, so the literal needs no
    // split.
    CompileText(marked, "\xEF\xBB\xBFint f(int a) { return a + 1; }");
    const CQDScript* a = plain.Find("f");
    const CQDScript* b = marked.Find("f");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetSize(), b->GetSize());
    // The images are binary and may hold zero bytes, so the strings are built with an explicit
    // size. Comparing the whole image covers more than the listing would.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->GetData()), a->GetSize()),
              std::string(reinterpret_cast<const char*>(b->GetData()), b->GetSize()));
}

TEST(CompilerTest, ClosedStreamIsOpenedAndClosedOpenStreamStaysOpen)
{
    CQDScriptCompiler compiler;
    CQDScriptCollection scripts;
    CQDStringStream closed;
    closed.SetString("void f() { }");
    // Compile opens a closed stream itself and has to close it again, while a stream that the
    // caller opened is left open for the caller to close.
    compiler.Compile("S", &closed, &scripts);
    EXPECT_FALSE(closed.IsOpen());

    CQDStringStream open;
    open.SetString("void g() { }");
    open.Open(0);
    compiler.Compile("S", &open, &scripts);
    EXPECT_TRUE(open.IsOpen());
    // Compiling into a collection that already holds scripts adds to it, so both functions are
    // there.
    EXPECT_EQ(scripts.GetCount(), 2);
}

TEST(CompilerTest, CompilerIsReusableAfterAnError)
{
    CQDScriptCompiler compiler;
    CQDScriptCollection scripts;
    CQDStringStream bad;
    bad.SetString("void f() {\n\n\n x = (;\n}");
    try
    {
        compiler.Compile("S", &bad, &scripts);
        FAIL() << "no error";
    }
    catch (EQDScriptCompileException* ex)
    {
        EXPECT_EQ(ex->GetScriptLine(), 4);
        ex->Delete();
    }
    CQDStringStream good;
    good.SetString("int g() {\n return 1; }");
    compiler.Compile("T", &good, &scripts);
    ASSERT_NE(scripts.Find("g"), nullptr);
    EXPECT_EQ(scripts.Find("g")->GetSourceName(), "T");
    EXPECT_EQ(scripts.Find("g")->GetLine(scripts.Find("g")->GetCode()), 2);
}

TEST(CompilerTest, NullStreamOrTargetIsRefused)
{
    CQDScriptCompiler compiler;
    CQDScriptCollection scripts;
    CQDStringStream stream;
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            // The first pass leaves out the stream, the second the target; the other argument is
            // valid each time, so each check is met on its own.
            compiler.Compile("S", i == 0 ? nullptr : &stream, i == 0 ? &scripts : nullptr);
            FAIL() << "no error";
        }
        catch (EQDException* ex)
        {
            EXPECT_EQ(ex->GetName(), "EQDNullObjectException");
            ex->Delete();
        }
    }
}

// Nesting is bounded so that no source can exhaust the machine stack; real scripts stay far below.
TEST(CompilerTest, DeepBlockNestingIsRefused)
{
    // The depth includes the function's own brace, so 256 means the body and 255 blocks inside it.
    const auto nested = [](int depth) {
        return "void f() " + std::string(static_cast<size_t>(depth), '{') + std::string(static_cast<size_t>(depth), '}');
    };
    // 256 is the deepest nesting that compiles; code 0 stands for no error.
    EXPECT_EQ(CompileError(nested(256)).nCode, 0);
    const ScriptCompileError error = CompileError(nested(100000));
    EXPECT_EQ(error.nCode, QD_SCRIPT_SYNTAX_ERROR);
    // "void f() " has 9 characters, so the first brace is at column 10 and the 257th at 266.
    // Stopping there, and not at the end of the 100000, shows that the limit works on the way
    // down.
    EXPECT_EQ(error.nColumn, 10 + 256);   // the 257th "{"
}

// Sources longer than the 1024-byte read buffer keep their lines and tokens across refills.
TEST(CompilerTest, LongSourceAcrossReadBuffer)
{
    std::string source = "int f() {\n int total;\n";
    // Each added line has 24 bytes and the two before have 22 together. With blocks of 1024 bytes
    // the first border lies 1002 = 41 * 24 + 18 bytes into the repeated lines, just after the "1"
    // of 12345, so a number is cut in two. The 200 lines come to 4800 bytes, enough for several
    // refills.
    for (int i = 0; i < 200; ++i)
        source += " total = total + 12345;\n";
    source += " return total;\n}";
    CQDScriptCollection scripts;
    CompileText(scripts, source);
    const CQDScript* script = scripts.Find("f");
    ASSERT_NE(script, nullptr);
    const std::string code = Disassemble(*script);
    // The first place where this ending is found has to be the very end of the code. A missing
    // ending fails too, since find then returns npos.
    EXPECT_EQ(code.find("12345, 19, 32, 103 total, 14"), code.size() - std::string("12345, 19, 32, 103 total, 14").size());
    // The return's name sits on line 203.
    EXPECT_EQ(script->GetLine(script->GetCode() + script->GetCodeSize() - 1), 203);
}
}  // namespace
