// QDStdShare - base library
// QDProcessUtility: pid files kept under an flock for the owner's lifetime.
#include "QDProcessUtility.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "QDPathUtility.h"
#include "QDProcessInfo.h"
#include "QDUserFolders.h"

namespace
{
constexpr const char* QD_RUN_FOLDER_NAME = "QDRun";
constexpr mode_t QD_RUN_FOLDER_MODE = 0700;
constexpr mode_t QD_PID_FILE_MODE = 0600;
// The stored id: a 4-byte integer in machine order.
using QDPidRecord = int32_t;
// A creator that finds the file locked, or its freshly locked file unlinked, may have met a reader
// that is just removing a stale mark: it tries again after a short pause.
constexpr int QD_PID_CREATE_ATTEMPTS = 3;
constexpr useconds_t QD_PID_RETRY_PAUSE_US = 10000;

// The marks this process holds: pid file path -> the descriptor that carries the lock.
struct HeldMarks
{
    std::mutex mutex;
    std::map<std::string, int> files;
};

HeldMarks& TheHeldMarks()
{
    static HeldMarks held;
    return held;
}

// The folder itself (not a link), owned by this user; with closed, not open to group or others.
bool IsOwnFolder(const std::string& path, bool closed)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (!closed || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0);
}

std::string PrivateRunFolder()
{
    std::string base = qdplatform::GetRuntimeFolder();
    if (base.empty() || !IsOwnFolder(base, true))
    {
        CQDString preferences = GetPreferencesFolder();
        if (preferences.GetLength() == 0)
            return std::string();
        base = preferences.GetBuffer();
    }
    std::string folder = base + "/" + QD_RUN_FOLDER_NAME;
    if (mkdir(folder.c_str(), QD_RUN_FOLDER_MODE) != 0 && errno != EEXIST)
        return std::string();
    if (!IsOwnFolder(folder, false))
        return std::string();
    if (!IsOwnFolder(folder, true) && chmod(folder.c_str(), QD_RUN_FOLDER_MODE) != 0)
        return std::string();
    return folder;
}

// A regular file of this user.
bool IsTrustedFile(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

// The descriptor still names the file at path (no one removed or replaced it meanwhile).
bool IsStillAt(int fd, const char* path)
{
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool WriteOwnPid(int fd)
{
    QDPidRecord pid = static_cast<QDPidRecord>(getpid());
    return ftruncate(fd, 0) == 0 && pwrite(fd, &pid, sizeof(pid), 0) == static_cast<ssize_t>(sizeof(pid));
}

enum class ETakeResult
{
    Taken,
    HeldElsewhere,
    Failed,
    Retry
};

ETakeResult TakeMark(const std::string& path, int* heldFd)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, QD_PID_FILE_MODE);
    if (fd < 0)
        return ETakeResult::Failed;
    if (!IsTrustedFile(fd))
    {
        close(fd);
        return ETakeResult::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? ETakeResult::HeldElsewhere : ETakeResult::Failed;
    }
    if (!IsStillAt(fd, path.c_str()))
    {
        close(fd);
        return ETakeResult::Retry;
    }
    if (!WriteOwnPid(fd))
    {
        unlink(path.c_str());
        close(fd);
        return ETakeResult::Failed;
    }
    *heldFd = fd;
    return ETakeResult::Taken;
}
}  // namespace

CQDString GetPidFilePath(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return CQDString();
    std::string file(name);
    for (char& ch : file)
    {
        if (ch == '/' || ch == ':' || ch == '\\')
            ch = '-';
    }
    if (file == "." || file == "..")
        return CQDString();
    std::string folder = PrivateRunFolder();
    if (folder.empty())
        return CQDString();
    return CQDString((folder + "/" + file).c_str());
}

int ReadPidFile(const char* path, int* pid)
{
    errno = 0;
    if (pid != nullptr)
        *pid = -1;
    if (path == nullptr || path[0] == '\0')
        return QD_PID_FILE_FAILURE;
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? QD_PID_FILE_NONE : QD_PID_FILE_FAILURE;

    QDPidRecord stored = 0;
    if (!IsTrustedFile(fd) || pread(fd, &stored, sizeof(stored), 0) != static_cast<ssize_t>(sizeof(stored)))
    {
        close(fd);
        return QD_PID_FILE_FAILURE;
    }
    if (pid != nullptr)
        *pid = stored;

    int result = QD_PID_FILE_FAILURE;
    if (flock(fd, LOCK_SH | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? QD_PID_FILE_ALIVE : QD_PID_FILE_FAILURE;
    else if (IsStillAt(fd, path))
        // Nobody holds the mark: its owner has ended. Remove it while our shared lock keeps a
        // new owner from taking this same file.
        result = unlink(path) == 0 ? QD_PID_FILE_NONE : QD_PID_FILE_FAILURE;
    close(fd);
    return result;
}

bool IsPidFileAlive(const char* name)
{
    CQDString path = GetPidFilePath(name);
    return path.GetLength() > 0 && ReadPidFile(path.GetBuffer(), nullptr) == QD_PID_FILE_ALIVE;
}

bool CreatePidFile(const char* name, bool ownOnly)
{
    // Another process's mark is never reported as ours, so ownOnly adds nothing here.
    (void)ownOnly;
    CQDString path = GetPidFilePath(name);
    if (path.GetLength() == 0)
        return false;
    const std::string key(path.GetBuffer());

    HeldMarks& held = TheHeldMarks();
    std::lock_guard<std::mutex> hold(held.mutex);
    if (held.files.count(key) != 0)
        return true;
    for (int attempt = 0; attempt < QD_PID_CREATE_ATTEMPTS; ++attempt)
    {
        int fd = -1;
        switch (TakeMark(key, &fd))
        {
        case ETakeResult::Taken: held.files[key] = fd; return true;
        case ETakeResult::Failed: return false;
        case ETakeResult::HeldElsewhere:
        case ETakeResult::Retry: break;
        }
        usleep(QD_PID_RETRY_PAUSE_US);
    }
    return false;
}

void RemovePidFile(const char* name)
{
    CQDString path = GetPidFilePath(name);
    if (path.GetLength() == 0)
        return;
    HeldMarks& held = TheHeldMarks();
    std::lock_guard<std::mutex> hold(held.mutex);
    auto entry = held.files.find(path.GetBuffer());
    if (entry == held.files.end())
        return;
    if (IsStillAt(entry->second, entry->first.c_str()))
        unlink(entry->first.c_str());
    close(entry->second);
    held.files.erase(entry);
}

int GetProcessId(CQDString* out)
{
    int pid = static_cast<int>(getpid());
    if (out != nullptr)
        out->SetULong(static_cast<uint32_t>(pid));
    return pid;
}

CQDString GetProcessName()
{
    return CQDString(qdplatform::GetProcessName().c_str());
}

pthread_t GetCurrentThreadHandle()
{
    return pthread_self();
}
