// QDStdShare - base library
// TQDStringIndex: an index from byte-string names to values in one open-addressed table.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QDCompiler.h"

// TQDStringIndex: names compared byte by byte (case-sensitive, any bytes), each held once with
// its value. The entries lie in one array and the table refers to them by position, so adding
// a name allocates only when the array or the table grows; names of up to 15 bytes need no
// block of their own. Each slot of the table also holds 32 bits of its name's hash, so a probe
// reads an entry only where the hash agrees. Erasing moves the last entry into the gap: the
// entries' order is not the order they were added in. A pointer to a value stays valid until the
// next Insert or Erase. Names are often looked up in the order they were added (a layout names its
// items and texts in the order they were defined): once two lookups in a row found neighbouring
// entries, a lookup first tries the entry after the one found last, so such a run reads the entries
// one after the other and no slot. No lock: the owner guards the index; lookups alone may run on
// several threads at once.
template <class TValue>
class TQDStringIndex
{
public:
    struct TEntry
    {
        explicit TEntry(std::string_view name) : strName(name), value() {}

        std::string strName;
        TValue value;
    };

    // The value stored under the name, or null.
    TValue* Find(std::string_view name) { return const_cast<TValue*>(std::as_const(*this).Find(name)); }
    const TValue* Find(std::string_view name) const
    {
        const uint64_t nGuess = m_Guess.Get();
        const size_t nNext = static_cast<size_t>(nGuess >> 1);
        const bool bInOrder = (nGuess & 1) != 0;
        if (bInOrder && nNext < m_Entries.size() && SameName(m_Entries[nNext].strName, name))
            return Found(nNext, true);
        if (m_Slots.empty())
            return nullptr;
        const TSlot slot = m_Slots[ProbeSlot(name, SlotHash(name))];
        if (slot != 0)
            return Found(EntryOf(slot), EntryOf(slot) == nNext);
        if (bInOrder)
            m_Guess.Set(nGuess & ~uint64_t{1});
        return nullptr;
    }
    // The value under the name and true when the name was new (its value then default-made). On a
    // failure to allocate nothing changes.
    std::pair<TValue*, bool> Insert(std::string_view name)
    {
        const uint32_t nHash = SlotHash(name);
        size_t nSlot = 0;
        if (!m_Slots.empty())
        {
            nSlot = ProbeSlot(name, nHash);
            if (m_Slots[nSlot] != 0)
                return {&m_Entries[EntryOf(m_Slots[nSlot])].value, false};
        }
        if ((m_Entries.size() + 1) * 2 > m_Slots.size())
        {
            Grow(m_Slots.empty() ? kFirstSlots : m_Slots.size() * 2);
            nSlot = ProbeSlot(name, nHash);
        }
        m_Entries.emplace_back(name);
        m_Slots[nSlot] = MakeSlot(nHash, m_Entries.size() - 1);
        return {&m_Entries.back().value, true};
    }
    // Removes the name; false when it is not held.
    bool Erase(std::string_view name)
    {
        if (m_Slots.empty())
            return false;
        size_t nSlot = ProbeSlot(name, SlotHash(name));
        if (m_Slots[nSlot] == 0)
            return false;
        const size_t nEntry = EntryOf(m_Slots[nSlot]);
        // Backward shift: the entries probed past the freed slot move up, so no lookup stops early.
        for (size_t nNext = Next(nSlot); m_Slots[nNext] != 0; nNext = Next(nNext))
        {
            const size_t nHome = Home(HashOf(m_Slots[nNext]));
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
            const size_t nLastSlot = SlotOfEntry(nLast);
            m_Slots[nLastSlot] = MakeSlot(HashOf(m_Slots[nLastSlot]), nEntry);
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

    // The hash of a name: 8 bytes at a time (the last word overlapping the one before it), a
    // name under 8 bytes in one word, mixed by multiplication, every bit of the name reaching the
    // low bits that pick a slot. Every read has a fixed size, so no call is made.
    static uint64_t Hash(std::string_view name)
    {
        constexpr uint64_t kFinal = 0xFF51AFD7ED558CCDull;
        const char* p = name.data();
        const size_t n = name.size();
        uint64_t h = n * kMultiplier;
        if (n >= 8)
        {
            size_t i = 0;
            for (; i + 8 <= n; i += 8)
                h = Mix(h, Load<uint64_t>(p + i));
            if (i < n)
                h = Mix(h, Load<uint64_t>(p + n - 8));
        }
        else if (n >= 4)
            h = Mix(h, (static_cast<uint64_t>(Load<uint32_t>(p)) << 32) | Load<uint32_t>(p + n - 4));
        else if (n > 0)
            h = Mix(h, (static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
                           (static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
                           static_cast<unsigned char>(p[n - 1]));
        h ^= h >> 33;
        h *= kFinal;
        return h ^ (h >> 33);
    }

private:
    // A slot: 0 when free, else the low 32 bits of its name's hash above the entry's position + 1.
    using TSlot = uint64_t;
    static constexpr size_t kFirstSlots = 8;
    static constexpr int kHashShift = 32;
    static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

    template <class TWord>
    static TWord Load(const char* p)
    {
        TWord word;
        std::memcpy(&word, p, sizeof(word));
        return word;
    }
    static uint64_t Mix(uint64_t h, uint64_t word)
    {
        h = (h ^ word) * kMultiplier;
        return h ^ (h >> 32);
    }

    static uint32_t SlotHash(std::string_view name) { return static_cast<uint32_t>(Hash(name)); }
    static TSlot MakeSlot(uint32_t nHash, size_t nEntry)
    {
        return (static_cast<TSlot>(nHash) << kHashShift) | static_cast<uint32_t>(nEntry + 1);
    }
    static uint32_t HashOf(TSlot slot) { return static_cast<uint32_t>(slot >> kHashShift); }
    static size_t EntryOf(TSlot slot) { return static_cast<uint32_t>(slot) - 1; }
    // Whether two texts of n bytes are equal: names are mostly short, so those of up to 16 bytes
    // are compared in at most two overlapping words (or three bytes) without a call.
    static bool SameBytes(const char* a, const char* b, size_t n)
    {
        if (n >= 8 && n <= 16)
            return ((Load<uint64_t>(a) ^ Load<uint64_t>(b)) | (Load<uint64_t>(a + n - 8) ^ Load<uint64_t>(b + n - 8))) == 0;
        if (n >= 4 && n < 8)
            return ((Load<uint32_t>(a) ^ Load<uint32_t>(b)) | (Load<uint32_t>(a + n - 4) ^ Load<uint32_t>(b + n - 4))) == 0;
        if (n < 4)
            return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
        return std::memcmp(a, b, n) == 0;
    }
    static bool SameName(const std::string& strName, std::string_view name)
    {
        return strName.size() == name.size() && SameBytes(strName.data(), name.data(), name.size());
    }
    // Whether the slot holds the name of that hash; the entry is read only where the hash agrees.
    bool HoldsName(TSlot slot, uint32_t nHash, std::string_view name) const
    {
        return HashOf(slot) == nHash && SameName(m_Entries[EntryOf(slot)].strName, name);
    }
    // The value of the entry a lookup found. The next lookup tries the entry after it first where
    // this one was the entry after the one found before.
    const TValue* Found(size_t nEntry, bool bInOrder) const
    {
        m_Guess.Set((static_cast<uint64_t>(nEntry + 1) << 1) | (bInOrder ? 1 : 0));
        return &m_Entries[nEntry].value;
    }

    size_t Home(uint32_t nHash) const { return static_cast<size_t>(nHash) & (m_Slots.size() - 1); }
    size_t Next(size_t nSlot) const { return (nSlot + 1) & (m_Slots.size() - 1); }
    // Steps from slot nFrom forward to slot nTo.
    size_t Distance(size_t nFrom, size_t nTo) const { return (nTo - nFrom) & (m_Slots.size() - 1); }
    // The slot holding the name, else the free slot its probe ends on (the table is not empty).
    // Kept inline in every caller: a call would cost a lookup more than its probe does.
    QD_ALWAYS_INLINE size_t ProbeSlot(std::string_view name, uint32_t nHash) const
    {
        for (size_t nSlot = Home(nHash);; nSlot = Next(nSlot))
        {
            const TSlot slot = m_Slots[nSlot];
            if (slot == 0 || HoldsName(slot, nHash, name))
                return nSlot;
        }
    }
    size_t SlotOfEntry(size_t nEntry) const
    {
        size_t nSlot = Home(SlotHash(m_Entries[nEntry].strName));
        while (EntryOf(m_Slots[nSlot]) != nEntry)
            nSlot = Next(nSlot);
        return nSlot;
    }
    // A table of nSlots (a power of two, allocated before anything changes) and room for half as
    // many entries. The slots carry their hashes, so the entries are not read.
    void Grow(size_t nSlots)
    {
        std::vector<TSlot> slots(nSlots, 0);
        m_Entries.reserve(slots.size() / 2);
        const size_t nMask = slots.size() - 1;
        for (const TSlot slot : m_Slots)
        {
            if (slot == 0)
                continue;
            size_t nSlot = static_cast<size_t>(HashOf(slot)) & nMask;
            while (slots[nSlot] != 0)
                nSlot = (nSlot + 1) & nMask;
            slots[nSlot] = slot;
        }
        m_Slots.swap(slots);
    }

    // The entry after the one found last, times two, plus one while lookups find the entries in
    // order: only then does Find try that entry before the table (so a lookup in no order reads no
    // entry more). Only a hint, checked against the name before use, so lookups on several threads
    // may set it at once; a copied index starts afresh.
    class CGuess
    {
    public:
        CGuess() = default;
        CGuess(const CGuess&) {}
        CGuess& operator=(const CGuess&)
        {
            Set(0);
            return *this;
        }
        uint64_t Get() const { return m_nGuess.load(std::memory_order_relaxed); }
        void Set(uint64_t nGuess) const { m_nGuess.store(nGuess, std::memory_order_relaxed); }

    private:
        mutable std::atomic<uint64_t> m_nGuess{0};
    };

    std::vector<TEntry> m_Entries;
    std::vector<TSlot> m_Slots;
    CGuess m_Guess;
};
