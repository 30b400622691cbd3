// platform - stand-in layers
// QDFileSystemInfo: statvfs and the FS_IOC_GETFLAGS inode flags.
#include "QDFileSystemInfo.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qdplatform
{
uint64_t GetVolumeFreeBytes(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    struct statvfs info {};
    if (statvfs(path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

bool IsImmutableFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // O_NONBLOCK: a FIFO or device must not block the query.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0;
    close(fd);
    return immutable;
}
}  // namespace qdplatform
