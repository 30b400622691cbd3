// QDStdShare - base library
// QDProcessCommunicator: one end of a named-pipe channel carrying length-prefixed frames.
//
// The pipe lives in the user's private run folder (the folder of the pid files, mode 0700) and is
// made 0600; an existing file is used only when it is a pipe of this user, and it is opened without
// following links. A frame is a 4-byte length in host byte order followed by that many bytes.
#pragma once

#include "QDByteArray.h"
#include "QDString.h"

class CQDProcessCommunicator
{
public:
    // Results of Write and Read.
    enum : int
    {
        RESULT_DONE = 0,
        RESULT_FAILURE = 2,
        RESULT_TIMEOUT = 3,
    };
    static constexpr int RECEIVE_BUFFER_SIZE = 1500;
    // Frames outside these bounds are refused before anything is allocated.
    static constexpr int MIN_FRAME = 16;
    static constexpr int MAX_FRAME = 30 + 255 + 255 + 65535;

    CQDProcessCommunicator();
    CQDProcessCommunicator(const CQDProcessCommunicator&) = delete;
    CQDProcessCommunicator& operator=(const CQDProcessCommunicator&) = delete;
    virtual ~CQDProcessCommunicator();

    // Opens (making it when absent) the pipe of the channel name; the reader removes it on Close.
    virtual bool Open(const char* name, bool reader);
    virtual void Close();
    // The path is set and a file exists at it.
    virtual bool IsOpen() const;
    // Writes one frame; RESULT_DONE or RESULT_FAILURE.
    virtual int Write(const void* data, int length);
    // Reads one frame into the receive buffer: RESULT_DONE, RESULT_FAILURE or RESULT_TIMEOUT.
    virtual int Read();
    virtual int GetDataSize() const;
    virtual const unsigned char* GetData() const;

    const CQDString& GetPath() const { return m_strPath; }

private:
    // Reads exactly length bytes into dst within budgetMs; RESULT_DONE or RESULT_TIMEOUT/FAILURE.
    int ReadFully(unsigned char* dst, int length, int budgetMs);
    void Drain();

    int m_nDescriptor;
    CQDString m_strPath;
    bool m_bReader;
    CQDByteArray m_objReceiveBuffer;
};
