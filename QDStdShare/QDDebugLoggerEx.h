// QDStdShare - base library
// QDDebugLoggerEx: the working debug log: lines with date-time and elapsed-seconds prefixes.
#pragma once

#include "QDDebugLogger.h"

// CQDDebugLoggerEx: writes each line as "[<date> <time.ms> ][<[elapsed]> ]<data>\r" to its file,
// under the logger's lock. Nothing it does throws: file errors are swallowed.
class CQDDebugLoggerEx : public CQDDebugLogger
{
public:
    CQDDebugLoggerEx();
    // Closes the file first.
    ~CQDDebugLoggerEx() override;

    // Closes an open file, then opens path for appending or writing (truncating) and writes
    // "Open Logfile..."; false for a null path or when the file cannot be opened.
    bool Open(const char* path, bool bDateTime, bool bAppend, bool bElapsed) override;
    // Writes "Close Logfile...\r" as a line and closes the file; nothing when not open.
    void Close() override;
    void Write(const char* file, int line, const void* data, int length) override;
    void VPrintfAt(const char* file, int line, const char* format, va_list* pArgs) override;
};
