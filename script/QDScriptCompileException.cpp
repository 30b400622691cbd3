// QDScript - script engine
// QDScriptCompileException: EQDScriptCompileException, an error found while compiling script source.
#include "QDScriptCompileException.h"

#include "QDScriptErrorText.h"

namespace
{
// Carries one compile error to whoever reports it: the script's name, the position in it and the
// code, from which the message is put together on demand. This table gives the code its readable
// name; the texts are the enum names without QD_SCRIPT_, and for 9999 without COMPILE_ as well. A
// code with no row here has no name, so a new enum value needs a row too.
const QD_SCRIPT_ERROR_NAME kCompileErrorNames[] = {
    {QD_SCRIPT_SYNTAX_ERROR, "SYNTAX_ERROR"},
    {QD_SCRIPT_NOT_VARIABLE_ERROR, "NOT_VARIABLE_ERROR"},
    {QD_SCRIPT_NOT_FUNCTION_NAME_ERROR, "NOT_FUNCTION_NAME_ERROR"},
    {QD_SCRIPT_NOT_START_PER_ERROR, "NOT_START_PER_ERROR"},
    {QD_SCRIPT_NOT_END_PER_ERROR, "NOT_END_PER_ERROR"},
    {QD_SCRIPT_NOT_START_BLOCK_ERROR, "NOT_START_BLOCK_ERROR"},
    {QD_SCRIPT_NOT_END_BLOCK_ERROR, "NOT_END_BLOCK_ERROR"},
    {QD_SCRIPT_NOT_PARAM_NAME_ERROR, "NOT_PARAM_NAME_ERROR"},
    {QD_SCRIPT_DOUBLE_NAME_ERROR, "DOUBLE_NAME_ERROR"},
    {QD_SCRIPT_NOT_CONMA_ERROR, "NOT_CONMA_ERROR"},
    {QD_SCRIPT_NOT_DEFAULT_VALUE_ERROR, "NOT_DEFAULT_VALUE_ERROR"},
    {QD_SCRIPT_NOT_VARIABLE_NAME_ERROR, "NOT_VARIABLE_NAME_ERROR"},
    {QD_SCRIPT_NOT_SEMICOLON_ERROR, "NOT_SEMICOLON_ERROR"},
    {QD_SCRIPT_NOT_DOUBLE_QUOTATION_ERROR, "NOT_DOUBLE_QUOTATION_ERROR"},
    {QD_SCRIPT_DOUBLE_ELSE_ERROR, "DOUBLE_ELSE_ERROR"},
    {QD_SCRIPT_BAD_BREAK_ERROR, "BAD_BREAK_ERROR"},
    {QD_SCRIPT_NOT_RETURN_ERROR, "NOT_RETURN_ERROR"},
    {QD_SCRIPT_NOT_RETURN_VALUE_ERROR, "NOT_RETURN_VALUE_ERROR"},
    {QD_SCRIPT_PER_COUNT_ERROR, "PER_COUNT_ERROR"},
    {QD_SCRIPT_ASSIGNMENT_OPERATOR_ERROR, "ASSIGNMENT_OPERATOR_ERROR"},
    {QD_SCRIPT_BAD_EOF_ERROR, "BAD_EOF_ERROR"},
    {QD_SCRIPT_COMPILE_UNEXPECTED_ERROR, "UNEXPECTED_ERROR"},
};
}  // namespace

// module, file and line tell where in the engine the error was raised; scriptLine and position
// belong to the script. A null script name is kept as empty text.
EQDScriptCompileException::EQDScriptCompileException(const char* module, const char* file, int line,
                                                     const char* scriptName, int scriptLine, int position,
                                                     int errorCode)
    : EQDException(module, file, line),
      m_strScriptName(scriptName != nullptr ? scriptName : ""),
      m_nScriptLine(scriptLine),
      m_nPosition(position),
      m_nErrorCode(errorCode)
{
}

CQDString EQDScriptCompileException::GetName() const { return CQDString("EQDScriptCompileException"); }

CQDString EQDScriptCompileException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Script name=";
    str += m_strScriptName;
    QDAppendScriptNumber(str, ": Line=", m_nScriptLine);
    QDAppendScriptNumber(str, ": Postion=", m_nPosition);
    // The name is null for a code outside the table, so the number goes along with it.
    QDAppendScriptError(str, GetErrorName(m_nErrorCode), m_nErrorCode);
    return str;
}

const CQDString& EQDScriptCompileException::GetScriptName() const { return m_strScriptName; }

int32_t EQDScriptCompileException::GetScriptLine() const { return m_nScriptLine; }

int32_t EQDScriptCompileException::GetPosition() const { return m_nPosition; }

int32_t EQDScriptCompileException::GetErrorCode() const { return m_nErrorCode; }

const char* EQDScriptCompileException::GetErrorName(int errorCode)
{
    // The table has no end row and no count is passed, so it must stay a true array here, not a
    // pointer.
    return QDFindScriptErrorName(kCompileErrorNames, errorCode);
}
