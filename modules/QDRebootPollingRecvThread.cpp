// modules - module drivers
// QDRebootPollingRecvThread: CQDRebootPollingRecvThread, the thread that polls one route.
#include "QDRebootPollingRecvThread.h"

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDPollingClock.h"
#include "QDRebootPolling.h"

namespace
{
// Repeats a send and a receive on one route until its condition script accepts the result, a stop
// arrives or the time budget runs out. Run gets the outcome from Poll, lets the awaited siblings
// withdraw a positive one, gives its own token and then reports to the polling object. Exceptions
// leaving Poll reach that object too, through a separate call.
constexpr const char* kModule = "QDMDRebootPolling";
constexpr const char* kFile = "QDRebootPollingRecvThread";
} // namespace

CQDRebootPollingRecvThread::CQDRebootPollingRecvThread(CQDRebootPolling* pPolling, CQDModuleInstance* pInstance,
                                                       CQDModuleParamCollection* pParams, CQDModuleInstance* pRoute,
                                                       CQDRebootPollingRecvThread* pWait,
                                                       CQDRebootPollingRecvThread* pWait2, int routeCount)
    : m_pPolling(pPolling), m_pRouteInstance(pRoute), m_pParams(pParams),
      m_pController(pParams != nullptr ? pParams->GetController() : nullptr), m_pWaitInstance(pWait),
      m_pWaitInstance2(pWait2), m_Semaphore(routeCount > 0 ? routeCount : 1, 0)
{
}

// Stop is called here because Run uses the semaphore, which is already destroyed when the base
// destructor runs.
CQDRebootPollingRecvThread::~CQDRebootPollingRecvThread() { CQDThread::Stop(); }

void CQDRebootPollingRecvThread::Run(void* /*pData*/)
{
    try
    {
        bool answered = Poll();
        // The siblings are awaited in turn, so an answer can be held for two full time-outs. The
        // first token received clears the flag and skips the remaining wait.
        for (CQDRebootPollingRecvThread* awaited : {m_pWaitInstance, m_pWaitInstance2})
            if (answered && awaited != nullptr && awaited->GetSemaphore().Wait(m_pPolling->GetWaitInstanceTimeout()) == 0)
                answered = false;
        // The token is given even for a withdrawn answer. A throw from Poll skips it, so a waiting
        // sibling then runs into its time-out and keeps its answer.
        m_Semaphore.Release();
        if (answered)
            m_pPolling->OnRouteAnswered(this);
    }
    catch (EQDException* pEx)
    {
        m_pPolling->OnRouteException(this, pEx);
    }
    catch (...)
    {
        m_pPolling->OnRouteException(this, new EQDUnexpectedException(kModule, kFile, __LINE__));
    }
}

bool CQDRebootPollingRecvThread::Poll()
{
    QD_WRAP_BEGIN
    CQDModuleParamCollection* routeParams = m_pRouteInstance->GetParams();
    *routeParams = *m_pParams;
    const CQDModInstanceInfo* definition = m_pRouteInstance->GetModInstanceInfo();
    if (definition == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    const CQDString sendMethod = definition->GetMethod();
    const CQDString recvMethod = definition->GetMethodRecv();
    // Looked up after the copy above; each cycle then writes its time-out through this pointer.
    CQDModuleParam* timeout = routeParams->FindOrCreate("timeout", true);
    CQDString condition;
    QDResolveInstanceConst(m_pController, m_pRouteInstance, "condition", condition);

    IQDPollingClock* clock = m_pPolling->GetClock();
    const int32_t maxTimeout = m_pPolling->GetMaxTimeout();
    const int64_t start = clock->NowMs();
    for (;;)
    {
        if (IsStop())
            return false;
        const int64_t cycleStart = clock->NowMs();
        const int64_t spent = cycleStart - start;
        // Checked only between cycles: with a budget of 5000, a cycle starting at 4999 still runs
        // in full. The throw lies outside the inner try, so the handler for receive time-outs
        // can't swallow it.
        if (spent >= maxTimeout)
            QD_THROW(EQDTimeoutException, kModule, kFile);
        timeout->SetLong(CQDRebootPolling::ChooseTimeout(m_pPolling->GetTimeoutList(),
                                                         m_pPolling->GetAllElapsedTime() + spent, maxTimeout));
        try
        {
            routeParams->SetMethod(sendMethod.GetBuffer());
            m_pRouteInstance->CallMethod();
            routeParams->SetMethod(recvMethod.GetBuffer());
            m_pRouteInstance->CallMethod();
            if (m_pController != nullptr &&
                m_pController->RunScript(condition.GetBuffer(), m_pRouteInstance, routeParams, nullptr))
                return true;
        }
        catch (EQDTimeoutException* pEx)
        {
            pEx->Delete();
        }
        // At most one request per interval, however short the receive was.
        const int64_t rest = CQDRebootPolling::kMinSendIntervalMs - (clock->NowMs() - cycleStart);
        // With a one-second interval, a cycle of 300 ms waits another 700.
        if (rest > 0)
            clock->WaitMs(static_cast<int>(rest), this);
    }
    QD_WRAP_END(kModule, kFile)
}
