// QDStdShare - base library
// QDLibcWrapper: forwarding wrappers over libc.
#include "QDLibcWrapper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Passes calls on to libc, mostly in one line and without keeping state of its own. QDFOpen is the
// exception with real logic: it turns the mode text into open flags, opens the descriptor itself
// and then wraps it in a stream. What a call opens stays with the caller, who ends it with the
// matching close wrapper.
int QDGetTimeOfDay(struct timeval* tv, void* tz) { return gettimeofday(tv, static_cast<struct timezone*>(tz)); }
ssize_t QDRead(int fd, void* buffer, size_t count) { return read(fd, buffer, count); }
ssize_t QDWrite(int fd, const void* data, size_t count) { return write(fd, data, count); }
int QDClose(int fd) { return close(fd); }
int QDOpen(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }
int QDRename(const char* oldPath, const char* newPath) { return rename(oldPath, newPath); }
int QDRemove(const char* path) { return remove(path); }
DIR* QDOpenDir(const char* path) { return opendir(path); }
// Null means either the end or an error; only an errno set to 0 before the call tells them apart.
struct dirent* QDReadDir(DIR* dir) { return readdir(dir); }
int QDCloseDir(DIR* dir) { return closedir(dir); }
int QDRmDir(const char* path) { return rmdir(path); }
int QDMkDir(const char* path, mode_t mode) { return mkdir(path, mode); }
int QDFLock(int fd, int operation) { return flock(fd, operation); }
int QDStat(const char* path, struct stat* info) { return stat(path, info); }
unsigned long QDStrToUL(const char* text, char** end, int base) { return std::strtoul(text, end, base); }
long QDStrToL(const char* text, char** end, int base) { return std::strtol(text, end, base); }
int QDAtoI(const char* text) { return std::atoi(text); }

// The longest value, -2147483648, takes 11 characters plus the terminator, exactly the limit
// passed here; the real size of buffer is not checked.
char* QDIntToString(int value, char* buffer)
{
    std::snprintf(buffer, QD_INT_STRING_SIZE, "%d", value);
    return buffer;
}

// Goes through open because fopen takes no permission bits. For example, "w+" becomes O_CREAT |
// O_TRUNC | O_RDWR.
FILE* QDFOpen(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
    {
        errno = EINVAL;
        return nullptr;
    }
    int flags = 0;
    switch (mode[0])
    {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    // With a creating mode this makes open fail when the file already exists, instead of
    // truncating or appending to it.
    if (std::strchr(mode, 'x') != nullptr)
        flags |= O_EXCL;
    bool update = std::strchr(mode, '+') != nullptr;
    flags |= update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    // Setting O_CLOEXEC in the open itself leaves no moment when another thread's fork and exec
    // could inherit the descriptor.
    int fd = open(path, flags | O_CLOEXEC, QD_FILE_CREATE_MODE);
    if (fd < 0)
        return nullptr;
    // fdopen does not truncate, so "w" depends on the flags above. On success the stream owns fd,
    // and QDFClose closes both.
    FILE* file = fdopen(fd, mode);
    if (file == nullptr)
    {
        // close may change errno, so the reason fdopen failed is kept for the caller.
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

int QDFClose(FILE* file) { return std::fclose(file); }
size_t QDFRead(void* buffer, size_t size, size_t count, FILE* file) { return std::fread(buffer, size, count, file); }
size_t QDFWrite(const void* data, size_t size, size_t count, FILE* file) { return std::fwrite(data, size, count, file); }
int QDFSeek(FILE* file, long offset, int whence) { return std::fseek(file, offset, whence); }
long QDFTell(FILE* file) { return std::ftell(file); }
int QDFEof(FILE* file) { return std::feof(file); }
int QDFError(FILE* file) { return std::ferror(file); }
int QDFFlush(FILE* file) { return std::fflush(file); }

time_t QDTime(time_t* out) { return std::time(out); }
// mktime also normalises the caller's fields in place.
time_t QDMkTime(struct tm* fields) { return std::mktime(fields); }
// The result points to storage that libc shares and later calls may overwrite.
struct tm* QDLocalTime(const time_t* seconds) { return std::localtime(seconds); }
struct tm* QDLocalTimeR(const time_t* seconds, struct tm* out) { return localtime_r(seconds, out); }

// args is indeterminate afterwards; a caller that formats twice needs va_copy first.
int QDVSNPrintf(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

// Returns the full length even when cut: size 4 with "%d" and 12345 stores "123" and returns 5.
int QDSNPrintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return written;
}

int QDMemCompare(const void* a, const void* b, size_t count) { return std::memcmp(a, b, count); }
// The two ranges must not overlap, as for memcpy.
void* QDMemCopy(void* dst, const void* src, size_t count) { return std::memcpy(dst, src, count); }
void* QDMemSet(void* dst, int value, size_t count) { return std::memset(dst, value, count); }
