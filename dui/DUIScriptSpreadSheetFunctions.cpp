// dui - dialog script extensions
// DUIScriptSpreadSheetFunctions: loading, saving and making the dialog's named spreadsheets.
#include "DUIScriptSpreadSheetFunctions.h"

#include "DUISpreadSheetIF.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// Runs the sheet operation; a family exception it raises is released and gives false.
template <class TFn>
bool Succeeds(TFn fn)
{
    // Only exceptions thrown as EQDException pointers turn into false; other types pass through to
    // the caller. The operation runs before this function returns, so lambdas may capture the
    // handler's locals by reference.
    try
    {
        fn();
    }
    catch (EQDException* pException)
    {
        // The exception object came by pointer, so the one who catches it must release it;
        // returning without this would leak it.
        pException->Delete();
        return false;
    }
    return true;
}
} // namespace

// Returns a sheet or raises the null object error, never null, so the handlers below use the
// result without testing it.
IDUISpreadSheetIF* DUIScriptSpreadSheet(CDUIScriptExtend* pExtend, const CQDString& strObject)
{
    IDUISpreadSheetIF* pSheet = DUIScriptDataTarget(pExtend, strObject).pSpreadSheet;
    if (pSheet == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    return pSheet;
}

// The sheet is looked up outside Succeeds. A missing sheet is therefore a script error, while a
// file that fails to load only returns false.
void DUIScriptLoad(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strPath = DUIParamString(params, 0);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        params.GetReturnValue().SetBool(Succeeds([&] { pSheet->Load(strPath.GetBuffer()); }));
    DUI_SCRIPT_END
}

void DUIScriptSave(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = params.GetCount();
        // The encipher flag and the password come as a pair, so three arguments are refused. The
        // count is tested by hand because the allowed numbers are not a continuous range.
        if (nArgs != 2 && nArgs != 4)
            DUIThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
        const CQDString strPath = DUIParamString(params, 0);
        const int nKind = DUIParamInt(params, 1);
        // With two arguments this is false without reading the third. A call with four arguments
        // and a false flag takes the plain Save, and its password goes unused.
        const bool bEncipher = nArgs == 4 && DUIParam(params, 2).ToBool(false);
        const CQDString strPassword = DUIParamString(params, 3);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        params.GetReturnValue().SetBool(Succeeds([&] {
            if (bEncipher)
                pSheet->EncryptSave(strPath.GetBuffer(), nKind, strPassword);
            else
                pSheet->Save(strPath.GetBuffer(), nKind);
        }));
    DUI_SCRIPT_END
}

// The line count comes first and the column count second. Both go to the sheet without a range
// check here, and an EQDException it raises for them gives false.
void DUIScriptCreate(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        const int nLines = DUIParamInt(params, 0);
        const int nColumns = DUIParamInt(params, 1);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        params.GetReturnValue().SetBool(Succeeds([&] { pSheet->Create(nLines, nColumns); }));
    DUI_SCRIPT_END
}

// Runs without Succeeds, as the return value is a number and could not tell a failure from a
// count.
void DUIScriptGetColumnCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        params.GetReturnValue().SetInt(DUIScriptSpreadSheet(pExtend, strObject)->GetColumnCount());
    DUI_SCRIPT_END
}

void DUIBindSpreadSheetFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("Load", &DUIScriptLoad);
    table.Bind("Save", &DUIScriptSave);
    table.Bind("Create", &DUIScriptCreate);
    table.Bind("GetColumnCount", &DUIScriptGetColumnCount);
}
