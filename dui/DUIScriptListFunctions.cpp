// dui - dialog script extensions
// DUIScriptListFunctions: list controls, table rows, sheet lines and enumeration entries as lists.
#include "DUIScriptListFunctions.h"

#include "DUIControlIF.h"
#include "DUIDataType.h"
#include "DUIEnumList.h"
#include "DUINode.h"
#include "DUISpreadSheetIF.h"
#include "DUITable.h"
#include "DUITableRow.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// Sort order codes of the list control.
constexpr int kOrderKeep = 0;
constexpr int kOrderAscending = 1;
constexpr int kOrderDescending = 2;

// A new sheet line needs a first column for its text: refused before anything changes.
void RequireColumns(IDUISpreadSheetIF* pSheet)
{
    // Thrown as a pointer made with new, the form in which the QD exceptions are caught and
    // released.
    if (pSheet->GetColumnCount() < 1)
        throw new EQDNullObjectException(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE, __LINE__);
}

// Every row of a table, fixed ones included (a fixed table only empties its rows by itself).
void RemoveEveryRow(CDUITable* pTable)
{
    // For a variable table this call is enough. For a fixed one the rows remain and are taken out
    // below.
    pTable->RemoveAllRows();
    if (pTable->IsVariable())
        return;
    // The rows are detached while the table still lists them, because the walk reaches them
    // through the table; only then is the list cleared.
    for (auto it = pTable->Begin(); !it.IsEnd(); it.Next())
        it.Get()->Detach();
    pTable->RemoveAll();
}

// The number InsertLine gives the line it makes for a script index.
int InsertedLineNumber(IDUISpreadSheetIF* pSheet, int nIndex)
{
    const int nLine = nIndex + 1;
    const int nLines = pSheet->GetLineCount();
    if (nLine > nLines)
        return nLines + 1;
    return nLine < 1 ? 1 : nLine;
}
} // namespace

// The object name is tried as a dialog node first and as a data target only if there is no such
// node. Among data targets the table is tested first, then the sheet, then the data type, and a
// target with none of them raises the null object error. Add, RemoveAt and RemoveAll follow the
// same order, so a change to it belongs in all four.
void DUIScriptInsert(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 2, 3, __LINE__);
        const int nIndex = DUIParamInt(params, 0);
        // A local variant, because the control and enumeration calls below take the value by
        // address.
        CQDVariant value = DUIParam(params, 1);
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            // A node that has no control at the moment is not an error: the call ends without
            // doing anything.
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->InsertItem(nIndex, &value);
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        if (target.pTable != nullptr)
        {
            target.pTable->InsertRow(nIndex, value);
        }
        else if (target.pSpreadSheet != nullptr)
        {
            // Checked before InsertLine so that a sheet without columns is not left with an empty
            // extra line.
            RequireColumns(target.pSpreadSheet);
            const int nLine = InsertedLineNumber(target.pSpreadSheet, nIndex);
            // The sheet gets the raised index unclamped, while the text goes to the line number
            // worked out above. The two agree only as long as InsertedLineNumber mirrors how
            // InsertLine places a line.
            target.pSpreadSheet->InsertLine(nIndex + 1);
            target.pSpreadSheet->SetCellValue(nLine, 1, value.ToString(""));
        }
        else if (target.pDataType != nullptr)
        {
            // Stays an unset variant when the script gives two arguments, which keeps "no entry
            // value" apart from an empty text.
            CQDVariant entryValue;
            if (nArgs == 3)
                entryValue.SetString(DUIParamString(params, 2));
            // The order turns round here: the script's optional third argument goes in first and
            // its second argument last.
            target.pDataType->GetEnumList()->InsertValueAt(nIndex, &entryValue, &value);
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
    DUI_SCRIPT_END
}

