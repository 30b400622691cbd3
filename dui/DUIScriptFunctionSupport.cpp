// dui - dialog script extensions
// DUIScriptFunctionSupport: errors, counts and arguments of the dialog script functions.
#include "DUIScriptFunctionSupport.h"

#include <climits>

#include "DUINode.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "QDScriptParams.h"
#include "QDVariant.h"

// The code comes first here and the line first in the provider's function. Both are int, so the
// compiler would not notice a swap.
void DUIThrowScriptError(int nErrorCode, int nLine)
{
    CDUIScriptExtend::ThrowScriptError(nLine, nErrorCode);
}

int DUICheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine)
{
    // The provider knows no open upper bound; the marker -1 passed on as a maximum would reject
    // every call, so it becomes INT_MAX.
    CDUIScriptExtend::CheckParamCount(params, nMin, nMax == DUI_SCRIPT_ANY_COUNT ? INT_MAX : nMax, nLine);
    return params.GetCount();
}

const CQDVariant& DUIParam(const CQDScriptParams& params, int nIndex)
{
    // Static, so that the returned reference stays valid after the call.
    static const CQDVariant s_Empty;
    // This is what lets handlers read optional arguments without testing the count first.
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

CDUINode* DUIScriptNode(CDUIScriptExtend* pExtend, const CQDString& strObject, CDUIPane** ppPane)
{
    CDUIPane* pPane = nullptr;
    CDUINode* pNode = nullptr;
    // Both results start as null, so a lookup that finds nothing gives null.
    pExtend->GetControlTarget(strObject, &pPane, &pNode);
    if (ppPane != nullptr)
        *ppPane = pPane;
    return pNode;
}

DUI_SCRIPT_DATA_TARGET DUIScriptDataTarget(CDUIScriptExtend* pExtend, const CQDString& strObject)
{
    DUI_SCRIPT_DATA_TARGET target {nullptr, nullptr, nullptr, nullptr};
    pExtend->GetDataTarget(strObject, &target);
    return target;
}

IDUIControlIF* DUIScriptPaneControl(CDUIScriptExtend* pExtend)
{
    // The event form may have no pane, so callers must expect null.
    CDUIPane* pPane = pExtend != nullptr ? pExtend->GetPane() : nullptr;
    return pPane != nullptr ? pPane->GetControl() : nullptr;
}
