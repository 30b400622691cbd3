// QDConfig - configuration
// QDCfgScriptArgs: what every script function of the configuration manager does with its call:
// the argument count check, the record handed over by the dialog manager, text arguments, the
// calling pane and the return value.
#pragma once

#include "QDString.h"

class CDUIPane;
class CQDCfgNIFInfo;
class CQDScriptParams;

// The argument count of a call lies in min..max, else the script stops with EQDScriptException
// 3001 of module "QDConfig", raised from the named file and line.
void QDCfgCheckArgCount(const CQDScriptParams& args, int nMin, int nMax, const char* szFile, int nLine);
// The record that the calling dialog manager handed over; a call without one raises
// EQDNullObjectException.
CQDCfgNIFInfo* QDCfgRequireRecord(void* pUser, const char* szFile, int nLine);
// The text of argument nIndex.
CQDString QDCfgTextArg(const CQDScriptParams& args, int nIndex);
// The pane for which the calling script runs, found by the call's context; null without one.
CDUIPane* QDCfgCallingPane(const CQDScriptParams& args);
// The call returns a text, or an integer.
void QDCfgReturnText(CQDScriptParams& args, const CQDString& text);
void QDCfgReturnInt(CQDScriptParams& args, long lValue);
