// dui - dialog script extensions
// DUIScriptValueFunctions: values, checks and the modified state for dialog scripts.
#include "DUIScriptValueFunctions.h"

#include "DUIControlIF.h"
#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "DUISpreadSheetIF.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// All check kinds of a data type.
constexpr int kEveryCheck = -1;

// The check of a node and its children: their checks and actions run, without a message box.
bool CheckNode(CDUIScriptExtend* pExtend, CDUINode* pNode, CQDString& strErrorMessage)
{
    // The call wants a place for the name of the failing control, but only the message goes back
    // to the caller.
    CQDString strErrorControl;
    return pNode->CheckControlValues(pExtend->GetManager(), strErrorControl, strErrorMessage, false);
}

// The failed check's message, resolved, in a warning box over the form's pane, titled with the
// dialog title. Nothing without a pane or its control.
void ShowCheckError(CDUIScriptExtend* pExtend, const CQDString& strErrorMessage)
{
    IDUIControlIF* pControl = DUIScriptPaneControl(pExtend);
    // Tests the message as the check left it, before the lookup, so a failed check without a
    // message shows no box.
    if (pControl == nullptr || strErrorMessage.GetLength() == 0)
        return;
    CDUIManager* pManager = pExtend->GetManager();
    // The message goes through the manager's text lookup first, because a check may give a text
    // reference and not the final wording.
    const CQDString strMessage = pManager->GetText(strErrorMessage.GetBuffer(), nullptr, nullptr);
    const CQDString strTitle = pManager->GetTitle(nullptr);
    pControl->ShowWarningMessageBox(strMessage.GetBuffer(), strTitle.GetBuffer());
}
} // namespace

void DUIScriptGetString(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    // Only the first argument is used; the open upper limit lets scripts pass more, and these are
    // ignored.
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, DUI_SCRIPT_ANY_COUNT, __LINE__);
        const CQDString strReference = DUIParamString(params, 0);
        params.GetReturnValue().SetString(pExtend->GetManager()->GetText(strReference.GetBuffer(), nullptr, nullptr));
    DUI_SCRIPT_END
}

void DUIScriptSetValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, DUI_SCRIPT_ANY_COUNT, __LINE__);
        CQDVariant value = DUIParam(params, 0);
        // Row and column may be absent, as the count check asks for one argument only. DUIParamInt
        // therefore has to yield a usable number for a missing argument.
        const int nRow = DUIParamInt(params, 1);
        const int nColumn = DUIParamInt(params, 2);
        // Nodes go before data targets. A node that is found ends the call even without a control,
        // so a value meant for it never falls through to a data item that the same name might
        // reach.
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->SetValue(&value, nRow, nColumn);
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // Table, IO data item and spreadsheet are tried in this order. A table gets row and column
        // as given and an item ignores them, while a spreadsheet gets both one higher: cell 0, 0
        // of the script is cell 1, 1 of the sheet. The sheet also receives the value as text.
        if (target.pTable != nullptr)
            target.pTable->SetCellValue(nRow, nColumn, value);
        else if (target.pIOData != nullptr)
            target.pIOData->SetValue(value);
        else if (target.pSpreadSheet != nullptr)
            target.pSpreadSheet->SetCellValue(nRow + 1, nColumn + 1, value.ToString(""));
        else
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    DUI_SCRIPT_END
}

void DUIScriptGetValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 2, __LINE__);
        const int nRow = DUIParamInt(params, 0);
        const int nColumn = DUIParamInt(params, 1);
        CQDVariant& result = params.GetReturnValue();
        // Emptied first, so a node without a control answers with an empty value and not with an
        // old one.
        result.Clear();
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject))
        {
            if (IDUIControlIF* pControl = pNode->GetControl())
                pControl->GetValue(&result, nRow, nColumn);
            return;
        }
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // Uses the same order and the same shift by one as SetValue. The two must change together,
        // or a script would read back another cell than it wrote.
        if (target.pTable != nullptr)
            target.pTable->GetCellValue(nRow, nColumn, result);
        else if (target.pIOData != nullptr)
            target.pIOData->GetValue(result);
        else if (target.pSpreadSheet != nullptr)
            result.SetString(target.pSpreadSheet->GetCellValue(nRow + 1, nColumn + 1));
        else
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    DUI_SCRIPT_END
}

void DUIScriptCheckValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        CQDString strErrorMessage;
        bool bOk = false;
        // Position of the optional argument that turns the message box on or off. It is 0 unless
        // the target is a data type.
        int nShowAt = 0;
        CDUIPane* pPane = nullptr;
        // The lookup can fill pPane although it returns no node; the last branch below needs this
        // to check a whole pane.
        if (CDUINode* pNode = DUIScriptNode(pExtend, strObject, &pPane))
        {
            // The argument count is checked inside the branches, because the allowed number
            // depends on the kind of target.
            DUICheckParamCount(params, 0, 1, __LINE__);
            bOk = CheckNode(pExtend, pNode, strErrorMessage);
        }
        else
        {
            const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
            // A data type has no value of its own, so the script passes the value to check as the
            // first argument and the box flag moves to position 1.
            if (target.pDataType != nullptr)
            {
                DUICheckParamCount(params, 1, 2, __LINE__);
                bOk = target.pDataType->Check(DUIParam(params, 0), strErrorMessage, kEveryCheck);
                nShowAt = 1;
            }
            else if (target.pTable != nullptr || target.pIOData != nullptr || pPane != nullptr)
            {
                DUICheckParamCount(params, 0, 1, __LINE__);
                // The pane is the last choice and is checked only when the name led to neither a
                // table nor an item.
                if (target.pTable != nullptr)
                    bOk = target.pTable->CheckValue(strErrorMessage);
                else if (target.pIOData != nullptr)
                    bOk = target.pIOData->Check(strErrorMessage);
                else
                    bOk = CheckNode(pExtend, pPane, strErrorMessage);
            }
            else
            {
                DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
            }
        }
        // Without the flag the box is shown. For a data type called with (v), position 1 is not
        // below the count 1, so the result is true; with (v, false) the flag is read and the box
        // stays away.
        const bool bShow = nShowAt < params.GetCount() ? DUIParam(params, nShowAt).ToBool(false) : true;
        if (!bOk && bShow)
            ShowCheckError(pExtend, strErrorMessage);
        // A failed check is an ordinary false answer and not a script error; errors are left to
        // wrong targets and counts.
        params.GetReturnValue().SetBool(bOk);
    DUI_SCRIPT_END
}

