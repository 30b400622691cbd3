// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "QDDefineLoader.h"
#include "QDXmlChars.h"

class CQDXmlTreeBuilder;

// CQDDefineStringTable: the texts of one XML record's string table, by id (0, 1, 2 ... in table
// order), while the record is read. An entry refers to its bytes in the image; what a document
// keeps of it is a copy in that document's memory, made once per entry and use: as a name, and as
// an attribute value (the plain text of the stored one).
class CQDDefineLoader::CQDDefineStringTable
{
public:
    using Block = CQDXmlChars::Block;

    // The table of a record whose payload starts at base.
    CQDDefineStringTable(const CQDDefineLoader* owner, const unsigned char* base);
    // Enters the next text (its size bytes, up to a zero byte), which lies in the payload; a table
    // already holding kMaxTableEntries texts is a format error. The payload must stay until the
    // record is read.
    void Add(const unsigned char* text, int size)
    {
        if (m_nCount >= m_nRoom)
            Grow();
        m_pEntries[m_nCount++] = {static_cast<uint32_t>(text - m_pBase), static_cast<uint8_t>(size), kUnmade, -1, nullptr};
    }
    // The bytes and length of the id's text; an id not below the number of entries is a format
    // error.
    const char* GetText(unsigned short nId, int* pLength)
    {
        TEntry& entry = Entry(nId);
        *pLength = entry.nLength >= 0 ? entry.nLength : Length(entry);
        return Text(entry);
    }
    // The id's text in the builder's document, as a name; NULL for an empty text.
    const Block* GetName(unsigned short nId, CQDXmlTreeBuilder& builder)
    {
        TEntry& entry = Entry(nId);
        return entry.nMade == kName ? entry.pMade : MakeName(entry, builder);
    }
    // The plain value of the id's stored attribute value in the builder's document; NULL for empty.
    const Block* GetValue(unsigned short nId, CQDXmlTreeBuilder& builder)
    {
        TEntry& entry = Entry(nId);
        return entry.nMade == kValue ? entry.pMade : MakeValue(entry, builder);
    }
    int GetCount() const { return static_cast<int>(m_nCount); }
    // Room for count entries (no more than kMaxTableEntries).
    void Reserve(int count);

private:
    // What an entry's block is made for.
    enum : uint8_t
    {
        kUnmade,
        kName,
        kValue,
    };
    struct TEntry
    {
        uint32_t uOffset;     // of the text in the payload
        uint8_t nSize;        // the entry's bytes
        uint8_t nMade;        // what pMade is
        int16_t nLength;      // up to a zero byte; -1 until first needed
        const Block* pMade;   // the block made for the entry's first use
    };
    // The entry's block for the use, made by make(): kept in the entry for its first use, beside
    // the entries for the other one (writers never put one entry to both).
    template <class TMake>
    const Block* Made(TEntry& entry, uint8_t use, TMake make);
    TEntry& Entry(unsigned short nId)
    {
        if (nId >= m_nCount)
            m_pOwner->ThrowFormatError(__LINE__);
        return m_pEntries[nId];
    }
    const char* Text(const TEntry& entry) const { return reinterpret_cast<const char*>(m_pBase + entry.uOffset); }
    int Length(TEntry& entry);
    // More room for Add; a format error when kMaxTableEntries are there.
    void Grow();
    const Block* MakeName(TEntry& entry, CQDXmlTreeBuilder& builder);
    const Block* MakeValue(TEntry& entry, CQDXmlTreeBuilder& builder);

    const CQDDefineLoader* m_pOwner;
    const unsigned char* m_pBase;
    std::unique_ptr<TEntry[]> m_pEntries;  // the entries are the first m_nCount, the rest is room
    size_t m_nCount = 0;
    size_t m_nRoom = 0;
    std::unordered_map<size_t, const Block*> m_OtherUse;  // by entry index
};
