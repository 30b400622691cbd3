// QDConfig - configuration
// QDOperateLog: CQDOperateLog, the process's one operation log, a text file rewritten in a ring.
#include "QDOperateLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "QDDateTime.h"
#include "QDDefaultCharsetConverter.h"
#include "QDException.h"
#include "QDFileUtility.h"
#include "QDHexDigit.h"
#include "QDLibcWrapper.h"
#include "QDLogIDSource.h"
#include "QDPathUtility.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDCMWrapper";
const char* const kFile = "QDOperateLog";
const char* const kTraceModule = "QDConfig";
// Offsets of the header fields.
constexpr int kPosDigits = 0;
constexpr int kIdDigits = 8;
constexpr int kHexDigits = 8;
constexpr int kLineEnd = 16;
// The header read back: up to the LF of a CR LF header.
constexpr int kHeaderReadSize = 18;
constexpr int kCrLfHeaderSize = 18;
constexpr mode_t kFolderMode = 0700;
const char* const kBackupSuffix = ".bak";

// Eight hex digits of either case, as a number; false for anything else.
bool ParseHex8(const unsigned char* digits, uint32_t* pValue)
{
    // Each digit shifts the value four bits to the left, so eight digits fill the 32 bits exactly
    // and nothing overflows: "0000001F" gives 31. The result is stored after the last digit, which
    // leaves *pValue untouched when a digit is bad.
    uint32_t value = 0;
    for (int i = 0; i < kHexDigits; ++i)
    {
        const int digit = QDHexDigitValue(digits[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    *pValue = value;
    return true;
}

// A null text becomes an empty field; adding a null char pointer to a std::string would be
// undefined.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
} // namespace

void CQDOperateLog::CLogFileStream::SeekWide(uint64_t position)
{
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    // fseeko() takes an off_t where fseek() takes a long, and positions past 2 GiB do not fit a
    // 32-bit long.
    if (fseeko(m_pFile, static_cast<off_t>(position), SEEK_SET) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), errno);
}

uint64_t CQDOperateLog::CLogFileStream::GetWideSize()
{
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    struct stat info {};
    // Buffered output counts too.
    if (fflush(m_pFile) != 0 || fstat(fileno(m_pFile), &info) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), errno);
    return static_cast<uint64_t>(info.st_size);
}

void CQDOperateLog::CLogFileStream::OpenNoFollow(bool bCreate)
{
    // A file that is still open is closed first, because m_pFile is overwritten below and the
    // older handle would be lost.
    Close();
    // There is no O_TRUNC, so opening leaves the content alone and emptying is a separate step in
    // Truncate(). O_EXCL makes creation fail when something already stands at the path.
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (bCreate ? O_CREAT | O_EXCL : 0);
    const int fd = QDOpen(GetPath().GetBuffer(), flags, static_cast<mode_t>(CQDOperateLog::kFileMode));
    if (fd < 0)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), errno);
    struct stat info {};
    // The check runs on the open descriptor and not on the path, so the file examined is the file
    // that gets used. The failure is kept in error because QDClose() below may change errno.
    int error = fstat(fd, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : EINVAL);
    if (error == 0 && (m_pFile = fdopen(fd, "r+")) == nullptr)
        error = errno;
    if (error != 0)
    {
        // On this branch no FILE has taken the descriptor over, so it has to be closed by hand.
        QDClose(fd);
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), error);
    }
}

void CQDOperateLog::CLogFileStream::Truncate()
{
    if (m_pFile == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, GetPath().GetBuffer(), 0);
    // Pending output is flushed before the cut; otherwise it would be written into the emptied
    // file later.
    if (fflush(m_pFile) != 0 || ftruncate(fileno(m_pFile), 0) != 0)
        QD_THROW_ARGS(EQDIOException, kModule, kFile, GetPath().GetBuffer(), errno);
    // ftruncate() leaves the file offset where it was, and output going on from there would leave
    // a gap of zero bytes in front of it.
    rewind(m_pFile);
}

