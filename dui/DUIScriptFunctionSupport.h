// dui - dialog script extensions
// DUIScriptFunctionSupport: what every family of dialog script functions shares beyond the
// provider: the argument-count check that gives the count, the two error codes raised by code,
// the reading of arguments by position and the house wrapper of a handler.
#pragma once

#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "QDException.h"
#include "QDString.h"

class CDUINode;
class CDUIPane;
class CQDVariant;
class IDUIControlIF;

// Module and source file named by every failure of a script function.
constexpr const char* DUI_SCRIPT_MODULE = "QDDUIFW";
constexpr const char* DUI_SCRIPT_FILE = "DUIScriptExtend";

// No upper bound for DUICheckParamCount.
constexpr int DUI_SCRIPT_ANY_COUNT = -1;

// CDUIScriptExtend::ThrowScriptError: 3001 wrong arguments, 3006 target not found.
[[noreturn]] void DUIThrowScriptError(int nErrorCode, int nLine);
// 3001 unless nMin <= count <= nMax (nMax DUI_SCRIPT_ANY_COUNT: no upper bound). Returns the count.
int DUICheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine);

// The argument at a position; an empty value when the call has no argument there.
const CQDVariant& DUIParam(const CQDScriptParams& params, int nIndex);
CQDString DUIParamString(const CQDScriptParams& params, int nIndex);
int DUIParamInt(const CQDScriptParams& params, int nIndex, int nDefault = 0);

// The node a control target names, null when none (its control may still be null); the pane the
// lookup found goes to ppPane.
CDUINode* DUIScriptNode(CDUIScriptExtend* pExtend, const CQDString& strObject, CDUIPane** ppPane = nullptr);
// The data target the object part names; all null when none.
DUI_SCRIPT_DATA_TARGET DUIScriptDataTarget(CDUIScriptExtend* pExtend, const CQDString& strObject);
// The control of the form's own pane, over which panels and message boxes open; null without
// a pane or before its controls exist.
IDUIControlIF* DUIScriptPaneControl(CDUIScriptExtend* pExtend);

// The house wrapper of a script function: family exceptions pass, everything else is raised as
// EQDUnexpectedException or EQDMemoryAllocException of this module and file.
#define DUI_SCRIPT_BEGIN QD_WRAP_BEGIN
#define DUI_SCRIPT_END QD_WRAP_END(DUI_SCRIPT_MODULE, DUI_SCRIPT_FILE)
