// xml - XML documents
// QDXmlArena: CQDXmlArena, the memory a document gives the nodes it loads, released all at once.
#include "QDXmlArena.h"

#include <cstdlib>
#include <cstring>

#include "QDException.h"

CQDXmlArena::~CQDXmlArena() { Reset(); }

void CQDXmlArena::SizeFor(size_t documentBytes)
{
    // A loaded tree holds some two to five times its document's bytes.
    m_nFirstChunk = documentBytes > MAX_CHUNK_BYTES / 5 ? MAX_CHUNK_BYTES : documentBytes * 5;
    if (m_nFirstChunk < MIN_CHUNK_BYTES)
        m_nFirstChunk = MIN_CHUNK_BYTES;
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