void DUIScriptCheckValueAndGetError(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                    void*)
{
    DUI_SCRIPT_BEGIN
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // Accepts data types only, and tests this before the count, so a wrong target gives the
        // null object error whatever arguments come with it.
        if (target.pDataType == nullptr)
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        DUICheckParamCount(params, 1, 1, __LINE__);
        CQDString strError;
        // A passed check has to give an empty answer, so whatever text Check may have left in
        // strError is removed.
        if (target.pDataType->Check(DUIParam(params, 0), strError, kEveryCheck))
            strError.Empty();
        params.GetReturnValue().SetString(strError);
    DUI_SCRIPT_END
}

void DUIScriptCopy(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strSource = DUIParamString(params, 0);
        CDUIManager* pManager = pExtend->GetManager();
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // The target decides where the source name is looked up: for a table among the tables, for
        // a data type among the data types. Source and target are thus of the same kind.
        if (target.pTable != nullptr)
        {
            CDUITable* pSource = pManager->GetTables()->Find(strSource.GetBuffer());
            // Without this test the copy below would dereference a null pointer for an unknown
            // source name.
            if (pSource == nullptr)
                DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
            target.pTable->CopyFrom(*pSource);
        }
        else if (target.pDataType != nullptr)
        {
            CDUIDataType* pSource = pManager->GetDataTypes()->Find(strSource.GetBuffer());
            if (pSource == nullptr)
                DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
            // Only the enumeration is handed over here, whereas a table takes part in a copy as a
            // whole through CopyFrom.
            target.pDataType->SetEnumeration(*pSource);
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
    DUI_SCRIPT_END
}

void DUIScriptIsModify(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        bool bModify = false;
        if (target.pTable != nullptr)
        {
            // No argument asks about the whole table, two ask IsRowModify. One argument alone is
            // refused with the count error.
            const int nArgs = params.GetCount();
            if (nArgs == 0)
                bModify = target.pTable->IsModify();
            else if (nArgs == 2)
                bModify = target.pTable->IsRowModify(DUIParamInt(params, 0), DUIParamInt(params, 1));
            else
                DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
        }
        else if (target.pIOData != nullptr)
        {
            // An item has no rows, so it takes no arguments.
            DUICheckParamCount(params, 0, 0, __LINE__);
            bModify = target.pIOData->IsModify();
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
        params.GetReturnValue().SetBool(bModify);
    DUI_SCRIPT_END
}

void DUIScriptSetModify(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
        // The flag is the first argument in both forms, so it is read once, ahead of the count
        // checks in the branches.
        const bool bFlag = DUIParam(params, 0).ToBool(false);
        if (target.pTable != nullptr)
        {
            // The counts are those of IsModify plus the flag: 1 for the whole table, 3 for the row
            // form, whose two numbers follow the flag.
            const int nArgs = params.GetCount();
            if (nArgs == 1)
                target.pTable->SetModify(bFlag);
            else if (nArgs == 3)
                target.pTable->SetRowModify(DUIParamInt(params, 1), DUIParamInt(params, 2), bFlag);
            else
                DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
        }
        else if (target.pIOData != nullptr)
        {
            // For an item the flag is the only argument allowed.
            DUICheckParamCount(params, 1, 1, __LINE__);
            target.pIOData->SetModify(bFlag);
        }
        else
        {
            DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
        }
    DUI_SCRIPT_END
}

void DUIScriptIsNull(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // The data lookup is needed only when no node has the name.
        bool bFound = DUIScriptNode(pExtend, strObject) != nullptr;
        if (!bFound)
        {
            // A data type holds no value, so a "DataTypes." name counts as nothing found.
            const DUI_SCRIPT_DATA_TARGET target = DUIScriptDataTarget(pExtend, strObject);
            bFound = target.pTable != nullptr || target.pIOData != nullptr || target.pSpreadSheet != nullptr;
        }
        // The answer is the reverse of what was found. A name that leads to nothing gives true,
        // where the other handlers here raise the null object error, so scripts can test a name
        // before they use it.
        params.GetReturnValue().SetBool(!bFound);
    DUI_SCRIPT_END
}

void DUIBindValueFunctions(CDUIScriptFunctionTable& table)
{
    // The texts are the names scripts use, so changing one breaks the scripts that call it.
    table.Bind("GetString", &DUIScriptGetString);
    table.Bind("SetValue", &DUIScriptSetValue);
    table.Bind("GetValue", &DUIScriptGetValue);
    table.Bind("CheckValue", &DUIScriptCheckValue);
    table.Bind("CheckValueAndGetError", &DUIScriptCheckValueAndGetError);
    table.Bind("Copy", &DUIScriptCopy);
    table.Bind("IsModify", &DUIScriptIsModify);
    table.Bind("SetModify", &DUIScriptSetModify);
    table.Bind("IsNull", &DUIScriptIsNull);
}
