// QDApp - window side
// DUIBasicPlatformMacFrame: what every operation of CDUIBasicPlatformMac runs in (its own sources only).
#pragma once

#import <Foundation/Foundation.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "DUIPlatformIF.h"
#include "QDException.h"
#include "QDString.h"
#include "QDTrace.h"

namespace QDPlatformFrame
{

constexpr const char* kModule = "QDConfig";
constexpr const char* kFile = "DUIBasicPlatformMac";
// The trace line kinds: the call with its arguments, and its result.
constexpr unsigned char kTraceCall = 3;
constexpr unsigned char kTraceResult = 1;

// For the trace: a type or event name (null as the empty one), a text's length, a handle.
inline const char* Name(const char* szText)
{
    return szText != nullptr ? szText : "";
}
inline size_t Length(const char* szText)
{
    return szText != nullptr ? std::strlen(szText) : 0;
}
inline const void* Pointer(DUI_PLATFORM_CONTROL hHandle)
{
    return reinterpret_cast<const void*>(hHandle);
}

// The handle of a Cocoa object: its address.
inline DUI_PLATFORM_CONTROL HandleOf(id object)
{
    return static_cast<DUI_PLATFORM_CONTROL>(reinterpret_cast<uintptr_t>(object));
}

// The text of a UTF-8 argument; a null text or one that is no valid UTF-8 gives the empty string.
inline NSString* TextOf(const char* szText)
{
    NSString* text = szText != nullptr ? [NSString stringWithUTF8String:szText] : nil;
    return text != nil ? text : @"";
}

// The result line of an operation with a result, by its type; none for the others.
struct SNoResult
{
};
inline void TraceResult(const char*, SNoResult)
{
}
inline void TraceResult(const char* szSignature, int nResult)
{
    TraceLog(kModule, kFile, __LINE__, kTraceResult, "%s : Return Value = [%d]", szSignature, nResult);
}
inline void TraceResult(const char* szSignature, long lResult)
{
    TraceLog(kModule, kFile, __LINE__, kTraceResult, "%s : Return Value = [%ld]", szSignature, lResult);
}
inline void TraceResult(const char* szSignature, bool bResult)
{
    TraceLog(kModule, kFile, __LINE__, kTraceResult, "%s : Return Value = [%d]", szSignature, bResult ? 1 : 0);
}
inline void TraceResult(const char* szSignature, DUI_PLATFORM_CONTROL hResult)
{
    TraceLog(kModule, kFile, __LINE__, kTraceResult, "%s : Return Value = [%p]", szSignature, Pointer(hResult));
}
// A path: its length only.
inline void TraceResult(const char* szSignature, const CQDString& strResult)
{
    TraceLog(kModule, kFile, __LINE__, kTraceResult, "%s : Return Value = [%d bytes]", szSignature,
             strResult.GetLength());
}

// One operation: its entry and exit reported to the trace hooks, the body run inside an
// autorelease pool of its own with every exception caught (an EQDException traced and released),
// then the result line. The body sets the result, which starts as the value for none; the
// operation returns what the body had reached when it returned or failed.
template <class TResult, class TBody>
TResult RunOperation(const char* szSignature, TResult result, TBody&& body)
{
    CQDTraceScope scope(kModule, kFile, __LINE__, szSignature);
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    try
    {
        body(result);
    }
    catch (EQDException* pException)
    {
        TraceObject(kModule, kFile, __LINE__, pException);
        pException->Delete();
    }
    catch (...)
    {
        TraceWarning(kModule, kFile, __LINE__, "%s : an exception ended the operation", szSignature);
    }
    [pool release];
    if (IsTraceEnabled())
        TraceResult(szSignature, result);
    return result;
}

// The same for an operation without result.
template <class TBody>
void RunOperation(const char* szSignature, TBody&& body)
{
    RunOperation(szSignature, SNoResult(), [&](SNoResult&) { body(); });
}

} // namespace QDPlatformFrame

// The line that names the operation and its arguments, formatted only when tracing is on.
#define QD_PLATFORM_TRACE(...)                                                                          \
    do                                                                                                  \
    {                                                                                                   \
        if (IsTraceEnabled())                                                                           \
            TraceLog(QDPlatformFrame::kModule, QDPlatformFrame::kFile, __LINE__, QDPlatformFrame::kTraceCall, \
                     __VA_ARGS__);                                                                      \
    } while (false)
