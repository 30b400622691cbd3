// QDStdShare - base library
// TQDStringKeyCollection: the owning name-keyed collection templates with a lock of their own.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QDException.h"
#include "QDLockableObject.h"
#include "QDString.h"
#include "QDThreadLock.h"
#include "TQDObjectCellList.h"
#include "TQDObjectListIterator.h"
#include "TQDStringIndex.h"

// Raises a family exception of the collections (undefined again at the end of this header).
#define QD_STRINGKEY_THROW(Class) QD_THROW(Class, "QDStd", "TQDStringKeyCollection")

// TQDStringKeyCollectionBase: an ordered list of element pointers plus an index from a
// case-sensitive name (UTF-8 bytes; a null name is the empty name) to an element of the list.
// A list element can lack a name (after Add under a name already in use, which re-points the name).
// The index is one open-addressed table (TQDStringIndex): Find takes one hash and one compare, and
// adding a name allocates only when the table grows. Where an order of names matters (CopyFrom,
// RemoveByIterator) it is the byte order of the names, shorter first on a common start.
// The collection owns its elements and destroys them through DeleteObject.
// Locking: Find, Add, GetAt, GetNodeAt, Remove, RemoveAll, RemoveByIterator, CopyFrom, Assign,
// operator= and AddNew hold the recursive lock for their whole run; when the lock cannot be taken
// they do nothing (Find, Add, GetAt and AddNew return null). GetCount, Begin, BeginConst,
// CloneObject and the iterators take no lock: a caller that needs them consistent with other
// threads' changes holds the lock (Lock / Unlock) around the whole sequence.
// A bad index raises EQDInvalidParamException ("QDStd", "TQDStringKeyCollection").
template <class T, class Iterator, class ConstIterator, class TKey = CQDString, class TKeyArg = const char*>
class TQDStringKeyCollectionBase : public CQDLockableObject
{
public:
    // The list the iterators walk: a std::list<T*>, or a TQDObjectCellList<T> for iterators
    // derived from TQDObjectCellIterator.
    using TList = typename Iterator::TListType;
    using TPosition = typename TList::iterator;

    TQDStringKeyCollectionBase() = default;
    // Copying needs the concrete class's hooks: construct empty, then Assign.
    TQDStringKeyCollectionBase(const TQDStringKeyCollectionBase&) = delete;
    // Frees the names and cells only; the concrete class's destructor calls RemoveAll first.
    ~TQDStringKeyCollectionBase() override = default;

