// QDApp - window side
// QDModalLatch: CQDModalLatch, the hand-off through which one thread waits for the answer of a
// window that the main thread shows.
#include "QDModalLatch.h"

bool CQDModalLatch::Arm()
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    if (m_bArmed)
        return false;
    m_bArmed = true;
    m_bEnded = false;
    m_nResult = 0;
    return true;
}

void CQDModalLatch::End(int nResult)
{
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_nResult = nResult;
        if (!m_bArmed)
            return;
        m_bEnded = true;
    }
    m_Ended.notify_all();
}

int CQDModalLatch::Wait()
{
    std::unique_lock<std::mutex> hold(m_Mutex);
    if (!m_bArmed)
    {
        m_bArmed = true;
        m_bEnded = false;
        m_nResult = 0;
    }
    m_Ended.wait(hold, [this] { return m_bEnded; });
    m_bArmed = false;
    m_bEnded = false;
    return m_nResult;
}

bool CQDModalLatch::IsArmed() const
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_bArmed;
}

int CQDModalLatch::GetResult() const
{
    std::lock_guard<std::mutex> hold(m_Mutex);
    return m_nResult;
}
