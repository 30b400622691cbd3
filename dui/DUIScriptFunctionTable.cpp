// dui - dialog framework
// DUIScriptFunctionTable: the registration tables of the dialog script functions.
#include "DUIScriptFunctionTable.h"

#include <cstring>
#include <mutex>

namespace
{
// The data table, in registration order: every form of the provider registers it.
const char* const kDataNames[] = {
    "GetString", "SetValue", "GetValue", "CheckValue", "CheckValueAndGetError", "Copy", "IsModify", "SetModify",
    "SetEnabled", "IsEnabled", "SetEmpty", "IsEmpty", "SetSupported", "IsSupported", "IsNull", "CalcTime",
    "SetTimeZone", "GetTimeZone", "SetSendForced", "IsSendForced", "SetCheckForced", "Insert", "RemoveAt", "Add",
    "RemoveAll", "GetCount", "Sort", "GetIndex", "Load", "Save", "Create", "GetColumnCount", "DataFormatCheck",
    "DataFormatCheckFolderPath", "DataFormatCheckAuthUserPassword", "DataFormatCheckCommonAddress",
    "DataFormatSingleCheck", "ConvertData", "ConvertDataFolderPath", "ConvertDataAuthUserPassword",
    "ConvertDataCommonAddress", "ConvertSingleData", "IsHeaderDataLine", "IsKavroFormat", "IsSpeedDialFormat",
    "IsKavroSupportFormat", "CheckKavroFormatType", "IsEncryptSpread", "DecryptLoad", "AnalyzeContactsFormat",
    "SetAccessRight", "SetMinValue", "SetMaxValue", "SetMinSize", "SetMaxSize", "SetMinLength", "SetMaxLength",
    "RemoveZeroPadding", "IsWindows", "IsMacintosh", "IPv6ConvertBinaryToString", "IPv6ConvertStringToBinary",
    "IPv6ConvertStringToPrefix", "Sleep", "GetUsableCOMPortInfo", "GetDefaultCOMPort", "CreateGUID",
    "SetLocalizedFile", "ConvertToString", "GetHexDumpString", "CompareString", "ReplaceSpecifiedString",
    "IPv4ConvertStringToULong", "IPv4ConvertULongToString", "InvertBitStream", "DataFormatCheckType",
    "GetTokenString", "FindString", "GetSubValue", "SetSubValue", "InsertSubItem", "AddSubItem", "RemoveSubItem",
    "RemoveAllSubItem", "GetSubItemCount"};

// The dialog table, in registration order: the dialog and event forms register it before the data table.
const char* const kDialogNames[] = {
    "ShowDialog", "EndDialog", "SetDialogCaption", "ShowErrorMessageBox", "ShowConfirmMessageBox",
    "ShowInformationMessageBox", "ShowInformationConfirmMessageBox", "ShowWarningConfirmMessageBox",
    "ShowWarningMessageBox", "ShowOpenFolderDialog", "ShowOpenFileDialog", "ShowSaveFileDialog", "IsExistFile",
    "IsReadOnlyFile", "TryFileAccess", "GetDiskFreeSpace", "SetFocus", "SetEnabled", "IsEnabled", "SetVisible",
    "IsVisible", "SetControlValue", "GetControlValue", "SelectGroup", "SetRange", "SetDropDownHeight",
    "ResetEnumList", "SelectItem", "UpSelected", "DownSelected", "ClearSelected", "GetSelectedIndex",
    "GetSelectedCount", "OpenURL"};

// N is deduced from the array, so a name added to a list needs no count changed here. Each row
// keeps the pointer to the literal and makes no copy, which holds because string literals live as
// long as the program.
template <size_t N>
std::vector<DUI_SCRIPT_FUNCTION_ROW> MakeRows(const char* const (&names)[N])
{
    std::vector<DUI_SCRIPT_FUNCTION_ROW> rows;
    rows.reserve(N);
    for (const char* name : names)
        rows.push_back({name, nullptr});
    return rows;
}

// Names are compared by content and case. The walk goes on after a match, so several rows of one
// name would all get the handler, and binding a name again replaces the earlier handler.
bool BindRows(std::vector<DUI_SCRIPT_FUNCTION_ROW>& rows, const char* szName, TDUIScriptFunctionHandler pHandler)
{
    bool bFound = false;
    for (DUI_SCRIPT_FUNCTION_ROW& row : rows)
        if (std::strcmp(row.szName, szName) == 0)
        {
            row.pHandler = pHandler;
            bFound = true;
        }
    return bFound;
}
} // namespace

// Both tables start with null handlers in the order of the name lists. Bind only fills in handlers
// later; it never adds or moves a row.
CDUIScriptFunctionTable::CDUIScriptFunctionTable() : m_DataRows(MakeRows(kDataNames)), m_DialogRows(MakeRows(kDialogNames))
{
}

// Concurrent first callers wait in call_once until one of them has built the table. A family must
// bind into the table it is handed and not call Get() itself, since entering call_once again on
// the same flag from its own callback can deadlock.
const CDUIScriptFunctionTable& CDUIScriptFunctionTable::Get()
{
    static CDUIScriptFunctionTable* s_pTable = nullptr;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        auto* pTable = new CDUIScriptFunctionTable();
        DUIBindScriptFunctionFamilies(*pTable);
        // Stored only after the families have bound their handlers, so the static pointer never
        // refers to a half-filled table. The table is never deleted, so references to it stay
        // valid until the process ends.
        s_pTable = pTable;
    });
    return *s_pTable;
}

// A null name is dropped without a trace, because strcmp needs a real string.
void CDUIScriptFunctionTable::Bind(const char* szName, TDUIScriptFunctionHandler pHandler)
{
    if (szName == nullptr)
        return;
    // The two calls stand in separate statements on purpose of effect: joined by ||, a match in
    // the data table would skip the dialog table, and "SetEnabled" would be bound in one table
    // only.
    const bool bData = BindRows(m_DataRows, szName, pHandler);
    const bool bDialog = BindRows(m_DialogRows, szName, pHandler);
    if (!bData && !bDialog)
        m_UnknownNames.emplace_back(szName);
}
