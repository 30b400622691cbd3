// dui - dialog script extensions
// DUIScriptAddressBookFunctions: the address-book functions of dialog scripts on
// "SpreadSheets.<name>" targets: the format tests (IsHeaderDataLine, IsKavroFormat,
// CheckKavroFormatType, IsSpeedDialFormat, IsKavroSupportFormat, IsEncryptSpread, DecryptLoad,
// AnalyzeContactsFormat), the data checks (DataFormatCheck, DataFormatCheckFolderPath,
// DataFormatCheckAuthUserPassword, DataFormatCheckCommonAddress, DataFormatSingleCheck,
// DataFormatCheckType) and the conversions (ConvertData, ConvertDataFolderPath,
// ConvertDataAuthUserPassword, ConvertDataCommonAddress, ConvertSingleData).
//
// Order of every call: the count (3001), the arguments, the sheet (3006), the IO data items by
// name, the sheet's operation. Script lines and columns count from 0 and reach the sheet raised by
// one. A required item the dialog lacks answers false (checks) or does nothing (conversions)
// without asking the sheet; a family exception of the sheet gives false, -1 or nothing, except in
// AnalyzeContactsFormat, which lets it pass.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the nineteen handlers.
void DUIBindAddressBookFunctions(CDUIScriptFunctionTable& table);
