// QDDUI tests
// ScriptFunctionTestSupport: calls one dialog script function with arguments and reads its result
// or the error it raised.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "DUIModelTestHelpers.h"
#include "DUIScriptFunctionSupport.h"
#include "QDByteArray.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDVariant.h"

// The result of one call: the return value, and the script error code (0 without an error, -1
// for an exception of another class).
struct SScriptCall
{
    CQDVariant value;
    int nError = 0;
    std::string strErrorModule;
    std::string strErrorFile;
};

inline CQDVariant ScriptULong(uint32_t number)
{
    CQDVariant value;
    value.SetULong(number);
    return value;
}

inline CQDVariant ScriptBytes(const std::vector<unsigned char>& bytes)
{
    CQDVariant value;
    value.SetBinary(bytes.data(), static_cast<int>(bytes.size()));
    return value;
}

inline std::vector<unsigned char> BytesOf(const CQDVariant& value)
{
    const CQDByteArray bytes = value.ToBinary(nullptr, 0);
    return std::vector<unsigned char>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

inline void FillParams(CQDScriptParams& params, const std::vector<CQDVariant>& args)
{
    for (const CQDVariant& arg : args)
        *params.AddNew() = arg;
}

// Runs fn (which calls with the params) and takes the return value, or the error raised.
template <class TFn>
SScriptCall CaptureScriptCall(CQDScriptParams& params, TFn fn)
{
    SScriptCall call;
    try
    {
        call.nError = fn();
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder holder(e);
        auto* pScript = dynamic_cast<EQDScriptException*>(e);
        call.nError = pScript != nullptr ? pScript->GetErrorCode() : -1;
        call.strErrorModule = e->GetModule().GetBuffer();
        call.strErrorFile = e->GetFile().GetBuffer();
    }
    call.value = params.GetReturnValue();
    return call;
}

inline SScriptCall CallScriptFunction(TDUIScriptFunctionHandler function, const std::vector<CQDVariant>& args,
                                      CDUIScriptExtend* pExtend = nullptr, const char* szObject = "",
                                      void* pUser = nullptr)
{
    CQDScriptParams params;
    FillParams(params, args);
    return CaptureScriptCall(params, [&] {
        function(pExtend, CQDString(szObject), params, pUser);
        return 0;
    });
}

// A list of n arguments, all 0, for the count tables.
inline std::vector<CQDVariant> ZeroArgs(int n)
{
    return std::vector<CQDVariant>(static_cast<size_t>(n), DUINumber(0));
}

// The counts 0 to nMax + 1 that the function refuses with 3001 and the ones it takes.
inline std::vector<int> RefusedCounts(TDUIScriptFunctionHandler function, int nMax, CDUIScriptExtend* pExtend = nullptr)
{
    std::vector<int> refused;
    for (int n = 0; n <= nMax + 1; ++n)
    {
        if (CallScriptFunction(function, ZeroArgs(n), pExtend).nError == QD_SCRIPT_PARAMS_COUNT_ERROR)
            refused.push_back(n);
    }
    return refused;
}
