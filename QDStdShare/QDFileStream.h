// QDStdShare - base library
// QDFileStream: CQDFileStream, the stream over a libc FILE named by its path.
#pragma once

#include <cstdio>

#include "QDStream.h"

// CQDFileStream: the stream's name is the path of its file. Buffering is libc's.
// Failures: EQDInvalidParamException for a bad mode; EQDOpenException (path, errno) when fopen
// fails and (path, 0) when the stream is not open; EQDIOException (path, ferror value) when libc
// reports an error; Remove reports (path, errno of remove). All with module "QDStd".
// Derived classes append their own virtual operations after GetPath.
class CQDFileStream : public IQDStream
{
public:
    CQDFileStream();
    CQDFileStream(const CQDFileStream&) = delete;
    // Closes the file.
    ~CQDFileStream() override;

    CQDString GetClassName() const override;
    // Closes an open file first, also when the mode is invalid or the new open fails.
    void Open(int mode) override;
    bool IsOpen() const override;
    // Closes an open file; never fails.
    void Close() override;
    // 0 when the end of the file was already reached; may return less than length.
    int Read(void* buffer, int length) override;
    // Writes all length bytes, or throws EQDIOException.
    void Write(const void* data, int length) override;
    void Flush() override;
    // Positions beyond the end are accepted as libc accepts them.
    void Seek(int position) override;
    // The file's size; the position is unchanged after a successful call.
    int GetSize() override;
    // Closes the stream and deletes the file; the path stays and the stream can be opened again.
    void Remove() override;
    const char* GetTypeName() const override;

    // SetName / GetName under the name of the file's path.
    virtual void SetPath(const char* path);
    virtual CQDString& GetPath();

    // Copies the stream's texts only; the open file of either stream is untouched.
    CQDFileStream& operator=(const CQDFileStream& other);

protected:
    FILE* m_pFile;
};
