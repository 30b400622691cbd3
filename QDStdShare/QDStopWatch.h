// QDStdShare - base library
// QDStopWatch: countdown of a time budget in milliseconds.
#pragma once

#include <cstdint>

// CQDStopWatch: set a budget, Start, then Update and test IsTimeout in each pass of a loop.
// Each watch belongs to one thread; it has no lock.
class CQDStopWatch
{
public:
    explicit CQDStopWatch(int timeoutMs);
    virtual ~CQDStopWatch() = default;

    virtual void SetTimeout(int timeoutMs);
    // The remaining budget in milliseconds.
    virtual int GetTimeout() const;
    // The budget is below 1 millisecond.
    virtual bool IsTimeout() const;
    virtual void Start();
    // Spends the time since the last Start or Update (a clock stepping back counts as 0) and
    // returns the rest of the budget before it is clamped at 0 (negative when overdrawn).
    virtual int Update();
    // The milliseconds measured by the last Update.
    virtual int GetElapsedTime() const;
    // The time of day in seconds, microseconds as the fraction.
    virtual double GetCurrentTime() const;

private:
    int32_t m_ElapsedTime;
    int32_t m_Timeout;
    double m_StartTime;
    double m_EndTime;
};
