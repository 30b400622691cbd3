// dui - dialog script extensions
// DUIScriptFunctionSupport: what every family of dialog script functions shares: the handler shape,
// the argument-count check, the two error codes and the reading of arguments by position.
#pragma once

#include <cstdint>

#include "QDException.h"
#include "QDString.h"

class CDUIScriptExtend;
class CQDScriptParams;
class CQDVariant;

// Module and source file named by every failure of a script function.
constexpr const char* DUI_SCRIPT_MODULE = "QDDUIFW";
constexpr const char* DUI_SCRIPT_FILE = "DUIScriptExtend";

// No upper bound for DUICheckParamCount.
constexpr int DUI_SCRIPT_ANY_COUNT = -1;

// A script function: (provider, object part of the called name, arguments, user pointer of the run).
// The result goes into the arguments' return value.
using TDUIScriptFunction = void (*)(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                    void* pUser);

// Raises EQDScriptException with the code (3001 wrong arguments, 3006 target not found), an
// empty script name and script line 0.
[[noreturn]] void DUIThrowScriptError(int nErrorCode, int nLine);
// 3001 unless nMin <= count <= nMax (nMax DUI_SCRIPT_ANY_COUNT: no upper bound). Returns the count.
int DUICheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine);

// The argument at a position; an empty value when the call has no argument there.
const CQDVariant& DUIParam(const CQDScriptParams& params, int nIndex);
CQDString DUIParamString(const CQDScriptParams& params, int nIndex);
int DUIParamInt(const CQDScriptParams& params, int nIndex, int nDefault = 0);

// The house wrapper of a script function: family exceptions pass, everything else is raised as
// EQDUnexpectedException or EQDMemoryAllocException of this module and file.
#define DUI_SCRIPT_BEGIN QD_WRAP_BEGIN
#define DUI_SCRIPT_END QD_WRAP_END(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE)
