// QDStdShare - base library
// TQDStringIndex: an index from byte-string names to values in one open-addressed table.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// TQDStringIndex: names compared byte by byte (case-sensitive, any bytes), each held once with
// its value. The entries lie in one array and the table refers to them by position, so adding
// a name allocates only when the array or the table grows; names of up to 15 bytes need no
// block of their own. Erasing moves the last entry into the gap: the entries' order is not the
// order they were added in. A pointer to a value stays valid until the next Insert or Erase.
// No lock: the owner guards the index.
template <class TValue>
class TQDStringIndex
{
public:
    struct TEntry
    {
        TEntry(std::string_view name, uint64_t hash) : strName(name), value(), nHash(hash) {}

        std::string strName;
        TValue value;
        uint64_t nHash;
    };

    // The value stored under the name, or null.
    TValue* Find(std::string_view name) { return const_cast<TValue*>(std::as_const(*this).Find(name)); }
    const TValue* Find(std::string_view name) const
    {
        const size_t nSlot = FindSlot(name, Hash(name));
        return nSlot == kNone ? nullptr : &m_Entries[m_Slots[nSlot] - 1].value;
    }
    // The value under the name and true when the name was new (its value then default-made). On a
    // failure to allocate nothing changes.
    std::pair<TValue*, bool> Insert(std::string_view name)
    {
        const uint64_t nHash = Hash(name);
        const size_t nFound = FindSlot(name, nHash);
        if (nFound != kNone)
            return {&m_Entries[m_Slots[nFound] - 1].value, false};
        if ((m_Entries.size() + 1) * 2 > m_Slots.size())
            Grow(m_Slots.empty() ? kFirstSlots : m_Slots.size() * 2);
        m_Entries.emplace_back(name, nHash);
        size_t nSlot = Home(nHash);
        while (m_Slots[nSlot] != 0)
            nSlot = Next(nSlot);
        m_Slots[nSlot] = static_cast<uint32_t>(m_Entries.size());
        return {&m_Entries.back().value, true};
    }
    // Removes the name; false when it is not held.
    bool Erase(std::string_view name)
    {
        size_t nSlot = FindSlot(name, Hash(name));
        if (nSlot == kNone)
            return false;
        const size_t nEntry = m_Slots[nSlot] - 1;
        // Backward shift: the entries probed past the freed slot move up, so no lookup stops early.
        for (size_t nNext = Next(nSlot); m_Slots[nNext] != 0; nNext = Next(nNext))
        {
            const size_t nHome = Home(m_Entries[m_Slots[nNext] - 1].nHash);
            if (Distance(nHome, nNext) >= Distance(nSlot, nNext))
            {
                m_Slots[nSlot] = m_Slots[nNext];
                nSlot = nNext;
            }
        }
        m_Slots[nSlot] = 0;
        const size_t nLast = m_Entries.size() - 1;
        if (nEntry != nLast)
        {
            m_Slots[SlotOfEntry(nLast)] = static_cast<uint32_t>(nEntry + 1);
            m_Entries[nEntry] = std::move(m_Entries[nLast]);
        }
        m_Entries.pop_back();
        return true;
    }
    // Makes room for that many names in all, so adding up to them does not grow the index.
    void Reserve(size_t nCount)
    {
        size_t nSlots = m_Slots.empty() ? kFirstSlots : m_Slots.size();
        while (nCount * 2 > nSlots)
            nSlots *= 2;
        if (nSlots > m_Slots.size())
            Grow(nSlots);
    }
    void Clear()
    {
        m_Entries.clear();
        m_Slots.clear();
    }
    size_t GetCount() const { return m_Entries.size(); }
    // Every name with its value, in no particular order.
    const std::vector<TEntry>& GetEntries() const { return m_Entries; }

    // The bytes a zero-terminated name stands for (NULL as the empty name).
    static std::string_view NameOf(const char* szName)
    {
        return szName != nullptr ? std::string_view(szName) : std::string_view();
    }

    // The hash of a name: 8 bytes at a time, mixed by multiplication, every bit of the name
    // reaching the low bits that pick a slot.
    static uint64_t Hash(std::string_view name)
    {
        constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        constexpr uint64_t kFinal = 0xFF51AFD7ED558CCDull;
        const char* p = name.data();
        size_t n = name.size();
        uint64_t h = n * kMultiplier;
        for (; n >= 8; n -= 8, p += 8)
        {
            uint64_t word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * kMultiplier;
            h ^= h >> 32;
        }
        if (n > 0)
        {
            uint64_t word = 0;
            std::memcpy(&word, p, n);
            h = (h ^ word) * kMultiplier;
        }
        h ^= h >> 33;
        h *= kFinal;
        return h ^ (h >> 33);
    }

private:
    static constexpr size_t kNone = ~size_t{0};
    static constexpr size_t kFirstSlots = 8;

    size_t Home(uint64_t nHash) const { return static_cast<size_t>(nHash) & (m_Slots.size() - 1); }
    size_t Next(size_t nSlot) const { return (nSlot + 1) & (m_Slots.size() - 1); }
    // Steps from slot nFrom forward to slot nTo.
    size_t Distance(size_t nFrom, size_t nTo) const { return (nTo - nFrom) & (m_Slots.size() - 1); }

    size_t FindSlot(std::string_view name, uint64_t nHash) const
    {
        if (m_Slots.empty())
            return kNone;
        for (size_t nSlot = Home(nHash); m_Slots[nSlot] != 0; nSlot = Next(nSlot))
        {
            const TEntry& entry = m_Entries[m_Slots[nSlot] - 1];
            if (entry.nHash == nHash && std::string_view(entry.strName) == name)
                return nSlot;
        }
        return kNone;
    }
    size_t SlotOfEntry(size_t nEntry) const
    {
        size_t nSlot = Home(m_Entries[nEntry].nHash);
        while (m_Slots[nSlot] != nEntry + 1)
            nSlot = Next(nSlot);
        return nSlot;
    }
    // A table of nSlots (a power of two, allocated before anything changes) and room for half as
    // many entries.
    void Grow(size_t nSlots)
    {
        std::vector<uint32_t> slots(nSlots, 0);
        m_Entries.reserve(slots.size() / 2);
        const size_t nMask = slots.size() - 1;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            size_t nSlot = static_cast<size_t>(m_Entries[i].nHash) & nMask;
            while (slots[nSlot] != 0)
                nSlot = (nSlot + 1) & nMask;
            slots[nSlot] = static_cast<uint32_t>(i + 1);
        }
        m_Slots.swap(slots);
    }

    std::vector<TEntry> m_Entries;
    // 0 for a free slot, else the position of its entry plus one.
    std::vector<uint32_t> m_Slots;
};