// Tables, controls and enumerations get the script's index unchanged, so a number outside their
// range is theirs to handle. Only the sheet branch tests the range itself.
void DUIScriptRemoveAt(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const int nIndex = DUIParamInt(params, 0);
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->RemoveAt(nIndex);
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        if (target.pTable != nullptr)
        {
            target.pTable->RemoveRow(nIndex);
        }
        else if (target.pSpreadSheet != nullptr)
        {
            // The sheet would remove its line 1 (the heading line of an address book) for a
            // number outside its lines: such an index changes nothing here.
            if (nIndex >= 0 && nIndex < target.pSpreadSheet->GetLineCount())
                target.pSpreadSheet->RemoveLine(nIndex + 1);
        }
        else if (target.pDataType != nullptr)
        {
            target.pDataType->GetEnumList()->RemoveAt(nIndex);
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
    DUI_SCRIPT_END
}

// Works like Insert without a position, so the optional entry value is the second argument here
// and not the third.
void DUIScriptAdd(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 1, 2, __LINE__);
        CQDVariant value = DUIParam(params, 0);
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->AddItem(&value);
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        if (target.pTable != nullptr)
        {
            target.pTable->AddRow(value);
        }
        else if (target.pSpreadSheet != nullptr)
        {
            RequireColumns(target.pSpreadSheet);
            target.pSpreadSheet->AddLine();
            target.pSpreadSheet->SetCellValue(target.pSpreadSheet->GetLineCount(), 1, value.ToString(""));
        }
        else if (target.pDataType != nullptr)
        {
            CQDVariant entryValue;
            if (nArgs == 2)
                entryValue.SetString(DUIParamString(params, 1));
            // As in Insert, the entry value goes first and the script's first argument second.
            target.pDataType->GetEnumList()->AddValue(&entryValue, &value);
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
    DUI_SCRIPT_END
}

// Takes no arguments. For a data type it empties the enumeration list and leaves the type itself
// in place.
void DUIScriptRemoveAll(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->RemoveAll();
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // Goes through the helper because RemoveAllRows alone leaves the rows of a fixed table in
        // place.
        if (target.pTable != nullptr)
            RemoveEveryRow(target.pTable);
        else if (target.pSpreadSheet != nullptr)
            target.pSpreadSheet->RemoveAll();
        else if (target.pDataType != nullptr)
            target.pDataType->GetEnumList()->RemoveAll();
        else
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    DUI_SCRIPT_END
}

// Counts the items of a control, the rows of a table or the lines of a sheet. A target that has
// only a data type raises the null object error, unlike in Insert and Add.
void DUIScriptGetCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        int nCount = 0;
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            IDUIControlIF* pControl = pNode->GetControl();
            // A node without a control counts as an empty list, so a script loop over the count
            // simply does not run.
            nCount = pControl != nullptr ? pControl->GetCount() : 0;
        }
        else
        {
            const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
            if (target.pTable != nullptr)
                nCount = target.pTable->GetCount();
            else if (target.pSpreadSheet != nullptr)
                nCount = target.pSpreadSheet->GetLineCount();
            else
                DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
        params.GetReturnValue().SetInt(nCount);
    DUI_SCRIPT_END
}

// Sorting exists for controls only, so data targets are not looked up. A name that is no node
// raises an error, whereas a node without a control is passed over quietly.
void DUIScriptSort(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 1, 2, __LINE__);
        const int nColumn = DUIParamInt(params, 0);
        int eOrder = kOrderKeep;
        // A second argument that is present but cannot be read as a bool counts as false and so
        // sorts descending; only leaving it out gives the keep code.
        if (nArgs == 2)
            eOrder = DUIParam(params, 1).ToBool(false) ? kOrderAscending : kOrderDescending;
        CDUINode* pNode = DUIScriptNode(pExtend, strObject);
        if (pNode == nullptr)
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        if (IDUIControlIF* pControl = pNode->GetControl())
            pControl->Sort(nColumn, eOrder);
    DUI_SCRIPT_END
}

void DUIScriptGetIndex(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 2, __LINE__);
        const CQDString strText = DUIParamString(params, 0);
        const int nColumn = DUIParamInt(params, 1);
        // Remains the answer when the node has no control to search.
        int nIndex = -1;
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                nIndex = pControl->FindItem(strText.GetBuffer(), nColumn);
        }
        else
        {
            const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
            if (target.pTable != nullptr)
                nIndex = target.pTable->FindRow(strText.GetBuffer(), nColumn);
            else if (target.pSpreadSheet != nullptr)
                nIndex = target.pSpreadSheet->FindLine(strText.GetBuffer(), nColumn + 1);
            else
                DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
        params.GetReturnValue().SetInt(nIndex);
    DUI_SCRIPT_END
}

// The names must match rows of the registration tables exactly; Bind puts a name that has no row
// into the unknown list instead of failing.
void DUIBindListFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("Insert", &DUIScriptInsert);
    table.Bind("RemoveAt", &DUIScriptRemoveAt);
    table.Bind("Add", &DUIScriptAdd);
    table.Bind("RemoveAll", &DUIScriptRemoveAll);
    table.Bind("GetCount", &DUIScriptGetCount);
    table.Bind("Sort", &DUIScriptSort);
    table.Bind("GetIndex", &DUIScriptGetIndex);
}
