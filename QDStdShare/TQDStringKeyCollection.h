// QDStdShare - base library
// TQDStringKeyCollection: the owning name-keyed collection templates with a lock of their own.
#pragma once

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "QDException.h"
#include "QDLockableObject.h"
#include "QDString.h"
#include "QDThreadLock.h"
#include "TQDObjectListIterator.h"

// Raises a family exception of the collections (undefined again at the end of this header).
#define QD_STRINGKEY_THROW(Class) QD_THROW(Class, "QDStd", "TQDStringKeyCollection")

// TQDStringKeyCollectionBase: an ordered list of element pointers plus an index from a
// case-sensitive name (a UTF-8 TKey; a null name is the empty name) to an element of the list.
// A list element can lack a name (after Add under a name already in use, which re-points the name).
// A large collection of CQDString keys also hashes the names of one-byte units (views of the
// index's own keys), so Find on it takes one hash and one compare.
// The collection owns its elements and destroys them through DeleteObject.
// Locking: Add, GetAt, GetNodeAt, Remove, RemoveAll, RemoveByIterator, CopyFrom, Assign and
// operator= hold the recursive lock for their whole run; when the lock cannot be taken they do
// nothing (Add and GetAt return null). Find, GetCount, Begin, BeginConst, CloneObject and the
// iterators take no lock: a caller that needs them consistent with other threads' changes holds
// the lock (Lock / Unlock) around the whole sequence.
// A bad index raises EQDInvalidParamException ("QDStd", "TQDStringKeyCollection").
template <class T, class Iterator, class ConstIterator, class TKey = CQDString, class TKeyArg = const char*>
class TQDStringKeyCollectionBase : public CQDLockableObject
{
public:
    using TList = std::list<T*>;
    using TPosition = typename TList::iterator;
    // A name being looked up, with its length: compared with the keys without making a key of it.
    struct TLookup
    {
        const char* pText;
        int nLength;
    };
    // The key's own order; a looked-up name compares as a key made of it would.
    struct TKeyLess
    {
        using is_transparent = void;
        bool operator()(const TKey& a, const TKey& b) const
        {
            if constexpr (std::is_same_v<TKey, CQDString>)
            {
                // Keys of one-byte units: the same order as the generic compare, without its steps.
                if (a.GetCharSize() == 1 && b.GetCharSize() == 1)
                    return Compare(a, TLookup{b.GetBuffer(), b.GetLength()}) < 0;
            }
            return a < b;
        }
        bool operator()(const TKey& a, const TLookup& b) const { return Compare(a, b) < 0; }
        bool operator()(const TLookup& a, const TKey& b) const { return Compare(b, a) > 0; }
        static int Compare(const TKey& key, const TLookup& name)
        {
            // A key of one-byte units compares byte by byte, then by length.
            if (key.GetCharSize() != 1)
                return key.Compare(name.pText);
            const int nKey = key.GetLength();
            const int nShorter = nKey < name.nLength ? nKey : name.nLength;
            const int r = nShorter == 0 ? 0 : std::memcmp(key.GetBuffer(), name.pText, static_cast<size_t>(nShorter));
            return r != 0 ? r : nKey - name.nLength;
        }
    };
    using TMap = std::map<TKey, T*, TKeyLess>;

    TQDStringKeyCollectionBase() = default;
    // Copying needs the concrete class's hooks: construct empty, then Assign.
    TQDStringKeyCollectionBase(const TQDStringKeyCollectionBase&) = delete;
    // Frees the names and cells only; the concrete class's destructor calls RemoveAll first.
    ~TQDStringKeyCollectionBase() override = default;

