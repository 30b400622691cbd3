// xml - XML documents
// QDXmlBufferReader: CQDXmlBufferReader, the loader's reader of a whole UTF-8 document held in one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PXP_Parser.h"
#include "QDCompiler.h"
#include "QDXmlChars.h"

class CQDXmlTreeBuilder;

// For each length up to 16: the bits of the first and of the second 8 bytes that belong to a text
// of that length.
struct TQDXmlRecentMasks
{
    uint64_t uHead[17] = {};
    uint64_t uTail[17] = {};
    constexpr TQDXmlRecentMasks()
    {
        for (int length = 0; length <= 16; ++length)
        {
            for (int i = 0; i < length; ++i)
            {
                if (i < 8)
                    uHead[length] |= uint64_t{0xFF} << (8 * i);
                else
                    uTail[length] |= uint64_t{0xFF} << (8 * (i - 8));
            }
        }
    }
};
inline constexpr TQDXmlRecentMasks g_RecentMasks;

// Scans the buffer in place and builds the tree as it goes: names and plain texts go to the builder
// straight from the buffer, and only a text or value holding a reference, a CR or a tab/LF is
// rewritten (into a buffer of the reader's own; the document's bytes stay as they were).
//
// It takes the documents that the PXP parser, given the same bytes and limits, reads without an
// error into the very same tree, and of those it leaves aside what is rare: namespaces and other
// names with ":", a document type, encodings other than UTF-8, texts long enough to be cut into
// chunks, CR in attribute values, an unterminated reference. Read then returns false, the builder
// holds part of a tree, and the caller reads the document again with the PXP parser, which gives
// every error and every special case its exact result.
class CQDXmlBufferReader
{
public:
    CQDXmlBufferReader(CQDXmlTreeBuilder& builder, const PXP_Limits& limits) : m_Builder(builder), m_Limits(limits) {}
    CQDXmlBufferReader(const CQDXmlBufferReader&) = delete;
    CQDXmlBufferReader& operator=(const CQDXmlBufferReader&) = delete;

    // data[0..length) is the whole input, its last byte the end-of-input mark 0x1A, and data[length]
    // a zero byte. True: the whole tree is built (Finish is left to the caller).
    bool Read(const char* data, size_t length);

    // After a true Read: whether the document began with a declaration, and its texts as written
    // (the encoding empty when absent).
    bool HasDeclaration() const { return m_bDeclaration; }
    const std::string& GetVersion() const { return m_strVersion; }
    const std::string& GetEncoding() const { return m_strEncoding; }
    bool HasEncoding() const { return m_bEncoding; }

private:
    using Block = CQDXmlChars::Block;

