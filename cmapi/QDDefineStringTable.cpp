// cmapi - module engine
// QDDefineStringTable: CQDDefineLoader::CQDDefineStringTable, the string table of one XML record.
#include "QDDefineStringTable.h"

#include <cstring>

#include "QDXmlTreeBuilder.h"

// Both pointers are kept, not owned, and must outlive the table. No entry room is taken until
// Reserve or the first Add.
CQDDefineLoader::CQDDefineStringTable::CQDDefineStringTable(const CQDDefineLoader* owner, const unsigned char* base)
    : m_pOwner(owner), m_pBase(base)
{
}

// Only ever enlarges. A count above kMaxTableEntries is cut to it without an error; the error
// comes from Grow, when an entry really exceeds the limit.
void CQDDefineLoader::CQDDefineStringTable::Reserve(int count)
{
    const size_t room = static_cast<size_t>(count < kMaxTableEntries ? count : kMaxTableEntries);
    if (room <= m_nRoom)
        return;
    std::unique_ptr<TEntry[]> entries(new TEntry[room]);
    // Only the first m_nCount entries have content; the rest of the new array stays unset until
    // Add fills it.
    if (m_nCount > 0)
        std::memcpy(static_cast<void*>(entries.get()), m_pEntries.get(), sizeof(TEntry) * m_nCount);
    m_pEntries = std::move(entries);
    m_nRoom = room;
}

// Room goes 64, 128, 256 and so on, cut to the limit by Reserve. The limit check comes first
// because Reserve would then add nothing and Add would write past the array.
void CQDDefineLoader::CQDDefineStringTable::Grow()
{
    if (m_nCount >= static_cast<size_t>(kMaxTableEntries))
        m_pOwner->ThrowFormatError(__LINE__);
    Reserve(static_cast<int>(m_nRoom == 0 ? 64 : m_nRoom * 2));
}

template <class TMake>
const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::Made(TEntry& entry, uint8_t use, TMake make)
{
    // Callers come here only if the entry is unmade or made for the other use. The second block is
    // kept by index and not by address, as growing moves the entries.
    if (entry.nMade == kUnmade)
    {
        // Marked as made only after make returns, so an exception leaves the entry unmade.
        entry.pMade = make();
        entry.nMade = use;
        return entry.pMade;
    }
    // An empty text has no block: making it again costs nothing.
    const Block*& other = m_OtherUse[static_cast<size_t>(&entry - m_pEntries.get())];
    if (other == nullptr)
        other = make();
    return other;
}

int CQDDefineLoader::CQDDefineStringTable::Length(TEntry& entry)
{
    const char* text = Text(entry);
    // The search is bounded by nSize because the text may have no zero byte: 5 bytes with a zero
    // at index 2 give 2, without one they give 5.
    const void* zero = std::memchr(text, 0, entry.nSize);
    entry.nLength = static_cast<int16_t>(zero == nullptr ? entry.nSize : static_cast<const char*>(zero) - text);
    return entry.nLength;
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::MakeName(TEntry& entry, CQDXmlTreeBuilder& builder)
{
    return Made(entry, kName, [&] { return builder.Copy(Text(entry), entry.nLength >= 0 ? entry.nLength : Length(entry)); });
}

const CQDXmlChars::Block* CQDDefineLoader::CQDDefineStringTable::MakeValue(TEntry& entry, CQDXmlTreeBuilder& builder)
{
    // The plain text ends where the entry's text does, at a zero byte, or before.
    return Made(entry, kValue, [&] { return PlainValue(reinterpret_cast<const unsigned char*>(Text(entry)), entry.nSize, builder); });
}
