// xml - XML documents
// QDXmlChars: CQDXmlChars, the bytes of a node's name or value as the tree stores them.
#pragma once

#include <cstdint>
#include <cstring>

#include "QDString.h"

class IQDStream;

// UTF-8 bytes with their length behind one tagged pointer: either a block of its own on the heap,
// or a block shared from a document's arena (names and layout text a loaded document reuses), which
// lives as long as that document. Assigning always makes a block of its own; only the loader shares.
// The object may be moved by copying its bytes (it holds nothing that points at itself).
class CQDXmlChars
{
public:
    // A shared block: the length, then the bytes and a zero byte. Arena blocks are 4-byte aligned.
    struct Block
    {
        int32_t nLength;
        // text follows
        const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    };

    CQDXmlChars() = default;
    explicit CQDXmlChars(const char* text) { Assign(text); }
    CQDXmlChars(const CQDXmlChars&) = delete;
    CQDXmlChars& operator=(const CQDXmlChars&) = delete;
    ~CQDXmlChars() { Free(); }

    // A copy of its own; NULL empties. Memory exhaustion raises EQDMemoryAllocException.
    void Assign(const char* text);
    void Assign(const char* text, int length);
    void Assign(const CQDXmlChars& other) { Assign(other.GetText(), other.GetLength()); }
    // Refers to a block that outlives this object (the owner document's arena).
    void Share(const Block* block)
    {
        Free();
        m_uData = block == nullptr || block->nLength == 0 ? 0 : reinterpret_cast<uintptr_t>(block);
    }
    void Free()
    {
        if ((m_uData & OWNED) != 0)
            FreeOwned();
        m_uData = 0;
    }

    const char* GetText() const { return m_uData == 0 ? "" : GetBlock()->Text(); }
    int GetLength() const { return m_uData == 0 ? 0 : GetBlock()->nLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    // Whether the bytes are a shared block (or none): they then live as long as the document whose
    // arena holds them, whatever this object is given later.
    bool IsShared() const { return (m_uData & OWNED) == 0; }
    CQDString ToString() const { return CQDString(GetText(), GetLength(), QD_CHARSET_UTF8); }
    // Byte equality with a zero-terminated text (NULL equals nothing).
    bool Equals(const char* text) const
    {
        if (text == nullptr)
            return false;
        // Byte by byte, without measuring the text first: it ends at its first zero, which no byte of
        // these may meet first.
        const char* mine = GetText();
        const int length = GetLength();
        for (int i = 0; i < length; ++i)
        {
            if (text[i] == 0 || text[i] != mine[i])
                return false;
        }
        return text[length] == 0;
    }
    bool Equals(const char* text, int length) const
    {
        return GetLength() == length && (length == 0 || std::memcmp(GetText(), text, static_cast<size_t>(length)) == 0);
    }
    bool Equals(const CQDXmlChars& other) const { return Equals(other.GetText(), other.GetLength()); }
    // Writes the bytes (nothing for an empty text).
    void WriteTo(IQDStream* stream) const;

private:
    static constexpr uintptr_t OWNED = 1;
    void FreeOwned();
    const Block* GetBlock() const { return reinterpret_cast<const Block*>(m_uData & ~OWNED); }

    uintptr_t m_uData = 0;  // the block; the low bit marks a block of its own
};
