// QDConfig - configuration
// QDOperateLog: CQDOperateLog, the process's one operation log, a text file rewritten in a ring.
#pragma once

#include <cstdint>

#include "QDFileStream.h"
#include "QDString.h"
#include "QDThreadSync.h"

// CQDOperateLog: what the application changed on devices, one record per step ("SET" or
// "RECOVERYPOINT" with "Start", "Done", "Failed" ...). The file starts with a 17-byte header
// (write position and last id, 8 upper-case hex digits each, then LF); records follow, and when
// the next one would pass the size limit writing starts again right after the header.
// One object for the whole process (GetInstance); a lock of its own serialises every operation, so
// device threads and the manager may write at once. Ids and positions are 32 bits wide, as the
// header holds them.
// Failures: Write raises EQDOpenException while enabled but closed and EQDInvalidParamException for
// a record longer than the limit (module "QDCMWrapper"); file errors of the stream pass through.
class CQDOperateLog
{
public:
    // Length of the header as written: "%08X%08X" and LF.
    static constexpr int kHeaderSize = 17;
    // Smallest size limit; SetMaxFileSize raises smaller limits to it.
    static constexpr int64_t kMinFileSize = 1048576;
    // Largest size limit: positions must fit the header's eight hex digits.
    static constexpr int64_t kMaxFileSize = 0xFFFFFFFF;
    // Mode of every log file made.
    static constexpr int kFileMode = 0600;

    CQDOperateLog();
    CQDOperateLog(const CQDOperateLog&) = delete;
    CQDOperateLog& operator=(const CQDOperateLog&) = delete;
    // Closes the file if open.
    virtual ~CQDOperateLog();

    // Opens the file when logging is on and it is not open yet. A missing file, or reset, starts a
    // new log (folders 0700, file 0600). An existing empty file is taken over; a non-empty file
    // without a valid header is renamed "<path>.bak" (".bak.1" ... when taken) and a new log starts.
    // The file is never opened through a link at its path: that fails with EQDOpenException (ELOOP),
    // as a file that is no regular file does (EINVAL).
    virtual void Open(bool bReset);
    virtual void Close();
    // Writes one record; nothing while logging is off. An id of 0 takes NextID. A detail text that
    // is given and not empty follows the record line in the system charset, then two LF.
    virtual void Write(const char* operation, const char* state, long result, const char* mac, const char* model,
                       const char* ip, unsigned long id, const CQDString* pDetail);
    // Size of the open file, -1 while closed.
    virtual long GetFileSize();
    // Only while closed; an open file keeps its path.
    virtual void SetFilePath(const char* path);
    virtual CQDString GetFilePath();
    // -1 keeps the limit; values up to 1 MiB give 1 MiB; values above 0xFFFFFFFF give 0xFFFFFFFF.
    virtual void SetMaxFileSize(long bytes);
    virtual long GetMaxFileSize();
    // The next record id: one more than the last, 1 after 0xFFFFFFFF, never 0.
    virtual unsigned long NextID();
    virtual unsigned long GetLastID();
    virtual void SetEnable(bool bEnable);
    virtual bool IsEnable();
    // Reads the header of the open file: false for a file of 16 bytes or less, digits that are not
    // hex, a position before the header end or past the file size, or byte 16 not LF or CR.
    virtual bool ReadHeader(uint32_t* pWritePos, uint32_t* pLastID);
    // Writes the header at offset 0 and seeks back to the write position.
    virtual void WriteHeader(uint32_t writePos, uint32_t lastID);
    // Appends "YYYY/MM/DD HH:MM:SS" of the local time now.
    virtual void AppendTimestamp(CQDString& text);
    // Appends the record line "date time,id,operation,state,result,MAC,model,IP,flag" and LF.
    virtual void FormatRecord(CQDString& text, const char* operation, const char* state, long result, const char* mac,
                              const char* model, const char* ip, unsigned long id, bool bDetail);

    // The one log of the process. Its first use installs NextLogID as the device records'
    // log-id source (QDSetLogIDSource).
    static CQDOperateLog& GetInstance();
    // "%" becomes "%%", then "," becomes "%C": values that may hold commas stay one field.
    static CQDString EscapeValue(const CQDString& value);
    // NextID of the process's log, for the device records' log ids.
    static uint32_t NextLogID();

private:
    // The file stream with the 64-bit positions the ring needs beyond 2 GiB.
    class CLogFileStream : public CQDFileStream
    {
    public:
        void SeekWide(uint64_t position);
        uint64_t GetWideSize();
        // Opens the file for reading and writing, never through a link at its path: with bCreate
        // a new file (0600) where none is, otherwise an existing regular file. EQDOpenException
        // (path, errno) when that is not what is there.
        void OpenNoFollow(bool bCreate);
        void Truncate();
    };

    void StartNewFile();
    void SetAside();

    CLogFileStream m_Stream;
    uint32_t m_ulLastID;
    int m_nHeaderSize;
    int64_t m_lMaxFileSize;
    int64_t m_lWritePos;
    bool m_bEnable;
    CQDThreadSync m_Sync;
};
