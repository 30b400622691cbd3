// QDScript tests - shared helpers
// ScriptRunSupport: running compiled text in tests and describing the values scripts give back.
#include "ScriptRunSupport.h"

#include <gtest/gtest.h>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "ScriptTestSupport.h"

// Builds variants to pass to scripts, compiles a source, runs its functions and turns the outcome
// into plain text or a plain struct that tests can compare. The CScriptRunner constructor compiles
// into m_Scripts; Call looks the function up there and also hands the whole collection to Run.
// Error goes through Call, so both share the same lookup and argument passing.
CQDVariant LongValue(int32_t value)
{
    CQDVariant v;
    v.SetLong(value);
    return v;
}

CQDVariant TextValue(const char* text)
{
    CQDVariant v;
    v.SetString(CQDString(text));
    return v;
}

CQDVariant BinaryValue(const std::vector<unsigned char>& bytes)
{
    CQDVariant v;
    // data() of an empty vector need not be null, so the empty case passes null with length 0
    // explicitly.
    v.SetBinary(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    return v;
}

std::string Describe(const CQDVariant& value)
{
    switch (value.GetValueType())
    {
    case QD_VT_STRING:
        return "str:" + std::string(value.ToString(nullptr).GetBuffer());
    case QD_VT_BINARY:
    {
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        std::string hex;
        const char digits[] = "0123456789ABCDEF";
        CQDByteArray copy(bytes);
        for (int i = 0; i < copy.GetSize(); ++i)
        {
            // The high half comes first: the byte 0x2A adds "2", then "A".
            hex += digits[copy.GetData()[i] >> 4];
            hex += digits[copy.GetData()[i] & 15];
        }
        return "bin:" + hex;
    }
    case QD_VT_BOOL:
        return value.ToBool(false) ? "bool:true" : "bool:false";
    default:
        return std::to_string(value.GetValueType()) + ":" + value.ToString(nullptr).GetBuffer();
    }
}

CScriptRunner::CScriptRunner(const std::string& source) { CompileText(m_Scripts, source, "S"); }

CQDVariant CScriptRunner::Call(const char* function, std::initializer_list<CQDVariant> args,
                               IQDScriptExtendIF* provider, void* user)
{
    const CQDScript* script = m_Scripts.Find(function);
    EXPECT_NE(script, nullptr) << function;
    // EXPECT_NE only records the failure and carries on, so this return keeps the null pointer
    // from being used.
    if (script == nullptr)
        return CQDVariant();
    CQDScriptParams params;
    for (const CQDVariant& arg : args)
        *params.AddNew() = arg;
    // The script's return value comes back through params, so it can be read only after Run.
    script->Run(&params, &m_Scripts, provider, user);
    return params.GetReturnValue();
}

ScriptRunError CScriptRunner::Error(const char* function, std::initializer_list<CQDVariant> args,
                                    IQDScriptExtendIF* provider)
{
    ScriptRunError error;
    try
    {
        Call(function, args, provider);
    }
    catch (EQDScriptException* ex)
    {
        // All fields are copied out before Delete, because the exception and its texts must not be
        // used afterwards.
        error.nCode = ex->GetErrorCode();
        error.nLine = ex->GetScriptLine();
        error.strScript = ex->GetScriptName().GetBuffer();
        error.strMessage = ex->GetMessage().GetBuffer();
        ex->Delete();
    }
    catch (EQDException* ex)
    {
        // The result keeps code 0 here, so only the recorded failure tells this case from a clean
        // run.
        ADD_FAILURE() << "not a script error: " << ex->GetMessage().GetBuffer();
        ex->Delete();
    }
    return error;
}
