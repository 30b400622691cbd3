// dui - dialog framework
// DUIEventThread: the event queue, its pane gate and the thread body.
#include "DUIEventThread.h"

#include <strings.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "DUIManager.h"
#include "DUIPane.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
// Queues control events posted from any thread and runs them one at a time on a thread of its own.
// A post passes the pane gate into a linked list and wakes the body, which takes one entry, has
// the manager handle it and wakes itself again while entries remain, so several posts can share
// one wake-up. One mutex guards the queue and its counters and is not held while the manager
// works. The body holds its own reference until its loop has ended.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIEventThread";

// The low 32 bits of an address, as traces and dumps print it.
unsigned int LowAddress(const void* p) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p)); }

bool IsOpeningEvent(const CQDString& strName)
{
    const char* sz = strName.GetBuffer();
    return sz != nullptr && (strcasecmp(sz, "Initialize") == 0 || strcasecmp(sz, "FirstActive") == 0);
}
} // namespace

CDUIEventThread::CDUIEventThread()
    : m_EventSemaphore(1, 0)
{
    TraceLog(kModule, kFile, __LINE__, 0, "0x%08x Constructed", LowAddress(this));
}

CDUIEventThread::~CDUIEventThread()
{
    // Terminate skips the wait for the body while this flag is set; the members are about to go,
    // so the wait is turned on again first.
    m_bEndAwaited = false;
    Terminate();
    TraceLog(kModule, kFile, __LINE__, 0, "0x%08x Destructed", LowAddress(this));
}

void CDUIEventThread::PostDUIEvent(CDUINode* pNode, CQDString strEventName, CQDScriptParams* pInitParam,
                                   DUI_PLATFORM_CONTROL hControl)
{
    if (pNode == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_bClosed)
            return;
        CDUINode* pKey = pNode->GetPane();
        if (IsOpeningEvent(strEventName))
        {
            // An opening event admits the pane of its node, but is itself queued only if the node
            // is in the set. "Initialize" from pane P, whose pane is P, adds P and is queued; from
            // a child C of P it adds P too, yet C is not in the set and the event is dropped.
            if (m_ActivePaneSet.count(pNode) == 0 && pKey != nullptr)
                m_ActivePaneSet.insert(pKey);
            pKey = pNode;
        }
        if (pKey != nullptr && m_ActivePaneSet.count(pKey) != 0)
        {
            pushDUIEvent(pNode, strEventName, pInitParam, hControl);
            // Lowered only after the event was handled, not when it is taken, so WaitEventLeave
            // also waits for the one in progress.
            ++m_nPending;
        }
        // Held wake-ups: the last release of the hold wakes the body.
        if (m_nWakeHolds > 0)
        {
            m_bWakeDeferred = true;
            return;
        }
    }
    m_EventSemaphore.Release();
}

void CDUIEventThread::HoldWakes()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    ++m_nWakeHolds;
}

void CDUIEventThread::ReleaseWakes()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // TakeDeferredWake clears the flag, so it must come last: with two holds the first release
        // goes from 2 to 1 and returns, the second reaches 0 and passes the wake-up on.
        if (m_nWakeHolds == 0 || --m_nWakeHolds > 0 || !TakeDeferredWake())
            return;
    }
    m_EventSemaphore.Release();
}

bool CDUIEventThread::TakeDeferredWake()
{
    const bool bDeferred = m_bWakeDeferred;
    m_bWakeDeferred = false;
    return bDeferred;
}

void CDUIEventThread::pushDUIEvent(CDUINode* pNode, const CQDString& strEventName, CQDScriptParams* pInitParam,
                                   DUI_PLATFORM_CONTROL hControl)
{
    if (m_bClosed)
        return;
    DUI_EVENT_ITEM* pItem = new (std::nothrow) DUI_EVENT_ITEM{pNode, strEventName, pInitParam, hControl, nullptr, nullptr};
    if (pItem == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    if (m_pEventQueue == nullptr)
    {
        pItem->pLast = pItem;
        m_pEventQueue = pItem;
        return;
    }
    // With A and B queued, A's pLast is B; pushing C sets B's pNext and then A's pLast to C,
    // without walking the list.
    m_pEventQueue->pLast->pNext = pItem;
    m_pEventQueue->pLast = pItem;
}

bool CDUIEventThread::popDUIEvent(CDUINode** ppNode, CQDString& strEventName, CQDScriptParams** ppInitParam,
                                  DUI_PLATFORM_CONTROL* phControl)
{
    if (m_bClosed || m_pEventQueue == nullptr)
        return false;
    DUI_EVENT_ITEM* pHead = m_pEventQueue;
    *ppNode = pHead->pNode;
    strEventName = pHead->strEventName;
    *ppInitParam = pHead->pInitParam;
    *phControl = pHead->hControl;
    m_pEventQueue = pHead->pNext;
    // The new head inherits the tail before the old head is deleted, or the next push would have
    // no entry to append to.
    if (m_pEventQueue != nullptr)
        m_pEventQueue->pLast = pHead->pLast;
    delete pHead;
    return true;
}

namespace
{
// The manager of the event thread running on this thread.
thread_local CDUIManager* t_pEventManager = nullptr;
} // namespace

CDUIManager* CDUIEventThread::GetCurrentManager()
{
    return t_pEventManager;
}

void CDUIEventThread::OnThread(void* pData)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_pManager = static_cast<CDUIManager*>(pData);
    }
    t_pEventManager = static_cast<CDUIManager*>(pData);
    AddRef();
    for (;;)
    {
        m_EventSemaphore.Wait(CQDSemaphore::WAIT_INFINITE);
        if (IsStop())
            break;
        CDUINode* pNode = nullptr;
        CQDString strName;
        CQDScriptParams* pParams = nullptr;
        DUI_PLATFORM_CONTROL hControl = 0;
        bool bGot = false;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            // Checked under the same lock that sets m_bBusy: either StopUnlessBusy sees the event
            // as taken and returns false, or the body sees the request here and takes none.
            if (m_bClosed || m_bStopAsked)
                break;
            bGot = popDUIEvent(&pNode, strName, &pParams, &hControl);
            m_bBusy = bGot;
        }
        if (!bGot)
            continue;
        try
        {
            if (m_pManager != nullptr)
            {
                if (pNode != nullptr)
                    m_pManager->ExecuteNodeAction(pNode, strName.GetBuffer(), pParams);
                m_pManager->ProcessEvents(hControl, strName.GetBuffer(), pParams);
            }
        }
        catch (...)
        {
            // A failed event still goes on to the bookkeeping below; otherwise the pending count
            // would stay up and WaitEventLeave would keep waiting.
            TraceError(kModule, kFile, __LINE__, "", "0x%08x event \"%s\" failed", LowAddress(this),
                       strName.GetBuffer());
            QDDropException();
        }
        bool bMore = false;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_bBusy = false;
            // The count can be 0 already when the event itself led to Terminate, whose FreeQueue
            // resets it.
            if (m_nPending > 0)
                --m_nPending;
            bMore = m_pEventQueue != nullptr;
            if (m_nPending == 0)
                m_IdleCondition.notify_all();
        }
        if (bMore)
            m_EventSemaphore.Release();
    }
    // May delete the object, so nothing after it may touch a member.
    Release();
}

