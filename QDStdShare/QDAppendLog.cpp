// QDStdShare - base library
// QDAppendLog: the process-wide append-to-log file and its inter-process lock.
#include "QDAppendLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "QDFileLock.h"
#include "QDLibcWrapper.h"
#include "QDString.h"

namespace
{
struct AppendLogState
{
    std::mutex mutex;
    CQDString strPath;
    CQDFileLock lock;
    bool bEnabled = false;
};

AppendLogState& TheAppendLog()
{
    // Created on first use, which C++ makes thread-safe, so logging also works during the start-up
    // of other static objects.
    static AppendLogState state;
    return state;
}
}  // namespace

void SetAppendLogFile(const char* path)
{
    AppendLogState& state = TheAppendLog();
    std::lock_guard<std::mutex> hold(state.mutex);
    state.strPath = path != nullptr ? path : "";
    // A null or empty path switches the log off; the length test comes first, so Open is not
    // called for it.
    state.bEnabled = state.strPath.GetLength() > 0 && state.lock.Open(path);
    if (!state.bEnabled)
        state.lock.Close();
}

void AppendLog(const char* format, ...)
{
    if (format == nullptr)
        return;
    AppendLogState& state = TheAppendLog();
    std::lock_guard<std::mutex> hold(state.mutex);
    if (!state.bEnabled)
        return;
    // Without the lock the entry is still written; the result only decides whether to unlock
    // below.
    const bool locked = state.lock.Lock();
    FILE* file = QDFOpen(state.strPath.GetBuffer(), "a");
    if (file != nullptr)
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(file, format, args);
        va_end(args);
        // Closing writes out the buffered text while the lock is still held, so entries of
        // processes that hold it do not mix.
        std::fclose(file);
    }
    if (locked)
        state.lock.Unlock();
}
