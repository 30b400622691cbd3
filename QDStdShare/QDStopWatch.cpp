// QDStdShare - base library
// QDStopWatch: countdown of a time budget in milliseconds.
#include "QDStopWatch.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "QDLibcWrapper.h"

namespace
{
// Counts a millisecond budget down against the time of day. Start records a moment; each Update
// charges the time since that moment to the budget and moves the moment forward, so no interval is
// charged twice. Start has to come before the first Update, because the moment is 0 until then and
// the whole time since the epoch would be charged.
constexpr double kMicrosPerSecond = 1e6;
constexpr double kMicrosPerMilli = 1000.0;
constexpr double kSecondsPerMicro = 1e-6;
} // namespace

CQDStopWatch::CQDStopWatch(int timeoutMs)
    : m_ElapsedTime(0)
    , m_Timeout(timeoutMs)
    , m_StartTime(0)
    , m_EndTime(0)
{
}

void CQDStopWatch::SetTimeout(int timeoutMs)
{
    m_Timeout = timeoutMs;
}

int CQDStopWatch::GetTimeout() const
{
    return m_Timeout;
}

bool CQDStopWatch::IsTimeout() const
{
    return m_Timeout < 1;
}

void CQDStopWatch::Start()
{
    m_StartTime = GetCurrentTime();
}

int CQDStopWatch::Update()
{
    m_EndTime = GetCurrentTime();
    // Round to the clock's microseconds first, so that 0.1 s held as 0.0999999 still counts 100 ms.
    const double elapsedMs =
        std::floor(std::round((m_EndTime - m_StartTime) * kMicrosPerSecond) / kMicrosPerMilli);
    m_StartTime = m_EndTime;
    if (elapsedMs <= 0)
        m_ElapsedTime = 0;
    else if (elapsedMs >= static_cast<double>(INT32_MAX))
        m_ElapsedTime = INT32_MAX;
    else
        m_ElapsedTime = static_cast<int32_t>(elapsedMs);
    // The subtraction is done in 64 bits because a budget of -5 less 2147483647 does not fit an
    // int. With 100 ms left and 250 spent, -150 is returned and 0 stored.
    const int64_t rest = std::max<int64_t>(static_cast<int64_t>(m_Timeout) - m_ElapsedTime, INT32_MIN);
    m_Timeout = rest < 0 ? 0 : static_cast<int32_t>(rest);
    return static_cast<int>(rest);
}

int CQDStopWatch::GetElapsedTime() const
{
    return m_ElapsedTime;
}

double CQDStopWatch::GetCurrentTime() const
{
    timeval now {};
    QDGetTimeOfDay(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) * kSecondsPerMicro;
}
