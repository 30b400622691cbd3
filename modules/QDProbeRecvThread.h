// modules - module drivers
// QDProbeRecvThread: CQDProbeRecvThread, the thread that runs one route of a device search.
#pragma once

#include <atomic>

#include "QDString.h"
#include "QDThread.h"

class CQDModuleController;
class EQDException;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDTarget;

// CQDProbeRecvThread: sends the route's probe (its definition's "method"), repeats it
// "Probe_RetryCount" times at least "Probe_RetryInterval" ms apart, and receives ("methodRecv")
// one reply per cycle into a working target within "Probe_Interval" ms (capped so that a due
// repetition is not missed; 0 takes what has arrived). A reply that the route's "condition"
// script accepts is merged into the search's target list (or copied into a new target) and
// posted to the function listener. Runs until stopped; a receive time-out never ends it.
class CQDProbeRecvThread : public CQDThread
{
public:
    CQDProbeRecvThread(CQDModuleParamCollection* pParams, CQDModuleInstance* pRoute);
    ~CQDProbeRecvThread() override;

    void Run(void* pData) override;
    // True after the first completed cycle and once Run has returned.
    bool IsDone() const { return m_bDone; }
    CQDModuleInstance* GetRouteInstance() const { return m_pRouteInstance; }

private:
    // Posts the failure to the listener (taking it), or releases it without one.
    void Report(EQDException* pException);
    void Loop(CQDModuleParamCollection* pRouteParams);
    // A number of the search's own scope, then the request parameter; bCommon: common scope only.
    int ReadNumber(const char* name, int dflt, bool bCommon) const;

    CQDModuleInstance* m_pRouteInstance;
    CQDModuleParamCollection* m_pParams;
    CQDModuleController* m_pController;
    CQDTarget* m_pTarget = nullptr;
    std::atomic<bool> m_bDone{false};
};
