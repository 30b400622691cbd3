// QDScript - script engine
// QDScriptException: EQDScriptException, an error found while loading or running a compiled script.
#include "QDScriptException.h"

#include "QDScriptErrorText.h"

namespace
{
// Carries a script error as a code plus the script's name and line, and puts them into words on
// request. The table pairs every code of the enum with the text that GetErrorName looks up.
// GetMessage builds its text anew on each call, so a name or line set after the throw shows up in
// it.
const QD_SCRIPT_ERROR_NAME kScriptErrorNames[] = {
    {QD_SCRIPT_NOT_SCRIPT_CODE, "NOT_SCRIPT_CODE"},
    {QD_SCRIPT_UNSUPPORTED_VERSION, "UNSUPPORTED_VERSION"},
    {QD_SCRIPT_INVALID_SIZE, "INVALID_SIZE"},
    {QD_SCRIPT_INVALID_POINTER, "INVALID_POINTER"},
    {QD_SCRIPT_NO_CODE, "NO_CODE"},
    {QD_SCRIPT_PARAMS_COUNT_ERROR, "PARAMS_COUNT_ERROR"},
    {QD_SCRIPT_PARAMS_STACK_ERROR, "PARAMS_STACK_ERROR"},
    {QD_SCRIPT_STACK_ERROR, "STACK_ERROR"},
    {QD_SCRIPT_NO_VARIABLE_ERROR, "NO_VARIABLE_ERROR"},
    {QD_SCRIPT_NO_FUNCTION_ERROR, "NO_FUNCTION_ERROR"},
    {QD_SCRIPT_NULL_OBJECT_ERROR, "NULL_OBJECT_ERROR"},
    {QD_SCRIPT_UNEXPECTED_ERROR, "UNEXPECTED_ERROR"},
};
}  // namespace

// module, file and line give the place in the C++ code and go to the base class; scriptName and
// scriptLine give the place in the script. A null script name becomes the empty text.
EQDScriptException::EQDScriptException(const char* module, const char* file, int line, int errorCode,
                                       const char* scriptName, int scriptLine)
    : EQDException(module, file, line),
      m_strScriptName(scriptName != nullptr ? scriptName : ""),
      m_nScriptLine(scriptLine),
      m_nErrorCode(errorCode)
{
}

CQDString EQDScriptException::GetName() const { return CQDString("EQDScriptException"); }

CQDString EQDScriptException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Script name=";
    str += m_strScriptName;
    QDAppendScriptNumber(str, ": Script line=", m_nScriptLine);
    // The number goes along with the name because GetErrorName gives null for a code outside the
    // table. Code 3001 ends the message with "Error=PARAMS_COUNT_ERROR(3001)".
    QDAppendScriptError(str, GetErrorName(m_nErrorCode), m_nErrorCode);
    return str;
}

const CQDString& EQDScriptException::GetScriptName() const { return m_strScriptName; }

void EQDScriptException::SetScriptName(const char* scriptName) { m_strScriptName = scriptName != nullptr ? scriptName : ""; }

int32_t EQDScriptException::GetScriptLine() const { return m_nScriptLine; }

void EQDScriptException::SetScriptLine(int scriptLine) { m_nScriptLine = scriptLine; }

int32_t EQDScriptException::GetErrorCode() const { return m_nErrorCode; }

const char* EQDScriptException::GetErrorName(int errorCode) { return QDFindScriptErrorName(kScriptErrorNames, errorCode); }
