// dui - dialog framework
// DUIEventThread: CDUIEventThread, the thread that runs the actions of control events in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "DUIPlatformIF.h"
#include "QDSemaphore.h"
#include "QDString.h"
#include "QDThread.h"

class CDUIManager;
class CDUINode;
class CQDScriptParams;

// One queued event. The parameters are not owned by the queue.
struct DUI_EVENT_ITEM
{
    CDUINode* pNode;
    CQDString strEventName;
    CQDScriptParams* pInitParam;
    DUI_PLATFORM_CONTROL hControl;
    DUI_EVENT_ITEM* pNext;
    // The tail of the queue; kept up to date in the head entry only.
    DUI_EVENT_ITEM* pLast;
};

// CDUIEventThread: one thread per generated pane group or stand-alone dialog. Controls post their
// events from any thread; the body takes them one by one, in posting order, and has the manager
// run the node's action and then its event hook. Events of a pane are taken only once the pane
// posted "Initialize" or "FirstActive" (any letter case). The object is reference counted: the
// first Release closes it (nothing more is queued or handed out), the last one deletes it.
// A failure while one event is handled is traced and the next event runs.
class CDUIEventThread : public CQDThread
{
public:
    CDUIEventThread();
    CDUIEventThread(const CDUIEventThread&) = delete;
    CDUIEventThread& operator=(const CDUIEventThread&) = delete;
    ~CDUIEventThread() override;

    // The thread body: pData is the CDUIManager.
    virtual void OnThread(void* pData);
    void Run(void* pData) override { OnThread(pData); }

    // pNode must not be null: its pane decides whether the event is taken.
    virtual void PostDUIEvent(CDUINode* pNode, CQDString strEventName, CQDScriptParams* pInitParam,
                              DUI_PLATFORM_CONTROL hControl);
    // Stops the thread (joining it unless called on it) and drops the queued events.
    virtual void Terminate();
    // True once no event is pending or being handled, waiting up to nTimeout ms (-1 no limit,
    // 0 poll); false on time-out or when closed. Never call it without limit from the body itself.
    virtual bool WaitEventLeave(int nTimeout);
    virtual CDUIEventThread* AddRef();
    // Closes the thread and drops one reference; the last one deletes the object. The remaining count.
    virtual int Release();
    // One line per queued event: "\n  event[N] node: 0x%08x name:\"...\"".
    virtual CQDString Dump();

    // While wake-ups are held, posted events are queued without waking the body; the last release
    // wakes it once if anything was posted meanwhile. Holds nest. A pane group holds its thread
    // while it generates, so the body is not woken (and does not compete with the generation) once
    // per pane: it starts on the queued "Initialize" events once the group's controls all exist.
    void HoldWakes();
    void ReleaseWakes();
    // Holds a thread's wake-ups for the lifetime of the object; a null thread is left alone.
    class CWakeHold
    {
    public:
        explicit CWakeHold(CDUIEventThread* pThread)
            : m_pThread(pThread)
        {
            if (m_pThread != nullptr)
                m_pThread->HoldWakes();
        }
        CWakeHold(const CWakeHold&) = delete;
        CWakeHold& operator=(const CWakeHold&) = delete;
        ~CWakeHold()
        {
            if (m_pThread != nullptr)
                m_pThread->ReleaseWakes();
        }

    private:
        CDUIEventThread* m_pThread;
    };

    // Asks the body to end without taking another event and drops the queued events, like
    // Terminate, but waits for the body's end only when it is handling an event (it returns false
    // then). When it returns true the body runs nothing more and touches nothing but this object,
    // so what depends on the events having stopped (the controls' destruction) can go on while
    // the body ends; until FinishStop, Terminate does not wait for the end either. The caller
    // keeps its reference until it has called FinishStop, which waits for the end.
    bool StopUnlessBusy();
    void FinishStop();
    // Holds the reference on a thread whose stop StopUnlessBusy asked; when it goes, it waits for
    // the body's end (FinishStop) and releases the reference. A null thread is left alone.
    class CEndAwait
    {
    public:
        explicit CEndAwait(CDUIEventThread* pThread)
            : m_pThread(pThread)
        {
        }
        CEndAwait(const CEndAwait&) = delete;
        CEndAwait& operator=(const CEndAwait&) = delete;
        ~CEndAwait();

    private:
        CDUIEventThread* m_pThread;
    };
    // A holder letting go of its thread: terminated, its reference released, the pointer cleared.
    static void TerminateAndRelease(CDUIEventThread*& pThread);
    // The manager whose events the calling thread runs, when it is an event thread; else null.
    static CDUIManager* GetCurrentManager();

protected:
    // Both run with the queue lock held.
    virtual void pushDUIEvent(CDUINode* pNode, const CQDString& strEventName, CQDScriptParams* pInitParam,
                              DUI_PLATFORM_CONTROL hControl);
    virtual bool popDUIEvent(CDUINode** ppNode, CQDString& strEventName, CQDScriptParams** ppInitParam,
                             DUI_PLATFORM_CONTROL* phControl);

private:
    void FreeQueue();
    // With the queue lock held: whether a wake-up was held back, which is then taken as given.
    bool TakeDeferredWake();

    CDUIManager* m_pManager = nullptr;
    CQDSemaphore m_EventSemaphore;
    DUI_EVENT_ITEM* m_pEventQueue = nullptr;
    bool m_bClosed = false;
    int m_nRefCount = 0;
    // The queue lock: the queue, the pane set, the closed flag, the count and the pending count.
    std::mutex m_QueueMutex;
    // Signalled when the pending count falls to 0 or the thread closes.
    std::condition_variable m_IdleCondition;
    // Events queued and not yet handled (the one being handled included).
    int m_nPending = 0;
    std::set<CDUINode*> m_ActivePaneSet;
    // Wake-up holds taken and not yet released, and whether a post was held back meanwhile.
    int m_nWakeHolds = 0;
    bool m_bWakeDeferred = false;
    // An event taken and not yet handled; no further event is taken once a stop was asked.
    bool m_bBusy = false;
    bool m_bStopAsked = false;
    // Set by StopUnlessBusy's success until FinishStop: the wait for the body's end is left to it.
    std::atomic<bool> m_bEndAwaited{false};
};
