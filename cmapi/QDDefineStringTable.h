// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#pragma once

#include <vector>

#include "QDDefineLoader.h"
#include "QDXmlChars.h"

class CQDXmlTreeBuilder;

// CQDDefineStringTable: the texts of one XML record's string table, by id (0, 1, 2 ... in table
// order), while the record is read. An entry refers to its bytes in the image; what a document
// keeps of it is a copy in that document's memory, made once per entry: as a name, and as an
// attribute value (the plain text of the stored one).
class CQDDefineLoader::CQDDefineStringTable
{
public:
    using Block = CQDXmlChars::Block;

    explicit CQDDefineStringTable(const CQDDefineLoader* owner);
    // Enters the next text (its size bytes, up to a zero byte); a table already holding
    // kMaxTableEntries texts is a format error. The bytes must stay until the record is read.
    void Add(const unsigned char* text, int size);
    // The bytes and length of the id's text; an id not below the number of entries is a format
    // error.
    const char* GetText(unsigned short id, int* pLength);
    // The id's text in the builder's document, as a name; NULL for an empty text.
    const Block* GetName(unsigned short id, CQDXmlTreeBuilder& builder);
    // The plain value of the id's stored attribute value in the builder's document; NULL for empty.
    const Block* GetValue(unsigned short id, CQDXmlTreeBuilder& builder);
    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    // Room for count entries.
    void Reserve(int count) { m_Entries.reserve(static_cast<size_t>(count)); }

private:
    struct TEntry
    {
        const char* pText;
        int nSize;    // the entry's bytes
        int nLength;  // up to a zero byte; -1 until first needed
        bool bName;   // pName made
        bool bValue;  // pValue made
        const Block* pName;
        const Block* pValue;
    };
    TEntry& Entry(unsigned short id);
    static int Length(TEntry& entry);

    const CQDDefineLoader* m_pOwner;
    std::vector<TEntry> m_Entries;
};
