// QDStdShare - base library
// QDTimer: calls a function once, on a thread of its own, after a delay.
#pragma once

#include <atomic>
#include <cstdint>

#include "QDThread.h"

// CQDTimer: polls the clock every sleep span, so a Stop takes effect within one span. The
// callback runs on the timer's thread; it may call Stop, but not Start.
class CQDTimer : public CQDThread
{
public:
    using TimerCallBack = void (*)(void*);

    CQDTimer();
    // Disarms the timer and waits for its thread.
    ~CQDTimer() override;

    // The thread body: fires the callback once the delay has passed, unless stopped first.
    void Run(void* pData) override;
    // True after a firing or a Stop; false before the first Start and while armed.
    virtual bool IsStopped() const;
    // Arms the timer, restarting a running one. EQDNullObjectException for a null callback,
    // EQDInvalidParamException for a time or span below 1 ("QDStd", "QDTimer"); then nothing changes.
    virtual void Start(TimerCallBack pCallBack, void* pParam, int timeMs, int sleepSpanMs);
    // Disarms the timer without calling the callback and waits for its thread (unless called
    // from the callback).
    void Stop() override;

    using CQDThread::Start;

private:
    std::atomic<bool> m_bStop;
    TimerCallBack m_pTimerCallBack;
    void* m_pParam;
    int32_t m_nTime;
    int32_t m_nSleepSpan;
};
