// QDDevices - device records
// QDLogIDSource: the installed source of operation-log entry identifiers and the built-in counter.
#include "QDLogIDSource.h"

#include <atomic>

namespace
{
std::atomic<QD_LOG_ID_SOURCE> g_pSource{nullptr};
std::atomic<uint32_t> g_nLastID{0};

uint32_t CounterNextID()
{
    uint32_t last = g_nLastID.load();
    uint32_t next;
    do
        next = QDFollowingLogID(last);
    while (!g_nLastID.compare_exchange_weak(last, next));
    return next;
}
} // namespace

uint32_t QDFollowingLogID(uint32_t last) { return last == 0xFFFFFFFFu ? 1u : last + 1u; }

void QDSetLogIDSource(QD_LOG_ID_SOURCE pSource) { g_pSource.store(pSource); }

uint32_t QDNextLogID()
{
    QD_LOG_ID_SOURCE pSource = g_pSource.load();
    return pSource != nullptr ? pSource() : CounterNextID();
}
