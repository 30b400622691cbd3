// modules - module drivers
// QDProbe: CQDProbe, the device search: one receive thread per route.
#pragma once

#include <map>

#include "QDLockableObject.h"
#include "QDModInstanceIF.h"

class CQDProbeRecvThread;

// CQDProbe: "Probe" starts a CQDProbeRecvThread for every child instance (route) of the search
// instance and returns; the threads run until Stop or Terminate stops and deletes them, after
// which nothing more is posted. The object's lock guards the thread map.
class CQDProbe : public IQDModInstanceIF, public CQDLockableObject
{
public:
    CQDProbe();
    ~CQDProbe() override;
    CQDProbe(const CQDProbe&) = delete;
    CQDProbe& operator=(const CQDProbe&) = delete;

    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // "Probe" (exact case) runs StartSearch; another method: EQDUnsupportedException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Every route's thread has completed a cycle or returned (true without routes).
    bool IsReady() override;
    // Starts one thread per route; a route that cannot start is posted to the function listener
    // (the others still start), or without one its failure passes on.
    virtual void StartSearch(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // Stops, joins and deletes every thread.
    void StopAllThreads();

private:
    std::map<CQDModuleInstance*, CQDProbeRecvThread*> m_ThreadMap;
};
