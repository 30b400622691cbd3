// QDStdShare - base library
// TQDObjectPool: storage for many objects of one type in shared blocks, reused through a free list.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "QDCompiler.h"

#if defined(QD_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

// TQDObjectPool: New constructs an object in a free slot of a block of kBlockSlots slots, Delete
// destroys it and gives its slot back; a block is made when no slot is free, so a run of objects
// costs one allocation per block instead of one per object, and objects made one after the other
// lie next to each other in rising address order. The blocks are freed with the pool, whose
// objects must all be deleted by then. New and Delete may be called from any thread.
// Under the address sanitizer every free slot is poisoned, so a use after Delete is reported as
// it would be for a heap block.
template <class T, size_t kBlockSlots = 64>
class TQDObjectPool
{
public:
    TQDObjectPool() = default;
    TQDObjectPool(const TQDObjectPool&) = delete;
    TQDObjectPool& operator=(const TQDObjectPool&) = delete;
    ~TQDObjectPool()
    {
        for (const std::unique_ptr<TSlot[]>& block : m_Blocks)
            MarkFree(block.get(), kBlockSlots, false);
    }
    // The process-wide pool of the kind, never destroyed: its objects may outlive every other
    // static object.
    static TQDObjectPool& Shared()
    {
        static auto* s_pPool = new TQDObjectPool();
        return *s_pPool;
    }

    // A new object made from the arguments; null when no block can be had (as new (std::nothrow)).
    // An exception of the constructor frees the slot again and goes on to the caller.
    template <class... TArgs>
    T* New(TArgs&&... args)
    {
        TSlot* pSlot = Take();
        if (pSlot == nullptr)
            return nullptr;
        try
        {
            return ::new (static_cast<void*>(pSlot->abyStorage)) T(std::forward<TArgs>(args)...);
        }
        catch (...)
        {
            Give(pSlot);
            throw;
        }
    }
    // Destroys an object that New made here; null is ignored.
    void Delete(T* pObject)
    {
        if (pObject == nullptr)
            return;
        pObject->~T();
        Give(reinterpret_cast<TSlot*>(pObject));
    }
    // The objects made and not yet deleted.
    size_t GetLiveCount() const
    {
        std::lock_guard<CSpinLock> lock(m_Lock);
        return m_nLive;
    }

private:
    // The pool's lock: it is held for a few instructions only, so a thread that finds it taken
    // yields and tries again rather than going to sleep in the system.
    class CSpinLock
    {
    public:
        void lock()
        {
            while (m_Taken.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        void unlock() { m_Taken.clear(std::memory_order_release); }

    private:
        std::atomic_flag m_Taken = ATOMIC_FLAG_INIT;
    };

    union TSlot
    {
        TSlot* pNext;
        alignas(T) unsigned char abyStorage[sizeof(T)];
    };

    // Marks slots free (poisoned) or in use for the address sanitizer; nothing without it.
    static void MarkFree(TSlot* pSlots, size_t nCount, bool bFree)
    {
#if defined(QD_ADDRESS_SANITIZER)
        if (bFree)
            ASAN_POISON_MEMORY_REGION(pSlots, nCount * sizeof(TSlot));
        else
            ASAN_UNPOISON_MEMORY_REGION(pSlots, nCount * sizeof(TSlot));
#else
        (void)pSlots;
        (void)nCount;
        (void)bFree;
#endif
    }

    TSlot* Take()
    {
        std::lock_guard<CSpinLock> lock(m_Lock);
        TSlot* pSlot = m_pFree;
        if (pSlot != nullptr)
        {
            MarkFree(pSlot, 1, false);
            m_pFree = pSlot->pNext;
        }
        else
        {
            if (m_pUnused == m_pUnusedEnd && !NextUnusedBlock())
                return nullptr;
            pSlot = m_pUnused++;
            MarkFree(pSlot, 1, false);
        }
        ++m_nLive;
        return pSlot;
    }
    // Puts the slot at the front of the free list.
    void Give(TSlot* pSlot)
    {
        std::lock_guard<CSpinLock> lock(m_Lock);
        pSlot->pNext = m_pFree;
        MarkFree(pSlot, 1, true);
        m_pFree = pSlot;
        --m_nLive;
    }
    // The slots of a new block become the unused ones; false without memory. The lock is held.
    bool NextUnusedBlock()
    {
        std::unique_ptr<TSlot[]> block(new (std::nothrow) TSlot[kBlockSlots]);
        if (block == nullptr)
            return false;
        try
        {
            m_Blocks.push_back(std::move(block));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        MarkFree(m_Blocks.back().get(), kBlockSlots, true);
        m_pUnused = m_Blocks.back().get();
        m_pUnusedEnd = m_pUnused + kBlockSlots;
        return true;
    }

    mutable CSpinLock m_Lock;
    std::vector<std::unique_ptr<TSlot[]>> m_Blocks;
    // The slots given back, each holding the next; they are taken before the unused ones.
    TSlot* m_pFree = nullptr;
    // The slots of the newest block never taken yet, from m_pUnused to m_pUnusedEnd, taken in that
    // order.
    TSlot* m_pUnused = nullptr;
    TSlot* m_pUnusedEnd = nullptr;
    size_t m_nLive = 0;
};
