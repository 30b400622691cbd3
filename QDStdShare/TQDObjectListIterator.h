// QDStdShare - base library
// TQDObjectListIterator: the iterators over the element lists of the container templates.
#pragma once

#include <list>
#include <type_traits>

// TQDObjectListIteratorBase: a list (may be null; not owned) and a current position in it.
// An iterator is a small value: it owns nothing and destroying it does nothing to the list. It
// stays valid across insertions and removal of other cells; after its own cell is removed by any
// operation other than the container's Remove / RemoveByIterator with this iterator, it is not
// used again.
//     for (auto it = list.Begin(); !it.IsEnd(); it.Next()) use(it.Get());
template <class T, class L, class I>
class TQDObjectListIteratorBase
{
public:
    // The list type walked, which a container template stores.
    using TListType = std::remove_const_t<L>;

    TQDObjectListIteratorBase() : m_pList(nullptr), m_Position() {}
    TQDObjectListIteratorBase(L* pList, I position) : m_pList(pList), m_Position(position) {}
    virtual ~TQDObjectListIteratorBase() = default;

    // True without a list or at the list's end.
    virtual bool IsEnd() const { return AtEnd(); }
    // Moves to the following cell unless at the end.
    virtual void Next()
    {
        if (!AtEnd())
            ++m_Position;
    }
    virtual T* GetObject() const { return TQDObjectListIteratorBase::Get(); }
    // The current cell's element, null at the end.
    virtual T* Get() const { return AtEnd() ? nullptr : *m_Position; }
    virtual I GetPosition() const { return m_Position; }
    virtual void SetPosition(const I& position) { m_Position = position; }

    // The list walked, so a container can refuse an iterator over another list.
    L* GetList() const { return m_pList; }

protected:
    // IsEnd without a virtual call, for the steps of a walk.
    bool AtEnd() const { return m_pList == nullptr || m_Position == m_pList->end(); }

    L* m_pList;
    I m_Position;
};

// The iterator over a modifiable list of T*. Per-element iterator classes derive from it and
// inherit its constructors:  class CQDFooIterator : public TQDObjectListIterator<CQDFoo>
//                            { public: using TQDObjectListIterator::TQDObjectListIterator; };
template <class T>
class TQDObjectListIterator
    : public TQDObjectListIteratorBase<T, std::list<T*>, typename std::list<T*>::iterator>
{
public:
    using TQDObjectListIteratorBase<T, std::list<T*>, typename std::list<T*>::iterator>::TQDObjectListIteratorBase;
};

// The iterator over a const list of T*.
template <class T>
class TQDObjectListConstIterator
    : public TQDObjectListIteratorBase<T, const std::list<T*>, typename std::list<T*>::const_iterator>
{
public:
    using TQDObjectListIteratorBase<T, const std::list<T*>,
                                    typename std::list<T*>::const_iterator>::TQDObjectListIteratorBase;
};

// Shared by the container templates: unlinks the cells first to last and hands each element to
// deleteObject, so the list never holds an element that is already destroyed.
template <class TList, class TDelete>
void QDDeleteEachCell(TList& list, TDelete deleteObject)
{
    while (!list.empty())
    {
        auto* object = list.front();
        list.pop_front();
        deleteObject(object);
    }
}
