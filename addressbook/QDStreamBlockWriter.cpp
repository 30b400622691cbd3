// addressbook - address-book exchange
// QDStreamBlockWriter: pending text written to a stream in blocks of about 64 KiB.
#include "QDStreamBlockWriter.h"

#include "QDStream.h"

namespace
{
// Text is gathered up to about this many bytes before it goes to the stream.
constexpr size_t kWriteBlock = 64 * 1024;
} // namespace

CQDStreamBlockWriter::CQDStreamBlockWriter(IQDStream* pStream) : m_pStream(pStream) {}

void CQDStreamBlockWriter::Commit()
{
    if (m_strPending.size() >= kWriteBlock)
        Finish();
}

void CQDStreamBlockWriter::Finish()
{
    if (!m_strPending.empty())
        m_pStream->Write(m_strPending.data(), static_cast<int>(m_strPending.size()));
    m_strPending.clear();
}
