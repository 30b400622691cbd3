// dui - dialog script extensions
// DUIScriptTimeFunctions: shifting date-time items and their time-zone bias from scripts.
#include "DUIScriptTimeFunctions.h"

#include "DUIIOData.h"
#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// The IO data item named by the object part, after the count check.
CDUIIOData* RequireItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, int nCount)
{
    DUICheckParamCount(params, nCount, nCount, __LINE__);
    CDUIIOData* pIOData = DUIScriptDataTarget(pExtend, strObject).pIOData;
    if (pIOData == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    return pIOData;
}
} // namespace

void DUIScriptCalcTime(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        RequireItem(pExtend, strObject, params, 1)->AddSeconds(DUIParamInt(params, 0));
    DUI_SCRIPT_END
}

void DUIScriptSetTimeZone(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        // The item's bias setter: only the zone changes, not the date and time fields.
        RequireItem(pExtend, strObject, params, 1)->ForwardToValue(DUIParamInt(params, 0));
    DUI_SCRIPT_END
}

void DUIScriptGetTimeZone(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        params.GetReturnValue().SetInt(RequireItem(pExtend, strObject, params, 0)->GetTimeZone());
    DUI_SCRIPT_END
}

void DUIBindTimeFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("CalcTime", &DUIScriptCalcTime);
    table.Bind("SetTimeZone", &DUIScriptSetTimeZone);
    table.Bind("GetTimeZone", &DUIScriptGetTimeZone);
}
