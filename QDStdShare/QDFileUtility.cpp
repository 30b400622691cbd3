// QDStdShare - base library
// QDFileUtility: file and folder operations over POSIX.
#include "QDFileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "QDFileSystemInfo.h"
#include "QDLibcWrapper.h"
#include "QDPathUtility.h"

namespace
{
// Wraps POSIX file calls as plain functions that report failure by their result. The saving path
// never writes into the target: it fills a temporary file beside it, syncs it and renames it into
// place, so a reader finds old or new content whole. The copying path instead relies on exclusive
// creation to find a free name. Both depend on errno being saved before cleanup calls can change
// it. The steps seen by the save hook follow the order of the system calls, so moving one means
// moving the other.
constexpr unsigned char QD_BOM_BYTE_FF = 0xFF;
constexpr unsigned char QD_BOM_BYTE_FE = 0xFE;
// The most copies QDKeepFileCopy looks for a free name among.
constexpr int kMostFileCopies = 10000;

bool IsEmptyPath(const char* path)
{
    return path == nullptr || path[0] == '\0';
}

// stat follows links, so a link to a folder counts as a folder.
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
bool CreateEmptyFile(const char* path, int mode)
{
    // O_EXCL makes the call fail if something has appeared at the path since the caller looked, so
    // an existing file is never taken over or emptied.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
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
        // For "/a/b" the prefixes are "" (skipped), "/a" and "/a/b". A doubled or trailing slash
        // only repeats a level that already exists.
        std::string prefix = slash == std::string::npos ? full : full.substr(0, slash);
        // mkdir is tried first and the folder test comes after EEXIST, so a level that another
        // process makes at the same moment still counts as made.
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
    // Any kind other than the two above only asks whether the path exists.
    default: return true;
    }
}

bool IsReadOnlyFile(const char* path)
{
    struct stat info {};
    if (IsEmptyPath(path) || stat(path, &info) != 0)
        return false;
    // Mode 0444 gives true; 0644 gives false, and so does 0000, because the owner cannot read it.
    return (info.st_mode & S_IRUSR) != 0 && (info.st_mode & S_IWUSR) == 0;
}

bool CheckFileAccess(const char* path, const char* access, int createMode)
{
    if (IsEmptyPath(path))
        return false;
    const bool read = ContainsEither(access, 'R', 'r');
    const bool write = ContainsEither(access, 'W', 'w');

    if (IsFileExists(path, QD_FILE_KIND_ANY))
    {
        struct stat info {};
        // Asking for neither reading nor writing is refused, also when access is null.
        if (stat(path, &info) != 0 || qdplatform::IsImmutableFile(path) || (!read && !write))
            return false;
        if (info.st_uid == geteuid())
        {
            // Only the kinds of access asked for are tested: mode 0444 passes for "r" and fails
            // for "rw".
            return (!read || (info.st_mode & S_IRUSR) != 0) && (!write || (info.st_mode & S_IWUSR) != 0);
        }
        int wanted = (read ? R_OK : 0) | (write ? W_OK : 0);
        // AT_EACCESS checks with the effective user and group, matching the geteuid comparison
        // above.
        return faccessat(AT_FDCWD, path, wanted, AT_EACCESS) == 0;
    }
    // A missing file can only satisfy a request that includes writing; asking to read it creates
    // nothing.
    if (!write)
        return false;

    CQDString folder;
    CQDString name;
    SplitPath(path, folder, name);
    if (folder.GetLength() > 0 && !MakeFolders(folder.GetBuffer()))
        return false;
    return CreateEmptyFile(path, createMode);
}

int CheckByteOrderMark(const char* bytes, int length)
{
    if (bytes == nullptr || length < 2)
        return QD_BOM_NONE;
    // Plain char may be signed, and then 0xFF would read as -1 and never equal the constant.
    const unsigned char first = static_cast<unsigned char>(bytes[0]);
    const unsigned char second = static_cast<unsigned char>(bytes[1]);
    if (first == QD_BOM_BYTE_FF && second == QD_BOM_BYTE_FE)
        return QD_BOM_UTF16LE;
    if (first == QD_BOM_BYTE_FE && second == QD_BOM_BYTE_FF)
        return QD_BOM_UTF16BE;
    return QD_BOM_NONE;
}

