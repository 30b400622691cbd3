// QDStdShare - base library
// QDTimer: calls a function once, on a thread of its own, after a delay.
#include "QDTimer.h"

#include "QDException.h"
#include "QDStopWatch.h"

namespace
{
constexpr int32_t kUnset = -1;

// Marks the timer disarmed however the thread body ends, a throwing callback included.
class CStopOnExit
{
public:
    explicit CStopOnExit(std::atomic<bool>& bStop)
        : m_bStop(bStop)
    {
    }
    CStopOnExit(const CStopOnExit&) = delete;
    CStopOnExit& operator=(const CStopOnExit&) = delete;
    ~CStopOnExit() { m_bStop = true; }

private:
    std::atomic<bool>& m_bStop;
};
} // namespace

CQDTimer::CQDTimer()
    : m_bStop(false)
    , m_pTimerCallBack(nullptr)
    , m_pParam(nullptr)
    , m_nTime(kUnset)
    , m_nSleepSpan(kUnset)
{
}

CQDTimer::~CQDTimer()
{
    // The base's destructor would wait for a firing: the thread watches m_bStop only.
    QD_SILENT_BEGIN
        Stop();
    QD_SILENT_END
}

void CQDTimer::Run(void* pData)
{
    CStopOnExit stopOnExit(m_bStop);
    CQDStopWatch watch(m_nTime);
    watch.Start();
    while (!m_bStop)
    {
        watch.Update();
        if (watch.IsTimeout())
        {
            m_pTimerCallBack(m_pParam);
            break;
        }
        Sleep(m_nSleepSpan);
    }
}

bool CQDTimer::IsStopped() const
{
    return m_bStop;
}

void CQDTimer::Start(TimerCallBack pCallBack, void* pParam, int timeMs, int sleepSpanMs)
{
    QD_WRAP_BEGIN
        if (pCallBack == nullptr)
            QD_THROW(EQDNullObjectException, "QDStd", "QDTimer");
        if (timeMs <= 0 || sleepSpanMs <= 0)
            QD_THROW(EQDInvalidParamException, "QDStd", "QDTimer");
        if (IsRunning())
            Stop();
        // The previous thread has ended (or never ran): these are not shared with it any more.
        m_pTimerCallBack = pCallBack;
        m_pParam = pParam;
        m_nTime = timeMs;
        m_nSleepSpan = sleepSpanMs;
        m_bStop = false;
        CQDThread::Start(nullptr);
    QD_WRAP_END("QDStd", "QDTimer")
}

void CQDTimer::Stop()
{
    QD_WRAP_BEGIN
        m_bStop = true;
        CQDThread::Stop();
    QD_WRAP_END("QDStd", "QDTimer")
}