CQDOperateLog::CQDOperateLog()
    : m_ulLastID(0), m_nHeaderSize(0), m_lMaxFileSize(0), m_lWritePos(-1), m_bEnable(false)
{
}

CQDOperateLog::~CQDOperateLog()
{
    // An exception leaving a destructor would end the process, so a failing close is swallowed.
    QD_SILENT_BEGIN
    Close();
    QD_SILENT_END
}

CQDOperateLog& CQDOperateLog::GetInstance()
{
    static CQDOperateLog s_Log;
    // From the first use of the process's log on, the device records take their log ids from it.
    static std::once_flag s_Installed;
    std::call_once(s_Installed, [] { QDSetLogIDSource(&CQDOperateLog::NextLogID); });
    return s_Log;
}

uint32_t CQDOperateLog::NextLogID() { return static_cast<uint32_t>(GetInstance().NextID()); }

void CQDOperateLog::Open(bool bReset)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (!m_bEnable || m_Stream.IsOpen())
        return;
    m_ulLastID = 0;
    m_lWritePos = -1;
    m_nHeaderSize = kHeaderSize;
    const CQDString path = m_Stream.GetPath();
    const int slash = path.ReverseFind('/');
    // A file directly under the root has its slash at index 0 and needs no folder made; neither
    // does a bare file name.
    if (slash > 0)
        MakeFolders(path.Mid(0, slash).GetBuffer(), kFolderMode);
    if (bReset || !IsFileExists(path.GetBuffer(), QD_FILE_KIND_ANY))
    {
        StartNewFile();
        return;
    }
    try
    {
        m_Stream.OpenNoFollow(false);
        uint32_t writePos = 0;
        uint32_t lastID = 0;
        // Three cases part here: a valid header resumes the ring at its position and id, an empty
        // file gets a header, and anything else falls through to SetAside() and a new file.
        if (ReadHeader(&writePos, &lastID))
        {
            m_lWritePos = writePos;
            m_ulLastID = lastID;
            m_Stream.SeekWide(writePos);
            return;
        }
        if (m_Stream.GetWideSize() == 0)
        {
            // An empty file is ours to take.
            m_nHeaderSize = kHeaderSize;
            m_lWritePos = kHeaderSize;
            WriteHeader(kHeaderSize, 0);
            m_Stream.Flush();
            return;
        }
        m_Stream.Close();
    }
    catch (...)
    {
        // The stream must not stay open after a failure: Open() returns early on an open stream,
        // so a retry would do nothing, and Write() would go on without a valid position.
        m_Stream.Close();
        m_lWritePos = -1;
        throw;
    }
    // Never write into a file that is not a log: keep it aside and start afresh.
    SetAside();
    StartNewFile();
    QD_WRAP_END(kModule, kFile)
}

void CQDOperateLog::StartNewFile()
{
    // A file is made only where there is none; one that is there is emptied only when it is a
    // regular file. A link at the path is never followed.
    struct stat info {};
    // lstat() looks at a link itself, so even a dangling link counts as existing. If the answer is
    // out of date by the time of the open, O_EXCL or the lack of O_CREAT makes the open fail.
    const bool bExists = lstat(m_Stream.GetPath().GetBuffer(), &info) == 0;
    try
    {
        m_Stream.OpenNoFollow(!bExists);
        if (bExists)
            m_Stream.Truncate();
        m_nHeaderSize = kHeaderSize;
        m_lWritePos = kHeaderSize;
        m_ulLastID = 0;
        WriteHeader(kHeaderSize, 0);
        m_Stream.Flush();
    }
    catch (...)
    {
        m_Stream.Close();
        m_lWritePos = -1;
        throw;
    }
}

