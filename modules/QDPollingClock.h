// modules - module drivers
// QDPollingClock: IQDPollingClock, the time source and the waits of reboot polling.
#pragma once

#include <cstdint>

class CQDThread;

// IQDPollingClock: monotonic milliseconds and a wait that ends early once the thread is asked
// to stop. The default is the steady clock; tests give their own to step through the schedule.
class IQDPollingClock
{
public:
    virtual ~IQDPollingClock() = default;
    virtual int64_t NowMs() = 0;
    // Waits ms milliseconds, or less when pThread (may be null) is asked to stop meanwhile.
    virtual void WaitMs(int ms, CQDThread* pThread) = 0;
    // The steady clock, shared by every polling object.
    static IQDPollingClock* Default();
};
