// addressbook - address-book exchange
// QDStreamBlockReader: a stream read in blocks of 64 KiB and handed out byte by byte.
#include "QDStreamBlockReader.h"

#include <algorithm>

#include "QDStream.h"

namespace
{
// The bytes taken from the stream at a time.
constexpr int kReadBlock = 64 * 1024;
} // namespace

CQDStreamBlockReader::CQDStreamBlockReader(IQDStream* pStream)
    : m_pStream(pStream), m_Block(kReadBlock), m_nSize(0), m_nNext(0)
{
}

bool CQDStreamBlockReader::Refill()
{
    m_nNext = 0;
    m_nSize = std::clamp(m_pStream->Read(m_Block.data(), kReadBlock), 0, kReadBlock);
    return m_nSize > 0;
}
