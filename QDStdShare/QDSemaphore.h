// QDStdShare - base library
// QDSemaphore: counting semaphore with a maximum, time-outs and first-come order of waiters.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <list>

// CQDSemaphore: any thread may Release, any thread may Wait. Waiting threads take tokens in the
// order in which they began to wait; a newcomer that finds a free token takes it at once.
class CQDSemaphore
{
public:
    // Wait without a time limit.
    static constexpr int WAIT_INFINITE = -1;
    // Results of Wait.
    static constexpr int WAIT_TAKEN = 0;
    static constexpr int WAIT_TIMEOUT = 1;
    static constexpr int WAIT_FAILED = -1;

    // Invalid until Create succeeds.
    CQDSemaphore();
    // The same, then Create(maxCount, initialCount).
    CQDSemaphore(int maxCount, int initialCount);
    CQDSemaphore(const CQDSemaphore&) = delete;
    CQDSemaphore& operator=(const CQDSemaphore&) = delete;
    virtual ~CQDSemaphore();

    // Once only: false when already valid, when maxCount < 1 or initialCount < 0. The initial
    // count is not compared with the maximum.
    virtual bool Create(int maxCount, int initialCount);
    // Takes one token. ms: -1 no limit, 0 try only, > 0 time-out in milliseconds.
    // 0 taken, 1 time-out (or no token on a try), -1 invalid, ms < -1 or the wait failed.
    virtual int Wait(int ms);
    // Returns one token and wakes the waiters: 0, or -1 when invalid or already at the maximum.
    virtual int Release();
    virtual bool IsValid() const;
    // The free tokens, read without the mutex.
    virtual int GetCount() const;

private:
    class CWaitEntry;

    // Under m_sSemMutex: wakes the waiters when a queued thread could now take a token.
    void WakeIfTokenFree();

    std::atomic<bool> m_bValid;
    std::atomic<int32_t> m_nTokenCount;
    pthread_mutex_t m_sSemMutex;
    pthread_cond_t m_sSemCond;
    std::list<pthread_t> m_cList;
    int32_t m_nMaxCount;
};
