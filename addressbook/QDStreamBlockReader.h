// addressbook - address-book exchange
// QDStreamBlockReader: CQDStreamBlockReader, a stream's bytes one at a time, taken from it in blocks.
#pragma once

#include <vector>

class IQDStream;

// CQDStreamBlockReader: the input of the spreadsheet readers, a byte or a run of bytes at a time. The stream is read
// 64 KiB at a time, so a reader that stops early (after a SYLK end record) may have taken more of
// the stream than it looked at. The stream is not owned and stays open.
class CQDStreamBlockReader
{
public:
    explicit CQDStreamBlockReader(IQDStream* pStream);
    CQDStreamBlockReader(const CQDStreamBlockReader&) = delete;
    CQDStreamBlockReader& operator=(const CQDStreamBlockReader&) = delete;

    // The next byte; false at the end of the data (the stream reads 0 bytes). The stream's own
    // exceptions pass through.
    bool Next(unsigned char& byte)
    {
        if (m_nNext == m_nSize && !Refill())
            return false;
        byte = m_Block[static_cast<size_t>(m_nNext++)];
        return true;
    }

    // The bytes not yet handed out of the current block (the next block when it is used up);
    // false at the end of the data. Skip hands the first nCount of them out.
    bool Peek(const unsigned char*& pBytes, int& nCount)
    {
        if (m_nNext == m_nSize && !Refill())
            return false;
        pBytes = m_Block.data() + m_nNext;
        nCount = m_nSize - m_nNext;
        return true;
    }
    void Skip(int nCount) { m_nNext += nCount; }

private:
    // Reads the next block; false when the stream has no more.
    bool Refill();

    IQDStream* m_pStream;
    std::vector<unsigned char> m_Block;
    int m_nSize;
    int m_nNext;
};