namespace
{
// Writes every byte; false with errno set on the first failure.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(fd, p, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take only part of the data, so the loop moves on by what was taken and offers
        // the rest.
        p += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the file byte for byte to a new file (0600, never over an existing one, never through a
// link); false with errno set when any step fails.
bool CopyFileNoReplace(const char* from, const char* to)
{
    const int in = open(from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0)
    {
        // close may change errno, and QDKeepFileCopy needs the EEXIST of the failed open to go on
        // to its next name.
        const int saved = errno;
        close(in);
        errno = saved;
        return false;
    }
    bool ok = true;
    char buffer[8192];
    for (;;)
    {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // If 8192 bytes were read and the first write takes 5000, the second starts at offset 5000
        // with 3192 left.
        for (ssize_t done = 0; done < n;)
        {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
            {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // fsync stands first so that it runs even after a failed copy. A copy that could not be synced
    // is deleted like one cut short.
    ok = fsync(out) == 0 && ok;
    close(out);
    close(in);
    if (!ok)
        unlink(to);
    return ok;
}

// The hook of QDSetSaveStepHook; none unless a test sets one.
std::atomic<TQDSaveStepHook>& SaveStepHook()
{
    // A static inside the function is ready on first use, even from another file's static
    // initialisation.
    static std::atomic<TQDSaveStepHook> s_Hook{nullptr};
    return s_Hook;
}

// fsync of the folder holding path, so that the rename itself survives a crash.
void SyncFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}
} // namespace

bool QDSaveFileAtomically(const char* path, const void* data, size_t size, int* error)
{
    if (IsEmptyPath(path) || (data == nullptr && size > 0))
    {
        if (error != nullptr)
            *error = EINVAL;
        errno = EINVAL;
        return false;
    }
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkostemp replaces the six X characters in place, so temp then holds the real name.
    std::string temp = std::string(path) + QD_ATOMIC_TEMP_MARKER "XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
    {
        if (error != nullptr)
            *error = errno;
        return false;
    }
    // Read once, so that a single save uses the same hook for all its steps.
    const TQDSaveStepHook hook = SaveStepHook().load();
    const auto step = [hook, path](int reached) {
        if (hook != nullptr)
            hook(path, reached);
    };
    bool ok = fchmod(fd, 0600) == 0;
    if (ok)
        step(QD_SAVE_STEP_TEMP_CREATED);
    ok = ok && WriteAll(fd, data, size);
    if (ok)
        step(QD_SAVE_STEP_WRITTEN);
    ok = ok && fsync(fd) == 0;
    // Keeps the errno of the first failed step, since the close below can overwrite it. The close
    // error counts only when everything before it succeeded.
    int saved = errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        saved = errno;
    }
    if (ok)
        step(QD_SAVE_STEP_SYNCED);
    // The rename comes after the sync, so the path never names content that has not reached the
    // disk.
    if (ok && rename(temp.c_str(), path) != 0)
    {
        ok = false;
        saved = errno;
    }
    if (!ok)
    {
        unlink(temp.c_str());
        if (error != nullptr)
            *error = saved;
        errno = saved;
        return false;
    }
    step(QD_SAVE_STEP_RENAMED);
    // The new content is in place; a folder that cannot be synced only makes the rename less durable.
    SyncFolderOf(path);
    step(QD_SAVE_STEP_FOLDER_SYNCED);
    return true;
}

void QDSetSaveStepHook(TQDSaveStepHook hook) { SaveStepHook().store(hook); }

// Call it only while no save of that name is running, since a temporary file still in use matches
// the prefix too.
int QDRemoveStaleTempFiles(const char* folder, const char* name)
{
    if (IsEmptyPath(folder) || name == nullptr || name[0] == 0)
        return 0;
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return 0;
    const std::string prefix = std::string(name) + QD_ATOMIC_TEMP_MARKER;
    int removed = 0;
    while (struct dirent* entry = readdir(dir))
    {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        struct stat info {};
        // The entry itself is examined, so a link is skipped even when it leads to a regular file.
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

bool QDKeepFileCopy(const char* path, const char* suffix, std::string& copy)
{
    if (IsEmptyPath(path))
    {
        errno = EINVAL;
        return false;
    }
    const std::string base = std::string(path) + (suffix != nullptr ? suffix : "");
    for (int n = 0; n < kMostFileCopies; ++n)
    {
        // For "a.cfg" with suffix ".bad" the names tried are "a.cfg.bad", "a.cfg.bad.1" and so on
        // up to "a.cfg.bad.9999".
        const std::string name = n == 0 ? base : base + "." + std::to_string(n);
        if (CopyFileNoReplace(path, name.c_str()))
        {
            copy = name;
            return true;
        }
        // Only a taken name is worth another try; other errors would meet the next name as well.
        if (errno != EEXIST)
            return false;
    }
    return false;
}
