// QDStdShare - base library
// QDAppendLog: appending formatted lines to one text file shared by several processes.
#pragma once

#include "QDCompiler.h"

// Names the file to append to. Logging is on when the path is not empty and the file could be
// opened for locking; otherwise off.
void SetAppendLogFile(const char* path);
// When logging is on, appends the formatted text to the file under the file's lock (an append
// goes ahead when the lock is refused; a file that cannot be opened drops the text). Appends
// from the threads of one process are also serialised.
void AppendLog(const char* format, ...) QD_PRINTF_FORMAT(1, 2);