    // The element stored under the name, or null.
    virtual T* Find(TKeyArg name) const
    {
        if constexpr (kHashed)
        {
            if (m_bHashed)
            {
                const TLookup lookup = LookupKey(name);
                auto hit = m_Hash.find(std::string_view(lookup.pText, static_cast<size_t>(lookup.nLength)));
                if (hit != m_Hash.end())
                    return hit->second;
                if (m_nWideKeys == 0)
                    return nullptr;
                auto entry = m_Map.find(lookup);
                return entry == m_Map.end() ? nullptr : entry->second;
            }
        }
        auto entry = m_Map.find(LookupKey(name));
        return entry == m_Map.end() ? nullptr : entry->second;
    }
    // The element at the index (EQDInvalidParamException when there is none).
    virtual T* GetAt(int index)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return nullptr;
        TPosition position = GetNodeAt(index);
        return position == m_List.end() ? nullptr : *position;
    }
    // Appends the object and stores it under the name; an element the name stood for stays in
    // the list without a name.
    virtual T* Add(TKeyArg name, T* object)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return nullptr;
        TKey key = MakeKey(name);
        m_List.push_back(object);
        try
        {
            Store(std::move(key), object);
        }
        catch (...)
        {
            m_List.pop_back();
            throw;
        }
        return object;
    }
    virtual int GetCount() const { return static_cast<int>(m_List.size()); }
    // Removes the name and every cell holding its element, then destroys the element; an absent
    // name does nothing.
    virtual void Remove(TKeyArg name)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        auto entry = m_Map.find(MakeKey(name));
        if (entry == m_Map.end())
            return;
        T* object = entry->second;
        Erase(entry);
        m_List.remove(object);
        DeleteObject(object);
    }
    // Destroys every element, first to last; empties the list and the names.
    virtual void RemoveAll()
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        m_Map.clear();
        ClearHash();
        QDDeleteEachCell(m_List, [this](T* object) { DeleteObject(object); });
    }
    virtual Iterator Begin() { return Iterator(&m_List, m_List.begin()); }
    virtual ConstIterator BeginConst() const { return ConstIterator(&m_List, m_List.cbegin()); }
    // Assign; assigning a collection to itself changes nothing.
    virtual TQDStringKeyCollectionBase& operator=(const TQDStringKeyCollectionBase& other)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (lock.Lock())
            Assign(other);
        return *this;
    }
    // RemoveAll, then CopyFrom: a copy in the other's list order. A no-op for itself.
    virtual void Assign(const TQDStringKeyCollectionBase& other)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock() || &other == this)
            return;
        RemoveAll();
        CopyFrom(other);
    }
    // Merges copies of the other's named elements: a name held here keeps its element (and its
    // place), which CloneObject overwrites; a missing name gets the clone, appended in the other's
    // list order. The other collection is read without its lock. When a clone fails nothing is
    // appended (elements already overwritten stay overwritten).
    virtual void CopyFrom(const TQDStringKeyCollectionBase& other)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        std::map<const T*, TKey> names;
        std::map<TKey, T*> clones;
        // Clones made here that this collection does not hold yet (destroyed unless appended).
        std::vector<T*> fresh;
        try
        {
            // A snapshot, so merging a collection into itself reads a stable table.
            const TMap sources = other.m_Map;
            for (const auto& entry : sources)
            {
                names[entry.second] = entry.first;
                T* held = FindKey(entry.first);
                T* clone = CloneObject(entry.first.GetBuffer(), entry.second);
                clones[entry.first] = clone;
                if (clone != held && clone != entry.second)
                    fresh.push_back(clone);
            }
            const std::vector<T*> order(other.m_List.begin(), other.m_List.end());
            for (T* source : order)
            {
                auto name = names.find(source);
                if (name == names.end() || m_Map.find(name->second) != m_Map.end())
                    continue;
                T* clone = clones[name->second];
                m_List.push_back(clone);
                Store(name->second, clone);
                ForgetFresh(fresh, clone);
            }
        }
        catch (...)
        {
            for (T* clone : fresh)
                DeleteObject(clone);
            throw;
        }
        // A clone for a name that no appended element carries (two names of one element).
        for (T* clone : fresh)
            DeleteObject(clone);
    }
    // Removes and destroys the iterator's current element (its first name in name order too)
    // and moves the iterator to the following cell; at the end nothing happens. An iterator over
    // another list raises EQDInvalidParamException.
    virtual void RemoveByIterator(Iterator& it)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock() || it.IsEnd())
            return;
        if (it.GetList() != &m_List)
            QD_STRINGKEY_THROW(EQDInvalidParamException);
        T* object = it.Get();
        for (auto entry = m_Map.begin(); entry != m_Map.end(); ++entry)
        {
            if (entry->second == object)
            {
                Erase(entry);
                break;
            }
        }
        it.SetPosition(m_List.erase(it.GetPosition()));
        DeleteObject(object);
    }
    // Destroys an element; a null pointer is ignored.
    virtual void DeleteObject(T* object) = 0;
    // The element to store under the name for a source element; here the same pointer.
    virtual T* CloneObject(TKeyArg name, T* object) { return object; }
    // The cell at the index; EQDInvalidParamException below 0 or not below the count.
    virtual TPosition GetNodeAt(int index)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return m_List.end();
        if (index < 0 || index >= GetCount())
            QD_STRINGKEY_THROW(EQDInvalidParamException);
        TPosition position = m_List.begin();
        for (int i = 0; i < index; ++i)
            ++position;
        return position;
    }

protected:
    static TKey MakeKey(TKeyArg name) { return name != nullptr ? TKey(name) : TKey(); }
    // What Find compares the keys with: a text with its length (NULL as the empty one), else its key.
    static auto LookupKey(TKeyArg name)
    {
        if constexpr (std::is_same_v<TKeyArg, const char*> && std::is_same_v<TKey, CQDString>)
            return TLookup{name != nullptr ? name : "", CQDString::GetStrLength(name)};
        else
            return MakeKey(name);
    }

    T* FindKey(const TKey& key) const
    {
        auto entry = m_Map.find(key);
        return entry == m_Map.end() ? nullptr : entry->second;
    }

    TList m_List;
    TMap m_Map;

