// QDStdShare - base library
// QDFileUtility: file and folder operations over POSIX.
#include "QDFileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "QDFileSystemInfo.h"
#include "QDLibcWrapper.h"
#include "QDPathUtility.h"

namespace
{
constexpr unsigned char QD_BOM_BYTE_FF = 0xFF;
constexpr unsigned char QD_BOM_BYTE_FE = 0xFE;

bool IsEmptyPath(const char* path)
{
    return path == nullptr || path[0] == '\0';
}

bool IsFolder(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool ContainsEither(const char* text, char a, char b)
{
    return text != nullptr && (std::strchr(text, a) != nullptr || std::strchr(text, b) != nullptr);
}

// Creates the file empty, refusing to follow a link placed at the path.
bool CreateEmptyFile(const char* path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, QD_FILE_CREATE_MODE);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
}  // namespace

bool MakeFolders(const char* path, int mode)
{
    if (path == nullptr)
        return false;
    const std::string full(path);
    std::string::size_type position = 0;
    for (;;)
    {
        std::string::size_type slash = full.find('/', position);
        std::string prefix = slash == std::string::npos ? full : full.substr(0, slash);
        if (!prefix.empty() && mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 &&
            (errno != EEXIST || !IsFolder(prefix.c_str())))
            return false;
        if (slash == std::string::npos)
            return true;
        position = slash + 1;
    }
}

bool RemoveFolder(const char* path)
{
    return !IsEmptyPath(path) && rmdir(path) == 0;
}

bool RenameFile(const char* newPath, const char* oldPath)
{
    return !IsEmptyPath(newPath) && !IsEmptyPath(oldPath) && rename(oldPath, newPath) == 0;
}

bool RemoveFile(const char* path, int* error)
{
    if (IsEmptyPath(path))
    {
        if (error != nullptr)
            *error = ENOENT;
        return false;
    }
    if (unlink(path) == 0)
        return true;
    if (error != nullptr)
        *error = errno;
    return false;
}

bool IsFileExists(const char* path, int kind)
{
    struct stat info {};
    if (IsEmptyPath(path) || stat(path, &info) != 0)
        return false;
    switch (kind)
    {
    case QD_FILE_KIND_FILE: return !S_ISDIR(info.st_mode);
    case QD_FILE_KIND_FOLDER: return S_ISDIR(info.st_mode);
    default: return true;
    }
}

bool IsReadOnlyFile(const char* path)
{
    struct stat info {};
    if (IsEmptyPath(path) || stat(path, &info) != 0)
        return false;
    return (info.st_mode & S_IRUSR) != 0 && (info.st_mode & S_IWUSR) == 0;
}

bool CheckFileAccess(const char* path, const char* access)
{
    if (IsEmptyPath(path))
        return false;
    const bool read = ContainsEither(access, 'R', 'r');
    const bool write = ContainsEither(access, 'W', 'w');

    if (IsFileExists(path, QD_FILE_KIND_ANY))
    {
        struct stat info {};
        if (stat(path, &info) != 0 || qdplatform::IsImmutableFile(path) || (!read && !write))
            return false;
        if (info.st_uid == geteuid())
        {
            return (!read || (info.st_mode & S_IRUSR) != 0) && (!write || (info.st_mode & S_IWUSR) != 0);
        }
        int wanted = (read ? R_OK : 0) | (write ? W_OK : 0);
        return faccessat(AT_FDCWD, path, wanted, AT_EACCESS) == 0;
    }
    if (!write)
        return false;

    CQDString folder;
    CQDString name;
    SplitPath(path, folder, name);
    if (folder.GetLength() > 0 && !MakeFolders(folder.GetBuffer()))
        return false;
    return CreateEmptyFile(path);
}

int CheckByteOrderMark(const char* bytes, int length)
{
    if (bytes == nullptr || length < 2)
        return QD_BOM_NONE;
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    const unsigned char second = static_cast<unsigned char>(bytes[1]);
    if (first == QD_BOM_BYTE_FF && second == QD_BOM_BYTE_FE)
        return QD_BOM_UTF16LE;
    if (first == QD_BOM_BYTE_FE && second == QD_BOM_BYTE_FF)
        return QD_BOM_UTF16BE;
    return QD_BOM_NONE;
}
