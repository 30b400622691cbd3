// QDStdShare - base library
// TQDObjectCellList: an ordered list of element pointers in one array of linked cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

// TQDObjectCellList: the operations of a std::list<T*> that the container templates use, with
// the cells in one growing array linked by their positions in it. Appending takes a free cell or
// the next one of the array, so a list costs an allocation only when its array grows, and cells
// appended one after the other lie next to each other, the order a walk reads them in.
// Iterators behave as a list's: one stays valid while other cells are added or removed (it holds
// a cell's position, not its address), and the end iterator stays the end. A removed cell is
// reused by a later insertion. A reference to an element pointer lasts until the next insertion.
template <class T>
class TQDObjectCellList
{
    struct TCell
    {
        T* pObject;
        uint32_t nPrev;
        uint32_t nNext;
    };
    // Cell 0 is the end: its links are the last and the first cell. It is made with the first cell.
    static constexpr uint32_t kEnd = 0;
    static constexpr size_t kFirstCells = 4;

    template <bool kConst>
    class TIterator
    {
        using TList = std::conditional_t<kConst, const TQDObjectCellList, TQDObjectCellList>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<kConst, T* const*, T**>;
        using reference = std::conditional_t<kConst, T* const&, T*&>;

        TIterator() = default;
        TIterator(TList* pList, uint32_t nCell) : m_pList(pList), m_nCell(nCell) {}
        // An iterator converts to a const iterator at the same cell.
        template <bool kOther, class = std::enable_if_t<kConst && !kOther>>
        TIterator(const TIterator<kOther>& other) : m_pList(other.m_pList), m_nCell(other.m_nCell)
        {
        }

        reference operator*() const { return m_pList->m_Cells[m_nCell].pObject; }
        pointer operator->() const { return &m_pList->m_Cells[m_nCell].pObject; }
        TIterator& operator++()
        {
            m_nCell = m_pList->m_Cells[m_nCell].nNext;
            return *this;
        }
        TIterator operator++(int)
        {
            TIterator old = *this;
            ++*this;
            return old;
        }
        TIterator& operator--()
        {
            m_nCell = m_pList->m_Cells[m_nCell].nPrev;
            return *this;
        }
        TIterator operator--(int)
        {
            TIterator old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const TIterator& a, const TIterator& b) { return a.m_nCell == b.m_nCell && a.m_pList == b.m_pList; }
        friend bool operator!=(const TIterator& a, const TIterator& b) { return !(a == b); }

    private:
        friend class TQDObjectCellList;
        template <bool>
        friend class TIterator;

        TList* m_pList = nullptr;
        uint32_t m_nCell = kEnd;
    };

public:
    using value_type = T*;
    using size_type = size_t;
    using iterator = TIterator<false>;
    using const_iterator = TIterator<true>;

    TQDObjectCellList() = default;
    TQDObjectCellList(const TQDObjectCellList&) = delete;
    TQDObjectCellList& operator=(const TQDObjectCellList&) = delete;

    iterator begin() { return iterator(this, First()); }
    iterator end() { return iterator(this, kEnd); }
    const_iterator begin() const { return const_iterator(this, First()); }
    const_iterator end() const { return const_iterator(this, kEnd); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    size_t size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }
    T*& front() { return m_Cells[m_Cells[kEnd].nNext].pObject; }
    T* const& front() const { return m_Cells[m_Cells[kEnd].nNext].pObject; }
    T*& back() { return m_Cells[m_Cells[kEnd].nPrev].pObject; }
    T* const& back() const { return m_Cells[m_Cells[kEnd].nPrev].pObject; }

    // Room for that many elements in all without growing the array.
    void reserve(size_t nCount) { m_Cells.reserve(nCount + 1); }
    void push_back(T* pObject) { Link(kEnd, pObject); }
    // Inserts before the position; the new element's iterator.
    iterator insert(const_iterator position, T* pObject) { return iterator(this, Link(position.m_nCell, pObject)); }
    void pop_front() { Unlink(m_Cells[kEnd].nNext); }
    void pop_back() { Unlink(m_Cells[kEnd].nPrev); }
    // Removes the cell; the iterator of the one after it.
    iterator erase(const_iterator position)
    {
        const uint32_t nNext = m_Cells[position.m_nCell].nNext;
        Unlink(position.m_nCell);
        return iterator(this, nNext);
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        while (first != last)
            first = erase(first);
        return iterator(this, last.m_nCell);
    }
    // Removes every cell holding the element.
    void remove(const T* pObject)
    {
        for (uint32_t nCell = First(); nCell != kEnd;)
        {
            const uint32_t nNext = m_Cells[nCell].nNext;
            if (m_Cells[nCell].pObject == pObject)
                Unlink(nCell);
            nCell = nNext;
        }
    }
    // Removes every cell; the array keeps its room.
    void clear()
    {
        m_Cells.clear();
        m_nFree = kEnd;
        m_nCount = 0;
    }

private:
    uint32_t First() const { return m_Cells.empty() ? kEnd : m_Cells[kEnd].nNext; }

    // A new cell for the element before the cell nBefore; nothing changes when it cannot be had.
    uint32_t Link(uint32_t nBefore, T* pObject)
    {
        if (m_Cells.empty())
        {
            // Room for the end and a few cells at once: most lists hold a few elements.
            m_Cells.reserve(kFirstCells);
            m_Cells.push_back(TCell {nullptr, kEnd, kEnd});
        }
        uint32_t nCell = m_nFree;
        if (nCell != kEnd)
            m_nFree = m_Cells[nCell].nNext;
        else
        {
            nCell = static_cast<uint32_t>(m_Cells.size());
            m_Cells.push_back(TCell {});
        }
        const uint32_t nAfter = m_Cells[nBefore].nPrev;
        m_Cells[nCell] = TCell {pObject, nAfter, nBefore};
        m_Cells[nAfter].nNext = nCell;
        m_Cells[nBefore].nPrev = nCell;
        ++m_nCount;
        return nCell;
    }
    void Unlink(uint32_t nCell)
    {
        TCell& cell = m_Cells[nCell];
        m_Cells[cell.nPrev].nNext = cell.nNext;
        m_Cells[cell.nNext].nPrev = cell.nPrev;
        if (--m_nCount == 0)
        {
            // The last one gone: the array starts again from its front.
            clear();
            return;
        }
        cell.pObject = nullptr;
        cell.nNext = m_nFree;
        m_nFree = nCell;
    }

    std::vector<TCell> m_Cells;
    // The first free cell (each holds the next in nNext), or kEnd.
    uint32_t m_nFree = kEnd;
    uint32_t m_nCount = 0;
};

#include "TQDObjectListIterator.h"

// The iterators over a cell list of T*; per-element iterator classes derive from them as from
// TQDObjectListIterator / TQDObjectListConstIterator, and a container template takes the list
// type its iterator walks.
template <class T>
class TQDObjectCellIterator
    : public TQDObjectListIteratorBase<T, TQDObjectCellList<T>, typename TQDObjectCellList<T>::iterator>
{
public:
    using TQDObjectListIteratorBase<T, TQDObjectCellList<T>,
                                    typename TQDObjectCellList<T>::iterator>::TQDObjectListIteratorBase;
};

template <class T>
class TQDObjectCellConstIterator
    : public TQDObjectListIteratorBase<T, const TQDObjectCellList<T>, typename TQDObjectCellList<T>::const_iterator>
{
public:
    using TQDObjectListIteratorBase<T, const TQDObjectCellList<T>,
                                    typename TQDObjectCellList<T>::const_iterator>::TQDObjectListIteratorBase;
};