private:
    // The hash index serves CQDString keys, from this many names on.
    static constexpr bool kHashed = std::is_same_v<TKey, CQDString> && std::is_same_v<TKeyArg, const char*>;
    static constexpr size_t kHashFrom = 24;
    using THash = std::unordered_map<std::string_view, T*>;

    static std::string_view View(const TKey& key)
    {
        return std::string_view(key.GetBuffer(), static_cast<size_t>(key.GetLength()));
    }
    // m_Map[key] = object, with the hash index kept in step (and made once the map is large).
    template <class TK>
    void Store(TK&& key, T* object)
    {
        auto stored = m_Map.insert_or_assign(std::forward<TK>(key), object);
        if constexpr (kHashed)
        {
            if (m_bHashed)
            {
                try
                {
                    HashKey(stored.first->first, object, stored.second);
                }
                catch (...)
                {
                    // Without memory for the index the map alone answers.
                    ClearHash();
                }
            }
            else if (m_Map.size() >= kHashFrom)
                MakeHash();
        }
    }
    void Erase(typename TMap::iterator entry)
    {
        if constexpr (kHashed)
        {
            if (m_bHashed)
            {
                if (entry->first.GetCharSize() == 1)
                    m_Hash.erase(View(entry->first));
                else
                    --m_nWideKeys;
            }
        }
        m_Map.erase(entry);
    }
    void HashKey(const TKey& key, T* object, bool bNew)
    {
        if (key.GetCharSize() == 1)
            m_Hash[View(key)] = object;
        else if (bNew)
            ++m_nWideKeys;
    }
    void MakeHash()
    {
        try
        {
            m_Hash.reserve(m_Map.size() * 2);
            for (const auto& entry : m_Map)
                HashKey(entry.first, entry.second, true);
            m_bHashed = true;
        }
        catch (...)
        {
            // Without memory for the index the map alone answers.
            ClearHash();
        }
    }
    void ClearHash()
    {
        m_Hash.clear();
        m_nWideKeys = 0;
        m_bHashed = false;
    }

    THash m_Hash;
    // Keys of wider units, found through the map only.
    int m_nWideKeys = 0;
    bool m_bHashed = false;

    static void ForgetFresh(std::vector<T*>& fresh, T* clone)
    {
        for (auto it = fresh.begin(); it != fresh.end(); ++it)
        {
            if (*it == clone)
            {
                fresh.erase(it);
                return;
            }
        }
    }
};

// TQDStringKeyCollection: a collection that makes its own elements through CreateObject, so
// copies are deep (the element type's assignment fills them). CreateObject returning null raises
// EQDMemoryAllocException; a null source to CloneObject raises EQDNullObjectException; AddNew
// with a name already present raises EQDInvalidParamException (all "QDStd",
// "TQDStringKeyCollection").
template <class T, class Iterator, class ConstIterator, class TKey = CQDString, class TKeyArg = const char*>
class TQDStringKeyCollection : public TQDStringKeyCollectionBase<T, Iterator, ConstIterator, TKey, TKeyArg>
{
    using Base = TQDStringKeyCollectionBase<T, Iterator, ConstIterator, TKey, TKeyArg>;

public:
    // The source copied into the element held under the name, else into a new element for the
    // name (not yet in the collection).
    T* CloneObject(TKeyArg name, T* source) override
    {
        if (source == nullptr)
            QD_STRINGKEY_THROW(EQDNullObjectException);
        T* target = this->Find(name);
        const bool created = target == nullptr;
        if (created)
            target = NewObject(name);
        try
        {
            *target = *source;
        }
        catch (...)
        {
            if (created)
                this->DeleteObject(target);
            throw;
        }
        return target;
    }
    // Creates and adds an element under a new name; an empty or null name becomes the current
    // count in decimal. A name already present raises EQDInvalidParamException and adds nothing.
    // Only the insertion is locked.
    virtual T* AddNew(TKeyArg name)
    {
        TKey key = Base::MakeKey(name);
        if (key.GetLength() == 0)
            key = TKey(std::to_string(this->GetCount()).c_str());
        if (this->Find(key.GetBuffer()) != nullptr)
            QD_STRINGKEY_THROW(EQDInvalidParamException);
        T* object = NewObject(key.GetBuffer());
        T* added = nullptr;
        try
        {
            added = Base::Add(key.GetBuffer(), object);
        }
        catch (...)
        {
            this->DeleteObject(object);
            throw;
        }
        if (added == nullptr)
            this->DeleteObject(object);
        return added;
    }
    // A new element for the name (concrete classes store the name in it), or null (or
    // EQDMemoryAllocException) when memory is exhausted.
    virtual T* CreateObject(TKeyArg name) = 0;

private:
    T* NewObject(TKeyArg name)
    {
        T* object = CreateObject(name);
        if (object == nullptr)
            QD_STRINGKEY_THROW(EQDMemoryAllocException);
        return object;
    }
};

#undef QD_STRINGKEY_THROW
