// QDStdShare - base library
// TQDObjectList: the owning object-list templates TQDObjectListBase and TQDObjectList.
#pragma once

#include <list>
#include <vector>

#include "QDException.h"
#include "TQDObjectCellList.h"
#include "TQDObjectListIterator.h"

// Raises a family exception of the object lists (undefined again at the end of this header).
#define QD_OBJECTLIST_THROW(Class) QD_THROW(Class, "QDStd", "TQDObjectList")

// TQDObjectListBase: an ordered list of element pointers addressed by position; no lock (the
// owner serialises access). The list owns its elements: removal destroys them through the
// concrete class's DeleteObject. A pointer is stored at most once.
// Its CloneObject shares the pointer, so a list derived from this base alone that is assigned
// from another list holds the other's elements without owning them: its DeleteObject must then
// leave them alone (as a list that does not own its entries does), or it must not be assigned.
// A bad index raises EQDInvalidParamException ("QDStd", "TQDObjectList"). Nothing here locks,
// traces or wraps; an element's own exceptions pass through.
// Per-element Iterator / ConstIterator classes derive from TQDObjectListIterator<T> /
// TQDObjectListConstIterator<T>.
template <class T, class Iterator, class ConstIterator>
class TQDObjectListBase
{
public:
    // The list the iterators walk (std::list<T*> or TQDObjectCellList<T>).
    using TList = typename Iterator::TListType;
    using TPosition = typename TList::iterator;

    TQDObjectListBase() = default;
    // Copying needs the concrete class's hooks: construct empty, then Assign.
    TQDObjectListBase(const TQDObjectListBase&) = delete;
    // Frees the cells only; the concrete class's destructor calls RemoveAll first.
    virtual ~TQDObjectListBase() = default;

    // A negative index counts as 0; an index not below the count appends.
    virtual T* InsertAt(int index, T* object)
    {
        if (index < 0)
            index = 0;
        if (index < GetCount())
        {
            m_List.insert(GetNodeAt(index), object);
            return object;
        }
        return Add(object);
    }
    // Appends the object (null included) and returns it.
    virtual T* Add(T* object)
    {
        m_List.push_back(object);
        return object;
    }
    // Counted by walking the list.
    virtual int GetCount() const { return static_cast<int>(m_List.size()); }
    virtual T* GetAt(int index) const { return *FindNode(index); }
    // Position of the first cell holding the pointer; -1 for null or when absent.
    virtual int IndexOf(const T* object) const
    {
        if (object == nullptr)
            return -1;
        int index = 0;
        for (const T* p : m_List)
        {
            if (p == object)
                return index;
            ++index;
        }
        return -1;
    }
    virtual T* operator[](int index) const { return GetAt(index); }
    // Removes every cell holding the element at the index, then destroys it.
    virtual void RemoveAt(int index)
    {
        T* object = GetAt(index);
        m_List.remove(object);
        DeleteObject(object);
    }
    // Destroys every element, first to last, and frees the cells.
    virtual void RemoveAll()
    {
        QDDeleteEachCell(m_List, [this](T* object) { DeleteObject(object); });
    }
    virtual Iterator Begin() { return Iterator(&m_List, m_List.begin()); }
    virtual ConstIterator BeginConst() const { return ConstIterator(&m_List, m_List.cbegin()); }
    // Assign; assigning a list to itself changes nothing.
    virtual TQDObjectListBase& operator=(const TQDObjectListBase& other)
    {
        Assign(other);
        return *this;
    }
    // RemoveAll, then CopyFrom; a no-op for the list itself.
    virtual void Assign(const TQDObjectListBase& other)
    {
        if (&other == this)
            return;
        RemoveAll();
        CopyFrom(other);
    }
    // Appends CloneObject of each of the other's elements, first to last.
    virtual void CopyFrom(const TQDObjectListBase& other)
    {
        // A snapshot, so copying from this list itself ends.
        const std::vector<T*> sources(other.m_List.begin(), other.m_List.end());
        for (T* source : sources)
            AddOwned(CloneObject(source), source);
    }
    // Exchanges the elements at two indexes; a bad index exchanges nothing.
    virtual void Swap(int a, int b)
    {
        TPosition pa = GetNodeAt(a);
        TPosition pb = GetNodeAt(b);
        T* object = *pa;
        *pa = *pb;
        *pb = object;
    }
    // Removes and destroys the iterator's current element and moves it to the following cell;
    // at the end nothing happens. An iterator over another list raises EQDInvalidParamException.
    virtual void Remove(Iterator& it)
    {
        if (it.IsEnd())
            return;
        if (it.GetList() != &m_List)
            QD_OBJECTLIST_THROW(EQDInvalidParamException);
        T* object = it.Get();
        it.SetPosition(m_List.erase(it.GetPosition()));
        DeleteObject(object);
    }
    // Destroys an element; a null pointer is ignored.
    virtual void DeleteObject(T* object) = 0;
    // The element to store for a source element; here the same pointer.
    virtual T* CloneObject(T* object) { return object; }
    // The cell at the index; EQDInvalidParamException below 0 or not below the count.
    virtual TPosition GetNodeAt(int index)
    {
        typename TList::const_iterator position = FindNode(index);
        return m_List.erase(position, position);
    }

protected:
    // Appends a new element; when that fails, a copy made for it is destroyed.
    T* AddOwned(T* object, const T* source)
    {
        try
        {
            return Add(object);
        }
        catch (...)
        {
            if (object != source)
                DeleteObject(object);
            throw;
        }
    }

    TList m_List;

private:
    typename TList::const_iterator FindNode(int index) const
    {
        if (index < 0 || index >= GetCount())
            QD_OBJECTLIST_THROW(EQDInvalidParamException);
        auto position = m_List.cbegin();
        for (int i = 0; i < index; ++i)
            ++position;
        return position;
    }
};

// TQDObjectList: an object list that makes its own elements through CreateObject, so copies are
// deep: CopyFrom, Assign and operator= fill new elements with the element type's assignment.
// CreateObject returning null raises EQDMemoryAllocException; a null source to CloneObject
// raises EQDNullObjectException (both "QDStd", "TQDObjectList").
template <class T, class Iterator, class ConstIterator>
class TQDObjectList : public TQDObjectListBase<T, Iterator, ConstIterator>
{
    using Base = TQDObjectListBase<T, Iterator, ConstIterator>;

public:
    // A new element holding a copy of the source; not yet in the list.
    T* CloneObject(T* source) override
    {
        if (source == nullptr)
            QD_OBJECTLIST_THROW(EQDNullObjectException);
        T* object = NewObject();
        try
        {
            *object = *source;
        }
        catch (...)
        {
            this->DeleteObject(object);
            throw;
        }
        return object;
    }
    // A new element inserted as InsertAt does.
    virtual T* InsertNewAt(int index)
    {
        T* object = NewObject();
        try
        {
            return Base::InsertAt(index, object);
        }
        catch (...)
        {
            this->DeleteObject(object);
            throw;
        }
    }
    // A new element appended.
    virtual T* AddNew() { return this->AddOwned(NewObject(), nullptr); }
    // A new default element, or null (or EQDMemoryAllocException) when memory is exhausted.
    virtual T* CreateObject() = 0;

private:
    T* NewObject()
    {
        T* object = CreateObject();
        if (object == nullptr)
            QD_OBJECTLIST_THROW(EQDMemoryAllocException);
        return object;
    }
};

#undef QD_OBJECTLIST_THROW
