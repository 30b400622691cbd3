// xml - XML documents
// QDXmlArena: CQDXmlArena, the memory a document gives the nodes it loads, released all at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "QDXmlChars.h"

// Bump allocation in chunks that grow with what the arena holds, the first one sized from the
// document when the loader knows its size (SizeFor). The loader places its nodes, their lists and
// their texts here.
// Nodes placed here are destroyed by their Release like any other node; their memory returns only
// with Reset or the arena's end, which the document does after it has destroyed all its nodes, or
// at once, without destroying them, while none of them holds memory other than the arena's.
class CQDXmlArena
{
public:
    CQDXmlArena() = default;
    CQDXmlArena(const CQDXmlArena&) = delete;
    CQDXmlArena& operator=(const CQDXmlArena&) = delete;
    ~CQDXmlArena();

    // Memory exhaustion raises EQDMemoryAllocException.
    void* Allocate(size_t bytes, size_t alignment = alignof(std::max_align_t))
    {
        const uintptr_t cur = reinterpret_cast<uintptr_t>(m_pCur);
        const uintptr_t aligned = (cur + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
        if (m_pCur != nullptr && aligned + bytes <= reinterpret_cast<uintptr_t>(m_pEnd))
        {
            m_pCur = reinterpret_cast<char*>(aligned + bytes);
            return reinterpret_cast<void*>(aligned);
        }
        return AllocateSlow(bytes, alignment);
    }
    template <class T>
    T* AllocateArray(int count)
    {
        return static_cast<T*>(Allocate(sizeof(T) * static_cast<size_t>(count), alignof(T)));
    }
    // A block holding a copy of the bytes.
    const CQDXmlChars::Block* Copy(const char* text, int length)
    {
        const CQDXmlChars::Block* block = nullptr;
        std::memcpy(MakeBlock(length, &block), text, static_cast<size_t>(length));
        return block;
    }
    // A block holding the bytes of a text of up to 16 given as two words (its first 8 bytes and the
    // next 8, zero past the length): written whole when the chunk has the room past the block.
    const CQDXmlChars::Block* CopyWords(uint64_t head, uint64_t tail, int length)
    {
        const CQDXmlChars::Block* block = nullptr;
        char* out = MakeBlock(length, &block);
        if (m_pEnd - out >= 16)
        {
            // Bytes past the block's zero byte lie in room not handed out yet.
            std::memcpy(out, &head, 8);
            std::memcpy(out + 8, &tail, 8);
            out[length] = 0;
        }
        else
        {
            char bytes[16];
            std::memcpy(bytes, &head, 8);
            std::memcpy(bytes + 8, &tail, 8);
            std::memcpy(out, bytes, static_cast<size_t>(length));
        }
        return block;
    }
    // A block of length bytes (and the zero byte after them, already written) for the caller to
    // fill; the text starts at the returned pointer.
    char* MakeBlock(int length, const CQDXmlChars::Block** pBlock)
    {
        auto* block = static_cast<CQDXmlChars::Block*>(
            Allocate(sizeof(CQDXmlChars::Block) + static_cast<size_t>(length) + 1, alignof(CQDXmlChars::Block)));
        block->nLength = length;
        char* out = reinterpret_cast<char*>(block + 1);
        out[length] = 0;
        *pBlock = block;
        return out;
    }
    // The loader is about to place a document of that many bytes: the first chunk is sized from
    // it. Before the first allocation after construction or Reset.
    void SizeFor(size_t documentBytes);
    // Gives every chunk back; blocks and nodes handed out before are gone.
    void Reset();
    // A node placed here took memory of its own, or a node not placed here joined the tree: the
    // nodes must be destroyed one by one. Until Reset; readers of one tree on several threads may
    // say so at once.
    void NoteNodeMemory()
    {
        if (!m_bNodeMemory.load(std::memory_order_relaxed))
            m_bNodeMemory.store(true, std::memory_order_relaxed);
    }
    bool HasNodeMemory() const { return m_bNodeMemory.load(std::memory_order_relaxed); }
    // The bit of an attribute name (length bytes, then a zero byte) in the summary of the names
    // stored here (NoteAttributeName), by its length and first byte.
    static uint64_t AttributeNameBit(const char* name, int length)
    {
        const auto first = static_cast<unsigned char>(name[0]);
        return uint64_t{1} << ((static_cast<unsigned>(length) * 8 + first) & 63);
    }
    // The loader stored an attribute of the name with that bit (until Reset), or is about to store
    // attributes it gives no bits for (for good: a loader may go on storing them after a Reset).
    void NoteAttributeName(uint64_t bit) { m_uAttributeNames |= bit; }
    void NoteUnnamedAttributes() { m_bUnnamedAttributes = true; }
    // Whether a node placed here may carry an attribute of the name (length bytes): false only while
    // no node took memory of its own (HasNodeMemory) and every attribute stored had its bit noted,
    // none of them that name's.
    bool MayHoldAttribute(const char* name, int length) const
    {
        return m_bUnnamedAttributes || HasNodeMemory() || (m_uAttributeNames & AttributeNameBit(name, length)) != 0;
    }
    // Bytes of the chunks held.
    size_t GetSize() const { return m_nHeld; }

private:
    struct Chunk
    {
        Chunk* pNext;
        size_t nSize;
    };
    // Chunks: the first one of FIRST_CHUNK_BYTES unless SizeFor says otherwise, each further one
    // as large as all before it, up to MAX_CHUNK_BYTES.
    static constexpr size_t MIN_CHUNK_BYTES = 1024;
    static constexpr size_t FIRST_CHUNK_BYTES = 4 * 1024;
    static constexpr size_t MAX_CHUNK_BYTES = 64 * 1024;

    void* AllocateSlow(size_t bytes, size_t alignment);

    Chunk* m_pChunks = nullptr;
    char* m_pCur = nullptr;
    char* m_pEnd = nullptr;
    size_t m_nHeld = 0;
    size_t m_nFirstChunk = FIRST_CHUNK_BYTES;
    std::atomic<bool> m_bNodeMemory{false};
    uint64_t m_uAttributeNames = 0;
    bool m_bUnnamedAttributes = false;
};
