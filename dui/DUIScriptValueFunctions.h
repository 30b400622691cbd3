// dui - dialog script extensions
// DUIScriptValueFunctions: the value functions of dialog scripts (GetString, SetValue, GetValue,
// CheckValue, CheckValueAndGetError, Copy, IsModify, SetModify, IsNull). They move values between
// controls, table cells, IO data items and spreadsheet cells, run checks and read or set the
// modified state. Rows and columns from scripts count from 0; spreadsheet lines from 1.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the nine handlers into the registration tables.
void DUIBindValueFunctions(CDUIScriptFunctionTable& table);

void DUIScriptGetString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptGetValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptCheckValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
// A target that is not an existing data type raises 3006: an empty text would read as "valid".
void DUIScriptCheckValueAndGetError(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                    void* pUser);
void DUIScriptCopy(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptIsModify(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetModify(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                        void* pUser);
void DUIScriptIsNull(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
