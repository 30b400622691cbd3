// CoreModule tests
// CCallbackLog: records what a packet operator's completion callback hears.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vlq
{
class IVLPacket;
}

namespace vlqtest
{

// Sender, the reply's "Id" field (-1 for a notice) and the result.
struct SHeard
{
    std::string strFrom;
    int64_t nId;
    uint32_t nResult;
};

class CCallbackLog
{
public:
    // The completion callback; pUserData is the log. Deletes the reply.
    static void Callback(const std::string& strFrom, vlq::IVLPacket* pReply, uint32_t nResult, void* pUserData);
    // Waits until nCount entries came or nTimeoutMs passed; the entries so far.
    std::vector<SHeard> WaitFor(size_t nCount, int nTimeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SHeard> m_vecHeard;
};

} // namespace vlqtest
