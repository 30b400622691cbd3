// dui - dialog script extensions
// DUIScriptAddressBookFunctions: address-book layouts, checks and repairs of imported sheets.
#include "DUIScriptAddressBookFunctions.h"

#include <climits>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUIScriptSpreadSheetFunctions.h"
#include "DUISpreadSheetIF.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// The skip column of DataFormatCheckFolderPath without its seventh argument: no line is skipped.
constexpr int kNoSkipColumn = INT_MAX;
// The items of the common address book: mail, FTP folder, network folder, fax, other.
constexpr int kCommonItems = 5;

// A script's 0-based line or column as the sheet counts it.
int SheetNumber(const CQDScriptParams& params, int nIndex) { return DUIParamInt(params, nIndex) + 1; }

// The IO data item named by the argument; null when the dialog has none of that name.
CDUIIOData* ItemNamed(CDUIScriptExtend* pExtend, const CQDScriptParams& params, int nIndex)
{
    // The collection is asked for on each call and may be null, for which the answer is the same
    // null as for an unknown name. The text from DUIParamString is a temporary that lives until
    // the end of the full expression, so its buffer stays valid during Find but must not be kept
    // longer.
    CDUIIODataCollection* pItems = pExtend->GetManager()->GetIODatas();
    return pItems != nullptr ? pItems->Find(DUIParamString(params, nIndex).GetBuffer()) : nullptr;
}

// The answer of the sheet's operation, or fallback when it raises a family exception.
template <class T, class TFn>
T AnswerOr(T fallback, TFn fn)
{
    // T is deduced from the fallback alone, so false makes the answer a bool and -1 makes it an
    // int, and the result of fn is converted to that type. The lambdas capture by reference, which
    // works because fn runs here at once and is not stored.
    try
    {
        // Argument conversions written inside the lambda, such as SheetNumber, also run within
        // this try, so a family exception from them gives the fallback too.
        return fn();
    }
    catch (EQDException* pException)
    {
        // Family exceptions are thrown as pointers, so the handler has to release the object
        // itself before it returns. An exception of another type is not caught here and goes on to
        // the caller.
        pException->Delete();
        return fallback;
    }
}

// The count check, then the sheet.
IDUISpreadSheetIF* Begin(CDUIScriptExtend* pExtend, const CQDString& strObject, const CQDScriptParams& params,
                         int nMin, int nMax)
{
    // The count is checked before the object is looked up, so a call with a wrong number of
    // arguments does not get as far as the sheet. __LINE__ is the line of this call, the same for
    // each function that comes through Begin.
    DUICheckParamCount(params, nMin, nMax, __LINE__);
    return DUIScriptSpreadSheet(pExtend, strObject);
}

void SetBool(CQDScriptParams& params, bool bValue) { params.GetReturnValue().SetBool(bValue); }

// ---- layouts ----

void IsHeaderDataLine(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        // The headings are held in a named local because the lambda below hands out their buffer;
        // the string has to outlive the sheet's call.
        const CQDString strHeadings = DUIParamString(params, 0);
        const int nCount = DUIParamInt(params, 1);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        // False covers both a line that is not a heading line and a sheet operation that raised a
        // family exception; the script cannot tell the two apart.
        SetBool(params, AnswerOr(false, [&] { return pSheet->IsHeaderDataLine(strHeadings.GetBuffer(), nCount); }));
    DUI_SCRIPT_END
}

void IsKavroFormat(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 0, 0);
        SetBool(params, AnswerOr(false, [&] { return pSheet->IsKavroFormat(); }));
    DUI_SCRIPT_END
}

void CheckKavroFormatType(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 0, 0);
        // The fallback is -1 instead of false because the answer is a number; SetInt hands any
        // other result of the sheet to the script unchanged.
        params.GetReturnValue().SetInt(AnswerOr(-1, [&] { return pSheet->CheckKavroFormatType(); }));
    DUI_SCRIPT_END
}

void IsSpeedDialFormat(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 0, 0);
        SetBool(params, AnswerOr(false, [&] { return pSheet->IsSpeedDialFormat(); }));
    DUI_SCRIPT_END
}

