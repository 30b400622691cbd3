// QDStdShare - base library
// QDThreadSync: the recursive mutex with which the system's classes guard their state.
#pragma once

#include <pthread.h>

#include <atomic>

// CQDThreadSync: a recursive mutex. The thread that holds it may lock it again and must unlock
// it as often. Take it through a CQDThreadLock wherever a scope ends the hold.
// Many objects carry one and take it for a few instructions at a time, so the lock is a word of
// its own: taking a free lock, taking it again and letting it go are a few instructions inline;
// only a thread that must wait for another goes to the system (a futex).
class CQDThreadSync final
{
public:
    CQDThreadSync() = default;
    CQDThreadSync(const CQDThreadSync&) = delete;
    CQDThreadSync& operator=(const CQDThreadSync&) = delete;
    virtual ~CQDThreadSync();

    // Locks the mutex, waiting while another thread holds it; true.
    virtual bool Lock()
    {
        const pthread_t self = pthread_self();
        // Only this thread stores its own id, so reading it here means this thread holds the lock.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_nDepth;
            return true;
        }
        int nFree = kFree;
        if (!m_nState.compare_exchange_strong(nFree, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            Wait();
        m_Owner.store(self, std::memory_order_relaxed);
        m_nDepth = 1;
        return true;
    }
    // Unlocks the mutex once; false when the caller does not hold it.
    virtual bool Unlock()
    {
        if (m_Owner.load(std::memory_order_relaxed) != pthread_self())
            return false;
        if (--m_nDepth > 0)
            return true;
        m_Owner.store(pthread_t(), std::memory_order_relaxed);
        if (m_nState.exchange(kFree, std::memory_order_release) == kContended)
            Wake();
        return true;
    }

private:
    // m_nState: free, held, or held with a thread that may be waiting for it.
    static constexpr int kFree = 0;
    static constexpr int kHeld = 1;
    static constexpr int kContended = 2;

    // Takes the lock after a failed first try, sleeping while it is held.
    void Wait();
    // Wakes one thread waiting in Wait.
    void Wake();

    std::atomic<int> m_nState {kFree};
    // The holds of the owner; read and written by the owner only.
    int m_nDepth = 0;
    // The thread holding the lock; a value no thread has while it is free.
    std::atomic<pthread_t> m_Owner {pthread_t()};
};
