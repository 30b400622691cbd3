// QDStdShare - base library
// QDDebugLogger: base of the diagnostic log writers; this class itself writes nothing.
#pragma once

#include <atomic>
#include <cstdarg>

#include "QDCompiler.h"
#include "QDFileStream.h"
#include "QDString.h"
#include "QDThreadSync.h"

// CQDDebugLogger: the interface and state of a debug log. Open succeeds without opening
// anything, Close and Write do nothing; CQDDebugLoggerEx does the work. The text forms
// (WriteText ... PrintfAt) all end in Write or VPrintfAt.
class CQDDebugLogger
{
public:
    CQDDebugLogger();
    CQDDebugLogger(const CQDDebugLogger&) = delete;
    CQDDebugLogger& operator=(const CQDDebugLogger&) = delete;
    virtual ~CQDDebugLogger();

    // Opens the log file: true on success.
    virtual bool Open(const char* path, bool bDateTime, bool bAppend, bool bElapsed);
    virtual void Close();
    virtual bool IsOpen();
    // Write with no file, line 0 and the text (null: no data).
    virtual void WriteText(const char* text);
    virtual void WriteString(const CQDString& str);
    virtual void WriteData(const void* data, int length);
    virtual void WriteTextAt(const char* file, int line, const char* text);
    virtual void WriteStringAt(const char* file, int line, const CQDString& str);
    // One log line of the bytes; with a file or a line above 0 a second line naming them.
    virtual void Write(const char* file, int line, const void* data, int length);
    virtual void Printf(const char* format, ...) QD_PRINTF_FORMAT(2, 3);
    virtual void PrintfAt(const char* file, int line, const char* format, ...) QD_PRINTF_FORMAT(4, 5);
    virtual void SetEnable(bool bEnable);
    virtual bool IsEnable();
    // Formats into a buffer of VPRINTF_BUFFER_SIZE bytes and writes it; a text that does not fit
    // is left out (the line has its prefixes only).
    virtual void VPrintfAt(const char* file, int line, const char* format, va_list* pArgs);

    // The process-wide default logger (not owned), stored under GetDefaultLoggerLock.
    static void SetDefaultLogger(CQDDebugLogger* pLogger);
    static CQDDebugLogger* GetDefaultLogger();
    static CQDThreadSync* GetDefaultLoggerLock();
    // The time of day in seconds, microseconds as the fraction.
    static long double GetCurrentTime();
    // "yyyymmddhhmmss_" or, with the elapsed flag, "yyyymmddhhmmss_SSSSSS_ffffff_" where the
    // seconds count from the first such stamp of the process.
    static CQDString MakeTimeStamp(bool bElapsed);
    // The folder "DebugLog" below the application's install folder, with folderName below it
    // when given; created with bCreate (empty text when that fails).
    static CQDString GetLogFolder(const char* folderName, bool bCreate);

    static constexpr int VPRINTF_BUFFER_SIZE = 2048;

protected:
    CQDFileStream m_FileStream;
    CQDThreadSync m_Lock;
    bool m_bDateTime;
    std::atomic<bool> m_bEnable;
    bool m_bElapsed;
    long double m_ldStartTime;
};