void IsKavroSupportFormat(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 2, __LINE__);
        const int nKind = DUIParamInt(params, 0);
        const int nFlags = DUIParamInt(params, 1);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        // Both numbers go to the sheet as the script gave them, without the step from 0-based to
        // 1-based that SheetNumber makes for lines and columns.
        SetBool(params, AnswerOr(false, [&] { return pSheet->IsKavroSupportFormat(nKind, nFlags); }));
    DUI_SCRIPT_END
}

void IsEncryptSpread(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strPath = DUIParamString(params, 0);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        SetBool(params, AnswerOr(false, [&] { return pSheet->IsEncryptSpread(strPath.GetBuffer()); }));
    DUI_SCRIPT_END
}

void DecryptLoad(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        const CQDString strPath = DUIParamString(params, 0);
        const CQDString strPassword = DUIParamString(params, 1);
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        // A family exception while loading becomes -1, so the script sees a failed load as a
        // number and not as an exception. The path goes over as a plain buffer, the password as
        // the string object.
        params.GetReturnValue().SetInt(
            AnswerOr(-1, [&] { return pSheet->DecryptLoad(strPath.GetBuffer(), strPassword); }));
    DUI_SCRIPT_END
}

void AnalyzeContactsFormat(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    // This function makes no count check: the offset is read when there is exactly one argument,
    // and with any other count it is 0.
    DUI_SCRIPT_BEGIN
        const int nOffset = params.GetCount() == 1 ? DUIParam(params, 0).ToLong(0) : 0;
        IDUISpreadSheetIF* pSheet = DUIScriptSpreadSheet(pExtend, strObject);
        // The call is not wrapped in AnswerOr, so a family exception from the analysis is not
        // turned into false here as it is in the other layout functions. The sheet also gets the
        // dialog manager, which those functions do not pass.
        SetBool(params, pSheet->AnalyzeContactsFormat(nOffset, pExtend->GetManager()));
    DUI_SCRIPT_END
}

// ---- checks ----

void DataFormatCheck(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 4, 4);
        // The item is looked up by name before the sheet is asked. Arguments 0 and 1 are
        // positions, 2 is the item's name and 3 the auto-correct switch.
        CDUIIOData* pItem = ItemNamed(pExtend, params, 2);
        const bool bAutoCorrect = DUIParam(params, 3).ToBool(false);
        // The null test stands first, so && skips the sheet altogether for an unknown item and the
        // script gets false. Otherwise positions 2 and 0 from the script reach the sheet as 3 and
        // 1.
        SetBool(params, pItem != nullptr && AnswerOr(false, [&] {
                            return pSheet->DataFormatCheck(SheetNumber(params, 0), SheetNumber(params, 1), pItem,
                                                           bAutoCorrect);
                        }));
    DUI_SCRIPT_END
}

void DataFormatCheckFolderPath(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 6, 7);
        CDUIIOData* pSmb = ItemNamed(pExtend, params, 3);
        CDUIIOData* pFtp = ItemNamed(pExtend, params, 4);
        const bool bAutoCorrect = DUIParam(params, 5).ToBool(false);
        // The optional seventh argument is 0-based like the other positions, so 3 becomes 4. With
        // six arguments the sheet gets INT_MAX.
        const int nSkip = params.GetCount() == 7 ? SheetNumber(params, 6) : kNoSkipColumn;
        // Just the first item is required here: pFtp may be null and is passed on as it is.
        // ConvertDataFolderPath is stricter and needs both.
        SetBool(params, pSmb != nullptr && AnswerOr(false, [&] {
                            return pSheet->DataFormatCheckFolderPath(SheetNumber(params, 0), SheetNumber(params, 1),
                                                                     SheetNumber(params, 2), pSmb, pFtp,
                                                                     bAutoCorrect, nSkip);
                        }));
    DUI_SCRIPT_END
}

