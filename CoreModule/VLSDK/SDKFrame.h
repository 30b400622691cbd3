// CoreModule - core communication library
// SDK frame: turns every exception of an SDK function's body into the SDK's result codes.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include <Poco/Exception.h>
#include <Poco/RWLock.h>

#include "VLLog/VLLog.h"
#include "VLLog/VLScopedLogFunc.h"
#include "VLSDK/SDKState.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

extern const char* const kVLUnknownException;

// The result codes of each kind of exception a guarded body may throw.
struct SVLExceptionCodes
{
    uint32_t nPocoInvalidArgument;
    uint32_t nPocoOther;
    uint32_t nOutOfMemory;
    uint32_t nStdInvalidArgument;
    uint32_t nStdOther;
    uint32_t nUnknown;
};

// The SDK's codes.
constexpr SVLExceptionCodes kVLSDKExceptionCodes = {VL_E_INVALID_ARG, VL_E_FAIL,        VL_E_OUT_OF_MEMORY,
                                                    VL_E_INVALID_ARG, VL_E_FAIL, VL_E_FAIL};

// Runs body, answering its result or the code of what it threw. Poco exceptions are logged as
// exception records, the others as error lines "<szName>:<code> <text>".
template <typename TBody>
uint32_t VLGuarded(const char* szName, const SVLExceptionCodes& codes, TBody body) noexcept
{
    try
    {
        try
        {
            return body();
        }
        catch (const Poco::InvalidArgumentException& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return codes.nPocoInvalidArgument;
        }
        catch (const Poco::Exception& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return codes.nPocoOther;
        }
        catch (const std::bad_alloc& e)
        {
            CVLLog::Error("%s:%x %s", szName, codes.nOutOfMemory, e.what());
            return codes.nOutOfMemory;
        }
        catch (const std::invalid_argument& e)
        {
            CVLLog::Error("%s:%x %s", szName, codes.nStdInvalidArgument, e.what());
            return codes.nStdInvalidArgument;
        }
        catch (const std::exception& e)
        {
            CVLLog::Error("%s:%x %s", szName, codes.nStdOther, e.what());
            return codes.nStdOther;
        }
        catch (...)
        {
            CVLLog::Error("%s:%x %s", szName, codes.nUnknown, kVLUnknownException);
            return codes.nUnknown;
        }
    }
    catch (...)
    {
        // Writing the error line failed as well.
        return codes.nUnknown;
    }
}

// The common frame: entry and exit records, the SDK lock held exclusively, 0x80000002 while the
// library is not initialised, every exception turned into a code.
template <typename TBody>
uint32_t SDKFunction(const char* szName, TBody body, bool bFlushLog = false) noexcept
{
    uint32_t nResult = VL_E_FAIL;
    try
    {
        CVLScopedLogFunc log(szName, &nResult, bFlushLog);
        nResult = VLGuarded(szName, kVLSDKExceptionCodes, [&body]() -> uint32_t {
            Poco::ScopedWriteRWLock lock(CSDKState::GetLock());
            if (!CSDKState::IsInitialized())
                return VL_E_NOT_INITIALIZED;
            return body();
        });
    }
    catch (...)
    {
        // Only the log record can get here.
    }
    return nResult;
}

} // namespace vlq
