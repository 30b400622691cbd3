// dui - dialog script extensions
// DUIScriptFunctionSupport: errors, counts and arguments of the dialog script functions.
#include "DUIScriptFunctionSupport.h"

#include "QDScriptException.h"
#include "QDScriptParams.h"

void DUIThrowScriptError(int nErrorCode, int nLine)
{
    throw new EQDScriptException(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, nLine, nErrorCode, "", 0);
}

int DUICheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine)
{
    const int nCount = params.GetCount();
    if (nCount < nMin || (nMax != DUI_SCRIPT_ANY_COUNT && nCount > nMax))
        DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, nLine);
    return nCount;
}

const CQDVariant& DUIParam(const CQDScriptParams& params, int nIndex)
{
    static const CQDVariant s_Empty;
    if (nIndex < 0 || nIndex >= params.GetCount())
        return s_Empty;
    const CQDVariant* pValue = params.GetAt(nIndex);
    return pValue != nullptr ? *pValue : s_Empty;
}

CQDString DUIParamString(const CQDScriptParams& params, int nIndex)
{
    return DUIParam(params, nIndex).ToString("");
}

int DUIParamInt(const CQDScriptParams& params, int nIndex, int nDefault)
{
    return DUIParam(params, nIndex).ToInt(nDefault);
}
