// QDScript - script engine
// QDScriptException: EQDScriptException, an error found while loading or running a compiled script.
#pragma once

#include <cstdint>

#include "QDException.h"

// Error codes of the image loader and of script runs.
enum QD_SCRIPT_ERROR : int
{
    QD_SCRIPT_NOT_SCRIPT_CODE = 1000,
    QD_SCRIPT_UNSUPPORTED_VERSION = 1001,
    QD_SCRIPT_INVALID_SIZE = 1002,
    QD_SCRIPT_INVALID_POINTER = 1003,
    QD_SCRIPT_NO_CODE = 3000,
    QD_SCRIPT_PARAMS_COUNT_ERROR = 3001,
    QD_SCRIPT_PARAMS_STACK_ERROR = 3002,
    QD_SCRIPT_STACK_ERROR = 3003,
    QD_SCRIPT_NO_VARIABLE_ERROR = 3004,
    QD_SCRIPT_NO_FUNCTION_ERROR = 3005,
    QD_SCRIPT_NULL_OBJECT_ERROR = 3006,
    QD_SCRIPT_UNEXPECTED_ERROR = 9999
};

// EQDScriptException: a load or run error with the script's source name and line.
// Message: "EQDScriptException: Script name=S: Script line=12: Error=NAME(code)".
// Extension functions throw it too; the interpreter stamps it with the running script's name
// and line through SetScriptName and SetScriptLine.
class EQDScriptException : public EQDException
{
public:
    EQDScriptException(const char* module, const char* file, int line, int errorCode, const char* scriptName,
                       int scriptLine);

    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual const CQDString& GetScriptName() const;
    // A null name gives the empty text.
    virtual void SetScriptName(const char* scriptName);
    virtual int32_t GetScriptLine() const;
    virtual void SetScriptLine(int scriptLine);
    virtual int32_t GetErrorCode() const;

    // The name of a load or run error code, or null for a code without a name.
    static const char* GetErrorName(int errorCode);

private:
    CQDString m_strScriptName;
    int32_t m_nScriptLine;
    int32_t m_nErrorCode;
};
