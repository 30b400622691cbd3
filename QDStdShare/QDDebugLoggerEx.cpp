// QDStdShare - base library
// QDDebugLoggerEx: the working debug log: lines with date-time and elapsed-seconds prefixes.
#include "QDDebugLoggerEx.h"

#include <cstdio>
#include <string>

#include "QDDateTime.h"
#include "QDException.h"
#include "QDThreadLock.h"

namespace
{
// Builds log entries in memory and writes them to one file stream that Open, Write and Close share
// under m_Lock. Open ends any earlier log, then sets the prefix choices and the start time from
// which Write counts elapsed seconds. VPrintfAt formats into a stack buffer and hands the result
// to Write. Exceptions inside the locked bodies are dropped, so a failure shows only as false from
// Open.
const char* const kLineEnd = "\r";
const char* const kOpenText = "Open Logfile...";
const char* const kCloseText = "Close Logfile...\r";
// The second line stands under the data: as wide as the prefixes of the first.
const char* const kDateTimeIndent = "                        ";  // 24: "yyyy/mm/dd hh:mm:ss.mmm "
const char* const kElapsedIndent = "            ";              // 12
} // namespace

CQDDebugLoggerEx::CQDDebugLoggerEx() = default;

CQDDebugLoggerEx::~CQDDebugLoggerEx()
{
    Close();
}

bool CQDDebugLoggerEx::Open(const char* path, bool bDateTime, bool bAppend, bool bElapsed)
{
    Close();
    // The earlier log is already closed here, so a null path still ends it.
    if (path == nullptr)
        return false;
    QD_SILENT_BEGIN
        CQDThreadLock lock(&m_Lock);
        lock.Lock();
        m_bDateTime = bDateTime;
        m_bElapsed = bElapsed;
        m_FileStream.SetPath(path);
        // If this throws, the start time and m_bEnable below stay as they were and control falls
        // through to return false.
        m_FileStream.Open(bAppend ? QD_STREAM_MODE_APPEND : QD_STREAM_MODE_WRITE);
        m_ldStartTime = GetCurrentTime();
        m_bEnable = true;
        WriteText(kOpenText);
        return true;
    QD_SILENT_END
    return false;
}

void CQDDebugLoggerEx::Close()
{
    QD_SILENT_BEGIN
        CQDThreadLock lock(&m_Lock);
        lock.Lock();
        if (!m_FileStream.IsOpen())
            return;
        // Write returns at once while m_bEnable is false, so the flag is raised before the closing
        // text goes out.
        m_bEnable = true;
        WriteText(kCloseText);
        m_FileStream.Close();
    QD_SILENT_END
}

void CQDDebugLoggerEx::Write(const char* file, int line, const void* data, int length)
{
    if (!m_bEnable)
        return;
    QD_SILENT_BEGIN
        CQDThreadLock lock(&m_Lock);
        lock.Lock();
        if (!m_FileStream.IsOpen())
            return;
        // One write per line: the prefixes, the data and the line end.
        std::string text;
        if (m_bDateTime)
        {
            CQDDateTime now;
            now.SetCurrentTime();
            text += now.GetDateString().GetBuffer();
            text += ' ';
            text += now.GetTimeMsString().GetBuffer();
            text += ' ';
        }
        if (m_bElapsed)
        {
            char elapsed[64];
            // Zero-padded to at least ten characters with six decimals: 1.5 seconds gives
            // "[001.500000] ".
            snprintf(elapsed, sizeof(elapsed), "[%010.06Lf] ", GetCurrentTime() - m_ldStartTime);
            text += elapsed;
        }
        if (data != nullptr && length > 0)
            text.append(static_cast<const char*>(data), static_cast<size_t>(length));
        text += kLineEnd;
        if (file != nullptr || line > 0)
        {
            if (m_bDateTime)
                text += kDateTimeIndent;
            if (m_bElapsed)
                text += kElapsedIndent;
            text += "$> File: ";
            text += file != nullptr ? file : "";
            text += ", Line: " + std::to_string(line) + kLineEnd;
        }
        m_FileStream.Write(text.data(), static_cast<int>(text.size()));
    QD_SILENT_END
}

void CQDDebugLoggerEx::VPrintfAt(const char* file, int line, const char* format, va_list* pArgs)
{
    char buffer[VPRINTF_BUFFER_SIZE];
    int length = 0;
    if (format != nullptr && pArgs != nullptr)
    {
        va_list args;
        // vsnprintf uses up the list it reads, so it gets a copy and the caller's list stays
        // usable.
        va_copy(args, *pArgs);
        length = vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        // vsnprintf returns the full length even when it had to cut the text. Text that doesn't
        // fit with its terminator is dropped whole, and Write still logs the prefixes and the
        // source line.
        if (length < 1 || length >= VPRINTF_BUFFER_SIZE)
            length = 0;
    }
    Write(file, line, buffer, length);
}
