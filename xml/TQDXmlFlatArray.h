// xml - XML documents
// TQDXmlFlatArray: the contiguous storage of node lists and attribute name tables.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "QDException.h"

// Elements in one block. T must be movable by copying its bytes (pointers, CQDXmlChars). The block
// is either the array's own (heap, grown by doubling) or lent to it by a document's arena with
// exactly the loaded elements (capacity 0): it is written in place, and copied to a block of its own
// when it must grow.
template <class T>
class TQDXmlFlatArray
{
public:
    TQDXmlFlatArray() = default;
    TQDXmlFlatArray(const TQDXmlFlatArray&) = delete;
    TQDXmlFlatArray& operator=(const TQDXmlFlatArray&) = delete;
    ~TQDXmlFlatArray() { Reset(); }

    int Size() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    T& operator[](int index) { return m_pData[index]; }
    const T& operator[](int index) const { return m_pData[index]; }
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_nSize; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_nSize; }

    // Takes over count constructed elements in a block that outlives this array.
    void Lend(T* data, int count)
    {
        Reset();
        m_pData = count > 0 ? data : nullptr;
        m_nSize = count > 0 ? count : 0;
    }

    template <class... TArgs>
    T& Insert(int index, TArgs&&... args)
    {
        if (m_nSize >= m_nCapacity)  // also a lent block, which has no room to spare
            Grow();
        std::memmove(static_cast<void*>(m_pData + index + 1), static_cast<const void*>(m_pData + index),
                     sizeof(T) * static_cast<size_t>(m_nSize - index));
        T* slot = new (m_pData + index) T(std::forward<TArgs>(args)...);
        ++m_nSize;
        return *slot;
    }
    template <class... TArgs>
    T& Append(TArgs&&... args)
    {
        return Insert(m_nSize, std::forward<TArgs>(args)...);
    }
    void Erase(int index)
    {
        m_pData[index].~T();
        std::memmove(static_cast<void*>(m_pData + index), static_cast<const void*>(m_pData + index + 1),
                     sizeof(T) * static_cast<size_t>(m_nSize - index - 1));
        --m_nSize;
    }
    // Destroys the elements and gives the block back.
    void Reset()
    {
        for (int i = 0; i < m_nSize; ++i)
            m_pData[i].~T();
        if (m_nCapacity > 0)
            std::free(m_pData);
        m_pData = nullptr;
        m_nSize = 0;
        m_nCapacity = 0;
    }
    void Swap(TQDXmlFlatArray& other)
    {
        std::swap(m_pData, other.m_pData);
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_nCapacity, other.m_nCapacity);
    }

private:
    void Grow()
    {
        const int64_t capacity = m_nSize < 4 ? 4 : static_cast<int64_t>(m_nSize) * 2;
        if (capacity > INT32_MAX / static_cast<int64_t>(sizeof(T)))
            throw new EQDMemoryAllocException("QDStd", "TQDXmlFlatArray", __LINE__);
        T* data = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(capacity)));
        if (data == nullptr)
            throw new EQDMemoryAllocException("QDStd", "TQDXmlFlatArray", __LINE__);
        if (m_nSize > 0)
            std::memcpy(static_cast<void*>(data), static_cast<const void*>(m_pData), sizeof(T) * static_cast<size_t>(m_nSize));
        if (m_nCapacity > 0)
            std::free(m_pData);
        m_pData = data;
        m_nCapacity = static_cast<int32_t>(capacity);
    }

    T* m_pData = nullptr;
    int32_t m_nSize = 0;
    int32_t m_nCapacity = 0;  // 0 with elements: a lent block
};
