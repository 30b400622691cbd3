// xml - XML documents
// QDXmlBufferedInput: CQDXmlBufferedInput, a byte source read to its end at once and then handed out again.
#pragma once

#include <cstddef>
#include <exception>

#include "PXP_InputStream.h"

// Fill reads the source into one buffer (for the in-place reader); Read then gives the same bytes
// again from the start and ends as the source did: at its end, with its error (-1), or by raising
// the exception it raised. Past the buffering limit Read goes on reading the source itself.
class CQDXmlBufferedInput : public PXP_InputStream
{
public:
    explicit CQDXmlBufferedInput(PXP_InputStream* source) : m_pSource(source) {}
    CQDXmlBufferedInput(const CQDXmlBufferedInput&) = delete;
    CQDXmlBufferedInput& operator=(const CQDXmlBufferedInput&) = delete;
    ~CQDXmlBufferedInput() override;

    // Reads the source to its end; an exception it raises is kept for Read. Memory exhaustion
    // raises EQDMemoryAllocException. expected: the bytes the source is thought to hold (0: not
    // known), room for which is made at once.
    void Fill(size_t expected = 0);
    // The bytes read, followed by a zero byte that is not counted.
    const char* GetData() const { return m_pData; }
    size_t GetLength() const { return m_nLength; }
    // The source gave all of its bytes and then its end (no error, no exception).
    bool IsComplete() const { return m_nEnd == END_REACHED; }
    // Bytes Read has handed out again so far.
    size_t GetReplayed() const { return m_nPos; }

    int Read(void* buffer, int size) override;

private:
    enum : int
    {
        END_OPEN = 0,       // not reached: the source has more to give
        END_REACHED = 1,
        END_ERROR = 2,
        END_EXCEPTION = 3,  // raised by Read next
        END_RAISED = 4,     // raised by Read: nothing more
    };
    static constexpr size_t MAX_BUFFERED = size_t{1} << 30;

    PXP_InputStream* m_pSource;
    char* m_pData = nullptr;
    size_t m_nLength = 0;
    size_t m_nCapacity = 0;
    size_t m_nPos = 0;
    int m_nEnd = END_OPEN;
    std::exception_ptr m_pException;
};
