// dui - dialog script extensions
// DUIScriptFlagFunctions: the state flags of IO data items, table cells and controls for dialog scripts.
#include "DUIScriptFlagFunctions.h"

#include "DUIControlIF.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "DUITable.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// One flag as the three targets hold it: the table's all-cells and one-cell forms and the item's.
struct SFlag
{
    // Member pointers let SetFlag and IsFlag be written once for all four flags. The initializers
    // below depend on this field order: three setters (all cells, one cell, item), then three
    // tests in the same order. The compiler rejects swapped forms, but not a function of the wrong
    // flag, because its type would match.
    void (CDUITable::*pSetAll)(bool);
    // The two integers are row, then column, as in pIsCell.
    void (CDUITable::*pSetCell)(int, int, bool);
    void (CDUIIOData::*pSetItem)(bool);
    bool (CDUITable::*pIsAll)() const;
    bool (CDUITable::*pIsCell)(int, int) const;
    bool (CDUIIOData::*pIsItem)() const;
};

// The table functions with Row in their names are the one-cell forms: they take a row and a
// column.
constexpr SFlag kEnabled {&CDUITable::SetEnabled,   &CDUITable::SetRowEnabled, &CDUIIOData::SetEnable,
                          &CDUITable::IsEnabled,    &CDUITable::IsRowEnabled,  &CDUIIOData::IsEnable};
// The item's pair is named SetEmptyFlag and IsEmptyFlag, unlike the table's; this entry is where
// the two namings meet.
constexpr SFlag kEmpty {&CDUITable::SetEmpty,   &CDUITable::SetRowEmpty, &CDUIIOData::SetEmptyFlag,
                        &CDUITable::IsEmpty,    &CDUITable::IsRowEmpty,  &CDUIIOData::IsEmptyFlag};
constexpr SFlag kSupported {&CDUITable::SetSupported, &CDUITable::SetRowSupported, &CDUIIOData::SetSupported,
                            &CDUITable::IsSupported,  &CDUITable::IsRowSupported,  &CDUIIOData::IsSupported};
constexpr SFlag kSendForced {&CDUITable::SetSendForced, &CDUITable::SetRowSendForced, &CDUIIOData::SetSendForced,
                             &CDUITable::IsSendForced,  &CDUITable::IsRowSendForced,  &CDUIIOData::IsSendForced};

// Set: (flag) on every cell of a table or on an item, (flag, row, column) on one cell. The count
// is tested against the target found.
void SetFlag(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, const SFlag& flag)
{
    // The lookup comes first because the allowed argument count depends on the kind of target.
    const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
    // Read before the count is checked. That works because DUIParam hands out an empty value for
    // an absent argument, and a call without arguments then fails in whichever branch it reaches.
    const bool bFlag = DUIParam(params, 0).ToBool(false);
    if (target.pTable != nullptr)
    {
        // With (true, 2, 0) the cell at row 2, column 0 is set; with (true) every cell is. Two
        // arguments would give a row without a column, so they raise 3001.
        const int nArgs = params.GetCount();
        if (nArgs == 1)
            (target.pTable->*flag.pSetAll)(bFlag);
        else if (nArgs == 3)
            (target.pTable->*flag.pSetCell)(DUIParamInt(params, 1), DUIParamInt(params, 2), bFlag);
        else
            DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    }
    else if (target.pIOData != nullptr)
    {
        // An item has no cells, so the three-argument form raises 3001 here.
        DUICheckParamCount(params, 1, 1, __LINE__);
        (target.pIOData->*flag.pSetItem)(bFlag);
    }
    else
    {
        // Data types and spreadsheets carry none of these flags, so their names end here with
        // 3006, just like names that match nothing.
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    }
}

// Test: () on every cell of a table or on an item, (row, column) on one cell.
void IsFlag(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, const SFlag& flag)
{
    // There is no flag argument in a test, so row and column are arguments 0 and 1 here, against 1
    // and 2 in SetFlag.
    const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
    bool bResult = false;
    if (target.pTable != nullptr)
    {
        // A single argument would be a row without a column and raises 3001.
        const int nArgs = params.GetCount();
        if (nArgs == 0)
            bResult = (target.pTable->*flag.pIsAll)();
        else if (nArgs == 2)
            bResult = (target.pTable->*flag.pIsCell)(DUIParamInt(params, 0), DUIParamInt(params, 1));
        else
            DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    }
    else if (target.pIOData != nullptr)
    {
        DUICheckParamCount(params, 0, 0, __LINE__);
        bResult = (target.pIOData->*flag.pIsItem)();
    }
    else
    {
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    }
    // Reached only after one of the tests has run; the error branches throw, so a failed call sets
    // no result.
    params.GetReturnValue().SetBool(bResult);
}

