// dui - dialog script extensions
// DUIScriptSubItemFunctions: the sub-item functions of dialog scripts (GetSubValue, SetSubValue,
// InsertSubItem, AddSubItem, RemoveSubItem, RemoveAllSubItem, GetSubItemCount) on the spare
// array of an IO data item or of one table cell. Each takes a short form (the item, or cell 0, 0
// of a table) and a long form with row and cell; any failure of the operation is error 3001.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the seven handlers.
void DUIBindSubItemFunctions(CDUIScriptFunctionTable& table);

void DUIScriptGetSubValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptSetSubValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptInsertSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
void DUIScriptAddSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptRemoveSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
void DUIScriptRemoveAllSubItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                               void* pUser);
void DUIScriptGetSubItemCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                              void* pUser);
