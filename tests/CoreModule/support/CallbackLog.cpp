// CoreModule tests
// CCallbackLog: records what a packet operator's completion callback hears.
#include "CallbackLog.h"

#include <chrono>

#include "VLProtocol/VLPacket.h"

namespace vlqtest
{

// Turns each completion into a log entry and wakes the waiting test, which blocks until enough
// entries have come. The mutex guards the list that both sides share.
void CCallbackLog::Callback(const std::string& strFrom, vlq::IVLPacket* pReply, uint32_t nResult, void* pUserData)
{
    auto* pLog = static_cast<CCallbackLog*>(pUserData);
    // Identifiers are 32-bit unsigned, so -1 cannot clash with a real one.
    int64_t nId = -1;
    if (pReply != nullptr)
    {
        uint32_t nValue = 0;
        pReply->getField("Id", nValue);
        nId = nValue;
        delete pReply;
    }
    std::lock_guard<std::mutex> lock(pLog->m_mutex);
    pLog->m_vecHeard.push_back({strFrom, nId, nResult});
    pLog->m_cv.notify_all();
}

std::vector<SHeard> CCallbackLog::WaitFor(size_t nCount, int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before sleeping, so entries that came earlier count.
    m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] { return m_vecHeard.size() >= nCount; });
    return m_vecHeard;
}

} // namespace vlqtest