bool CDUIEventThread::WaitEventLeave(int nTimeout)
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    // A caller waiting for the queue to be worked off must not wait on a held wake-up.
    if (TakeDeferredWake())
        m_EventSemaphore.Release();
    auto idle = [this] { return m_bClosed || m_nPending == 0; };
    if (nTimeout < 0)
        m_IdleCondition.wait(lock, idle);
    else if (!m_IdleCondition.wait_for(lock, std::chrono::milliseconds(nTimeout), idle))
        return false;
    return !m_bClosed;
}

void CDUIEventThread::Terminate()
{
    SetStop(true);
    m_EventSemaphore.Release();
    // Waits without the queue lock, which the body needs to finish its round; the queue is freed
    // only afterwards.
    if (!m_bEndAwaited)
        Stop();
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    FreeQueue();
}

bool CDUIEventThread::StopUnlessBusy()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Stays set even when the answer is false: the body finishes its event and takes no other,
        // while the queue and the stop flag are left to Terminate.
        m_bStopAsked = true;
        if (m_bBusy)
            return false;
        m_bEndAwaited = true;
        FreeQueue();
    }
    SetStop(true);
    m_EventSemaphore.Release();
    return true;
}

void CDUIEventThread::FinishStop()
{
    m_bEndAwaited = false;
    Terminate();
}

CDUIEventThread::CEndAwait::~CEndAwait()
{
    if (m_pThread == nullptr)
        return;
    QD_SILENT_BEGIN
        m_pThread->FinishStop();
    QD_SILENT_END
    m_pThread->Release();
}

// Needs the queue lock. Resetting the count and notifying lets WaitEventLeave return although the
// dropped events never ran.
void CDUIEventThread::FreeQueue()
{
    while (m_pEventQueue != nullptr)
    {
        DUI_EVENT_ITEM* pNext = m_pEventQueue->pNext;
        delete m_pEventQueue;
        m_pEventQueue = pNext;
    }
    m_nPending = 0;
    m_IdleCondition.notify_all();
}

void CDUIEventThread::TerminateAndRelease(CDUIEventThread*& pThread)
{
    if (pThread == nullptr)
        return;
    CDUIEventThread* pOld = pThread;
    // Cleared first, so code running while Terminate waits finds null in the holder's pointer.
    pThread = nullptr;
    pOld->Terminate();
    pOld->Release();
}

CDUIEventThread* CDUIEventThread::AddRef()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    ++m_nRefCount;
    return this;
}

// Each call closes the queue, not just the last. With one holder and a running body the count is
// 2: the holder's call closes and returns 1, the body wakes and leaves its loop, and its own call
// reaches 0 and deletes.
int CDUIEventThread::Release()
{
    int nCount = 0;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        nCount = --m_nRefCount;
        m_bClosed = true;
        m_IdleCondition.notify_all();
    }
    // Wake a body that waits, so that it sees the closed flag and lets its own reference go.
    m_EventSemaphore.Release();
    if (nCount > 0)
        return nCount;
    delete this;
    return 0;
}

CQDString CDUIEventThread::Dump()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    std::string strOut;
    int nIndex = 0;
    for (DUI_EVENT_ITEM* p = m_pEventQueue; p != nullptr; p = p->pNext, ++nIndex)
    {
        char szHead[64];
        std::snprintf(szHead, sizeof szHead, "\n  event[%d] node: 0x%08x name:\"", nIndex, LowAddress(p->pNode));
        strOut += szHead;
        strOut += p->strEventName.GetBuffer() == nullptr ? "" : p->strEventName.GetBuffer();
        strOut += "\"";
    }
    return CQDString(strOut.c_str());
}
