// dui - dialog script extensions
// DUIScriptSystemFunctions: platform facts, an interruptible sleep, GUIDs, localised text files
// and web addresses for dialog scripts.
#include "DUIScriptSystemFunctions.h"

#include <chrono>

#include "QDGUIDUtility.h"
#include "QDScriptParams.h"
#include "QDThread.h"
#include "QDTrace.h"
#include "QDWebLauncher.h"

namespace
{
// How often a sleeping script looks at its thread's stop request.
constexpr int kSleepSliceMs = 20;

bool HasPrefixNoCase(const CQDString& strText, const char* szPrefix)
{
    const int nLength = CQDString::GetStrLength(szPrefix);
    return strText.GetLength() >= nLength && strText.Mid(0, nLength).CompareNoCase(szPrefix) == 0;
}

// The URL up to its query or fragment, for the trace.
CQDString WithoutQuery(const CQDString& strURL)
{
    int nCut = strURL.Find('?', 0);
    const int nHash = strURL.Find('#', 0);
    if (nCut < 0 || (nHash >= 0 && nHash < nCut))
        nCut = nHash;
    return nCut < 0 ? strURL : strURL.Mid(0, nCut);
}

bool IsStopRequested()
{
    CQDThread* pThread = CQDThread::GetCurrentThread();
    return pThread != nullptr && pThread->IsStop();
}
} // namespace

bool DUIScriptSleep(uint32_t ulMilliseconds)
{
    if (ulMilliseconds > DUI_SCRIPT_SLEEP_LIMIT_MS)
        ulMilliseconds = DUI_SCRIPT_SLEEP_LIMIT_MS;
    using TClock = std::chrono::steady_clock;
    const TClock::time_point end = TClock::now() + std::chrono::milliseconds(ulMilliseconds);
    for (;;)
    {
        if (IsStopRequested())
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - TClock::now()).count();
        if (left <= 0)
            return true;
        CQDThread::Sleep(static_cast<int>(left < kSleepSliceMs ? left : kSleepSliceMs));
    }
}

bool DUIScriptIsWebURL(const CQDString& strURL)
{
    for (const char* szScheme : {"http://", "https://"})
    {
        if (HasPrefixNoCase(strURL, szScheme))
            return strURL.GetLength() > CQDString::GetStrLength(szScheme);
    }
    return false;
}

bool DUIScriptIsResourceName(const CQDString& strName)
{
    const int nLength = strName.GetLength();
    if (nLength == 0 || strName.GetAt(0) == '/')
        return false;
    int nPartStart = 0;
    for (int i = 0; i <= nLength; ++i)
    {
        const char ch = i < nLength ? strName.GetAt(i) : '/';
        if (static_cast<unsigned char>(ch) < 0x20 || ch == '\\')
            return false;
        if (ch != '/')
            continue;
        if (i - nPartStart == 2 && strName.GetAt(nPartStart) == '.' && strName.GetAt(nPartStart + 1) == '.')
            return false;
        nPartStart = i + 1;
    }
    return true;
}

void DUIScriptIsWindows(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetBool(false);
    DUI_SCRIPT_END
}

void DUIScriptIsMacintosh(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetBool(true);
    DUI_SCRIPT_END
}

void DUIScriptGetUsableCOMPortInfo(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetULong(0);
    DUI_SCRIPT_END
}

void DUIScriptGetDefaultCOMPort(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetULong(0);
    DUI_SCRIPT_END
}

void DUIScriptSleepFunction(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        DUIScriptSleep(DUIParam(params, 0).ToULong(0));
    DUI_SCRIPT_END
}

void DUIScriptCreateGUID(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetString(CQDGUIDUtility::CreateGUIDString(false, false));
    DUI_SCRIPT_END
}

void DUIScriptOpenURL(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strURL = DUIParamString(params, 0);
        if (!DUIScriptIsWebURL(strURL))
        {
            TraceWarning(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__, "OpenURL refused \"%s\"",
                         WithoutQuery(strURL).GetBuffer());
            return;
        }
        CQDWebLauncher launcher;
        if (!launcher.OpenURL(strURL.GetBuffer()))
            TraceWarning(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__, "OpenURL could not open \"%s\"",
                         WithoutQuery(strURL).GetBuffer());
    DUI_SCRIPT_END
}
