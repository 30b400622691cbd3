// QDStdShare - base library
// QDStream: IQDStream, the byte-stream interface behind files, memory blocks, strings and transports.
#pragma once

#include "QDString.h"

// Open modes of IQDStream::Open (a file stream passes the matching C mode to fopen).
enum : int
{
    QD_STREAM_MODE_READ = 0,        // "r": read from the start
    QD_STREAM_MODE_WRITE = 1,       // "w": write; truncate or create
    QD_STREAM_MODE_APPEND = 2,      // "a": append at the end
    QD_STREAM_MODE_READWRITE = 3,   // "r+": read and write from the start; must exist
    QD_STREAM_MODE_CREATERW = 4,    // "w+": read and write; truncate or create
    QD_STREAM_MODE_LAST = QD_STREAM_MODE_CREATERW
};

// IQDStream: a sequence of bytes with a name, an open state, sequential reads and writes, an
// absolute seek and a size. Positions and sizes are signed 32-bit byte counts.
// Derived classes of other libraries append their own virtual operations after Release, so the
// order of the virtual operations below must not change.
class IQDStream
{
public:
    // Three empty UTF-8 texts.
    IQDStream();
    // A stream's content (file, blocks, text) is never copied; only operator= copies the texts.
    IQDStream(const IQDStream&) = delete;
    virtual ~IQDStream();

    // The implementing class's name.
    virtual CQDString GetClassName() const = 0;
    // Opens the stream in one of the QD_STREAM_MODE_... modes.
    virtual void Open(int mode) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Copies up to length bytes from the read position into buffer; returns the count, 0 at the end.
    virtual int Read(void* buffer, int length) = 0;
    virtual void Write(const void* data, int length) = 0;
    // Pushes buffered output to its destination.
    virtual void Flush() = 0;
    // Moves the read position to an absolute byte position.
    virtual void Seek(int position) = 0;
    virtual int GetSize() = 0;
    // Closes the stream and discards what backs it.
    virtual void Remove() = 0;
    // A null name gives the empty text.
    virtual void SetName(const char* name);
    virtual CQDString& GetName();
    // A constant text naming the kind of stream ("File", "Memory", ...).
    virtual const char* GetTypeName() const = 0;
    // The data label under which the stream's creator keeps it; null gives the empty text.
    virtual void SetDataType(const char* type);
    virtual CQDString& GetDataType();
    // Deletes a stream created with new.
    virtual void Release();

    // Copies the name, stream type and data type texts and nothing else.
    IQDStream& operator=(const IQDStream& other);

protected:
    CQDString m_strStreamName;
    CQDString m_strStreamType;
    CQDString m_strDataType;
};