void CQDOperateLog::SetAside()
{
    const CQDString& path = m_Stream.GetPath();
    const std::string base = std::string(path.GetBuffer()) + kBackupSuffix;
    // For ops.log the names tried are ops.log.bak, ops.log.bak.1, ops.log.bak.2 and so on.
    // RENAME_NOREPLACE joins the test for a taken name and the rename into one step, so an older
    // backup is not overwritten. An error other than EEXIST ends the loop with an exception.
    for (int n = 0;; ++n)
    {
        const std::string target = n == 0 ? base : base + "." + std::to_string(n);
        if (renameat2(AT_FDCWD, path.GetBuffer(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        {
            TraceLog(kTraceModule, kFile, __LINE__, 0, "CQDOperateLog::Open(): not a log, kept as %s",
                     target.c_str());
            return;
        }
        if (errno != EEXIST)
            QD_THROW_ARGS(EQDOpenException, kModule, kFile, path.GetBuffer(), errno);
    }
}

void CQDOperateLog::Close()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    m_Stream.Close();
    m_lWritePos = -1;
    QD_WRAP_END(kModule, kFile)
}

void CQDOperateLog::Write(const char* operation, const char* state, long result, const char* mac, const char* model,
                          const char* ip, unsigned long id, const CQDString* pDetail)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (!m_bEnable)
        return;
    if (!m_Stream.IsOpen())
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, m_Stream.GetPath().GetBuffer(), 0);
    // The id is drawn under the lock that also covers the writing, so ids drawn here enter the
    // file in the order they were given out. NextID() and WriteHeader() lock m_Sync again, which
    // relies on that lock being re-entrant.
    if (id == 0)
        id = NextID();
    const bool bDetail = pDetail != nullptr && pDetail->GetLength() > 0;
    CQDString record;
    FormatRecord(record, operation, state, result, mac, model, ip, id, bDetail);
    if (bDetail)
    {
        record += CQDDefaultCharsetConverter::GetInstance().ToSystem(*pDetail);
        record += "\n\n";
    }
    const int64_t length = record.GetLength();
    // The limit starts at 0, so SetMaxFileSize() has to be called before a record can be accepted.
    if (length > m_lMaxFileSize)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The ring wraps here. With a limit of 1048576, position 1048500 and a 100-byte record, the
    // end would be 1048600, so the record goes right after the header. The file is not cut: older
    // records remain behind the new one, and the first of them may be partly overwritten.
    if (m_lWritePos + length > m_lMaxFileSize)
        m_lWritePos = m_nHeaderSize;
    // The record reaches the file before the header points past it: a kill between the two loses
    // only this record.
    m_Stream.SeekWide(static_cast<uint64_t>(m_lWritePos));
    m_Stream.Write(record.GetBuffer(), static_cast<int>(length));
    m_Stream.Flush();
    m_lWritePos += length;
    // The header takes the counter, not the id of this record; an id given by the caller does not
    // move m_ulLastID.
    WriteHeader(static_cast<uint32_t>(m_lWritePos), m_ulLastID);
    m_Stream.Flush();
    QD_WRAP_END(kModule, kFile)
}

long CQDOperateLog::GetFileSize()
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (!m_Stream.IsOpen())
        return -1;
    return static_cast<long>(m_Stream.GetWideSize());
    QD_WRAP_END(kModule, kFile)
}

void CQDOperateLog::SetFilePath(const char* path)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (!m_Stream.IsOpen())
        m_Stream.SetPath(path);
}

CQDString CQDOperateLog::GetFilePath()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_Stream.GetPath();
}

void CQDOperateLog::SetMaxFileSize(long bytes)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    if (bytes == -1)
        return;
    // Zero and negative values other than -1 end up here too. A limit set while the file is open
    // counts from the next Write().
    if (bytes <= kMinFileSize)
        m_lMaxFileSize = kMinFileSize;
    else if (bytes > kMaxFileSize)
        m_lMaxFileSize = kMaxFileSize;
    else
        m_lMaxFileSize = bytes;
}

long CQDOperateLog::GetMaxFileSize()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return static_cast<long>(m_lMaxFileSize);
}

unsigned long CQDOperateLog::NextID()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    // The 32-bit counter goes from 0xFFFFFFFF to 0, and 0 is skipped because Write() reads it as
    // "no id given". The new value reaches the file with the next record's header.
    ++m_ulLastID;
    if (m_ulLastID == 0)
        m_ulLastID = 1;
    return m_ulLastID;
}