// The IO data item an item-only function needs, after its count of exactly one.
CDUIIOData* RequireItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params)
{
    // The count is checked before the lookup, the reverse of SetFlag: a call wrong in both ways
    // raises 3001 here, not 3006.
    DUICheckParamCount(params, 1, 1, __LINE__);
    // A table leaves pIOData null and so raises 3006 like an unknown name. The pointer may outlive
    // the temporary target, which does not own it.
    CDUIIOData* pIOData = DUIScriptDataTarget(pExtend, strObject).pIOData;
    if (pIOData == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    return pIOData;
}
} // namespace

void DUIScriptSetEnabled(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            // Controls are tried before data, so a name that resolves to a node never reaches
            // SetFlag. A control takes the flag alone.
            DUICheckParamCount(params, 1, 1, __LINE__);
            // A node whose control does not exist is left alone without an error, though the
            // argument count has been checked by then.
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->SetEnabled(DUIParam(params, 0).ToBool(false));
            // Without this return the control's name would go on to SetFlag and be looked up as a
            // data target.
            return;
        }
        SetFlag(pExtend, strObject, params, kEnabled);
    DUI_SCRIPT_END
}

void DUIScriptIsEnabled(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            DUICheckParamCount(params, 0, 0, __LINE__);
            IDUIControlIF* pControl = pNode->GetControl();
            // A node without a control reads as disabled instead of raising an error.
            params.GetReturnValue().SetBool(pControl != nullptr && pControl->IsEnabled());
            return;
        }
        // Not a control: the name must then be a table or an IO data item, or IsFlag raises 3006.
        IsFlag(pExtend, strObject, params, kEnabled);
    DUI_SCRIPT_END
}

void DUIScriptSetEmpty(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetFlag(pExtend, strObject, params, kEmpty);
    DUI_SCRIPT_END
}

void DUIScriptIsEmpty(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IsFlag(pExtend, strObject, params, kEmpty);
    DUI_SCRIPT_END
}

void DUIScriptSetSupported(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetFlag(pExtend, strObject, params, kSupported);
    DUI_SCRIPT_END
}

void DUIScriptIsSupported(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IsFlag(pExtend, strObject, params, kSupported);
    DUI_SCRIPT_END
}

void DUIScriptSetSendForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SetFlag(pExtend, strObject, params, kSendForced);
    DUI_SCRIPT_END
}

void DUIScriptIsSendForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IsFlag(pExtend, strObject, params, kSendForced);
    DUI_SCRIPT_END
}

void DUIScriptSetCheckForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    // RequireItem has already insisted on exactly one argument, so argument 0 is present when the
    // flag is read.
    DUI_SCRIPT_BEGIN
        RequireItem(pExtend, strObject, params)->SetCheckForced(DUIParam(params, 0).ToBool(false));
    DUI_SCRIPT_END
}

void DUIScriptSetAccessRight(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        CDUIIOData* pIOData = RequireItem(pExtend, strObject, params);
        // The item is found before the text is parsed, so a bad target raises 3006 whatever the
        // access text says.
        pIOData->SetAccess(CDUIIOData::ParseAccess(DUIParamString(params, 0)));
    DUI_SCRIPT_END
}

void DUIBindFlagFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("SetEnabled", &DUIScriptSetEnabled);
    table.Bind("IsEnabled", &DUIScriptIsEnabled);
    table.Bind("SetEmpty", &DUIScriptSetEmpty);
    table.Bind("IsEmpty", &DUIScriptIsEmpty);
    table.Bind("SetSupported", &DUIScriptSetSupported);
    table.Bind("IsSupported", &DUIScriptIsSupported);
    table.Bind("SetSendForced", &DUIScriptSetSendForced);
    table.Bind("IsSendForced", &DUIScriptIsSendForced);
    // This handler and the next go through RequireItem and so accept IO data items only; the other
    // data flags also accept tables.
    table.Bind("SetCheckForced", &DUIScriptSetCheckForced);
    table.Bind("SetAccessRight", &DUIScriptSetAccessRight);
}
