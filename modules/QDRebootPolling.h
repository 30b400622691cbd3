// modules - module drivers
// QDRebootPolling: CQDRebootPolling, polls a resetting device on every route until one answers.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "QDLockableObject.h"
#include "QDModInstanceIF.h"
#include "QDString.h"

class CQDModuleController;
class CQDRebootPollingRecvThread;
class CQDSemaphore;
class EQDException;
class IQDFunctionListener;
class IQDPollingClock;

// CQDRebootPolling: "RebootPolling" starts a CQDRebootPollingRecvThread for every route (child
// instance); each sends and receives until its "condition" script accepts, its time budget
// ("maxTimeout") is spent or it is stopped. Without a function listener CallMethod waits for the
// first answer (the request's result is then the answering route's instance path; with a
// listener it is written when the polling stops),
// EQDTimeoutException after "maxTimeout", EQDStopFunctionException on stop; every thread is
// joined before it returns. With a listener it returns at once and posts each answer (Event1),
// each route failure and, on Stop, the end. The object's lock guards the thread map and the
// semaphore of a synchronous call.
class CQDRebootPolling : public IQDModInstanceIF, public CQDLockableObject
{
public:
    // (threshold, receive time-out) pairs in written order.
    using TTimeoutList = std::vector<std::pair<int32_t, int32_t>>;
    // A route sends at most once per this many milliseconds.
    static constexpr int kMinSendIntervalMs = 1000;

    CQDRebootPolling();
    ~CQDRebootPolling() override;
    CQDRebootPolling(const CQDRebootPolling&) = delete;
    CQDRebootPolling& operator=(const CQDRebootPolling&) = delete;

    // The clock that objects made from now on use (null: the steady clock); for tests.
    static void SetClockForNewObjects(IQDPollingClock* pClock);
    // "threshold,timeout" entries joined by "|"; an entry without "," is skipped, a number that
    // does not parse is 0.
    static void ParseTimeoutList(const CQDString& text, TTimeoutList& list);
    // The time-out of the first entry whose threshold is negative or above elapsed (10000 ms
    // without one), capped at maxTimeout.
    static int32_t ChooseTimeout(const TTimeoutList& list, int64_t elapsed, int32_t maxTimeout);

    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // "RebootPolling" (exact case) runs StartPolling; another method: EQDUnsupportedException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    virtual void StartPolling(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    virtual void OnRouteAnswered(CQDRebootPollingRecvThread* pThread);
    // Takes the exception: posted with a listener, else released.
    virtual void OnRouteException(CQDRebootPollingRecvThread* pThread, EQDException* pException);
    virtual CQDRebootPollingRecvThread* FindRecvThread(CQDModuleInstance* pRoute);
    virtual void ReadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // The started thread of the sibling that the route's "waitInstance" ("waitInstance2")
    // constant names by its local name; null without one.
    virtual CQDRebootPollingRecvThread* FindWaitInstance(CQDModuleInstance* pRoute);
    virtual CQDRebootPollingRecvThread* FindWaitInstance2(CQDModuleInstance* pRoute);
    // Stops, joins and deletes every thread.
    void StopAllThreads();

    int32_t GetMaxTimeout() const { return m_nMaxTimeout; }
    int32_t GetAllElapsedTime() const { return m_nAllElapsedTime; }
    int32_t GetWaitInstanceTimeout() const { return m_nWaitInstanceTimeout; }
    const TTimeoutList& GetTimeoutList() const { return m_TimeoutList; }
    IQDPollingClock* GetClock() const { return m_pClock; }

private:
    CQDRebootPollingRecvThread* FindSibling(CQDModuleInstance* pRoute, const char* constant);
    // Waits for the first answer, the budget or a stop; true when a token came.
    bool WaitForAnswer(CQDSemaphore& semaphore);
    bool AnyThreadRunning();
    // Writes the last answering route's path into the request's result once no thread runs.
    void StoreResult();

    std::map<CQDModuleInstance*, CQDRebootPollingRecvThread*> m_ThreadMap;
    int32_t m_nMaxTimeout = 300000;
    int32_t m_nAllElapsedTime = 0;
    TTimeoutList m_TimeoutList;
    int32_t m_nWaitInstanceTimeout = 10000;
    IQDFunctionListener* m_pListener = nullptr;
    CQDModuleController* m_pController = nullptr;
    CQDModuleInstance* m_pModuleInstance = nullptr;
    CQDModuleParamCollection* m_pParams = nullptr;
    std::atomic<CQDSemaphore*> m_pSemaphore{nullptr};
    // The last answering route, kept by the route threads; the request's result is written
    // from it only after every thread has been joined, so nobody reads it while it changes.
    std::mutex m_ResultSync;
    CQDString m_strAnswered;
    bool m_bAnswered = false;
    IQDPollingClock* m_pClock;
};
