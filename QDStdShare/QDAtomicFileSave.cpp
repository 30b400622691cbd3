// QDStdShare - base library
// QDAtomicFileSave: replacing a user's file by bytes or a memory stream, with failures raised.
#include "QDAtomicFileSave.h"

#include <cerrno>
#include <string>

#include "QDException.h"
#include "QDFileUtility.h"
#include "QDMemoryStream.h"

// Turns the error code that QDSaveFileAtomically reports into an exception; the stream version
// copies its stream into a string and then saves through the byte version, so both raise the same
// errors.
void QDSaveBytesAtomically(const char* path, const void* data, size_t size, const char* module, const char* file)
{
    int error = 0;
    if (QDSaveFileAtomically(path, data, size, &error))
        return;
    // These codes concern reaching or being allowed to use the path; any other, such as ENOSPC,
    // becomes EQDIOException.
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EROFS || error == EISDIR ||
        error == ELOOP || error == EPERM)
        QD_THROW_ARGS(EQDOpenException, module, file, path, error);
    QD_THROW_ARGS(EQDIOException, module, file, path, error);
}

void QDSaveStreamAtomically(CQDMemoryStream& stream, const char* path, const char* module, const char* file)
{
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    if (!bytes.empty())
    {
        stream.Open(QD_STREAM_MODE_READ);
        stream.Read(&bytes[0], static_cast<int>(bytes.size()));
    }
    // Closed before the save, so a save that throws still leaves the stream closed.
    stream.Close();
    QDSaveBytesAtomically(path, bytes.data(), bytes.size(), module, file);
}
