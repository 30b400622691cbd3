// QDStdShare - base library
// QDFileStream: CQDFileStream, the stream over a libc FILE named by its path.
#include "QDFileStream.h"

#include <cerrno>
#include <climits>

#include "QDException.h"
#include "QDFileUtility.h"
#include "QDLibcWrapper.h"

namespace
{
// Keeps one libc FILE in m_pFile, where null means closed, and takes the path from the stream's
// name each time it is needed. Open sets the pointer and Close clears it; reading, writing,
// flushing, seeking and sizing in between throw EQDOpenException with error 0 when it is null.
// Remove works from the path alone, so it also serves a stream that was never opened.
const char* const kModule = "QDStd";
const char* const kFile = "QDFileStream";

// The C modes of the QD_STREAM_MODE_... values, by index.
const char* const kOpenModes[QD_STREAM_MODE_LAST + 1] = {"r", "w", "a", "r+", "w+"};
} // namespace

CQDFileStream::CQDFileStream() : m_pFile(nullptr)
{
}

CQDFileStream::~CQDFileStream()
{
    Close();
}

// m_pFile is not copied, because two streams holding the same FILE would both close it.
CQDFileStream& CQDFileStream::operator=(const CQDFileStream& other)
{
    IQDStream::operator=(other);
    return *this;
}

CQDString CQDFileStream::GetClassName() const
{
    return CQDString("CQDFileStream");
}

const char* CQDFileStream::GetTypeName() const
{
    return "File";
}

void CQDFileStream::SetPath(const char* path)
{
    SetName(path);
}

CQDString& CQDFileStream::GetPath()
{
    return GetName();
}

bool CQDFileStream::IsOpen() const
{
    return m_pFile != nullptr;
}

void CQDFileStream::Open(int mode)
{
    QD_WRAP_BEGIN
    Close();
    // The casts let one comparison reject both ends: -1 becomes a huge unsigned number and fails
    // like a mode past the last one. Only a checked mode may index kOpenModes.
    if (static_cast<unsigned>(mode) > static_cast<unsigned>(QD_STREAM_MODE_LAST))
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // Cleared so that a failure which sets no errno is reported as 0, not as a leftover value.
    errno = 0;
    m_pFile = QDFOpen(GetPath().GetBuffer(), kOpenModes[mode]);
    if (m_pFile == nullptr)
    {
        // Taken before anything else runs, since building the exception could change errno.
        const int error = errno;
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), error);
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDFileStream::Close()
{
    QD_WRAP_BEGIN
    if (m_pFile != nullptr)
    {
        QDFClose(m_pFile);
        // Clearing the pointer makes a second Close, such as the destructor's, do nothing.
        m_pFile = nullptr;
    }
    QD_WRAP_END(kModule, kFile)
}

int CQDFileStream::Read(void* buffer, int length)
{
    int count = 0;
    QD_WRAP_BEGIN
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    // A negative length would reach fread as a huge count.
    if (length < 0 || (buffer == nullptr && length > 0))
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The end flag is set only by a read that runs into the end. With 10 bytes left, asking for 20
    // returns 10 and sets it, and the next call returns 0 here.
    if (QDFEof(m_pFile) != 0)
        return 0;
    // An item size of 1 makes the result a count of bytes, so a partial read is reported exactly.
    count = static_cast<int>(QDFRead(buffer, 1, static_cast<size_t>(length), m_pFile));
    // A short count can mean the end of the file or a failure; the error flag tells them apart.
    const int error = QDFError(m_pFile);
    if (error != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), error);
    QD_WRAP_END(kModule, kFile)
    return count;
}

void CQDFileStream::Write(const void* data, int length)
{
    QD_WRAP_BEGIN
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    if (length < 0 || (data == nullptr && length > 0))
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // Success means that libc took the bytes; they can stay in its buffer until Flush or Close.
    const size_t written = QDFWrite(data, 1, static_cast<size_t>(length), m_pFile);
    if (written < static_cast<size_t>(length))
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    QD_WRAP_END(kModule, kFile)
}

void CQDFileStream::Flush()
{
    QD_WRAP_BEGIN
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    if (QDFFlush(m_pFile) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    QD_WRAP_END(kModule, kFile)
}

void CQDFileStream::Seek(int position)
{
    QD_WRAP_BEGIN
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    if (QDFSeek(m_pFile, position, SEEK_SET) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    QD_WRAP_END(kModule, kFile)
}

// Measures by moving to the end and back. At position 30 of a 100-byte file it notes 30, seeks to
// the end, reads 100, returns to 30 and gives 100.
int CQDFileStream::GetSize()
{
    long size = 0;
    QD_WRAP_BEGIN
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    const long position = QDFTell(m_pFile);
    if (position == -1)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    if (QDFSeek(m_pFile, 0, SEEK_END) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    size = QDFTell(m_pFile);
    if (size == -1)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    // The position is restored before the size is checked, so a file that is too large still
    // leaves the stream where it was.
    if (QDFSeek(m_pFile, position, SEEK_SET) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), QDFError(m_pFile));
    // Sizes are 32-bit; a larger file is reported rather than cut.
    if (size > INT32_MAX)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), EOVERFLOW);
    QD_WRAP_END(kModule, kFile)
    return static_cast<int>(size);
}

void CQDFileStream::Remove()
{
    Close();
    int error = 0;
    if (!RemoveFile(GetPath().GetBuffer(), &error))
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), error);
}