unsigned long CQDOperateLog::GetLastID()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_ulLastID;
}

void CQDOperateLog::SetEnable(bool bEnable)
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    m_bEnable = bEnable;
}

bool CQDOperateLog::IsEnable()
{
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    return m_bEnable;
}

bool CQDOperateLog::ReadHeader(uint32_t* pWritePos, uint32_t* pLastID)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    const uint64_t size = m_Stream.GetWideSize();
    // A fresh log just passes: 17 bytes, position 00000011 (17) equal to the file size, id
    // 00000000 and LF. With 17 bytes read, header[17] keeps its initial zero, so the CR LF test
    // below cannot match by chance.
    if (size <= static_cast<uint64_t>(kLineEnd))
        return false;
    unsigned char header[kHeaderReadSize] = {};
    m_Stream.SeekWide(0);
    if (m_Stream.Read(header, kHeaderReadSize) < kHeaderSize)
        return false;
    uint32_t writePos = 0;
    uint32_t lastID = 0;
    if (!ParseHex8(header + kPosDigits, &writePos) || writePos > size)
        return false;
    if (!ParseHex8(header + kIdDigits, &lastID))
        return false;
    int headerSize = 0;
    if (header[kLineEnd] == '\r' && header[kLineEnd + 1] == '\n')
        headerSize = kCrLfHeaderSize;
    else if (header[kLineEnd] == '\r' || header[kLineEnd] == '\n')
        headerSize = kHeaderSize;
    else
        return false;
    // A position inside the header would have records overwrite it.
    if (writePos < static_cast<uint32_t>(headerSize))
        return false;
    // This is set after the checks, because Write() wraps to this offset. A CR LF log wraps to 18,
    // while WriteHeader() puts an LF at byte 16 and leaves the old LF at byte 17.
    m_nHeaderSize = headerSize;
    if (pWritePos != nullptr)
        *pWritePos = writePos;
    if (pLastID != nullptr)
        *pLastID = lastID;
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDOperateLog::WriteHeader(uint32_t writePos, uint32_t lastID)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_Sync);
    lock.Lock();
    char header[kHeaderSize + 1];
    // Sixteen digits and the LF make 17 characters; the buffer's last byte is for the terminating
    // zero, which is not written to the file. Position 1000 and id 7 give 000003E800000007.
    QDSNPrintf(header, sizeof header, "%08X%08X%s", writePos, lastID, "\n");
    m_Stream.SeekWide(0);
    m_Stream.Write(header, kHeaderSize);
    m_Stream.SeekWide(writePos);
    QD_WRAP_END(kModule, kFile)
}

void CQDOperateLog::AppendTimestamp(CQDString& text)
{
    const CQDDateTime now = CQDDateTime::GetCurrentTime();
    text += now.GetDateString();
    text += ' ';
    text += now.GetTimeString();
}

void CQDOperateLog::FormatRecord(CQDString& text, const char* operation, const char* state, long result,
                                 const char* mac, const char* model, const char* ip, unsigned long id, bool bDetail)
{
    AppendTimestamp(text);
    // Id 7, operation SET, state Start, result 0, three null texts and no detail give
    // ",7,SET,Start,0,,,,0" after the timestamp. The texts go in as they are, so a value that may
    // hold a comma has to pass through EscapeValue() before it gets here.
    const std::string fields = "," + std::to_string(id) + "," + OrEmpty(operation) + "," + OrEmpty(state) + "," +
                               std::to_string(result) + "," + OrEmpty(mac) + "," + OrEmpty(model) + "," +
                               OrEmpty(ip) + "," + (bDetail ? "1" : "0") + "\n";
    text.Append(fields.data(), static_cast<int>(fields.size()));
}

CQDString CQDOperateLog::EscapeValue(const CQDString& value)
{
    CQDString escaped(value);
    // Percent signs come first; the other way round, the % of a fresh %C would be doubled. "5%,A"
    // becomes "5%%,A" and then "5%%%CA".
    escaped.Replace("%", "%%");
    escaped.Replace(",", "%C");
    return escaped;
}
