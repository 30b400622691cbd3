// QDStdShare - base library
// QDThreadSync: the recursive mutex with which the system's classes guard their state.
#include "QDThreadSync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
int Futex(std::atomic<int>* pWord, int nOperation, int nValue)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is a plain int");
    return static_cast<int>(syscall(SYS_futex, reinterpret_cast<int*>(pWord), nOperation, nValue, nullptr, nullptr, 0));
}
} // namespace

CQDThreadSync::~CQDThreadSync() = default;

void CQDThreadSync::Wait()
{
    // Marking the lock contended before sleeping makes its holder's Unlock wake a waiter; a
    // thread that takes it this way keeps it marked, as others may still be waiting.
    while (m_nState.exchange(kContended, std::memory_order_acquire) != kFree)
        Futex(&m_nState, FUTEX_WAIT_PRIVATE, kContended);
}

void CQDThreadSync::Wake() { Futex(&m_nState, FUTEX_WAKE_PRIVATE, 1); }
