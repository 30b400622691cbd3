// QDScript tests
// QDScriptExceptionTest: the messages of both script exceptions and the names of their codes.
#include <gtest/gtest.h>

#include <string>

#include "QDScriptCompileException.h"
#include "QDScriptException.h"

namespace
{
// Gives gtest a std::string of the full stored length, so a mismatch prints as readable text.
std::string Text(const CQDString& str) { return std::string(str.GetBuffer(), static_cast<size_t>(str.GetLength())); }

// The last case has a code without a name: the name is left out and the number in brackets
// remains, which still tells the errors apart.
TEST(ScriptExceptionTest, CompileMessage)
{
    struct
    {
        int nCode;
        const char* pszMessage;
    } cases[] = {
        {1013, "EQDScriptCompileException: Script name=S: Line=3: Postion=7: Error=NOT_SEMICOLON_ERROR(1013)"},
        {1100, "EQDScriptCompileException: Script name=S: Line=3: Postion=7: Error=PER_COUNT_ERROR(1100)"},
        {9999, "EQDScriptCompileException: Script name=S: Line=3: Postion=7: Error=UNEXPECTED_ERROR(9999)"},
        {1000, "EQDScriptCompileException: Script name=S: Line=3: Postion=7: Error=(1000)"},
    };
    for (const auto& c : cases)
    {
        // Of the numbers passed, 3 is the script line and 7 the position. The 10 appears nowhere
        // in the message.
        EQDScriptCompileException ex("QDScript", "QDScriptCompiler", 10, "S", 3, 7, c.nCode);
        EXPECT_EQ(Text(ex.GetMessage()), c.pszMessage);
        EXPECT_EQ(Text(ex.GetName()), "EQDScriptCompileException");
        EXPECT_EQ(ex.GetErrorCode(), c.nCode);
    }
}

TEST(ScriptExceptionTest, RunMessageAndStamping)
{
    EQDScriptException ex("QDScript", "QDScript", 10, 3004, "S", 12);
    EXPECT_EQ(Text(ex.GetMessage()), "EQDScriptException: Script name=S: Script line=12: Error=NO_VARIABLE_ERROR(3004)");
    EXPECT_EQ(Text(ex.GetName()), "EQDScriptException");

    EQDScriptException unnamed("QDScript", "QDScript", 10, 1234, nullptr, 0);
    const std::string message = Text(unnamed.GetMessage());
    // The tail ": Error=(1234)" is 14 characters long. Just the tail is compared, so the test
    // leaves open how a null script name is printed.
    EXPECT_EQ(message.substr(message.size() - 14), ": Error=(1234)");

    // An extension function's exception gets the running script's name and line.
    unnamed.SetScriptName("Dialog.scr");
    // GetMessage has already been called once on this object, so the text must follow the later
    // name and line instead of staying as first built.
    unnamed.SetScriptLine(7);
    EXPECT_EQ(Text(unnamed.GetMessage()), "EQDScriptException: Script name=Dialog.scr: Script line=7: Error=(1234)");
    // A null name is stored as the empty string, so a caller can read the name back without a null
    // check.
    unnamed.SetScriptName(nullptr);
    EXPECT_EQ(Text(unnamed.GetScriptName()), "");
}

TEST(ScriptExceptionTest, CodeNamesOfEachClass)
{
    // The same number names different errors in the two classes.
    EXPECT_STREQ(EQDScriptCompileException::GetErrorName(1001), "SYNTAX_ERROR");
    EXPECT_STREQ(EQDScriptException::GetErrorName(1001), "UNSUPPORTED_VERSION");
    // The codes left out of this table are covered elsewhere in these tests: 1001 just above, and
    // 1013, 1100 and 9999 through the full messages.
    const struct
    {
        int nCode;
        const char* pszName;
    } compile[] = {{1002, "NOT_VARIABLE_ERROR"},     {1003, "NOT_FUNCTION_NAME_ERROR"}, {1004, "NOT_START_PER_ERROR"},
                   {1005, "NOT_END_PER_ERROR"},      {1006, "NOT_START_BLOCK_ERROR"},   {1007, "NOT_END_BLOCK_ERROR"},
                   {1008, "NOT_PARAM_NAME_ERROR"},   {1009, "DOUBLE_NAME_ERROR"},       {1010, "NOT_CONMA_ERROR"},
                   {1011, "NOT_DEFAULT_VALUE_ERROR"}, {1012, "NOT_VARIABLE_NAME_ERROR"}, {1014, "NOT_DOUBLE_QUOTATION_ERROR"},
                   {1015, "DOUBLE_ELSE_ERROR"},      {1016, "BAD_BREAK_ERROR"},         {1017, "NOT_RETURN_ERROR"},
                   {1018, "NOT_RETURN_VALUE_ERROR"}, {1500, "ASSIGNMENT_OPERATOR_ERROR"}, {1501, "BAD_EOF_ERROR"}};
    // The code is streamed into the check because the loop runs one assertion for all rows, and
    // the line number of a failure would not tell which row it was.
    for (const auto& c : compile)
        EXPECT_STREQ(EQDScriptCompileException::GetErrorName(c.nCode), c.pszName) << c.nCode;
    // Code 3004 is missing here because the run message above already shows its name. Code 1000
    // has a name in this class and none in the compile class, so a code must be looked up in the
    // class that raised it.
    const struct
    {
        int nCode;
        const char* pszName;
    } run[] = {{1000, "NOT_SCRIPT_CODE"},    {1002, "INVALID_SIZE"},       {1003, "INVALID_POINTER"},
               {3000, "NO_CODE"},            {3001, "PARAMS_COUNT_ERROR"}, {3002, "PARAMS_STACK_ERROR"},
               {3003, "STACK_ERROR"},        {3005, "NO_FUNCTION_ERROR"},  {3006, "NULL_OBJECT_ERROR"},
               {9999, "UNEXPECTED_ERROR"}};
    for (const auto& c : run)
        EXPECT_STREQ(EQDScriptException::GetErrorName(c.nCode), c.pszName) << c.nCode;
    // 3007 is one past the highest 3000 code in the table. The pointer itself is compared, so an
    // empty string would not pass for "no name".
    EXPECT_EQ(EQDScriptException::GetErrorName(3007), nullptr);
    EXPECT_EQ(EQDScriptCompileException::GetErrorName(0), nullptr);
}
}  // namespace
