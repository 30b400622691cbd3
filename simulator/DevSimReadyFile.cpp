// simulator - loopback device simulator
// DevSimWriteFileAtomically: temporary file, fsync, rename.
#include "DevSimReadyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "QDException.h"

// Writes the text to a temporary file beside the target and renames it over the target only once
// it is complete and synced, so a reader sees either the old file or the whole new one.
void DevSimWriteFileAtomically(const std::string& strPath, const std::string& strText)
{
    // The process id keeps two processes from writing the same temporary file.
    const std::string strTemporary = strPath + ".tmp" + std::to_string(getpid());
    const int nFd = open(strTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nFd < 0)
        QD_THROW_ARGS(EQDIOException, "QDDevSim", "DevSimReadyFile", strPath.c_str(), errno);
    size_t nDone = 0;
    while (nDone < strText.size())
    {
        const ssize_t n = write(nFd, strText.data() + nDone, strText.size() - nDone);
        if (n <= 0)
            break;
        nDone += static_cast<size_t>(n);
    }
    const bool bWritten = nDone == strText.size() && fsync(nFd) == 0;
    // Saved here because close may change errno before it is reported.
    const int nError = errno;
    close(nFd);
    if (!bWritten || std::rename(strTemporary.c_str(), strPath.c_str()) != 0)
    {
        std::remove(strTemporary.c_str());
        QD_THROW_ARGS(EQDIOException, "QDDevSim", "DevSimReadyFile", strPath.c_str(), bWritten ? errno : nError);
    }
}
