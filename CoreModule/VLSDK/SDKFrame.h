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

// Runs body, answering its result or the code of what it threw, logged at error priority.
template <typename TBody>
uint32_t SDKGuarded(const char* szName, TBody body) noexcept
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
            return VL_E_INVALID_ARG;
        }
        catch (const Poco::Exception& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return VL_E_FAIL;
        }
        catch (const std::bad_alloc& e)
        {
            CVLLog::Error("%s:%x %s", szName, VL_E_OUT_OF_MEMORY, e.what());
            return VL_E_OUT_OF_MEMORY;
        }
        catch (const std::invalid_argument& e)
        {
            CVLLog::Error("%s:%x %s", szName, VL_E_INVALID_ARG, e.what());
            return VL_E_INVALID_ARG;
        }
        catch (const std::exception& e)
        {
            CVLLog::Error("%s:%x %s", szName, VL_E_FAIL, e.what());
            return VL_E_FAIL;
        }
        catch (...)
        {
            CVLLog::Error("%s:%x %s", szName, VL_E_FAIL, kVLUnknownException);
            return VL_E_FAIL;
        }
    }
    catch (...)
    {
        // Writing the error line failed as well.
        return VL_E_FAIL;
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
        nResult = SDKGuarded(szName, [&body]() -> uint32_t {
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