    // The element stored under the name, or null. Taken under the lock, so a name that another
    // thread adds meanwhile is found whole or not at all.
    virtual T* Find(TKeyArg name) const { return FindName(m_Index.NameOf(name)); }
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
    virtual T* Add(TKeyArg name, T* object) { return Append(m_Index.NameOf(name), object); }
    virtual int GetCount() const { return static_cast<int>(m_List.size()); }
    // Removes the name and every cell holding its element, then destroys the element; an absent
    // name does nothing.
    virtual void Remove(TKeyArg name)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        const std::string_view view = m_Index.NameOf(name);
        T* const* found = m_Index.Find(view);
        if (found == nullptr)
            return;
        T* object = *found;
        m_Index.Erase(view);
        m_List.remove(object);
        DeleteObject(object);
    }
    // Destroys every element, first to last; empties the list and the names.
    virtual void RemoveAll()
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        m_Index.Clear();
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
    // list order. The clones are made in the order of the names. The other collection is read
    // without its lock. When a clone fails nothing is appended (elements already overwritten stay
    // overwritten).
    virtual void CopyFrom(const TQDStringKeyCollectionBase& other)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        // Clones made here that this collection does not hold yet (destroyed unless appended).
        std::vector<T*> fresh;
        try
        {
            // A snapshot in name order, so merging a collection into itself reads a stable table.
            std::vector<std::pair<std::string, T*>> sources;
            sources.reserve(other.m_Index.GetCount());
            for (const auto& entry : other.m_Index.GetEntries())
                sources.emplace_back(entry.strName, entry.value);
            std::sort(sources.begin(), sources.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            // Each source element's name: the last in name order where it has several.
            std::unordered_map<const T*, size_t> names;
            std::vector<T*> clones;
            clones.reserve(sources.size());
            for (size_t i = 0; i < sources.size(); ++i)
            {
                T* source = sources[i].second;
                names[source] = i;
                T* held = FindName(sources[i].first);
                T* clone = CloneObject(sources[i].first.c_str(), source);
                clones.push_back(clone);
                if (clone != held && clone != source)
                    fresh.push_back(clone);
            }
            const std::vector<T*> order(other.m_List.begin(), other.m_List.end());
            for (T* source : order)
            {
                auto name = names.find(source);
                if (name == names.end() || m_Index.Find(sources[name->second].first) != nullptr)
                    continue;
                T* clone = clones[name->second];
                m_List.push_back(clone);
                try
                {
                    *m_Index.Insert(sources[name->second].first).first = clone;
                }
                catch (...)
                {
                    m_List.pop_back();
                    throw;
                }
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
        const std::string* first = nullptr;
        for (const auto& entry : m_Index.GetEntries())
        {
            if (entry.value == object && (first == nullptr || entry.strName < *first))
                first = &entry.strName;
        }
        if (first != nullptr)
            m_Index.Erase(*first);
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
    // Add for a name already measured: appends the object and stores it under the name.
    T* Append(std::string_view name, T* object)
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return nullptr;
        m_List.push_back(object);
        try
        {
            *m_Index.Insert(name).first = object;
        }
        catch (...)
        {
            m_List.pop_back();
            throw;
        }
        return object;
    }
    // Room for that many elements in all, so adding up to them grows neither the name index nor
    // a cell list (a std::list has no room to make).
    void ReserveElements(size_t nCount)
    {
        m_Index.Reserve(nCount);
        if constexpr (std::is_same_v<TList, TQDObjectCellList<T>>)
            m_List.reserve(nCount);
    }
    T* FindKey(const TKey& key) const
    {
        return FindName(std::string_view(key.GetBuffer(), static_cast<size_t>(key.GetLength())));
    }
    // Looks the name up under the lock (the lock guards the collection, not its value, so a
    // const look-up takes it too).
    T* FindName(std::string_view name) const
    {
        CQDThreadLock lock(const_cast<CQDThreadSync*>(&m_ThreadSync));
        if (!lock.Lock())
            return nullptr;
        T* const* found = m_Index.Find(name);
        return found == nullptr ? nullptr : *found;
    }

    TList m_List;
    TQDStringIndex<T*> m_Index;

private:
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
    // The look-up, the making of the element and the insertion are one locked step, so of two
    // threads adding one name only one adds it; null when the lock cannot be taken.
    virtual T* AddNew(TKeyArg name) { return AddNewName(TQDStringIndex<T*>::NameOf(name)); }
    // AddNew for a name already measured (its bytes followed by a zero).
    T* AddNewName(std::string_view name)
    {
        CQDThreadLock lock(&this->m_ThreadSync);
        if (!lock.Lock())
            return nullptr;
        std::string strNumber;
        if (name.empty())
        {
            strNumber = std::to_string(this->GetCount());
            name = strNumber;
        }
        T* added = AddNewUnlessTaken(name);
        if (added == nullptr)
            QD_STRINGKEY_THROW(EQDInvalidParamException);
        return added;
    }
    // A new element for the name (concrete classes store the name in it), or null (or
    // EQDMemoryAllocException) when memory is exhausted.
    virtual T* CreateObject(TKeyArg name) = 0;

protected:
    // AddNew for a name not yet looked up (not empty, its bytes followed by a zero), or null when
    // the name is taken: one probe of the index finds it taken or claims its place, which
    // stays valid while the lock is held. What the element's making throws leaves the collection
    // as it was.
    T* AddNewUnlessTaken(std::string_view name)
    {
        CQDThreadLock lock(&this->m_ThreadSync);
        if (!lock.Lock())
            return nullptr;
        const auto [slot, isNew] = this->m_Index.Insert(name);
        if (!isNew)
            return nullptr;
        T* object = nullptr;
        try
        {
            object = NewObject(name.data());
            this->m_List.push_back(object);
        }
        catch (...)
        {
            this->m_Index.Erase(name);
            if (object != nullptr)
                this->DeleteObject(object);
            throw;
        }
        *slot = object;
        return object;
    }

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
