// modules - module drivers
// QDRebootPolling: CQDRebootPolling, polls a resetting device on every route until one answers.
#include "QDRebootPolling.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDPollingClock.h"
#include "QDRebootPollingRecvThread.h"
#include "QDSemaphore.h"

namespace
{
constexpr const char* kModule = "QDMDRebootPolling";
constexpr const char* kFile = "QDRebootPolling";
constexpr const char* kDefaultTimeoutList = "-1,1000";
constexpr int32_t kNoEntryTimeout = 10000;
// The synchronous wait looks for an answer this often.
constexpr int kAnswerPollMs = 10;

// The pointer is not owned; a clock set here has to outlive the objects that were made with it.
std::atomic<IQDPollingClock*> g_pClockForNewObjects{nullptr};

int32_t Number(const std::string& text) { return CQDString(text.c_str()).ToLong(0); }
} // namespace

CQDRebootPolling::CQDRebootPolling()
{
    // The clock is chosen once, at construction; a later SetClockForNewObjects does not affect
    // this object.
    IQDPollingClock* clock = g_pClockForNewObjects;
    m_pClock = clock != nullptr ? clock : IQDPollingClock::Default();
}

CQDRebootPolling::~CQDRebootPolling() { StopAllThreads(); }

void CQDRebootPolling::SetClockForNewObjects(IQDPollingClock* pClock) { g_pClockForNewObjects = pClock; }

// "5000,500|-1,1000" gives the pairs (5000, 500) and (-1, 1000). Empty text or a trailing "|"
// yields one empty entry, which has no comma and is skipped; begin then passes the end of the text
// and the loop stops.
void CQDRebootPolling::ParseTimeoutList(const CQDString& text, TTimeoutList& list)
{
    list.clear();
    const std::string all(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    size_t begin = 0;
    while (begin <= all.size())
    {
        size_t end = all.find('|', begin);
        if (end == std::string::npos)
            end = all.size();
        const std::string entry = all.substr(begin, end - begin);
        const size_t comma = entry.find(',');
        if (comma != std::string::npos)
            list.emplace_back(Number(entry.substr(0, comma)), Number(entry.substr(comma + 1)));
        begin = end + 1;
    }
}

// Written order decides, as the first match wins. With (5000, 500) and (-1, 1000), an elapsed time
// of 1200 gives 500, while 5000 is no longer below the first threshold and gives 1000; a
// maxTimeout of 800 would cut that to 800. Entries after a negative threshold are not reached.
int32_t CQDRebootPolling::ChooseTimeout(const TTimeoutList& list, int64_t elapsed, int32_t maxTimeout)
{
    int32_t timeout = kNoEntryTimeout;
    for (const auto& entry : list)
        if (entry.first < 0 || entry.first > elapsed)
        {
            timeout = entry.second;
            break;
        }
    return std::min(timeout, maxTimeout);
}

void CQDRebootPolling::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    StopAllThreads();
}

void CQDRebootPolling::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    if (pParams->GetMethod().Compare("RebootPolling") != 0)
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    StartPolling(pInstance, pParams);
    QD_WRAP_END(kModule, kFile)
}

// Takes each option from its default, then the instance constant, then the request parameter, the
// later one winning. StartPolling calls it before it creates this call's threads, because the
// values are written without a lock.
void CQDRebootPolling::ReadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    CQDModuleController* controller = pParams->GetController();
    CQDString text;
    const auto number = [&](const char* name, int32_t dflt) {
        int32_t value = dflt;
        if (QDResolveInstanceConst(controller, pInstance, name, text))
            value = text.ToLong(dflt);
        if (const CQDModuleParam* param = pParams->Find(name))
            value = param->ToLong(value);
        return value;
    };
    m_nMaxTimeout = number("maxTimeout", 300000);
    m_nWaitInstanceTimeout = number("waitInstanceTimeout", 10000);
    CQDString list(kDefaultTimeoutList);
    if (QDResolveInstanceConst(controller, pInstance, "timeoutList", text))
        list = text;
    if (const CQDModuleParam* param = pParams->Find("timeoutList"))
        list = param->ToString(nullptr);
    // The time already elapsed comes from the request alone; no constant is consulted, and without
    // the parameter it is 0.
    const CQDModuleParam* elapsed = pParams->Find("allElapsedTime");
    m_nAllElapsedTime = elapsed != nullptr ? elapsed->ToLong(0) : 0;
    ParseTimeoutList(list, m_TimeoutList);
    QD_WRAP_END(kModule, kFile)
}

