// QDStdShare - base library
// QDSemaphore: counting semaphore with a maximum, time-outs and first-come order of waiters.
#include "QDSemaphore.h"

#include <sys/time.h>

#include <cerrno>
#include <ctime>

#include "QDLibcWrapper.h"

namespace
{
constexpr long kMicrosPerSecond = 1000000;
constexpr long kNanosPerMicro = 1000;
constexpr int kMillisPerSecond = 1000;
constexpr long kMicrosPerMilli = 1000;

// The absolute time of day ms milliseconds from now, as pthread_cond_timedwait wants it.
timespec DeadlineAfter(int ms)
{
    timeval now {};
    QDGetTimeOfDay(&now, nullptr);
    long sec = now.tv_sec + ms / kMillisPerSecond;
    long usec = now.tv_usec + (ms % kMillisPerSecond) * kMicrosPerMilli;
    sec += usec / kMicrosPerSecond;
    usec %= kMicrosPerSecond;
    timespec deadline {};
    deadline.tv_sec = sec;
    deadline.tv_nsec = usec * kNanosPerMicro;
    return deadline;
}
} // namespace

// Holds the semaphore's mutex and the caller's place in the queue for one Wait. Leaving the scope
// by any way (return or thread cancellation, which unwinds the stack) gives up a place still held
// and unlocks the mutex.
class CQDSemaphore::CWaitEntry
{
public:
    explicit CWaitEntry(CQDSemaphore& sem)
        : m_Sem(sem)
    {
        pthread_mutex_lock(&m_Sem.m_sSemMutex);
    }
    CWaitEntry(const CWaitEntry&) = delete;
    CWaitEntry& operator=(const CWaitEntry&) = delete;
    ~CWaitEntry()
    {
        if (m_bQueued)
        {
            m_Sem.m_cList.remove_if([this](pthread_t t) { return pthread_equal(t, m_Self) != 0; });
            // A thread behind us may now be at the head while a token is free.
            m_Sem.WakeIfTokenFree();
        }
        pthread_mutex_unlock(&m_Sem.m_sSemMutex);
    }

    void Enqueue()
    {
        m_Sem.m_cList.push_back(m_Self);
        m_bQueued = true;
    }
    // Takes a token when the caller heads the queue and a token is free.
    bool TryTakeAsHead()
    {
        if (m_Sem.m_cList.empty() || pthread_equal(m_Sem.m_cList.front(), m_Self) == 0 ||
            m_Sem.m_nTokenCount.load() <= 0)
            return false;
        m_Sem.m_nTokenCount.fetch_sub(1);
        m_Sem.m_cList.pop_front();
        m_bQueued = false;
        // The next in line may be able to take a token that came with an earlier Release.
        m_Sem.WakeIfTokenFree();
        return true;
    }

private:
    CQDSemaphore& m_Sem;
    pthread_t m_Self = pthread_self();
    bool m_bQueued = false;
};

CQDSemaphore::CQDSemaphore()
    : m_bValid(false)
    , m_nTokenCount(0)
    , m_sSemMutex()
    , m_sSemCond()
    , m_nMaxCount(0)
{
}

CQDSemaphore::CQDSemaphore(int maxCount, int initialCount)
    : CQDSemaphore()
{
    Create(maxCount, initialCount);
}

CQDSemaphore::~CQDSemaphore()
{
    if (m_bValid.exchange(false))
    {
        pthread_cond_destroy(&m_sSemCond);
        pthread_mutex_destroy(&m_sSemMutex);
    }
    m_cList.clear();
}

bool CQDSemaphore::Create(int maxCount, int initialCount)
{
    if (m_bValid || maxCount <= 0 || initialCount < 0)
        return false;
    if (pthread_mutex_init(&m_sSemMutex, nullptr) != 0)
        return false;
    if (pthread_cond_init(&m_sSemCond, nullptr) != 0)
    {
        pthread_mutex_destroy(&m_sSemMutex);
        return false;
    }
    m_nTokenCount = initialCount;
    m_nMaxCount = maxCount;
    m_bValid = true;
    return true;
}

int CQDSemaphore::Wait(int ms)
{
    if (ms < WAIT_INFINITE || !m_bValid)
        return WAIT_FAILED;

    CWaitEntry entry(*this);
    if (m_nTokenCount.load() > 0)
    {
        m_nTokenCount.fetch_sub(1);
        return WAIT_TAKEN;
    }
    if (ms == 0)
        return WAIT_TIMEOUT;

    entry.Enqueue();
    const timespec deadline = ms > 0 ? DeadlineAfter(ms) : timespec {};
    for (;;)
    {
        const int rc = ms > 0 ? pthread_cond_timedwait(&m_sSemCond, &m_sSemMutex, &deadline)
                              : pthread_cond_wait(&m_sSemCond, &m_sSemMutex);
        // Test position and count after every wake-up, spurious ones included.
        if (entry.TryTakeAsHead())
            return WAIT_TAKEN;
        if (rc == 0 || rc == EINTR)
            continue;
        return rc == ETIMEDOUT ? WAIT_TIMEOUT : WAIT_FAILED;
    }
}

int CQDSemaphore::Release()
{
    if (!m_bValid)
        return WAIT_FAILED;
    pthread_mutex_lock(&m_sSemMutex);
    int result = WAIT_FAILED;
    if (m_nTokenCount.load() < m_nMaxCount)
    {
        m_nTokenCount.fetch_add(1);
        WakeIfTokenFree();
        result = 0;
    }
    pthread_mutex_unlock(&m_sSemMutex);
    return result;
}

void CQDSemaphore::WakeIfTokenFree()
{
    // Broadcast: only the head may take the token, and it cannot be woken alone.
    if (!m_cList.empty() && m_nTokenCount.load() > 0)
        pthread_cond_broadcast(&m_sSemCond);
}

bool CQDSemaphore::IsValid() const
{
    return m_bValid;
}

int CQDSemaphore::GetCount() const
{
    return m_nTokenCount.load();
}
