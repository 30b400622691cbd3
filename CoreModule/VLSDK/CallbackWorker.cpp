// CoreModule - core communication library
// CCallbackWorker: delivers the replies of every request, in order, on one pool thread at a time.
#include "VLSDK/CallbackWorker.h"

#include <Poco/ThreadPool.h>

#include "VLSDK/CallbackRequest.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Queues replies and delivers them one after another from a pool thread. Post appends a request
// and starts a run if none is going; run takes the head, invokes it and deletes it until the queue
// is empty. One lock guards both the queue and m_bRunning, and it is free during a callback, so a
// callback can post without blocking on it.
CCallbackWorker& CCallbackWorker::GetInstance()
{
    static CCallbackWorker s_worker;
    return s_worker;
}

CCallbackWorker::~CCallbackWorker()
{
    Clear();
}

uint32_t CCallbackWorker::Post(CCallbackRequest* pRequest)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    m_listRequests.push_back(pRequest);
    if (m_bRunning)
        return VL_OK;
    try
    {
        Poco::ThreadPool::defaultPool().start(*this);
    }
    catch (...)
    {
        m_listRequests.pop_back();
        delete pRequest;
        throw;
    }
    // The new run blocks on m_lock until Post returns, so it cannot clear the flag before it is
    // set here.
    m_bRunning = true;
    return VL_OK;
}

void CCallbackWorker::run()
{
    for (;;)
    {
        CCallbackRequest* pRequest = nullptr;
        {
            Poco::ScopedWriteRWLock lock(m_lock);
            if (m_listRequests.empty())
            {
                // Cleared under the same lock that found the queue empty, so the next Post starts
                // a new run instead of leaving its request waiting.
                m_bRunning = false;
                return;
            }
            pRequest = m_listRequests.front();
            m_listRequests.pop_front();
        }
        try
        {
            pRequest->Invoke();
        }
        catch (...)
        {
            // A callback that throws loses its own reply only; delivery goes on.
        }
        delete pRequest;
    }
}

uint32_t CCallbackWorker::RemoveRequests(const CReplyReceiver* pReceiver)
{
    Poco::ScopedWriteRWLock lock(m_lock);
    for (auto it = m_listRequests.begin(); it != m_listRequests.end();)
    {
        if ((*it)->IsFor(pReceiver))
        {
            delete *it;
            it = m_listRequests.erase(it);
        }
        else
            ++it;
    }
    return VL_OK;
}

uint32_t CCallbackWorker::Clear()
{
    Poco::ScopedWriteRWLock lock(m_lock);
    for (CCallbackRequest* pRequest : m_listRequests)
        delete pRequest;
    m_listRequests.clear();
    return VL_OK;
}

} // namespace vlq
