// dui - dialog script extensions
// DUIScriptLimitFunctions: limits of data types set from scripts, and zero padding removed from
// dotted numbers.
#include "DUIScriptLimitFunctions.h"

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// (value text, error reference [, equal]) into the rule of the kind, and its number.
void SetLimit(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, int nKind,
              void (CDUIDataType::*pSetNumber)(int32_t))
{
    // The arguments are read before the target is looked up, so a wrong count is reported even
    // when the object does not exist either.
    const int nArgs = DUICheckParamCount(params, 2, 3, __LINE__);
    const CQDString strValue = DUIParamString(params, 0);
    const CQDString strError = DUIParamString(params, 1);
    // Without the third argument equal counts as true; a third argument that cannot be read as a
    // bool counts as false.
    const bool bEqual = nArgs == 3 ? DUIParam(params, 2).ToBool(false) : true;
    const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
    // The type is reached through the data item. A target without an item and an item without a
    // type both end in the null object error, and the lines below rely on that call not returning.
    CDUIDataType* pDataType = target.pIOData != nullptr ? target.pIOData->GetDataType() : nullptr;
    if (pDataType == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    // The limit is stored twice, as text in the rule of this kind and as a number through the
    // setter. Both must come from the same value; text that is no number sets the number to 0
    // while the rule still gets the text.
    pDataType->SetCheck(nKind, strValue.GetBuffer(), strError.GetBuffer(), bEqual);
    (pDataType->*pSetNumber)(strValue.ToLong(0));
}
} // namespace

CQDString DUIRemoveZeroPadding(const CQDString& strText)
{
    CQDString strResult = strText;
    for (;;)
    {
        bool bStripped = false;
        // Drops one leading zero per pass but stops at "0.", so a first part of zero survives:
        // "00.1" becomes "0.1". The text "0" becomes empty here and gets its zero back at the end.
        if (strResult.Find("0", 0) == 0 && strResult.Find("0.", 0) != 0)
        {
            strResult = strResult.Mid(1);
            bStripped = true;
        }
        // One pass takes one zero from each part, so ".001" needs two passes to reach ".1". The
        // loop ends after a pass that changed nothing.
        const int nReplaced = strResult.Replace(".0", ".");
        if (nReplaced == 0 && !bStripped)
            break;
    }
    // Two empty parts in a row must be filled before single ones: on "10...5" the ".." replacement
    // alone would give "10.0..5", because it does not look again at the dot it has just written.
    strResult.Replace("...", ".0.0.");
    strResult.Replace("..", ".0.");
    const int nLength = strResult.GetLength();
    if (nLength == 0 || strResult.ReverseFind(".", -1) == nLength - 1)
        strResult += "0";
    return strResult;
}

// This handler and the five after it differ only in the rule kind and the setter they pass. The
// two must name the same limit, or the rule and the number would describe different limits.
void DUIScriptSetMinValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MIN_VALUE, &CDUIDataType::SetMinValue);
    DUI_SCRIPT_END
}

void DUIScriptSetMaxValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MAX_VALUE, &CDUIDataType::SetMaxValue);
    DUI_SCRIPT_END
}

void DUIScriptSetMinSize(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MIN_SIZE, &CDUIDataType::SetMinSize);
    DUI_SCRIPT_END
}

void DUIScriptSetMaxSize(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MAX_SIZE, &CDUIDataType::SetMaxSize);
    DUI_SCRIPT_END
}

void DUIScriptSetMinLength(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MIN_LENGTH, &CDUIDataType::SetMinLength);
    DUI_SCRIPT_END
}

void DUIScriptSetMaxLength(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetLimit(pExtend, strObject, params, DUI_CHECK_MAX_LENGTH, &CDUIDataType::SetMaxLength);
    DUI_SCRIPT_END
}

// Works on the argument's text alone, so it needs no data item, unlike the limit handlers above.
void DUIScriptRemoveZeroPadding(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetString(DUIRemoveZeroPadding(DUIParamString(params, 0)));
    DUI_SCRIPT_END
}

void DUIBindLimitFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("SetMinValue", &DUIScriptSetMinValue);
    table.Bind("SetMaxValue", &DUIScriptSetMaxValue);
    table.Bind("SetMinSize", &DUIScriptSetMinSize);
    table.Bind("SetMaxSize", &DUIScriptSetMaxSize);
    table.Bind("SetMinLength", &DUIScriptSetMinLength);
    table.Bind("SetMaxLength", &DUIScriptSetMaxLength);
    table.Bind("RemoveZeroPadding", &DUIScriptRemoveZeroPadding);
}
