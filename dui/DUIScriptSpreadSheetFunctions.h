// dui - dialog script extensions
// DUIScriptSpreadSheetFunctions: the spreadsheet functions of dialog scripts (Load, Save, Create,
// GetColumnCount) on "SpreadSheets.<name>" targets. A failure of the sheet is the answer false.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;
class IDUISpreadSheetIF;

// Binds the four handlers.
void DUIBindSpreadSheetFunctions(CDUIScriptFunctionTable& table);

// The sheet the object part names; 3006 for any other target.
IDUISpreadSheetIF* DUIScriptSpreadSheet(CDUIScriptExtend* pExtend, const CQDString& strObject);

void DUIScriptLoad(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
// (path, file type) or (path, file type, encipher flag, password); with the flag the sheet is
// written enciphered.
void DUIScriptSave(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptCreate(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptGetColumnCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                             void* pUser);
