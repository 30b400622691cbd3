// dui - dialog framework
// DUIPlatformEntry: the guard of the entries that the window system calls on controls and dialogs.
#pragma once

#include "QDException.h"
#include "QDTrace.h"

// Runs fn for an IDUICtrlEventIF entry: no exception may cross into the window system, so one of
// any kind is traced with the entry's name and dropped. False when fn did not complete.
template <class TFn>
bool DUIGuardPlatformEntry(const char* szFile, int nLine, const char* szEntry, TFn fn) noexcept
{
    try
    {
        fn();
        return true;
    }
    catch (...)
    {
        TraceError("QDDUICtrl", szFile, nLine, "", "%s failed", szEntry);
        QDDropException();
        return false;
    }
}