void DataFormatCheckAuthUserPassword(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                     void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 6, 6);
        CDUIIOData* pWithUser = ItemNamed(pExtend, params, 3);
        CDUIIOData* pWithoutUser = ItemNamed(pExtend, params, 4);
        const bool bAutoCorrect = DUIParam(params, 5).ToBool(false);
        // As in the folder check, the first item decides whether the sheet is asked at all, and
        // pWithoutUser may reach it as null.
        SetBool(params, pWithUser != nullptr && AnswerOr(false, [&] {
                            return pSheet->DataFormatCheckAuthUserPassword(SheetNumber(params, 0),
                                                                           SheetNumber(params, 1),
                                                                           SheetNumber(params, 2), pWithUser,
                                                                           pWithoutUser, bAutoCorrect);
                        }));
    DUI_SCRIPT_END
}

// The five items of the common address book from nFirst on; false when one is missing.
bool CommonItems(CDUIScriptExtend* pExtend, const CQDScriptParams& params, int nFirst, CDUIIOData* (&items)[kCommonItems])
{
    bool bAll = true;
    for (int i = 0; i < kCommonItems; ++i)
    {
        // The loop goes on after a missing name, so each slot is assigned, null or not. The
        // callers pass an uninitialized array and rely on that.
        items[i] = ItemNamed(pExtend, params, nFirst + i);
        bAll = bAll && items[i] != nullptr;
    }
    return bAll;
}

void DataFormatCheckCommonAddress(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                  void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 11, 11);
        CDUIIOData* items[kCommonItems];
        // The eleven arguments are four positions (0 to 3), five item names (4 to 8), the switch
        // (9) and the kind (10). The order of the names must match the order in which items[0] to
        // items[4] are handed to the sheet.
        const bool bItems = CommonItems(pExtend, params, 4, items);
        const bool bAutoCorrect = DUIParam(params, 9).ToBool(false);
        // The kind is no position, so it is read without the added 1.
        const int nKind = DUIParamInt(params, 10);
        SetBool(params, bItems && AnswerOr(false, [&] {
                            return pSheet->DataFormatCheckCommonAddress(
                                SheetNumber(params, 0), SheetNumber(params, 1), SheetNumber(params, 2),
                                SheetNumber(params, 3), items[0], items[1], items[2], items[3], items[4], bAutoCorrect,
                                nKind);
                        }));
    DUI_SCRIPT_END
}

void DataFormatSingleCheck(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 4, 4);
        CDUIIOData* pItem = ItemNamed(pExtend, params, 2);
        const bool bAutoCorrect = DUIParam(params, 3).ToBool(false);
        // Same argument layout and same null rule as DataFormatCheck; the difference lies in the
        // sheet operation that is called.
        SetBool(params, pItem != nullptr && AnswerOr(false, [&] {
                            return pSheet->DataFormatSingleCheck(SheetNumber(params, 0), SheetNumber(params, 1),
                                                                 pItem, bAutoCorrect);
                        }));
    DUI_SCRIPT_END
}

void DataFormatCheckType(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 5, 5);
        CDUIIOData* pItem = ItemNamed(pExtend, params, 2);
        const bool bAutoCorrect = DUIParam(params, 3).ToBool(false);
        SetBool(params, pItem != nullptr && AnswerOr(false, [&] {
                            // The fifth argument is converted like a position as well: a script's
                            // 4 arrives as 5.
                            return pSheet->DataFormatCheckType(SheetNumber(params, 0), SheetNumber(params, 1), pItem,
                                                               bAutoCorrect, SheetNumber(params, 4));
                        }));
    DUI_SCRIPT_END
}

// ---- conversions ----

// Runs the repair when every required item is there; a family exception ends it quietly.
template <class TFn>
void Repair(bool bItems, TFn fn)
{
    // With a required item missing the sheet is not called, and the script is not told, since the
    // conversions set no return value.
    if (!bItems)
        return;
    // AnswerOr needs a value to return, so fn is wrapped in a lambda that answers true; the result
    // is dropped because success and failure are treated alike.
    AnswerOr(false, [&] {
        fn();
        return true;
    });
}

void ConvertData(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 2, 2);
        CDUIIOData* pItem = ItemNamed(pExtend, params, 1);
        // One position is passed here where DataFormatCheck passes two, so the item's name moves
        // to argument 1.
        Repair(pItem != nullptr, [&] { pSheet->ConvertData(SheetNumber(params, 0), pItem); });
    DUI_SCRIPT_END
}