    // Checks the input (UTF-8 throughout, the mark only at its end) a block at a time from where
    // the check stands up to past "to": the block the reader goes on with is then at hand in the
    // cache. False when the input is not such, and the document is then left to the PXP parser.
    bool CheckAhead(const char* to);
    bool ReadDeclaration();
    bool ReadStartTag();
    struct TShape;
    // The attribute at the cursor; shape holds the names of the element's last start tag of the
    // same name, and index is the attribute's place. *pKnown turns false with the first name that
    // is not the one kept for its place.
    bool ReadAttribute(int* pNameUsed, int* pValueUsed, TShape& shape, int index, bool* pKnown);
    // The names kept for an element are those of one start tag, which had each once: while all of
    // a start tag's names so far are those (bKnown), a new one needs no look among the others.
    bool AddAttribute(const Block* name, const Block* value, bool bKnown);
    bool ReadEndTag();
    bool ReadText();
    bool ReadComment();
    // Moves past the first "close" (of length 2 or 3) from the cursor on; false when there is none.
    bool SkipPast(const char* close, size_t closeLength, const char** pStart);
    // A reference at the cursor ("&") decoded at *pOut, which moves past the bytes written (no
    // more than the reference's own); false when declined.
    bool DecodeReference(char forbidden, char** pOut);
    // Room of at least that many bytes for a rewritten text or value.
    char* Scratch(size_t bytes);
    // Copies a run of the input, or of the scratch buffer's start, to the scratch buffer.
    void CopyRun(char* out, const char* from, size_t bytes) const;
    void SkipWhitespace();
    // "=" and the opening quote, spaces around the "=" allowed: the quote, or 0 when they are not there.
    char ReadEquals();
    // The builder's shared block for the bytes; short ones are looked up first among those met
    // lately (names, layout text and common values repeat all through a document). With bValue, a
    // short text not met lately is copied without a look among all the document's shared texts:
    // values are mostly unique where they are not recent (addresses, serial numbers).
    // Inlined: each caller then has branches of its own (names are nearly always met lately,
    // values often not).
    QD_ALWAYS_INLINE const Block* Share(const char* text, int length, bool bValue = false)
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        const auto at = reinterpret_cast<uintptr_t>(text);
        if (length <= 0 || length > RECENT_BYTES || at < reinterpret_cast<uintptr_t>(m_pBegin) ||
            at + RECENT_BYTES > reinterpret_cast<uintptr_t>(m_pBufferEnd))
            return ShareOther(text, length, bValue);
        // Whole words from the buffer, the bytes past the length masked off (without a branch:
        // lengths vary from one call to the next).
        std::memcpy(&head, text, 8);
        std::memcpy(&tail, text + 8, 8);
        head &= g_RecentMasks.uHead[length];
        tail &= g_RecentMasks.uTail[length];
        return ShareWords(head, tail, text, length, bValue);
    }
    // Share of a text of 1 to RECENT_BYTES bytes given also as its words (LoadWords).
    QD_ALWAYS_INLINE const Block* ShareWords(uint64_t head, uint64_t tail, const char* text, int length,
                                              bool bValue)
    {
        TRecent& slot = RecentSlot(head, tail, length);
        if (slot.nLength == length && slot.uHead == head && slot.uTail == tail)
            return slot.pBlock;
        return Remember(slot, head, tail, text, length, bValue);
    }
    // Whether the length bytes at text (which has RECENT_BYTES bytes in the buffer) are those of
    // the words (LoadWords).
    static bool HasWords(const char* text, int length, uint64_t head, uint64_t tail)
    {
        uint64_t first = 0;
        uint64_t second = 0;
        std::memcpy(&first, text, 8);
        std::memcpy(&second, text + 8, 8);
        return (first & g_RecentMasks.uHead[length]) == head && (second & g_RecentMasks.uTail[length]) == tail;
    }
    // The first RECENT_BYTES bytes from text on, zero past the length (which is at most RECENT_BYTES).
    void LoadWords(const char* text, int length, uint64_t* pHead, uint64_t* pTail) const
    {
        const auto at = reinterpret_cast<uintptr_t>(text);
        if (at >= reinterpret_cast<uintptr_t>(m_pBegin) && at + RECENT_BYTES <= reinterpret_cast<uintptr_t>(m_pBufferEnd))
        {
            std::memcpy(pHead, text, 8);
            std::memcpy(pTail, text + 8, 8);
        }
        else
        {
            char bytes[RECENT_BYTES] = {};
            std::memcpy(bytes, text, static_cast<size_t>(length));
            std::memcpy(pHead, bytes, 8);
            std::memcpy(pTail, bytes + 8, 8);
        }
        *pHead &= g_RecentMasks.uHead[length];
        *pTail &= g_RecentMasks.uTail[length];
    }
    // Share for bytes outside the buffer (or near its end), and of other lengths.
    const Block* ShareOther(const char* text, int length, bool bValue);
    // Short texts shared, long ones copied (the builder's Value).
    const Block* Value(const char* text, int length);

    CQDXmlTreeBuilder& m_Builder;
    const PXP_Limits m_Limits;
    const char* m_pCur = nullptr;
    const char* m_pEnd = nullptr;  // the end-of-input mark
    int m_nState = 0;              // 0 before the root element, 1 inside it, 2 after it
    // The names of the open elements; one of up to RECENT_BYTES also as the words Share compares,
    // which the end tag is compared with. With each its shape and the child elements so far.
    struct TOpenName
    {
        const Block* pName;
        uint64_t uHead;
        uint64_t uTail;
        TShape* pShape;
        int nChildren;
    };
    std::vector<TOpenName> m_Open;
    std::vector<char> m_Scratch;
    const char* m_pBegin = nullptr;
    const char* m_pBufferEnd = nullptr;  // the zero byte after the input
    // The input is checked before m_pChecked; its byte before that is m_ucCheckedLast.
    static constexpr size_t CHECK_BYTES = 32 * 1024;
    const char* m_pChecked = nullptr;
    unsigned char m_ucCheckedLast = 0;
    struct TRecent
    {
        uint64_t uHead;  // the first 8 bytes, zero past the length
        uint64_t uTail;  // bytes 8 to 15, zero past the length
        const Block* pBlock;
        int nLength;
    };
    static constexpr int RECENT_BYTES = 16;
    static constexpr int RECENT_SLOTS = 256;  // a power of two
    TRecent& RecentSlot(uint64_t head, uint64_t tail, int length)
    {
        uint64_t hash = (head ^ (tail * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
        hash ^= static_cast<uint64_t>(length) << 59;
        return m_Recent[(hash >> 40) & (RECENT_SLOTS - 1)];
    }
    // The builder's block (a copy with bValue), kept in the slot.
    const Block* Remember(TRecent& slot, uint64_t head, uint64_t tail, const char* text, int length, bool bValue);
    TRecent m_Recent[RECENT_SLOTS] = {};
    // The attribute names of the last start tag of an element name (direct-mapped by its block):
    // the same element mostly comes with the same attributes (and children), whose names are then
    // compared in place of being scanned and looked up.
    static constexpr int SHAPE_NAMES = 8;
    static constexpr int SHAPE_SLOTS = 64;  // a power of two
    struct TShape
    {
        const Block* pElement;
        int nCount;
        struct TName
        {
            uint64_t uHead;
            uint64_t uTail;
            const Block* pName;
            // The value it had, of 1 to RECENT_BYTES bytes (nValueLength 0: none kept).
            uint64_t uValueHead;
            uint64_t uValueTail;
            const Block* pValue;
            int nValueLength;
        } names[SHAPE_NAMES];
        // The names of the child elements of the element's last occurrence, in their order (the
        // first nChildren), kept as the attribute names are.
        int nChildren;
        struct TChild
        {
            uint64_t uHead;
            uint64_t uTail;
            const Block* pName;
        } children[SHAPE_NAMES];
    };
    TShape m_Shapes[SHAPE_SLOTS] = {};
    bool m_bDeclaration = false;
    bool m_bEncoding = false;
    std::string m_strVersion;
    std::string m_strEncoding;
};
