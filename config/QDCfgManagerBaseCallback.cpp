// config - configuration manager
// QDCfgManagerBaseCallback: CQDCfgManagerBase, the manager thread, the callback queue to the
// window side and the request road.
#include <memory>

#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDCallbackInfo.h"
#include "QDCfgManagerBase.h"
#include "QDCfgWindowIF.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBaseCallback";
// The event name that OnGenerateProgress puts into its records, whatever event its caller names.
const char* const kDonePacketEvent = "EVENT_DONE_ONE_PACKET";

// DispatchCallback calls running on this thread.
thread_local int t_nDispatchDepth = 0;
} // namespace

// Above zero when the caller is itself inside a callback run by DispatchCallback. A callback that
// dispatches another one gives 2 on that thread, while other threads still read their own count.
int CQDCfgManagerBase::DispatchDepthOfThisThread() { return t_nDispatchDepth; }

void CQDCfgManagerBase::StartThread()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::StartThread()");
    QD_WRAP_BEGIN
        CQDThread::Start(this);
    QD_WRAP_END(kModule, kFile)
}

// pData must have been made from a CQDCfgManagerBase pointer, as StartThread's this is, because
// the cast back from void* adjusts nothing. With null there is nothing to run.
void CQDCfgManagerBase::Run(void* pData)
{
    if (auto* pManager = static_cast<CQDCfgManagerBase*>(pData))
        pManager->ThreadProc();
}

void CQDCfgManagerBase::ThreadProc()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ThreadProc()");
    while (!m_bStopThread)
    {
        // Without an engine the loop sleeps instead of spinning, and looks at the stop flag again
        // after each wait.
        if (m_pCMWrapper == nullptr)
        {
            CQDThread::Sleep(kCallbackWaitMs);
            continue;
        }
        // One failed pass (a callback the engine could not hand over) must not end the road.
        QD_SILENT_BEGIN
            m_pCMWrapper->ProcessCallback(kCallbackWaitMs);
        QD_SILENT_END
    }
}

void CQDCfgManagerBase::OnCallback(CQDCallbackInfo* pInfo)
{
    if (pInfo == nullptr)
        return;
    // The record is owned here from now on, so the early return below frees it. That happens after
    // the lock is released, because record is declared outside the lock's block.
    std::unique_ptr<CQDCallbackInfo> record(pInfo);
    {
        CQDThreadLock lock(&m_CallbackSync);
        if (!lock.Lock() || m_bCallbacksClosed)
            return;
        m_CallbackList.PushBack(record.release());
    }
    // Posted after the lock is released, one post per queued record; DispatchCallback takes one
    // record per call to match.
    if (m_pMainWindowIF != nullptr)
        m_pMainWindowIF->PostCallback();
}

void CQDCfgManagerBase::DispatchCallback()
{
    std::unique_ptr<CQDCallbackInfo> record;
    {
        CQDThreadLock lock(&m_CallbackSync);
        if (!lock.Lock() || m_bCallbacksClosed)
            return;
        record.reset(m_CallbackList.PopFront());
        // RemoveCallbacks may have taken the record since its post, so an empty list is normal.
        if (record == nullptr)
            return;
        // Counted while m_CallbackSync is still held: a thread holding that lock finds an
        // unfinished record either in the list or in m_nDispatching. The lock order is
        // m_CallbackSync, then m_DispatchMutex.
        std::lock_guard<std::mutex> count(m_DispatchMutex);
        ++m_nDispatching;
    }
    ++t_nDispatchDepth;
    try
    {
        record->Execute();
    }
    catch (...)
    {
        // The dispatching thread is the window side's own: nothing may leave it.
        try
        {
            ::QDRethrowAsFamily(kModule, kFile, __LINE__);
        }
        catch (EQDException* pException)
        {
            ReportException(pException);
        }
        catch (...)
        {
        }
    }
    // Destroyed before the count drops, so that whoever waits on the count also waits for the
    // record's destructor.
    record.reset();
    --t_nDispatchDepth;
    std::lock_guard<std::mutex> count(m_DispatchMutex);
    --m_nDispatching;
    m_DispatchDone.notify_all();
}

// Reaches queued records only; one that DispatchCallback has already popped still runs.
void CQDCfgManagerBase::RemoveCallbacks(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam)
{
    CQDThreadLock lock(&m_CallbackSync);
    if (!lock.Lock())
        return;
    m_CallbackList.RemoveMatching(pInstance, pTarget, pParam);
}

void CQDCfgManagerBase::PostRequest(int nRequestCode, QD_CALLBACK_FUNC pFunction, void* pData)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::PostRequest(int nRequestCode, ...)");
    QD_WRAP_BEGIN
        if (m_pCMWrapper == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        m_pCMWrapper->PostCommandCallback(nullptr, nullptr, pFunction, nRequestCode, pData, nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::RequestDispatcher(int nRequestCode, void* pManager, CQDCallbackInfo* pInfo)
{
    (void)pInfo;
    if (auto* pSelf = static_cast<CQDCfgManagerBase*>(pManager))
        pSelf->DispatchRequest(nRequestCode);
}

// Takes the record over: without an engine to pass it to, it is deleted here, whereas PostRequest
// throws in that state.
void CQDCfgManagerBase::RepostCallback(CQDCallbackInfo* pInfo)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::RepostCallback(CQDCallbackInfo* pInfo)");
    QD_WRAP_BEGIN
        if (m_pCMWrapper == nullptr)
        {
            delete pInfo;
            return;
        }
        m_pCMWrapper->RepostCallback(pInfo);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::OnGenerateProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::OnGenerateProgress(CQDCMNIFInfo* pNIFInfo, const char* szEvent)");
    (void)szEvent;
    QD_WRAP_BEGIN
        auto record = std::make_unique<CQDCallbackInfo>();
        record->SetType(QD_CALLBACK_PROGRESS);
        record->SetProgressListener(pNIFInfo);
        // Filed under the record too, so that deleting the record drops the event with it.
        record->SetTarget(pNIFInfo);
        record->SetEventName(kDonePacketEvent);
        // From here the event is handled like any other callback: queued by OnCallback and
        // executed later by DispatchCallback.
        OnCallback(record.release());
    QD_WRAP_END(kModule, kFile)
}
