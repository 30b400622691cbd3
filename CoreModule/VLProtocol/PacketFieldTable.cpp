// CoreModule - core communication library
// CPacketFieldTable: the fields of a packet in their order, stored flat and found by name.
#include "VLProtocol/PacketFieldTable.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vlq
{

template <class TName, class TValue>
bool CPacketFieldTable::AddEntry(TName&& strName, int32_t eType, TValue&& strValue, const std::string& strTypeName)
{
    const uint32_t nHash = Hash(strName);
    // At most half the slots in use keeps the probe runs short; the larger index is made before the
    // entry goes in, so that a failed allocation leaves the table as it was.
    if ((m_vecEntries.size() + 1) * 2 > m_vecSlots.size())
    {
        if (Position(strName, nHash) != kNone)
            return false;
        size_t nSlots = std::max(kFirstSlots, m_vecSlots.size());
        while (nSlots < (m_vecEntries.size() + 1) * 4)
            nSlots *= 2;
        std::vector<uint32_t> vecSlots(nSlots, 0);
        m_vecSlots.swap(vecSlots);
        Reindex();
    }
    const size_t nMask = m_vecSlots.size() - 1;
    size_t nSlot = nHash & nMask;
    for (; m_vecSlots[nSlot] != 0; nSlot = (nSlot + 1) & nMask)
    {
        const SEntry& entry = m_vecEntries[m_vecSlots[nSlot] - 1];
        if (entry.m_nHash == nHash && entry.m_strName == strName)
            return false;
    }
    if (m_vecEntries.size() == m_vecEntries.capacity())
        m_vecEntries.reserve(std::max<size_t>(32, m_vecEntries.size() * 2));
    m_vecEntries.emplace_back(std::forward<TName>(strName), nHash, eType, std::forward<TValue>(strValue), strTypeName);
    m_vecSlots[nSlot] = static_cast<uint32_t>(m_vecEntries.size());
    return true;
}

bool CPacketFieldTable::Add(const std::string& strName, int32_t eType, std::string_view strValue,
                            const std::string& strTypeName)
{
    return AddEntry(strName, eType, strValue, strTypeName);
}

bool CPacketFieldTable::Add(std::string&& strName, int32_t eType, std::string&& strValue, const std::string& strTypeName)
{
    return AddEntry(std::move(strName), eType, std::move(strValue), strTypeName);
}

bool CPacketFieldTable::Erase(const std::string& strName)
{
    const size_t nPosition = Position(strName, Hash(strName));
    if (nPosition == kNone)
        return false;
    m_vecEntries.erase(m_vecEntries.begin() + static_cast<std::ptrdiff_t>(nPosition));
    // The positions after the erased one moved down; the index keeps its size.
    Reindex();
    return true;
}

void CPacketFieldTable::Reserve(size_t nCount)
{
    m_vecEntries.reserve(nCount);
}

void CPacketFieldTable::Clear()
{
    m_vecEntries.clear();
    m_vecSlots.clear();
}

void CPacketFieldTable::Reindex()
{
    std::fill(m_vecSlots.begin(), m_vecSlots.end(), 0);
    for (size_t i = 0; i < m_vecEntries.size(); ++i)
        IndexEntry(i);
}

void CPacketFieldTable::IndexEntry(size_t nPosition)
{
    const size_t nMask = m_vecSlots.size() - 1;
    size_t nSlot = m_vecEntries[nPosition].m_nHash & nMask;
    while (m_vecSlots[nSlot] != 0)
        nSlot = (nSlot + 1) & nMask;
    m_vecSlots[nSlot] = static_cast<uint32_t>(nPosition + 1);
}

} // namespace vlq
