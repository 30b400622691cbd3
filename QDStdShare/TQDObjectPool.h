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
// objects must all be deleted by then (held ones given back). New, Delete, Hold, GiveBack and Reset
// may be called from any thread, each CHeld by one thread at a time.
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
    // Once no object lives, makes every slot free again in the blocks' order, so the next objects
    // lie in rising address order as in new blocks; the blocks stay for them. Else nothing.
    void Reset()
    {
        std::lock_guard<CSpinLock> lock(m_Lock);
        if (m_nLive == 0)
            MakeAllUnused();
    }
    // Deletes every object of the range (each made by New here, null ignored), then takes the
    // lock once for their slots: when they were all the objects alive, every slot becomes free as
    // after Reset, else each is given back as Delete gives it.
    template <class TRange>
    void DeleteEach(const TRange& objects)
    {
        size_t nCount = 0;
        for (T* pObject : objects)
        {
            if (pObject != nullptr)
            {
                pObject->~T();
                ++nCount;
            }
        }
        std::lock_guard<CSpinLock> lock(m_Lock);
        if (nCount == m_nLive)
        {
            m_nLive = 0;
            MakeAllUnused();
            return;
        }
        for (T* pObject : objects)
        {
            if (pObject != nullptr)
                Push(reinterpret_cast<TSlot*>(pObject));
        }
        m_nLive -= nCount;
    }
    // Slots of objects deleted through Hold and not yet given back.
    class CHeld;
    // As Delete, but the slot stays in held, without the lock, until GiveBack; meanwhile no New
    // gives it out and the object still counts as live. held belongs to one thread.
    void Hold(CHeld& held, T* pObject)
    {
        if (pObject == nullptr)
            return;
        pObject->~T();
        auto* pSlot = reinterpret_cast<TSlot*>(pObject);
        pSlot->pNext = held.m_pFirst;
        MarkFree(pSlot, 1, true);
        if (held.m_pFirst == nullptr)
            held.m_pLast = pSlot;
        held.m_pFirst = pSlot;
        ++held.m_nCount;
    }
    // Gives the slots held there back under one lock, on top of the free ones in the order single
    // Deletes made now would leave them; held is empty afterwards.
    void GiveBack(CHeld& held)
    {
        if (held.m_nCount == 0)
            return;
        std::lock_guard<CSpinLock> lock(m_Lock);
        MarkFree(held.m_pLast, 1, false);
        held.m_pLast->pNext = m_pFree;
        MarkFree(held.m_pLast, 1, true);
        m_pFree = held.m_pFirst;
        m_nLive -= held.m_nCount;
        held = CHeld();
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

public:
    class CHeld
    {
    public:
        constexpr CHeld() = default;

    private:
        friend class TQDObjectPool;
        TSlot* m_pFirst = nullptr;
        TSlot* m_pLast = nullptr;
        size_t m_nCount = 0;
    };

private:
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
    void Give(TSlot* pSlot)
    {
        std::lock_guard<CSpinLock> lock(m_Lock);
        Push(pSlot);
        --m_nLive;
    }
    // Puts the slot at the front of the free list; the lock is held.
    void Push(TSlot* pSlot)
    {
        pSlot->pNext = m_pFree;
        MarkFree(pSlot, 1, true);
        m_pFree = pSlot;
    }
    // Makes every slot of every block unused again, so they are taken first block first; the
    // lock is held. No slot is written.
    void MakeAllUnused()
    {
        m_pFree = nullptr;
        m_nUnusedBlock = 0;
        m_pUnused = m_pUnusedEnd = nullptr;
        for (const std::unique_ptr<TSlot[]>& block : m_Blocks)
            MarkFree(block.get(), kBlockSlots, true);
    }
    // The unused slots of the next block, a new one where every block has been taken from; false
    // without memory.
    bool NextUnusedBlock()
    {
        if (m_nUnusedBlock == m_Blocks.size())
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
        }
        m_pUnused = m_Blocks[m_nUnusedBlock++].get();
        m_pUnusedEnd = m_pUnused + kBlockSlots;
        return true;
    }

    mutable CSpinLock m_Lock;
    std::vector<std::unique_ptr<TSlot[]>> m_Blocks;
    // The slots given back, each holding the next; they are taken before the unused ones.
    TSlot* m_pFree = nullptr;
    // The slots never taken since their block was made or the pool was emptied: those from
    // m_pUnused to m_pUnusedEnd in the block before m_nUnusedBlock, and every slot of the blocks
    // from m_nUnusedBlock on. They are taken in that order.
    TSlot* m_pUnused = nullptr;
    TSlot* m_pUnusedEnd = nullptr;
    size_t m_nUnusedBlock = 0;
    size_t m_nLive = 0;
};
