// xml - XML documents
// QDXmlArena: CQDXmlArena, the memory a document gives the nodes it loads, released all at once.
#include "QDXmlArena.h"

#include <cstdlib>
#include <cstring>

#include "QDException.h"

namespace
{
template <class TWord>
TWord LoadBytes(const char* text)
{
    TWord word;
    std::memcpy(&word, text, sizeof word);
    return word;
}

uint64_t MixHash(uint64_t hash, uint64_t word)
{
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 29);
}
}  // namespace

CQDXmlArena::~CQDXmlArena() { Reset(); }

void CQDXmlArena::Reset()
{
    while (m_pChunks != nullptr)
    {
        Chunk* next = m_pChunks->pNext;
        std::free(m_pChunks);
        m_pChunks = next;
    }
    m_pCur = m_pEnd = nullptr;
    m_nHeld = 0;
    m_pShared = nullptr;  // it lived in a chunk
    m_bNodeMemory.store(false, std::memory_order_relaxed);
    m_uAttributeNames = 0;
}

void* CQDXmlArena::AllocateSlow(size_t bytes, size_t alignment)
{
    const size_t header = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                          alignof(std::max_align_t);
    if (bytes > SIZE_MAX / 2 || alignment > alignof(std::max_align_t))
        throw new EQDMemoryAllocException("QDStd", "QDXmlArena", __LINE__);
    // Chunks grow with the document, so that a large one needs few of them; the room left unused in
    // the last one stays below MAX_CHUNK_BYTES.
    size_t size = m_nHeld / 8 > CHUNK_BYTES ? m_nHeld / 8 : CHUNK_BYTES;
    if (size > MAX_CHUNK_BYTES)
        size = MAX_CHUNK_BYTES;
    if (size < header + bytes)
        size = header + bytes;
    auto* chunk = static_cast<Chunk*>(std::malloc(size));
    if (chunk == nullptr)
        throw new EQDMemoryAllocException("QDStd", "QDXmlArena", __LINE__);
    chunk->pNext = m_pChunks;
    chunk->nSize = size;
    m_pChunks = chunk;
    m_nHeld += size;
    m_pCur = reinterpret_cast<char*>(chunk) + header;
    m_pEnd = reinterpret_cast<char*>(chunk) + size;
    void* p = m_pCur;
    m_pCur += bytes;
    return p;
}

const CQDXmlChars::Block* CQDXmlArena::Share(const char* text, int length)
{
    if (m_pShared == nullptr)
    {
        m_pShared = AllocateArray<TSlot>(SHARE_SLOTS);
        std::memset(static_cast<void*>(m_pShared), 0, sizeof(TSlot) * SHARE_SLOTS);
    }
    // Eight bytes a step, the last step over the last eight bytes (which may overlap the step
    // before); a shorter text in one step from its first and last bytes. The length is hashed too.
    uint64_t hash = static_cast<uint64_t>(length) * 0x9E3779B97F4A7C15ull;
    if (length >= 8)
    {
        int i = 0;
        for (; i + 8 < length; i += 8)
            hash = MixHash(hash, LoadBytes<uint64_t>(text + i));
        hash = MixHash(hash, LoadBytes<uint64_t>(text + length - 8));
    }
    else if (length >= 4)
    {
        hash = MixHash(hash, (static_cast<uint64_t>(LoadBytes<uint32_t>(text)) << 32) | LoadBytes<uint32_t>(text + length - 4));
    }
    else
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        hash = MixHash(hash, bytes[0] | (uint64_t{bytes[length / 2]} << 8) | (uint64_t{bytes[length - 1]} << 16));
    }
    TSlot& slot = m_pShared[(hash >> 20) & (SHARE_SLOTS - 1)];
    if (slot.pBlock != nullptr && slot.uHash == hash && slot.pBlock->nLength == length &&
        std::memcmp(slot.pBlock->Text(), text, static_cast<size_t>(length)) == 0)
        return slot.pBlock;
    slot.pBlock = Copy(text, length);
    slot.uHash = hash;
    return slot.pBlock;
}
