// modules - module drivers
// QDPollingClock: IQDPollingClock, the time source and the waits of reboot polling.
#include "QDPollingClock.h"

#include <algorithm>
#include <chrono>

#include "QDThread.h"

namespace
{
// Waits are cut into steps of this length so that a stop ends them soon.
constexpr int kStepMs = 10;

class CSteadyClock : public IQDPollingClock
{
public:
    int64_t NowMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void WaitMs(int ms, CQDThread* pThread) override
    {
        const int64_t end = NowMs() + ms;
        for (int64_t now = NowMs(); now < end; now = NowMs())
        {
            if (pThread != nullptr && pThread->IsStop())
                return;
            CQDThread::Sleep(static_cast<int>(std::min<int64_t>(kStepMs, end - now)));
        }
    }
};
} // namespace

IQDPollingClock* IQDPollingClock::Default()
{
    static CSteadyClock clock;
    return &clock;
}
