// dui - dialog script extensions
// DUIScriptSystemFunctions: platform facts, an interruptible sleep, GUIDs, localised text files
// and web addresses for dialog scripts.
#include "DUIScriptSystemFunctions.h"

#include <chrono>

#include "DUIControlIF.h"
#include "DUINode.h"
#include "DUIPathRule.h"
#include "QDGUIDUtility.h"
#include "QDScriptException.h"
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
    // The length is tested first, so a text shorter than the prefix fails without a comparison.
    const int nLength = CQDString::GetStrLength(szPrefix);
    return strText.GetLength() >= nLength && strText.Mid(0, nLength).CompareNoCase(szPrefix) == 0;
}

// The URL up to its query or fragment, for the trace.
CQDString WithoutQuery(const CQDString& strURL)
{
    // The cut is at whichever mark comes first. In "/a#b?c" the query mark is at 4 and the hash at
    // 2, so the text is cut at 2 and "/a" remains.
    int nCut = strURL.Find('?', 0);
    const int nHash = strURL.Find('#', 0);
    // Without a query mark the hash position is taken, even when it is -1; the return below then
    // gives the whole URL.
    if (nCut < 0 || (nHash >= 0 && nHash < nCut))
        nCut = nHash;
    return nCut < 0 ? strURL : strURL.Mid(0, nCut);
}

bool IsStopRequested()
{
    CQDThread* pThread = CQDThread::GetCurrentThread();
    // A thread without a CQDThread object has nobody to ask it to stop, so the sleep there runs
    // its full time.
    return pThread != nullptr && pThread->IsStop();
}
} // namespace

bool DUIScriptSleep(uint32_t ulMilliseconds)
{
    if (ulMilliseconds > DUI_SCRIPT_SLEEP_LIMIT_MS)
        ulMilliseconds = DUI_SCRIPT_SLEEP_LIMIT_MS;
    using TClock = std::chrono::steady_clock;
    // The end is fixed once on a steady clock. Slices that take longer than asked do not add up,
    // and a change of the system time does not move the end.
    const TClock::time_point end = TClock::now() + std::chrono::milliseconds(ulMilliseconds);
    for (;;)
    {
        // Asked before the time is looked at, so even a sleep of 0 ms returns false when a stop is
        // already requested.
        if (IsStopRequested())
            return false;
        // Rounded up, so a rest of 0.4 ms counts as 1 ms. Rounding down would give 0 and end the
        // wait too early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - TClock::now()).count();
        if (left <= 0)
            return true;
        // A sleep of 50 ms runs as slices of about 20, 20 and 10 ms, so a stop request is noticed
        // after roughly one slice at the latest.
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

void DUIScriptIsWindows(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // A fixed answer that has to stay the opposite of the one IsMacintosh gives, since scripts
        // may branch on either.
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
        // The constant 0 tells the script that there is no port; nothing is asked of the system.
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
        // The result is dropped, so a script does not learn from this call whether its sleep was
        // cut short.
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

void DUIScriptSetLocalizedFile(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        // The target comes from the first argument; the object part of the call is ignored.
        const CQDString strTarget = DUIParamString(params, 0);
        CQDVariant fileName;
        fileName.SetString(DUIParamString(params, 1));
        CDUINode* pNode = DUIScriptNode(pExtend, strTarget);
        // A missing node is a script error, but a node that has no control yet is passed over
        // quietly below.
        if (pNode == nullptr)
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        IDUIControlIF* pControl = pNode->GetControl();
        if (pControl == nullptr)
            return;
        // The name comes from the script, so it is tested before the control gets to look for the
        // file. A refusal leaves a trace and no script error.
        if (!DUIIsSafeRelativeName(fileName.ToString("")))
        {
            TraceWarning(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__, "SetLocalizedFile refused \"%s\"",
                         fileName.ToString("").GetBuffer());
            return;
        }
        pControl->LoadTextFile(&fileName, 0, 0);
    DUI_SCRIPT_END
}

void DUIScriptOpenURL(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strURL = DUIParamString(params, 0);
        // The scheme test has to stay ahead of the launcher, which would otherwise be handed
        // whatever text the script passes.
        if (!DUIScriptIsWebURL(strURL))
        {
            TraceWarning(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__, "OpenURL refused \"%s\"",
                         WithoutQuery(strURL).GetBuffer());
            return;
        }
        CQDWebLauncher launcher;
        // A failed launch is only traced; the script goes on and gets no error.
        if (!launcher.OpenURL(strURL.GetBuffer()))
            TraceWarning(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__, "OpenURL could not open \"%s\"",
                         WithoutQuery(strURL).GetBuffer());
    DUI_SCRIPT_END
}

void DUIBindSystemFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("IsWindows", &DUIScriptIsWindows);
    table.Bind("IsMacintosh", &DUIScriptIsMacintosh);
    table.Bind("GetUsableCOMPortInfo", &DUIScriptGetUsableCOMPortInfo);
    table.Bind("GetDefaultCOMPort", &DUIScriptGetDefaultCOMPort);
    table.Bind("Sleep", &DUIScriptSleepFunction);
    table.Bind("CreateGUID", &DUIScriptCreateGUID);
    table.Bind("SetLocalizedFile", &DUIScriptSetLocalizedFile);
    table.Bind("OpenURL", &DUIScriptOpenURL);
}
