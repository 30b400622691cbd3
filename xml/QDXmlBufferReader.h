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
// error into the very same tree (in UTF-8: the caller converts another encoding first, as that
// parser converts it), and of those it leaves aside what is rare: texts long enough to be cut into
// chunks, CR in attribute values, an unterminated reference, names with more than one ":" in an
// element, an end mark before the end. Read then returns false, the builder
// holds part of a tree, and the caller reads the document again with the PXP parser, which gives
// every error and every special case its exact result. Namespaces are followed only as far as the
// tree needs them: a prefix must be declared in scope where the PXP parser would look it up, and
// the declarations of a start tag come first among its attributes, as the loader stores them; a
// document type is skipped as that parser skips it.
class CQDXmlBufferReader
{
public:
    CQDXmlBufferReader(CQDXmlTreeBuilder& builder, const PXP_Limits& limits) : m_Builder(builder), m_Limits(limits) {}
    CQDXmlBufferReader(const CQDXmlBufferReader&) = delete;
    CQDXmlBufferReader& operator=(const CQDXmlBufferReader&) = delete;

    // data[0..length) is the whole input, its last byte the end-of-input mark 0x1A, and data[length]
    // a zero byte; kind is the encoding the input was converted from (PXP_ENCODING_UTF8: the input
    // as it was read, a byte-order mark included), whose names its declaration may give. True: the
    // whole tree is built (Finish is left to the caller).
    bool Read(const char* data, size_t length, int kind = PXP_ENCODING_UTF8);
    // After a false Read of an input as it was read: the 8-bit encoding its declaration named
    // (Shift_JIS or EUC-JP; PXP_ENCODING_UTF8 when none), which the PXP parser turns to UTF-8 from
    // the byte after the encoding's closing quote, at GetSwitchOffset. Reading the input again, as
    // converted from there on, in that kind may then succeed.
    int GetSwitchKind() const { return m_nSwitchKind; }
    size_t GetSwitchOffset() const { return m_nSwitchOffset; }

    // After a true Read: whether the document began with a declaration, and its texts as written
    // (the encoding empty when absent).
    bool HasDeclaration() const { return m_bDeclaration; }
    const std::string& GetVersion() const { return m_strVersion; }
    const std::string& GetEncoding() const { return m_strEncoding; }
    bool HasEncoding() const { return m_bEncoding; }

private:
    using Block = CQDXmlChars::Block;

    bool ReadDeclaration();
    // Whether the declared encoding (m_strEncoding) agrees with the input, as the PXP parser tests
    // it; for an 8-bit Japanese encoding of an input as read, the switch is noted.
    bool AcceptEncoding();
    bool ReadDoctype();
    bool ReadStartTag();
    // The attribute at the cursor; *pNameUsed and *pValueUsed count the bytes of the start tag's
    // names and values so far, as the PXP parser's buffers hold them.
    bool ReadAttribute(int* pNameUsed, int* pValueUsed);
    // What an attribute name is to the namespaces (the PXP parser's reading of it).
    enum : int
    {
        NAME_PLAIN = 0,      // no prefix to look up ("xml:lang" among them)
        NAME_PREFIXED = 1,   // the bytes before its first ":" name a declared prefix
        NAME_DEFAULT = 2,    // "xmlns"
        NAME_NAMESPACE = 3,  // "xmlns:" and a prefix
    };
    // The kind of the name of length bytes whose first ":" is at colon (-1: none); -1 for a name
    // the PXP parser refuses.
    static int NameKind(const char* name, int length, int colon);
    // A declaration in scope: the prefix's bytes (none for the default namespace).
    struct TPrefix
    {
        const char* pText;
        int nLength;
    };
    // Whether the prefix is declared in scope.
    bool IsDeclared(const char* prefix, int length) const;
    // The element at the top of m_Open leaves: its declarations go out of scope.
    void CloseOpen();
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
    // A block for the bytes: of a short text, the one made for the same bytes lately when it is
    // still at hand (names, layout text and common values repeat all through a document), else a
    // copy. Inlined: each caller then has branches of its own (names are nearly always met lately,
    // values often not).
    QD_ALWAYS_INLINE const Block* Share(const char* text, int length)
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        const auto at = reinterpret_cast<uintptr_t>(text);
        if (length <= 0 || length > RECENT_BYTES || at < reinterpret_cast<uintptr_t>(m_pBegin) ||
            at + RECENT_BYTES > reinterpret_cast<uintptr_t>(m_pBufferEnd))
            return ShareOther(text, length);
        // Whole words from the buffer, the bytes past the length masked off (without a branch:
        // lengths vary from one call to the next).
        std::memcpy(&head, text, 8);
        std::memcpy(&tail, text + 8, 8);
        head &= g_RecentMasks.uHead[length];
        tail &= g_RecentMasks.uTail[length];
        TRecent& slot = RecentSlot(head, tail, length);
        if (slot.nLength == length && slot.uHead == head && slot.uTail == tail)
            return slot.pBlock;
        return Remember(slot, head, tail, length);
    }
    // Share for bytes outside the buffer (or near its end), and of other lengths.
    const Block* ShareOther(const char* text, int length);

    CQDXmlTreeBuilder& m_Builder;
    const PXP_Limits m_Limits;
    const char* m_pCur = nullptr;
    const char* m_pEnd = nullptr;  // the end-of-input mark
    int m_nState = 0;              // 0 before the root element, 1 inside it, 2 after it
    // The names of the open elements, each with the namespace declarations its start tag made.
    struct TOpenName
    {
        const Block* pName;
        int nDeclarations;
    };
    std::vector<TOpenName> m_Open;
    // The namespace declarations in scope, outermost first; the prefixes the current start tag
    // uses on its attributes, looked up once the tag is complete.
    std::vector<TPrefix> m_Namespaces;
    std::vector<TPrefix> m_TagPrefixes;
    bool m_bDoctype = false;
    std::vector<char> m_Scratch;
    const char* m_pBegin = nullptr;
    const char* m_pBufferEnd = nullptr;  // the zero byte after the input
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
    // A copy of the text given as its words (Share), kept in the slot.
    const Block* Remember(TRecent& slot, uint64_t head, uint64_t tail, int length);
    TRecent m_Recent[RECENT_SLOTS] = {};
    int m_nKind = PXP_ENCODING_UTF8;
    bool m_bByteOrderMark = false;
    int m_nSwitchKind = PXP_ENCODING_UTF8;
    size_t m_nSwitchOffset = 0;
    bool m_bDeclaration = false;
    bool m_bEncoding = false;
    std::string m_strVersion;
    std::string m_strEncoding;
};