void ConvertDataFolderPath(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 4, 4);
        CDUIIOData* pSmb = ItemNamed(pExtend, params, 2);
        CDUIIOData* pFtp = ItemNamed(pExtend, params, 3);
        // Both items are required, so a script that names just one of them converts nothing. The
        // positions are arguments 0 and 1, one fewer than in the matching check.
        Repair(pSmb != nullptr && pFtp != nullptr, [&] {
            pSheet->ConvertDataFolderPath(SheetNumber(params, 0), SheetNumber(params, 1), pSmb, pFtp);
        });
    DUI_SCRIPT_END
}

void ConvertDataAuthUserPassword(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                 void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 4, 4);
        CDUIIOData* pWithUser = ItemNamed(pExtend, params, 2);
        CDUIIOData* pWithoutUser = ItemNamed(pExtend, params, 3);
        // A missing pWithoutUser stops the conversion, although the matching check accepts it as
        // null.
        Repair(pWithUser != nullptr && pWithoutUser != nullptr, [&] {
            pSheet->ConvertDataAuthUserPassword(SheetNumber(params, 0), SheetNumber(params, 1), pWithUser,
                                                pWithoutUser);
        });
    DUI_SCRIPT_END
}

void ConvertDataCommonAddress(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 8, 8);
        CDUIIOData* items[kCommonItems];
        // Three positions come first, so the five names start at argument 3 and end at 7, which
        // fills the eight arguments. CommonItems runs before Repair is entered, so the array is
        // complete when the lambda reads it.
        Repair(CommonItems(pExtend, params, 3, items), [&] {
            pSheet->ConvertDataCommonAddress(SheetNumber(params, 0), SheetNumber(params, 1), SheetNumber(params, 2),
                                             items[0], items[1], items[2], items[3], items[4]);
        });
    DUI_SCRIPT_END
}

void ConvertSingleData(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        IDUISpreadSheetIF* pSheet = Begin(pExtend, strObject, params, 3, 3);
        CDUIIOData* pItem = ItemNamed(pExtend, params, 2);
        // Unlike ConvertData this takes two positions, the same number as DataFormatSingleCheck,
        // but there is no auto-correct switch.
        Repair(pItem != nullptr,
               [&] { pSheet->ConvertSingleData(SheetNumber(params, 0), SheetNumber(params, 1), pItem); });
    DUI_SCRIPT_END
}
} // namespace

void DUIBindAddressBookFunctions(CDUIScriptFunctionTable& table)
{
    // The functions above sit in an unnamed namespace, so scripts reach them through these
    // entries. The quoted text is the name bound for scripts: renaming the C++ function leaves
    // scripts untouched, while changing the text breaks those that call it. A new function needs
    // its own entry here and the same parameter list as the others, including the unused last
    // pointer.
    table.Bind("IsHeaderDataLine", &IsHeaderDataLine);
    table.Bind("IsKavroFormat", &IsKavroFormat);
    table.Bind("CheckKavroFormatType", &CheckKavroFormatType);
    table.Bind("IsSpeedDialFormat", &IsSpeedDialFormat);
    table.Bind("IsKavroSupportFormat", &IsKavroSupportFormat);
    table.Bind("IsEncryptSpread", &IsEncryptSpread);
    table.Bind("DecryptLoad", &DecryptLoad);
    table.Bind("AnalyzeContactsFormat", &AnalyzeContactsFormat);
    table.Bind("DataFormatCheck", &DataFormatCheck);
    table.Bind("DataFormatCheckFolderPath", &DataFormatCheckFolderPath);
    table.Bind("DataFormatCheckAuthUserPassword", &DataFormatCheckAuthUserPassword);
    table.Bind("DataFormatCheckCommonAddress", &DataFormatCheckCommonAddress);
    table.Bind("DataFormatSingleCheck", &DataFormatSingleCheck);
    table.Bind("DataFormatCheckType", &DataFormatCheckType);
    table.Bind("ConvertData", &ConvertData);
    table.Bind("ConvertDataFolderPath", &ConvertDataFolderPath);
    table.Bind("ConvertDataAuthUserPassword", &ConvertDataAuthUserPassword);
    table.Bind("ConvertDataCommonAddress", &ConvertDataCommonAddress);
    table.Bind("ConvertSingleData", &ConvertSingleData);
}
