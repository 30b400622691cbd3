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
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    const int length = zero == nullptr ? size : static_cast<int>(static_cast<const unsigned char*>(zero) - text);
    m_Entries.push_back({reinterpret_cast<const char*>(text), length, false, false, nullptr, nullptr});
}

CQDDefineLoader::CQDDefineStringTable::TEntry& CQDDefineLoader::CQDDefineStringTable::Entry(unsigned short id)
{
    if (id >= m_Entries.size())
        m_pOwner->ThrowFormatError(__LINE__);
    return m_Entries[id];
}

const char* CQDDefineLoader::CQDDefineStringTable::GetText(unsigned short id, int* pLength) const
{
    if (id >= m_Entries.size())
        m_pOwner->ThrowFormatError(__LINE__);
    *pLength = m_Entries[id].nLength;
    return m_Entries[id].pText;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::GetName(unsigned short id, CQDXmlTreeBuilder& builder)
{
    TEntry& entry = Entry(id);
    if (!entry.bName)
    {
        entry.pName = builder.Copy(entry.pText, entry.nLength);
        entry.bName = true;
    }
    return entry.pName;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::GetValue(unsigned short id, CQDXmlTreeBuilder& builder)
{
    TEntry& entry = Entry(id);
    if (!entry.bValue)
    {
        entry.pValue = PlainValue(reinterpret_cast<const unsigned char*>(entry.pText), entry.nLength, builder);
        entry.bValue = true;
    }
    return entry.pValue;
}
