// QDStdShare - base library
// QDDebugLogger: base of the diagnostic log writers; this class itself writes nothing.
#include "QDDebugLogger.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "QDDateTime.h"
#include "QDDynamicLibrary.h"
#include "QDFileUtility.h"
#include "QDLibcWrapper.h"
#include "QDPathUtility.h"
#include "QDThreadLock.h"

namespace
{
const char* const kLogFolderName = "DebugLog";
constexpr long double kSecondsPerMicro = 1e-6L;

// Atomic because GetDefaultLogger reads it without taking the lock that SetDefaultLogger uses.
std::atomic<CQDDebugLogger*> g_pDefaultLogger {nullptr};
// Guarded by the default-logger lock.
long double g_ldStampStartTime = 0;

std::string WithoutChar(std::string text, char ch)
{
    text.erase(std::remove(text.begin(), text.end(), ch), text.end());
    return text;
}

// Creates every missing level of the folder when asked; false when that fails.
bool EnsureFolder(const CQDString& path, bool bCreate)
{
    // Without bCreate the disk is not looked at: the result is true even when the folder does not
    // exist.
    if (!bCreate || IsFileExists(path.GetBuffer(), QD_FILE_KIND_FOLDER))
        return true;
    return MakeFolders(path.GetBuffer());
}
} // namespace

CQDDebugLogger::CQDDebugLogger()
    : m_bDateTime(false)
    , m_bEnable(true)
    , m_bElapsed(false)
    , m_ldStartTime(0)
{
}

CQDDebugLogger::~CQDDebugLogger() = default;

// Accepts any arguments, so true here says nothing about IsOpen, which asks m_FileStream.
bool CQDDebugLogger::Open(const char*, bool, bool, bool)
{
    return true;
}

void CQDDebugLogger::Close()
{
}

bool CQDDebugLogger::IsOpen()
{
    return m_FileStream.IsOpen();
}

void CQDDebugLogger::WriteText(const char* text)
{
    WriteTextAt(nullptr, 0, text);
}

void CQDDebugLogger::WriteString(const CQDString& str)
{
    WriteStringAt(nullptr, 0, str);
}

void CQDDebugLogger::WriteData(const void* data, int length)
{
    Write(nullptr, 0, data, length);
}

void CQDDebugLogger::WriteTextAt(const char* file, int line, const char* text)
{
    // strlen must not be given a null pointer, so a null text becomes a write of 0 bytes.
    Write(file, line, text, text != nullptr ? static_cast<int>(strlen(text)) : 0);
}

void CQDDebugLogger::WriteStringAt(const char* file, int line, const CQDString& str)
{
    Write(file, line, str.GetBuffer(), str.GetLength());
}

void CQDDebugLogger::Write(const char*, int, const void*, int)
{
}

void CQDDebugLogger::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The list goes by pointer and still belongs to this function, which runs va_end after the
    // call; an override of VPrintfAt must not end it.
    VPrintfAt(nullptr, 0, format, &args);
    va_end(args);
}

void CQDDebugLogger::PrintfAt(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrintfAt(file, line, format, &args);
    va_end(args);
}

void CQDDebugLogger::SetEnable(bool bEnable)
{
    m_bEnable = bEnable;
}

bool CQDDebugLogger::IsEnable()
{
    return m_bEnable;
}

void CQDDebugLogger::VPrintfAt(const char*, int, const char*, va_list*)
{
}

void CQDDebugLogger::SetDefaultLogger(CQDDebugLogger* pLogger)
{
    CQDThreadLock lock(GetDefaultLoggerLock());
    lock.Lock();
    g_pDefaultLogger = pLogger;
}

CQDDebugLogger* CQDDebugLogger::GetDefaultLogger()
{
    return g_pDefaultLogger;
}

CQDThreadSync* CQDDebugLogger::GetDefaultLoggerLock()
{
    // Created on the first call, so static objects in other files can use it during their own
    // construction; the language guarantees a single construction even when threads race.
    static CQDThreadSync s_Lock;
    return &s_Lock;
}

long double CQDDebugLogger::GetCurrentTime()
{
    timeval now {};
    QDGetTimeOfDay(&now, nullptr);
    return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_usec) * kSecondsPerMicro;
}

CQDString CQDDebugLogger::MakeTimeStamp(bool bElapsed)
{
    CQDDateTime now;
    now.SetCurrentTime();
    // 2024/03/15 13:45:30 gives "20240315" here and "20240315134530_" once the colons are removed
    // at the end.
    std::string stamp = WithoutChar(now.GetDateString().GetBuffer(), '/');
    stamp += now.GetTimeString().GetBuffer();
    if (bElapsed)
    {
        long double seconds = 0;
        {
            CQDThreadLock lock(GetDefaultLoggerLock());
            lock.Lock();
            // The clock is read inside the lock, so no thread can hold a reading taken before
            // another thread stored a later start, which would make its count negative.
            const long double current = GetCurrentTime();
            if (g_ldStampStartTime == 0)
                g_ldStampStartTime = current;
            seconds = current - g_ldStampStartTime;
        }
        char elapsed[64];
        // The width of 13 covers 6 digits, the point and 6 decimals: 1.5 gives "_000001.500000",
        // and the replace below turns the point into '_'. It is a minimum, so from 1000000 seconds
        // on the stamp grows longer.
        snprintf(elapsed, sizeof(elapsed), "_%013.06Lf", seconds);
        stamp += elapsed;
        std::replace(stamp.begin(), stamp.end(), '.', '_');
    }
    stamp = WithoutChar(stamp, ':');
    stamp += '_';
    return CQDString(stamp.c_str());
}

CQDString CQDDebugLogger::GetLogFolder(const char* folderName, bool bCreate)
{
    // The install folder: the parent of the executable's folder ("<base>/bin").
    CQDString installFolder;
    CQDString exeName;
    SplitPath(GetExecutableFolder().GetBuffer(), installFolder, exeName);
    CQDString path = AppendPath(installFolder.GetBuffer(), kLogFolderName);
    if (!EnsureFolder(path, bCreate))
        return CQDString();
    // A null folderName yields the "DebugLog" folder itself. Otherwise the second level is handled
    // like the first, and a failure at either gives the empty text that callers have to test for.
    if (folderName != nullptr)
    {
        path = AppendPath(path.GetBuffer(), folderName);
        if (!EnsureFolder(path, bCreate))
            return CQDString();
    }
    return path;
}
