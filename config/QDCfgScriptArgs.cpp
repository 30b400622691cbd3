// QDConfig - configuration
// QDCfgScriptArgs: the shared handling of a script function's call.
#include "QDCfgScriptArgs.h"

#include "DUIScriptExtend.h"
#include "QDCfgNIFInfo.h"
#include "QDException.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDVariant.h"

namespace
{
// Checks and unpacks the arguments of script calls and packs their return values.
// QDCfgCheckArgCount belongs first, since QDCfgTextArg indexes the arguments without a range test
// of its own.
const char* const kModule = "QDConfig";
} // namespace

// Both limits are inclusive: with 1 and 2, a count of 3 throws. The exception is thrown as a
// pointer, so handlers must catch it as one.
void QDCfgCheckArgCount(const CQDScriptParams& args, int nMin, int nMax, const char* szFile, int nLine)
{
    const int count = args.GetCount();
    if (count < nMin || count > nMax)
        throw new EQDScriptException(kModule, szFile, nLine, QD_SCRIPT_PARAMS_COUNT_ERROR, "", 0);
}

CQDCfgNIFInfo* QDCfgRequireRecord(void* pUser, const char* szFile, int nLine)
{
    if (pUser == nullptr)
        throw new EQDNullObjectException(kModule, szFile, nLine);
    // The cast is unchecked, so pUser must have been made from a CQDCfgNIFInfo pointer.
    return static_cast<CQDCfgNIFInfo*>(pUser);
}

CQDString QDCfgTextArg(const CQDScriptParams& args, int nIndex) { return args.GetAt(nIndex)->ToString(""); }

CDUIPane* QDCfgCallingPane(const CQDScriptParams& args)
{
    if (args.GetContext() == 0)
        return nullptr;
    CDUIScriptExtend* pForm = CDUIScriptExtend::FromContext(args.GetContext());
    return pForm != nullptr ? pForm->GetPane() : nullptr;
}

void QDCfgReturnText(CQDScriptParams& args, const CQDString& text)
{
    CQDVariant value;
    value.SetString(text);
    args.SetReturnValue(value);
}

void QDCfgReturnInt(CQDScriptParams& args, long lValue)
{
    CQDVariant value;
    value.SetLong(lValue);
    args.SetReturnValue(value);
}
