// dui - dialog script extensions
// DUIScriptLimitFunctions: the data-type limit functions of dialog scripts (SetMinValue,
// SetMaxValue, SetMinSize, SetMaxSize, SetMinLength, SetMaxLength) and RemoveZeroPadding. A
// limit replaces the data type's rule of its kind, so it bounds every item of that type.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the seven handlers.
void DUIBindLimitFunctions(CDUIScriptFunctionTable& table);

// Dotted number text without leading zeros in its parts: 192.168.001.010 gives 192.168.1.10,
// an empty part becomes 0 and the empty text gives 0. Any text is processed alike.
CQDString DUIRemoveZeroPadding(const CQDString& strText);

void DUIScriptSetMinValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptSetMaxValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptSetMinSize(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptSetMaxSize(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptSetMinLength(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                           void* pUser);
void DUIScriptSetMaxLength(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                           void* pUser);
void DUIScriptRemoveZeroPadding(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                void* pUser);
