// fuzz - fuzz targets
// fuzz_xml_parser: bytes to the PXP parser under the system's limits and under tiny ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "PXP_Parser.h"

namespace
{
// Hands out the input at most nChunk bytes per read.
class CFuzzSource : public PXP_InputStream
{
public:
    CFuzzSource(const uint8_t* data, size_t size, int nChunk) : m_pData(data), m_nSize(size), m_nChunk(nChunk) {}
    int Read(void* buffer, int size) override
    {
        size_t n = m_nSize - m_nPos;
        if (n > static_cast<size_t>(size))
            n = size;
        if (n > static_cast<size_t>(m_nChunk))
            n = m_nChunk;
        std::memcpy(buffer, m_pData + m_nPos, n);
        m_nPos += n;
        return static_cast<int>(n);
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
    int m_nChunk;
};

volatile size_t g_nSink;

void Touch(const char* text)
{
    if (text != nullptr)
        g_nSink += std::strlen(text);
}

void Run(const uint8_t* data, size_t size, const PXP_Limits& limits, int chunk)
{
    std::unique_ptr<PXP_Parser> parser(new PXP_Parser);
    CFuzzSource source(data, size, chunk);
    if (!parser->Initialize(&limits) || !parser->SetInputStream(&source))
        return;
    // Every Next consumes input or ends; the bound only guards against a parser that would not.
    for (size_t i = 0; i < 4 * size + 64; ++i)
    {
        int event = parser->Next();
        Touch(parser->GetVersion());
        Touch(parser->GetEncoding());
        Touch(parser->GetName());
        Touch(parser->GetPrefix());
        Touch(parser->GetNamespaceURI());
        Touch(parser->GetText());
        for (int n = 0; n < parser->GetNamespaceCount(); ++n)
        {
            Touch(parser->GetNamespacePrefix(n));
            Touch(parser->GetNamespaceURI(n));
        }
        for (int a = 0; a < parser->GetAttributeCount(); ++a)
        {
            Touch(parser->GetAttributeName(a));
            Touch(parser->GetAttributeValue(a));
            Touch(parser->GetAttributePrefix(a));
            Touch(parser->GetAttributeNamespaceURI(a));
        }
        if (event == PXP_EVENT_ERROR || event == PXP_EVENT_END_DOCUMENT)
            return;
    }
    __builtin_trap();  // more events than the input can hold
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run(data, size, PXP_DEFAULT_LIMITS, 1 << 30);
    // Tiny buffers and blocks, and input arriving a few bytes at a time, reach every boundary.
    const PXP_Limits tiny = {7, 3, 4, 5, 2, 24, 24, 1};
    Run(data, size, tiny, size > 0 ? 1 + data[0] % 7 : 1);
    // Buffers of one byte and many records: every terminator and record bound at once.
    const PXP_Limits minimal = {1, 32, 100, 1, 32, 1, 1, 0};
    Run(data, size, minimal, 1);
    return 0;
}
