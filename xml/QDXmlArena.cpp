// xml - XML documents
// QDXmlArena: CQDXmlArena, the memory a document gives the nodes it loads, released all at once.
#include "QDXmlArena.h"

#include <algorithm>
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

void CQDXmlArena::SizeFor(size_t documentBytes)
{
    // A loaded tree holds some two to five times its document's bytes; the names and short texts
    // of a document are some one in thirty of its bytes.
    m_nFirstChunk = documentBytes > MAX_CHUNK_BYTES / 5 ? MAX_CHUNK_BYTES : documentBytes * 5;
    if (m_nFirstChunk < MIN_CHUNK_BYTES)
        m_nFirstChunk = MIN_CHUNK_BYTES;
    m_nSharedSlots = MIN_SHARE_SLOTS;
    while (m_nSharedSlots < MAX_SHARE_SLOTS && static_cast<size_t>(m_nSharedSlots) * 32 < documentBytes)
        m_nSharedSlots *= 2;
}

void CQDXmlArena::EndSharing()
{
    std::free(m_pShared);
    m_pShared = nullptr;
    m_nSharedCopies = 0;
}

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
    m_nFirstChunk = FIRST_CHUNK_BYTES;
    EndSharing();
    m_nSharedSlots = FIRST_SHARE_SLOTS;
    m_bNodeMemory.store(false, std::memory_order_relaxed);
    m_uAttributeNames = 0;
}

void* CQDXmlArena::AllocateSlow(size_t bytes, size_t alignment)
{
    const size_t header = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                          alignof(std::max_align_t);
    if (bytes > SIZE_MAX / 2 || alignment > alignof(std::max_align_t))
        throw new EQDMemoryAllocException("QDStd", "QDXmlArena", __LINE__);
    // Chunks grow with the document, so that a large one needs few of them and a small one takes
    // little; the room left unused in the last one stays below MAX_CHUNK_BYTES.
    size_t size = m_nHeld == 0 ? m_nFirstChunk : m_nHeld;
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
    if (m_pShared == nullptr || (m_nSharedCopies >= m_nSharedSlots && m_nSharedSlots < MAX_SHARE_SLOTS))
        GrowShared();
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
    TSlot& slot = m_pShared[(hash >> 20) & static_cast<uint64_t>(m_nSharedSlots - 1)];
    if (slot.pBlock != nullptr && slot.uHash == hash && slot.pBlock->nLength == length &&
        std::memcmp(slot.pBlock->Text(), text, static_cast<size_t>(length)) == 0)
        return slot.pBlock;
    slot.pBlock = Copy(text, length);
    slot.uHash = hash;
    ++m_nSharedCopies;
    return slot.pBlock;
}

void CQDXmlArena::GrowShared()
{
    // The first table, or one four times as large that keeps the texts of the one before.
    const int slots = m_pShared == nullptr ? m_nSharedSlots : std::min(m_nSharedSlots * 4, MAX_SHARE_SLOTS);
    auto* table = static_cast<TSlot*>(std::calloc(static_cast<size_t>(slots), sizeof(TSlot)));
    if (table == nullptr)
        throw new EQDMemoryAllocException("QDStd", "QDXmlArena", __LINE__);
    if (m_pShared != nullptr)
    {
        for (int i = 0; i < m_nSharedSlots; ++i)
        {
            if (m_pShared[i].pBlock != nullptr)
                table[(m_pShared[i].uHash >> 20) & static_cast<uint64_t>(slots - 1)] = m_pShared[i];
        }
        std::free(m_pShared);
    }
    m_pShared = table;
    m_nSharedSlots = slots;
    m_nSharedCopies = 0;
}
