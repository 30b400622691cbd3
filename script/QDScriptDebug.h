// QDScript - script engine
// QDScriptDebug: the process-wide script debugging switch, its hooks and the debug file infos.
//
// Without an attached listener every hook does nothing, so compiling and running behave exactly
// as without debugging. The system itself attaches none.
#pragma once

#include "QDScriptDebugListener.h"
#include "QDString.h"

class CQDScrDbgFileInfo;
class EQDException;

// Stores the listener (null detaches without calling Detach); debugging is on exactly while a
// listener is set. With a listener: its Attach(); else false.
bool SetScriptDebugListener(IQDScriptDebugListener* listener);
// When debugging: the listener's Detach(), no listener, the file infos dropped, debugging off.
void StopScriptDebug();
// When on, every new line that a run reaches is reported, not only breakpoint lines.
void SetScriptStepMode(bool step);
bool IsScriptDebugEnabled();
// The file info of a source name, or null.
CQDScrDbgFileInfo* FindScriptDebugFileInfo(const char* sourceName);
// Before each instruction of a run while debugging: reports a newly reached line that is a
// breakpoint (any new line in step mode) to the listener's LineReached.
void ScriptDebugLineHook(QDScriptDebugRecord* record);
// When debugging: the listener's ExceptionRaised.
void NotifyScriptException(EQDException* exception);
// One line per variable, in name order: name "=" CQDVariant::Dump "\n"; null gives "".
CQDString DumpScriptVariables(const QDScriptVariableMap* variables);
