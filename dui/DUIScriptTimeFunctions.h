// dui - dialog script extensions
// DUIScriptTimeFunctions: the time functions of dialog scripts (CalcTime, SetTimeZone,
// GetTimeZone) on IO data items holding a date and time. Read-only items are never left marked
// modified by them.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the three handlers.
void DUIBindTimeFunctions(CDUIScriptFunctionTable& table);

void DUIScriptCalcTime(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetTimeZone(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptGetTimeZone(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
