// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#include "QDDefineStringTable.h"

#include <cstring>

#include "QDXmlTreeBuilder.h"

CQDDefineLoader::CQDDefineStringTable::CQDDefineStringTable(const CQDDefineLoader* owner) : m_pOwner(owner) {}

void CQDDefineLoader::CQDDefineStringTable::Add(const unsigned char* text, int size)
{
    if (GetCount() >= kMaxTableEntries)
        m_pOwner->ThrowFormatError(__LINE__);
    m_Entries.push_back({reinterpret_cast<const char*>(text), size, -1, false, false, nullptr, nullptr});
}

CQDDefineLoader::CQDDefineStringTable::TEntry& CQDDefineLoader::CQDDefineStringTable::Entry(unsigned short id)
{
    if (id >= m_Entries.size())
        m_pOwner->ThrowFormatError(__LINE__);
    return m_Entries[id];
}

int CQDDefineLoader::CQDDefineStringTable::Length(TEntry& entry)
{
    if (entry.nLength < 0)
    {
        const void* zero = std::memchr(entry.pText, 0, static_cast<size_t>(entry.nSize));
        entry.nLength = zero == nullptr ? entry.nSize : static_cast<int>(static_cast<const char*>(zero) - entry.pText);
    }
    return entry.nLength;
}

const char* CQDDefineLoader::CQDDefineStringTable::GetText(unsigned short id, int* pLength)
{
    TEntry& entry = Entry(id);
    *pLength = Length(entry);
    return entry.pText;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::GetName(unsigned short id, CQDXmlTreeBuilder& builder)
{
    TEntry& entry = Entry(id);
    if (!entry.bName)
    {
        entry.pName = builder.Copy(entry.pText, Length(entry));
        entry.bName = true;
    }
    return entry.pName;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::GetValue(unsigned short id, CQDXmlTreeBuilder& builder)
{
    TEntry& entry = Entry(id);
    if (!entry.bValue)
    {
        // The plain text ends where the entry's text does, at a zero byte, or before.
        entry.pValue = PlainValue(reinterpret_cast<const unsigned char*>(entry.pText), entry.nSize, builder);
        entry.bValue = true;
    }
    return entry.pValue;
}