void CQDRebootPolling::StartPolling(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    ReadOptions(pInstance, pParams);
    {
        std::lock_guard<std::mutex> lock(m_ResultSync);
        // Forgets the answer of an earlier polling, which StoreResult would otherwise write into
        // this request.
        m_bAnswered = false;
    }
    m_pModuleInstance = pInstance;
    m_pParams = pParams;
    m_pListener = pParams->GetFunctionListener();
    m_pController = pParams->GetController();
    // The semaphore lives on this call's stack while route threads and Stop reach it through
    // m_pSemaphore. Each way out of a synchronous call therefore has to clear that pointer before
    // the semaphore is destroyed.
    CQDSemaphore answer(1, 0);
    Lock();
    m_pSemaphore = m_pListener == nullptr ? &answer : nullptr;
    Unlock();
    const auto clearSemaphore = [this] {
        Lock();
        m_pSemaphore = nullptr;
        Unlock();
    };

    std::vector<CQDModuleInstance*> routes;
    for (CQDModuleInstanceIterator it = pInstance->Begin(); !it.IsEnd(); it.Next())
        routes.push_back(it.Get());
    try
    {
        for (CQDModuleInstance* route : routes)
        {
            try
            {
                // Only siblings started before this route can be waited for.
                CQDRebootPollingRecvThread* wait = FindWaitInstance(route);
                CQDRebootPollingRecvThread* wait2 = FindWaitInstance2(route);
                std::unique_ptr<CQDRebootPollingRecvThread> thread(new (std::nothrow) CQDRebootPollingRecvThread(
                    this, pInstance, pParams, route, wait, wait2, static_cast<int>(routes.size())));
                if (!thread)
                    QD_THROW(EQDMemoryAllocException, kModule, kFile);
                Lock();
                try
                {
                    // A thread left from an earlier polling of the same route is deleted first; a
                    // new entry is null, where delete does nothing. Ownership passes to the map
                    // before Start, so a thread whose Start throws is still deleted by
                    // StopAllThreads.
                    CQDRebootPollingRecvThread*& entry = m_ThreadMap[route];
                    delete entry;
                    entry = thread.release();
                    entry->Start(nullptr);
                }
                catch (...)
                {
                    Unlock();
                    throw;
                }
                Unlock();
            }
            catch (EQDException* pEx)
            {
                // With a listener a route that cannot start is posted and the others still get
                // their turn. Without one the failure leaves the loop and the handler below ends
                // the whole polling.
                if (m_pListener == nullptr || m_pController == nullptr)
                    throw;
                m_pController->PostFunctionException(pInstance, pParams, pParams->GetTarget(), pEx);
            }
        }
    }
    catch (...)
    {
        // The threads are joined before the pointer is cleared, because OnRouteAnswered uses the
        // semaphore without taking the object's lock. Only then may the exception unwind the stack
        // that holds it.
        StopAllThreads();
        clearSemaphore();
        throw;
    }
    // The threads keep running after this return and go on using the stored request pointers, so
    // the request has to stay alive until the polling has been stopped.
    if (m_pListener != nullptr)
        return;
    const bool bAnswered = WaitForAnswer(answer);
    // The order matters: joining ends the route threads' use of the semaphore, clearing the
    // pointer then shuts out Stop, and the result is written when no route thread can change it
    // any more.
    StopAllThreads();
    clearSemaphore();
    StoreResult();
    if (!bAnswered)
        QD_THROW(EQDTimeoutException, kModule, kFile);
    // Stop releases the same semaphore as an answer does, so a token alone does not tell the two
    // apart; the instance's stop flag does.
    if (pInstance->IsStop())
        QD_THROW(EQDStopFunctionException, kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

bool CQDRebootPolling::WaitForAnswer(CQDSemaphore& semaphore)
{
    // While route threads run, they move the clock on (a test's clock moves only in waits);
    // once none runs, the rest of the budget is waited out here, a stop still ending it.
    const int64_t start = m_pClock->NowMs();
    for (;;)
    {
        // Sampled before the token is tested: a thread that answers and ends in between has left
        // its token, and the Wait that follows finds it even with a time-out of 0.
        const bool bRunning = AnyThreadRunning();
        if (semaphore.Wait(bRunning ? kAnswerPollMs : 0) == 0)
            return true;
        const int64_t left = m_nMaxTimeout - (m_pClock->NowMs() - start);
        if (left <= 0)
            return false;
        // There is no CQDThread to pass here, so the wait itself cannot be cut short. Short steps
        // let the loop notice a token from Stop soon; with 4 ms of the budget left the step is 4
        // instead of 10.
        if (!bRunning)
            m_pClock->WaitMs(static_cast<int>(std::min<int64_t>(kAnswerPollMs, left)), nullptr);
    }
}

// Looks at the threads under the lock, so that none is deleted during the check. An empty map
// gives false, and WaitForAnswer then spends the budget itself.
bool CQDRebootPolling::AnyThreadRunning()
{
    Lock();
    bool bRunning = false;
    for (const auto& entry : m_ThreadMap)
        bRunning = bRunning || entry.second->IsRunning();
    Unlock();
    return bRunning;
}

// Called for a route whose condition was met. It only remembers the route's name; StoreResult
// writes the request's result later. A later answer replaces an earlier one.
void CQDRebootPolling::OnRouteAnswered(CQDRebootPollingRecvThread* pThread)
{
    CQDModuleInstance* route = pThread->GetRouteInstance();
    {
        std::lock_guard<std::mutex> lock(m_ResultSync);
        const CQDModInstanceInfo* definition = route->GetModInstanceInfo();
        m_strAnswered = definition != nullptr ? definition->GetName() : CQDString();
        m_bAnswered = true;
    }
    // m_ResultSync has been released by now, so the listener's event is not posted under it.
    if (m_pListener != nullptr && m_pController != nullptr)
        m_pController->PostFunctionEvent1(route, m_pParams, m_pParams->GetTarget());
    // Read without the object's lock, for which the pointer is atomic. StopAllThreads joins the
    // route threads while holding that lock, so a route thread that waited for it here would block
    // the join for good.
    if (CQDSemaphore* semaphore = m_pSemaphore)
        semaphore->Release();
}

// Has to run after StopAllThreads. Without an answer the request's result stays untouched, and
// clearing the flag keeps a second call from writing it again.
void CQDRebootPolling::StoreResult()
{
    std::lock_guard<std::mutex> lock(m_ResultSync);
    if (m_bAnswered && m_pParams != nullptr)
        m_pParams->GetResult()->SetString(m_strAnswered);
    m_bAnswered = false;
}

void CQDRebootPolling::OnRouteException(CQDRebootPollingRecvThread* pThread, EQDException* pException)
{
    if (m_pListener != nullptr && m_pController != nullptr)
        m_pController->PostFunctionException(pThread->GetRouteInstance(), m_pParams, m_pParams->GetTarget(),
                                             pException);
    else
        pException->Delete();
}

// Works in two ways. With a listener it ends the polling itself: it joins the threads, stores the
// result and posts the end last, so no answer of these threads follows it. Without one it only
// wakes the waiting StartPolling, which does the joining.
void CQDRebootPolling::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    if (m_pListener != nullptr)
    {
        StopAllThreads();
        StoreResult();
        if (m_pController != nullptr && m_pParams != nullptr)
            m_pController->PostFunctionEnd(m_pModuleInstance, m_pParams, m_pParams->GetTarget());
        return;
    }
    // Holding the lock across the read and the release keeps StartPolling from clearing the
    // pointer and destroying its semaphore in between.
    Lock();
    if (CQDSemaphore* semaphore = m_pSemaphore)
        semaphore->Release();
    Unlock();
    QD_WRAP_END(kModule, kFile)
}

// Takes no lock; in StartPolling it runs on the same thread that fills the map.
CQDRebootPollingRecvThread* CQDRebootPolling::FindRecvThread(CQDModuleInstance* pRoute)
{
    const auto entry = m_ThreadMap.find(pRoute);
    return entry == m_ThreadMap.end() ? nullptr : entry->second;
}

// Resolves the constant to a local name and searches the children for it. The first child with
// that name decides: if it has no entry in the thread map, the result is null and no further child
// is tried.
CQDRebootPollingRecvThread* CQDRebootPolling::FindSibling(CQDModuleInstance* pRoute, const char* constant)
{
    CQDString name;
    if (!QDResolveInstanceConst(m_pController, pRoute, constant, name) || m_pModuleInstance == nullptr)
        return nullptr;
    for (CQDModuleInstanceIterator it = m_pModuleInstance->Begin(); !it.IsEnd(); it.Next())
    {
        const CQDModInstanceInfo* definition = it.Get()->GetModInstanceInfo();
        if (definition != nullptr && definition->GetLocalName().Compare(name) == 0)
            return FindRecvThread(it.Get());
    }
    return nullptr;
}

CQDRebootPollingRecvThread* CQDRebootPolling::FindWaitInstance(CQDModuleInstance* pRoute)
{
    return FindSibling(pRoute, "waitInstance");
}

CQDRebootPollingRecvThread* CQDRebootPolling::FindWaitInstance2(CQDModuleInstance* pRoute)
{
    return FindSibling(pRoute, "waitInstance2");
}

// The lock is held through all the joins, so code that runs on a route thread must not wait for
// it. After the clear a repeated call finds an empty map, which lets Stop, Terminate and the
// destructor follow one another.
void CQDRebootPolling::StopAllThreads()
{
    QD_SILENT_BEGIN
    Lock();
    for (auto& entry : m_ThreadMap)
    {
        entry.second->Stop();
        delete entry.second;
    }
    m_ThreadMap.clear();
    Unlock();
    QD_SILENT_END
}
