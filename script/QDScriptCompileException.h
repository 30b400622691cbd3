// QDScript - script engine
// QDScriptCompileException: EQDScriptCompileException, an error found while compiling script source.
#pragma once

#include <cstdint>

#include "QDException.h"

// Error codes of the compiler.
enum QD_SCRIPT_COMPILE_ERROR : int
{
    QD_SCRIPT_SYNTAX_ERROR = 1001,
    QD_SCRIPT_NOT_VARIABLE_ERROR = 1002,
    QD_SCRIPT_NOT_FUNCTION_NAME_ERROR = 1003,
    QD_SCRIPT_NOT_START_PER_ERROR = 1004,
    QD_SCRIPT_NOT_END_PER_ERROR = 1005,
    QD_SCRIPT_NOT_START_BLOCK_ERROR = 1006,
    QD_SCRIPT_NOT_END_BLOCK_ERROR = 1007,
    QD_SCRIPT_NOT_PARAM_NAME_ERROR = 1008,
    QD_SCRIPT_DOUBLE_NAME_ERROR = 1009,
    QD_SCRIPT_NOT_CONMA_ERROR = 1010,
    QD_SCRIPT_NOT_DEFAULT_VALUE_ERROR = 1011,
    QD_SCRIPT_NOT_VARIABLE_NAME_ERROR = 1012,
    QD_SCRIPT_NOT_SEMICOLON_ERROR = 1013,
    QD_SCRIPT_NOT_DOUBLE_QUOTATION_ERROR = 1014,
    QD_SCRIPT_DOUBLE_ELSE_ERROR = 1015,
    QD_SCRIPT_BAD_BREAK_ERROR = 1016,
    QD_SCRIPT_NOT_RETURN_ERROR = 1017,
    QD_SCRIPT_NOT_RETURN_VALUE_ERROR = 1018,
    QD_SCRIPT_PER_COUNT_ERROR = 1100,
    QD_SCRIPT_ASSIGNMENT_OPERATOR_ERROR = 1500,
    QD_SCRIPT_BAD_EOF_ERROR = 1501,
    QD_SCRIPT_COMPILE_UNEXPECTED_ERROR = 9999
};

// EQDScriptCompileException: where in which source the compiler stopped, and why.
// Message: "EQDScriptCompileException: Script name=S: Line=3: Postion=7: Error=NAME(code)".
class EQDScriptCompileException : public EQDException
{
public:
    EQDScriptCompileException(const char* module, const char* file, int line, const char* scriptName,
                              int scriptLine, int position, int errorCode);

    CQDString GetName() const override;
    CQDString GetMessage() const override;
    // The source name given to the compiler.
    virtual const CQDString& GetScriptName() const;
    virtual int32_t GetScriptLine() const;
    // The column of the token at which the error was found (1 for the first column).
    virtual int32_t GetPosition() const;
    virtual int32_t GetErrorCode() const;

    // The name of a compile error code, or null for a code without a name.
    static const char* GetErrorName(int errorCode);

private:
    CQDString m_strScriptName;
    int32_t m_nScriptLine;
    int32_t m_nPosition;
    int32_t m_nErrorCode;
};
