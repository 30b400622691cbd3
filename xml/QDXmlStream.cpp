// xml - XML documents
// QDXmlStream: CQDXmlStream, the adapter through which a document feeds an IQDStream to the PXP parser.
#include "QDXmlStream.h"

#include "QDStream.h"

namespace
{
constexpr unsigned char END_OF_INPUT = 0x1A;
}

CQDXmlStream::CQDXmlStream(IQDStream* stream) : m_pStream(stream) {}

int CQDXmlStream::Read(void* buffer, int size)
{
    if (m_bEnd || buffer == nullptr || size <= 0 || m_pStream == nullptr)
        return 0;
    int n = m_pStream->Read(buffer, size);
    if (n != 0)
        return n;
    *static_cast<unsigned char*>(buffer) = END_OF_INPUT;
    m_bEnd = true;
    return 1;
}
