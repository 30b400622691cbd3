// modules - module drivers
// QDProbeRecvThread: CQDProbeRecvThread, the thread that runs one route of a device search.
#include "QDProbeRecvThread.h"

#include <algorithm>
#include <chrono>

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDTarget.h"
#include "QDTargetList.h"

namespace
{
constexpr const char* kModule = "QDMDProbe";
constexpr const char* kFile = "QDProbeRecvThread";

// Only differences between two readings are used; the steady clock does not jump when the system
// time is changed.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// A null pParams leaves the controller null, and Run then returns before it dereferences either.
CQDProbeRecvThread::CQDProbeRecvThread(CQDModuleParamCollection* pParams, CQDModuleInstance* pRoute)
    : m_pRouteInstance(pRoute), m_pParams(pParams), m_pController(pParams != nullptr ? pParams->GetController() : nullptr)
{
}

CQDProbeRecvThread::~CQDProbeRecvThread()
{
    // The thread has to end before the target is touched, since Loop works with it. A target is
    // left here only if an exception carried the thread out of Loop, which otherwise clears the
    // pointer itself.
    CQDThread::Stop();
    if (m_pTarget != nullptr)
    {
        QD_SILENT_BEGIN
        m_pTarget->Destroy(false);
        QD_SILENT_END
    }
}

void CQDProbeRecvThread::Report(EQDException* pException)
{
    if (m_pParams->GetFunctionListener() != nullptr && m_pController != nullptr)
        m_pController->PostFunctionException(m_pRouteInstance, m_pParams, nullptr, pException);
    else
        pException->Delete();
}

// Each source overrides the one before: dflt, then the constant, then the request parameter. With
// a default of 10000, a constant of 5000 and a parameter of 2000 the result is 2000. The parameter
// is looked up without being created, and it also overrides when bCommon is set.
int CQDProbeRecvThread::ReadNumber(const char* name, int dflt, bool bCommon) const
{
    int value = dflt;
    CQDString text;
    const bool found = bCommon ? m_pController->ResolveConst(name, text, nullptr, nullptr)
                               : QDResolveInstanceConst(m_pController, m_pParams->GetContext(), name, text);
    if (found)
        value = text.ToLong(dflt);
    if (const CQDModuleParam* param = m_pParams->FindOrCreate(name, false))
        value = param->ToLong(value);
    return value;
}

void CQDProbeRecvThread::Run(void* /*pData*/)
{
    QD_WRAP_BEGIN
    CQDModuleParamCollection* routeParams = m_pRouteInstance != nullptr ? m_pRouteInstance->GetParams() : nullptr;
    if (IsStop() || m_pRouteInstance == nullptr || m_pRouteInstance->GetModInstanceInfo() == nullptr ||
        m_pController == nullptr || m_pController->GetApi() == nullptr || routeParams == nullptr)
    {
        // The flag is set on early exits too, or CQDProbe::IsReady would go on reporting this
        // route as busy.
        m_bDone = true;
        return;
    }
    *routeParams = *m_pParams;
    // Loop changes method, target and time-out on the route's own parameters, which now hold a
    // copy of the search's values, so the search's collection keeps its own.
    Loop(routeParams);
    QD_WRAP_END(kModule, kFile)
}

void CQDProbeRecvThread::Loop(CQDModuleParamCollection* pRouteParams)
{
    const CQDModInstanceInfo* definition = m_pRouteInstance->GetModInstanceInfo();
    const CQDString sendMethod = definition->GetMethod();
    const CQDString recvMethod = definition->GetMethodRecv();
    CQDString condition;
    QDResolveInstanceConst(m_pController, m_pRouteInstance, "condition", condition);
    const int retryCount = ReadNumber("Probe_RetryCount", 0, false);
    const int retryInterval = ReadNumber("Probe_RetryInterval", 10000, false);
    const int interval = ReadNumber("Probe_Interval", 10000, true);
    if (IsStop())
    {
        m_bDone = true;
        return;
    }
    m_pTarget = m_pController->NewTarget();
    if (m_pTarget == nullptr)
    {
        m_bDone = true;
        return;
    }
    pRouteParams->SetTarget(m_pTarget);
    CQDModuleParam* timeout = pRouteParams->FindOrCreate("timeout", true);
    const bool bListener = m_pParams->GetFunctionListener() != nullptr;

    int64_t last = NowMs();
    // Returns the milliseconds since the previous call and starts the next span, so successive
    // results add up without gaps.
    const auto reading = [&last] {
        const int64_t now = NowMs();
        const int64_t spent = std::max<int64_t>(0, now - last);
        last = now;
        return spent;
    };
    int sends = 0;
    int64_t elapsed = 0;
    while (!IsStop())
    {
        // Restores the full interval for the send and for receives after the last repetition,
        // because the previous cycle may have shortened it.
        timeout->SetLong(interval);
        elapsed += reading();
        // The first probe goes out at once. A retry count of 2 allows sends while the counter is
        // 0, 1 or 2, three in all; a count of 0 gives a single send.
        if (sends == 0 || (sends <= retryCount && elapsed >= retryInterval))
        {
            pRouteParams->SetMethod(sendMethod.GetBuffer());
            // The result is dropped on purpose: the call only moves the mark, so that elapsed
            // counts from the start of this send.
            reading();
            elapsed = 0;
            ++sends;
            try
            {
                m_pRouteInstance->CallMethod();
            }
            catch (EQDException* pEx)
            {
                // A failed send still counts as one, and the cycle goes on to receive.
                Report(pEx);
            }
            catch (...)
            {
                Report(new EQDUnexpectedException(kModule, kFile, __LINE__));
            }
        }
        if (sends <= retryCount)
        {
            elapsed += reading();
            const int64_t remaining = retryInterval - elapsed;
            // With an interval of 10000 and a retry interval of 3000, a send that took 200 ms
            // leaves a receive time-out of 2800. Once the repetition is overdue the time-out is 0,
            // so the next cycle can send promptly.
            timeout->SetLong(remaining > 0 ? static_cast<int32_t>(std::min<int64_t>(remaining, interval)) : 0);
        }
        pRouteParams->SetMethod(recvMethod.GetBuffer());
        if (IsStop())
            break;
        try
        {
            // The working target is reused for each reply, so properties of the previous device
            // must go first.
            m_pTarget->ClearProperties();
            m_pRouteInstance->CallMethod();
            // The condition sees the reply: the route's parameters carry the working target.
            if (m_pController->RunScript(condition.GetBuffer(), m_pRouteInstance, pRouteParams, nullptr) && bListener)
            {
                // The listener gets the list's target or a fresh copy, not the working target,
                // which the next cycle clears.
                bool merged = false;
                CQDTargetList* list = m_pParams->GetTargetList();
                CQDTarget* reported = nullptr;
                if (list != nullptr)
                    reported = list->MergeTarget(m_pTarget, &merged);
                else if ((reported = m_pController->NewTarget()) != nullptr)
                    reported->Assign(*m_pTarget);
                if (reported != nullptr)
                    m_pController->PostProbe(m_pRouteInstance, m_pParams, reported, merged);
            }
        }
        catch (EQDTimeoutException* pEx)
        {
            // Silence is normal in a search. The specific handlers stand before the EQDException
            // one because the first matching handler is taken.
            pEx->Delete();
        }
        catch (EQDStopFunctionException* pEx)
        {
            pEx->Delete();
            break;
        }
        catch (EQDTerminateException* pEx)
        {
            pEx->Delete();
            break;
        }
        catch (EQDErrorResultException* pEx)
        {
            // One device's answer (or one forged datagram): reported, and the route goes on for
            // the others.
            Report(pEx);
        }
        catch (EQDException* pEx)
        {
            Report(pEx);
            break;
        }
        catch (...)
        {
            Report(new EQDUnexpectedException(kModule, kFile, __LINE__));
            break;
        }
        // Reached after a time-out, a rejected reply or a reported error result as well, so ready
        // means that a cycle was completed, not that a device was found.
        m_bDone = true;
    }
    m_bDone = true;
    CQDTarget* target = m_pTarget;
    // Cleared before the target is destroyed, so that the destructor does not destroy it a second
    // time.
    m_pTarget = nullptr;
    target->Destroy(false);
}
