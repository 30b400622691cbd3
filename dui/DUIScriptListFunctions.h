// dui - dialog script extensions
// DUIScriptListFunctions: the list functions of dialog scripts (Insert, RemoveAt, Add, RemoveAll,
// GetCount, Sort, GetIndex) over the entries of a list control, the rows of a table, the lines of
// a spreadsheet and the entries of a data type's enumeration. Script indexes count from 0; sheet
// lines from 1, so a script's index is raised by one for a sheet.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the seven handlers.
void DUIBindListFunctions(CDUIScriptFunctionTable& table);

// On a sheet the value's text goes into column 1 of the new line; a sheet without columns fails
// before any line is made.
void DUIScriptInsert(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
// On a sheet an index outside its lines changes nothing.
void DUIScriptRemoveAt(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptAdd(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptRemoveAll(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                        void* pUser);
void DUIScriptGetCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
// Order codes: 0 without a second argument, 1 when it is true, 2 when it is false.
void DUIScriptSort(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
// A sheet answers its 1-based line number, compared without regard to case; a table the 0-based
// row, compared exactly.
void DUIScriptGetIndex(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
