// QDApp - window side
// QDCoreCall: a call into the core from a window's action, with nothing thrown back.
#pragma once

#include <functional>

// Runs the call; what it throws ends there: an EQDException is traced under the module and file and
// released with Delete, anything else (an NSException too) is dropped. False when it threw. For the
// windows' actions and the notification tasks' handlers, from which no exception may pass.
bool QDCallCore(const char* szModule, const char* szFile, int nLine, const std::function<void()>& call);
