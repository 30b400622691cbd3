// dui - dialog script extensions
// DUIScriptFlagFunctions: the flag functions of dialog scripts (SetEnabled, IsEnabled, SetEmpty,
// IsEmpty, SetSupported, IsSupported, SetSendForced, IsSendForced, SetCheckForced, SetAccessRight).
// A table's flags are those of its cells: all of them, or the one at (row, column). Only the
// enabled pair acts on controls; a control's enabled state is its own, not its item's.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the ten handlers; "SetEnabled" and "IsEnabled" go into both tables.
void DUIBindFlagFunctions(CDUIScriptFunctionTable& table);

void DUIScriptSetEnabled(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptIsEnabled(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetEmpty(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptIsEmpty(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetSupported(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                           void* pUser);
void DUIScriptIsSupported(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptSetSendForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
void DUIScriptIsSendForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                           void* pUser);
void DUIScriptSetCheckForced(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                             void* pUser);
void DUIScriptSetAccessRight(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                             void* pUser);
