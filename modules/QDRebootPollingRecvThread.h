// modules - module drivers
// QDRebootPollingRecvThread: CQDRebootPollingRecvThread, the thread that polls one route.
#pragma once

#include "QDSemaphore.h"
#include "QDThread.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDRebootPolling;

// CQDRebootPollingRecvThread: each cycle sends ("method") and receives ("methodRecv") on the
// route with the time-out that the polling's list gives for the time spent (the request's
// "allElapsedTime" included), then runs the route's "condition" script; a receive time-out is
// the next cycle. A route sends at most once per second: a shorter cycle waits out the rest
// (a stop ends the wait). The budget "maxTimeout" ends the thread with EQDTimeoutException.
// A thread given a sibling to wait for (its "waitInstance") holds its answer back until that
// sibling's semaphore gives a token (the answer is withdrawn) or "waitInstanceTimeout" passes.
class CQDRebootPollingRecvThread : public CQDThread
{
public:
    CQDRebootPollingRecvThread(CQDRebootPolling* pPolling, CQDModuleInstance* pInstance,
                               CQDModuleParamCollection* pParams, CQDModuleInstance* pRoute,
                               CQDRebootPollingRecvThread* pWait, CQDRebootPollingRecvThread* pWait2, int routeCount);
    ~CQDRebootPollingRecvThread() override;

    void Run(void* pData) override;
    CQDModuleInstance* GetRouteInstance() const { return m_pRouteInstance; }
    // Given one token when the thread's loop has ended (answered or stopped).
    CQDSemaphore& GetSemaphore() { return m_Semaphore; }

private:
    bool Poll();

    CQDRebootPolling* m_pPolling;
    CQDModuleInstance* m_pRouteInstance;
    CQDModuleParamCollection* m_pParams;
    CQDModuleController* m_pController;
    CQDRebootPollingRecvThread* m_pWaitInstance;
    CQDRebootPollingRecvThread* m_pWaitInstance2;
    CQDSemaphore m_Semaphore;
};
