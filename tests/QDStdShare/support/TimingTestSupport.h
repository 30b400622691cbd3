// QDStdShare - base library tests
// TimingTestSupport: clock helpers for the tests of threads, timers and waiting.
#pragma once

#include <chrono>
#include <thread>

namespace qdtest
{
using Clock = std::chrono::steady_clock;

inline long MillisSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

inline void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls until the condition holds or limitMs pass; whether it held.
template <class TPred>
bool WaitFor(TPred pred, int limitMs = 2000)
{
    const auto start = Clock::now();
    while (!pred())
    {
        if (MillisSince(start) > limitMs)
            return false;
        SleepMs(1);
    }
    return true;
}
} // namespace qdtest
