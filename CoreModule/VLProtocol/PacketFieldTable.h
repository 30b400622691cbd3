// CoreModule - core communication library
// CPacketFieldTable: the fields of a packet in their order, stored flat and found by name.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "VLProtocol/FieldData.h"

namespace vlq
{

class CPacketFieldTable
{
public:
    struct SEntry
    {
        // Name and value are made in place from what is given (moved or copied once).
        template <class TName, class TValue>
        SEntry(TName&& strName, uint32_t nHash, int32_t eType, TValue&& strValue, const std::string& strTypeName)
            : m_strName(std::forward<TName>(strName)), m_nHash(nHash),
              m_data(eType, std::forward<TValue>(strValue), strTypeName)
        {
        }

        std::string m_strName;
        uint32_t m_nHash = 0;
        CFieldData m_data;
    };

    // The hash of a field name that the table keys its index with.
    static uint32_t Hash(const std::string& strName)
    {
        // Names are short and differ mostly in their first and last characters (numbered
        // instances, children after a ".", object identifiers): the length and up to 8 bytes
        // from each end and from the middle, mixed.
        const char* p = strName.data();
        const size_t n = strName.size();
        uint64_t nFirst = 0;
        uint64_t nLast = 0;
        if (n >= 8)
        {
            uint64_t nMiddle = 0;
            std::memcpy(&nFirst, p, 8);
            std::memcpy(&nMiddle, p + (n - 8) / 2, 8);
            std::memcpy(&nLast, p + n - 8, 8);
            nFirst ^= nMiddle * 0xC2B2AE3D27D4EB4Full;
        }
        else if (n >= 4)
        {
            uint32_t nHead = 0;
            uint32_t nTail = 0;
            std::memcpy(&nHead, p, 4);
            std::memcpy(&nTail, p + n - 4, 4);
            nFirst = (static_cast<uint64_t>(nHead) << 32) | nTail;
        }
        else
            for (size_t i = 0; i < n; ++i)
                nFirst = (nFirst << 8) | static_cast<unsigned char>(p[i]);
        uint64_t nMixed = (nFirst ^ (nLast * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
        nMixed ^= nMixed >> 29;
        return static_cast<uint32_t>(nMixed ^ (nMixed >> 32));
    }

    size_t Size() const { return m_vecEntries.size(); }
    const std::vector<SEntry>& Entries() const { return m_vecEntries; }

    // The record of the name, or null. Valid until the next Add, Erase or Reserve.
    const CFieldData* Find(const std::string& strName) const
    {
        const size_t nPosition = Position(strName, Hash(strName));
        return nPosition == kNone ? nullptr : &m_vecEntries[nPosition].m_data;
    }
    CFieldData* Find(const std::string& strName)
    {
        const size_t nPosition = Position(strName, Hash(strName));
        return nPosition == kNone ? nullptr : &m_vecEntries[nPosition].m_data;
    }
    // The record at nPosition of the order when it has that name, else null. Valid as Find's.
    CFieldData* At(size_t nPosition, const std::string& strName)
    {
        return nPosition < m_vecEntries.size() && m_vecEntries[nPosition].m_strName == strName
                   ? &m_vecEntries[nPosition].m_data
                   : nullptr;
    }
    // Adds a field at the end: false when the name is there already (nothing changes then).
    bool Add(const std::string& strName, int32_t eType, std::string_view strValue, const std::string& strTypeName);
    // The same, taking the name and the value over (left as they were when the answer is false).
    bool Add(std::string&& strName, int32_t eType, std::string&& strValue, const std::string& strTypeName);
    // The record added last; the table must not be empty. Valid until the next Add, Erase or Reserve.
    CFieldData& Last() { return m_vecEntries.back().m_data; }
    // Removes the field of the name: false when it is not there.
    bool Erase(const std::string& strName);
    void Reserve(size_t nCount);
    void Clear();

private:
    template <class TName, class TValue>
    bool AddEntry(TName&& name, int32_t eType, TValue&& value, const std::string& strTypeName);
    // The position of the name in m_vecEntries, or kNone.
    size_t Position(const std::string& strName, uint32_t nHash) const
    {
        if (m_vecSlots.empty())
            return kNone;
        const size_t nMask = m_vecSlots.size() - 1;
        for (size_t nSlot = nHash & nMask;; nSlot = (nSlot + 1) & nMask)
        {
            const uint32_t nEntry = m_vecSlots[nSlot];
            if (nEntry == 0)
                return kNone;
            const SEntry& entry = m_vecEntries[nEntry - 1];
            if (entry.m_nHash == nHash && entry.m_strName == strName)
                return nEntry - 1;
        }
    }
    // Fills m_vecSlots, at its present size, with the entries' positions.
    void Reindex();
    void IndexEntry(size_t nPosition);

    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Slots of the first index: room for the fields of most packets.
    static constexpr size_t kFirstSlots = 64;

    std::vector<SEntry> m_vecEntries;
    // Open-addressed positions + 1 (0: empty slot) keyed by the entries' hashes, a power of two in
    // size and at least twice the entries; empty while the table is.
    std::vector<uint32_t> m_vecSlots;
};

// A hasher of field names for the standard containers.
struct SFieldNameHash
{
    size_t operator()(const std::string& strName) const { return CPacketFieldTable::Hash(strName); }
};

} // namespace vlq
