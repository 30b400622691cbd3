// dui - dialog script extensions
// DUIScriptSystemFunctions: what dialog scripts learn of the platform and the few services they
// ask of it (IsWindows, IsMacintosh, GetUsableCOMPortInfo, GetDefaultCOMPort, Sleep, CreateGUID,
// SetLocalizedFile, OpenURL). The definition sets know a Mac and a Windows variant; this build
// presents itself as the Mac one and has no COM ports.
#pragma once

#include <cstdint>

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the eight handlers ("OpenURL" in the dialog table).
void DUIBindSystemFunctions(CDUIScriptFunctionTable& table);

// The longest Sleep; a longer (or negative, read as unsigned) time waits this long.
constexpr uint32_t DUI_SCRIPT_SLEEP_LIMIT_MS = 60000;

// Waits up to ulMilliseconds (at most DUI_SCRIPT_SLEEP_LIMIT_MS) and returns early once the thread
// running the script is asked to stop. False when it returned early.
bool DUIScriptSleep(uint32_t ulMilliseconds);
// Whether a script may have the URL opened: "http://" or "https://" (scheme in any case) and an
// address behind it.
bool DUIScriptIsWebURL(const CQDString& strURL);
void DUIScriptIsWindows(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                        void* pUser);
void DUIScriptIsMacintosh(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptGetUsableCOMPortInfo(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                   void* pUser);
void DUIScriptGetDefaultCOMPort(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                void* pUser);
void DUIScriptSleepFunction(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
void DUIScriptCreateGUID(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
// The target is the first argument ("<pane>.<control>" or a control of the form's pane); 3006
// when it names no node. Only a relative name without ".." parts is looked up; any other shows
// nothing.
void DUIScriptSetLocalizedFile(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                               void* pUser);
// Only web addresses are opened; a refused or failed URL is traced without its query.
void DUIScriptOpenURL(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
