// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#include "QDDefineStringTable.h"

#include <cstring>

CQDDefineLoader::CQDDefineStringTable::CQDDefineStringTable(const CQDDefineLoader* owner) : m_pOwner(owner) {}

void CQDDefineLoader::CQDDefineStringTable::Add(const unsigned char* text, int size)
{
    if (GetCount() >= kMaxTableEntries)
        m_pOwner->ThrowFormatError(__LINE__);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
    const int length = zero == nullptr ? size : static_cast<int>(static_cast<const unsigned char*>(zero) - text);
    m_Texts.emplace_back(text, length);
}

const CQDString& CQDDefineLoader::CQDDefineStringTable::GetString(unsigned short id) const
{
    if (id >= m_Texts.size())
        m_pOwner->ThrowFormatError(__LINE__);
    return m_Texts[id];
}
