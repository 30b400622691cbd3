// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#include "QDDefineStringTable.h"

#include <cstring>

#include "QDXmlTreeBuilder.h"

const CQDXmlChars::Block CQDDefineLoader::CQDDefineStringTable::s_Unmade = {0};

CQDDefineLoader::CQDDefineStringTable::CQDDefineStringTable(const CQDDefineLoader* owner, const unsigned char* base)
    : m_pOwner(owner), m_pBase(base)
{
}

void CQDDefineLoader::CQDDefineStringTable::Reserve(int count)
{
    const size_t room = static_cast<size_t>(count < kMaxTableEntries ? count : kMaxTableEntries);
    if (room <= m_nRoom)
        return;
    std::unique_ptr<TEntry[]> entries(new TEntry[room]);
    if (m_nCount > 0)
        std::memcpy(static_cast<void*>(entries.get()), m_pEntries.get(), sizeof(TEntry) * m_nCount);
    m_pEntries = std::move(entries);
    m_nRoom = room;
}

void CQDDefineLoader::CQDDefineStringTable::Grow()
{
    if (m_nCount >= static_cast<size_t>(kMaxTableEntries))
        m_pOwner->ThrowFormatError(__LINE__);
    Reserve(static_cast<int>(m_nRoom == 0 ? 64 : m_nRoom * 2));
}

int CQDDefineLoader::CQDDefineStringTable::Length(TEntry& entry)
{
    const char* text = Text(entry);
    const void* zero = std::memchr(text, 0, entry.nSize);
    entry.nLength = static_cast<int16_t>(zero == nullptr ? entry.nSize : static_cast<const char*>(zero) - text);
    return entry.nLength;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::MakeName(TEntry& entry, CQDXmlTreeBuilder& builder)
{
    const int length = entry.nLength >= 0 ? entry.nLength : Length(entry);
    entry.pName = builder.Copy(Text(entry), length);
    return entry.pName;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::MakeValue(TEntry& entry, CQDXmlTreeBuilder& builder)
{
    // The plain text ends where the entry's text does, at a zero byte, or before.
    entry.pValue = PlainValue(reinterpret_cast<const unsigned char*>(Text(entry)), entry.nSize, builder);
    return entry.pValue;
}
