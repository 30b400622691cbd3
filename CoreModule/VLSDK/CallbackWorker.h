// CoreModule - core communication library
// CCallbackWorker: delivers the replies of every request, in order, on one pool thread at a time.
#pragma once

#include <cstdint>
#include <list>

#include <Poco/RWLock.h>
#include <Poco/Runnable.h>

namespace vlq
{

class CCallbackRequest;
class CReplyReceiver;

class CCallbackWorker : public Poco::Runnable
{
public:
    // The process-wide worker.
    static CCallbackWorker& GetInstance();

    // Queues a request (taken) and starts a delivery run on the shared pool unless one is going; 0.
    // Throws the pool's exception when no thread is free (the request is then dropped).
    uint32_t Post(CCallbackRequest* pRequest);
    // Delivers queued requests until the queue is empty.
    void run() override;
    // Discards the queued requests of one receiver, or all of them; 0.
    uint32_t RemoveRequests(const CReplyReceiver* pReceiver);
    uint32_t Clear();

    CCallbackWorker(const CCallbackWorker&) = delete;
    CCallbackWorker& operator=(const CCallbackWorker&) = delete;

private:
    CCallbackWorker() = default;
    ~CCallbackWorker() override;

    Poco::RWLock m_lock;
    std::list<CCallbackRequest*> m_listRequests;
    // A delivery run is going: a second one would deliver out of order.
    bool m_bRunning = false;
};

} // namespace vlq
