// dui - dialog script extensions
// DUIScriptSubItemFunctions: spare arrays of IO data items and table cells for dialog scripts.
#include "DUIScriptSubItemFunctions.h"

#include "DUIIOData.h"
#include "DUITable.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// One call's arguments: the value (when the function takes one), then row, cell and index.
struct SSubItemArgs
{
    // Stays a default variant in the forms that take no value.
    CQDVariant value;
    // Row and cell keep these zeros in the short form, which is how a table call without them
    // reaches cell 0, 0.
    int nRow = 0;
    int nCell = 0;
    int nIndex = 0;
};

// Reads the arguments of the short form (nShort arguments) or the long one (nShort + 2, row and
// cell inserted behind the value); bValue: the first argument is a value; bIndex: the last is an
// index. Any other count is 3001.
SSubItemArgs ReadArgs(const CQDScriptParams& params, int nShort, bool bValue, bool bIndex)
{
    const int nArgs = params.GetCount();
    // Only the two exact counts pass. With nShort 2 these are 2 and 4; 3 is refused, since a row
    // without a cell has no meaning here.
    if (nArgs != nShort && nArgs != nShort + 2)
        DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    SSubItemArgs args;
    // nAt walks over the arguments in script order. SetSubValue(v, 3, 1, 5) gives value v, row 3,
    // cell 1 and index 5, while SetSubValue(v, 5) gives value v and index 5 at row 0, cell 0.
    int nAt = 0;
    if (bValue)
        args.value = DUIParam(params, nAt++);
    if (nArgs == nShort + 2)
    {
        args.nRow = DUIParamInt(params, nAt++);
        args.nCell = DUIParamInt(params, nAt++);
    }
    // The index is the last argument in both forms, so nAt need not move on.
    if (bIndex)
        args.nIndex = DUIParamInt(params, nAt);
    return args;
}

// Runs the operation on the table or the item the object part names (else 3006); whatever the
// operation raises becomes 3001.
template <class TTableFn, class TItemFn>
void OnTarget(CDUIScriptExtend* pExtend, const CQDString& strObject, TTableFn tableFn, TItemFn itemFn)
{
    // The lookup and the null test stand before the try block, so their error keeps its own code
    // and is not turned into 3001.
    const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
    // A name that leads to some other kind of object, such as a data type or a spreadsheet, ends
    // here too.
    if (target.pTable == nullptr && target.pIOData == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    try
    {
        // The table is asked first, so the item operation runs only when there is no table.
        if (target.pTable != nullptr)
            tableFn(target.pTable);
        else
            itemFn(target.pIOData);
    }
    catch (EQDException* pException)
    {
        // The exception arrives as a pointer and this handler has to release it before the throw
        // below leaves the block. That new throw is not caught by the catch (...) underneath,
        // because handlers of one try block do not catch each other's exceptions.
        pException->Delete();
        DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    }
    catch (...)
    {
        DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
    }
}
} // namespace

void DUIScriptGetSubValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const SSubItemArgs args = ReadArgs(params, 1, false, true);
        CQDVariant& result = params.GetReturnValue();
        // Emptied before the target is looked up, so an old content of the return value cannot
        // pass for the answer.
        result.Clear();
        // The lambdas capture by reference, which holds because OnTarget runs one of them before
        // it returns and keeps neither. For an IO data item, row and cell of the long form are
        // accepted but not used.
        OnTarget(
            pExtend, strObject,
            [&](CDUITable* pTable) { pTable->GetSubValue(args.nRow, args.nCell, args.nIndex, result); },
            [&](CDUIIOData* pIOData) { pIOData->SpareGet(args.nIndex, result); });
    DUI_SCRIPT_END
}

void DUIScriptSetSubValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SSubItemArgs args = ReadArgs(params, 2, true, true);
        OnTarget(
            pExtend, strObject,
            [&](CDUITable* pTable) { pTable->SetSubValue(args.nRow, args.nCell, args.nIndex, args.value); },
            [&](CDUIIOData* pIOData) { pIOData->SpareSet(args.nIndex, args.value); });
    DUI_SCRIPT_END
}

void DUIScriptInsertSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SSubItemArgs args = ReadArgs(params, 2, true, true);
        OnTarget(
            pExtend, strObject,
            [&](CDUITable* pTable) { pTable->InsertSubItem(args.nRow, args.nCell, args.nIndex, args.value); },
            [&](CDUIIOData* pIOData) { pIOData->SpareInsert(args.nIndex, args.value); });
    DUI_SCRIPT_END
}

void DUIScriptAddSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        SSubItemArgs args = ReadArgs(params, 1, true, false);
        OnTarget(
            pExtend, strObject, [&](CDUITable* pTable) { pTable->AddSubItem(args.nRow, args.nCell, args.value); },
            [&](CDUIIOData* pIOData) { pIOData->SpareAdd(args.value); });
    DUI_SCRIPT_END
}

void DUIScriptRemoveSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const SSubItemArgs args = ReadArgs(params, 1, false, true);
        params.GetReturnValue().Clear();
        OnTarget(
            pExtend, strObject,
            [&](CDUITable* pTable) { pTable->RemoveSubItem(args.nRow, args.nCell, args.nIndex); },
            [&](CDUIIOData* pIOData) { pIOData->SpareRemove(args.nIndex); });
    DUI_SCRIPT_END
}

void DUIScriptRemoveAllSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                               void*)
{
    DUI_SCRIPT_BEGIN
        const SSubItemArgs args = ReadArgs(params, 0, false, false);
        OnTarget(
            pExtend, strObject, [&](CDUITable* pTable) { pTable->RemoveAllSubItem(args.nRow, args.nCell); },
            [&](CDUIIOData* pIOData) { pIOData->SpareClear(); });
    DUI_SCRIPT_END
}

void DUIScriptGetSubItemCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                              void*)
{
    DUI_SCRIPT_BEGIN
        const SSubItemArgs args = ReadArgs(params, 0, false, false);
        int nCount = 0;
        OnTarget(
            pExtend, strObject,
            [&](CDUITable* pTable) { nCount = pTable->GetSubItemCount(args.nRow, args.nCell); },
            [&](CDUIIOData* pIOData) { nCount = pIOData->SpareCount(); });
        // Reached only when the operation succeeded, since OnTarget throws otherwise; the count 0
        // therefore comes from the target and never stands for a failure.
        params.GetReturnValue().SetInt(nCount);
    DUI_SCRIPT_END
}

void DUIBindSubItemFunctions(CDUIScriptFunctionTable& table)
{
    // These names are what scripts call; a handler that is not bound here cannot be reached
    // through this table.
    table.Bind("GetSubValue", &DUIScriptGetSubValue);
    table.Bind("SetSubValue", &DUIScriptSetSubValue);
    table.Bind("InsertSubItem", &DUIScriptInsertSubItem);
    table.Bind("AddSubItem", &DUIScriptAddSubItem);
    table.Bind("RemoveSubItem", &DUIScriptRemoveSubItem);
    table.Bind("RemoveAllSubItem", &DUIScriptRemoveAllSubItem);
    table.Bind("GetSubItemCount", &DUIScriptGetSubItemCount);
}
