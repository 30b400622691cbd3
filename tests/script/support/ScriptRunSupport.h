// QDScript tests - shared helpers
// ScriptRunSupport: running compiled text in tests and describing the values scripts give back.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "QDScriptCollection.h"
#include "QDVariant.h"

class IQDScriptExtendIF;

// A variant of each kind that tests pass as arguments.
CQDVariant LongValue(int32_t value);
CQDVariant TextValue(const char* text);
CQDVariant BinaryValue(const std::vector<unsigned char>& bytes);

// "kind:text" of a value: "str:abc", "bin:0102" (upper-case hex), "bool:true", else the kind's
// number and ToString, "8:12".
std::string Describe(const CQDVariant& value);

// The run error that a call raised, or code 0 when it ran.
struct ScriptRunError
{
    int nCode = 0;
    int nLine = 0;
    std::string strScript;
    std::string strMessage;
};

// A compiled source (named "S") and calls of its functions.
class CScriptRunner
{
public:
    explicit CScriptRunner(const std::string& source);
    // Runs the function with the arguments; exceptions pass through.
    CQDVariant Call(const char* function, std::initializer_list<CQDVariant> args = {},
                    IQDScriptExtendIF* provider = nullptr, void* user = nullptr);
    // Runs the function and catches its EQDScriptException (any other family exception fails the test).
    ScriptRunError Error(const char* function, std::initializer_list<CQDVariant> args = {},
                         IQDScriptExtendIF* provider = nullptr);
    CQDScriptCollection& Scripts() { return m_Scripts; }

private:
    CQDScriptCollection m_Scripts;
};
