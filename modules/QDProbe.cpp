// modules - module drivers
// QDProbe: CQDProbe, the device search: one receive thread per route.
#include "QDProbe.h"

#include <memory>
#include <new>
#include <vector>

#include "QDException.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProbeRecvThread.h"
#include "QDThreadLock.h"

namespace
{
constexpr const char* kModule = "QDMDProbe";
constexpr const char* kFile = "QDProbe";
} // namespace

CQDProbe::CQDProbe() = default;

CQDProbe::~CQDProbe() { StopAllThreads(); }

void CQDProbe::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) { StopAllThreads(); }

void CQDProbe::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    if (pParams->GetMethod().Compare("Probe") != 0)
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    StartSearch(pInstance, pParams);
    QD_WRAP_END(kModule, kFile)
}

void CQDProbe::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) { StopAllThreads(); }

void CQDProbe::StartSearch(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    const bool bListener = pParams->GetFunctionListener() != nullptr;
    CQDModuleController* controller = pParams->GetController();
    std::vector<CQDModuleInstance*> routes;
    // The routes are gathered into a list first; without children the list is empty and no thread
    // is started.
    for (CQDModuleInstanceIterator it = pInstance->Begin(); !it.IsEnd(); it.Next())
        routes.push_back(it.Get());
    for (CQDModuleInstance* route : routes)
    {
        try
        {
            std::unique_ptr<CQDProbeRecvThread> thread(new (std::nothrow) CQDProbeRecvThread(pParams, route));
            if (!thread)
                QD_THROW(EQDMemoryAllocException, kModule, kFile);
            Lock();
            try
            {
                // For a new route the map creates a null entry, and deleting null does nothing. A
                // repeated "Probe" finds the route's earlier thread here, whose destructor stops
                // it before the new one takes its place. The map owns the new thread before Start
                // is called, so if Start throws, StopAllThreads still deletes it.
                CQDProbeRecvThread*& entry = m_ThreadMap[route];
                delete entry;
                entry = thread.release();
                entry->Start(nullptr);
            }
            catch (...)
            {
                // The lock is released by hand, so the failure path needs its own Unlock before
                // the exception travels on.
                Unlock();
                throw;
            }
            Unlock();
        }
        catch (EQDException* pEx)
        {
            // Without a listener the first failure ends the loop. Routes started before it keep
            // running until StopAllThreads.
            if (!bListener || controller == nullptr)
                throw;
            controller->PostFunctionException(pInstance, pParams, pParams->GetTarget(), pEx);
        }
    }
    QD_WRAP_END(kModule, kFile)
}

// Polls the threads' done flags under the lock, so no entry is deleted meanwhile. A failed Lock is
// released and counts as ready.
bool CQDProbe::IsReady()
{
    try
    {
        Lock();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return true;
    }
    bool ready = true;
    for (const auto& entry : m_ThreadMap)
        if (!entry.second->IsDone())
        {
            ready = false;
            break;
        }
    Unlock();
    return ready;
}

void CQDProbe::StopAllThreads()
{
    QD_SILENT_BEGIN
    Lock();
    for (auto& entry : m_ThreadMap)
    {
        // The map lock is held during the stop; CQDProbeRecvThread does not use this object, so it
        // cannot wait for that lock. Clearing the map afterwards makes a further call, such as the
        // destructor's after Stop, find nothing to do.
        entry.second->Stop();
        delete entry.second;
    }
    m_ThreadMap.clear();
    Unlock();
    QD_SILENT_END
}
