// xml - XML documents
// QDXmlChars: CQDXmlChars, the bytes of a node's name or value as the tree stores them.
#include "QDXmlChars.h"

#include <cstdlib>
#include <cstring>

#include "QDException.h"
#include "QDStream.h"

void CQDXmlChars::Assign(const char* text) { Assign(text, text == nullptr ? 0 : static_cast<int>(std::strlen(text))); }

void CQDXmlChars::Assign(const char* text, int length)
{
    if (text == nullptr || length <= 0)
    {
        Free();
        return;
    }
    // Built before the old block goes: the text may lie inside it.
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + static_cast<size_t>(length) + 1));
    if (block == nullptr)
        throw new EQDMemoryAllocException("QDStd", "QDXmlChars", __LINE__);
    block->nLength = length;
    char* out = reinterpret_cast<char*>(block + 1);
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = 0;
    Free();
    m_uData = reinterpret_cast<uintptr_t>(block) | OWNED;
}

void CQDXmlChars::FreeOwned() { std::free(reinterpret_cast<void*>(m_uData & ~OWNED)); }

void CQDXmlChars::WriteTo(IQDStream* stream) const
{
    const int length = GetLength();
    if (length > 0 && stream != nullptr)
        stream->Write(GetText(), length);
}
