// QDStdShare - base library
// QDThread: base of every object that owns a thread of its own.
#pragma once

#include <atomic>

#include "QDThreadController.h"

// CQDThread: a subclass overrides Run; its owner calls Start with a data pointer and later Stop,
// which raises the stop flag and waits for Run to return. Stopping is cooperative: Run polls
// IsStop (or a flag of its own). Start, StartThread and Stop are the owner's operations.
class CQDThread
{
public:
    CQDThread();
    CQDThread(const CQDThread&) = delete;
    CQDThread& operator=(const CQDThread&) = delete;
    // Stops a thread left behind (an owner should call Stop before destroying the object).
    virtual ~CQDThread();

    // Stores the data pointer and starts Run on a new thread; nothing starts while running.
    // EQDStartThreadException or EQDMemoryAllocException when no thread could be started.
    virtual void Start(void* pData);
    // Starts a thread running pFunc(pParam) unless a thread of this object is running; a thread
    // that ended by itself is joined and its controller released first.
    virtual void StartThread(CQDThreadController::ThreadFunc pFunc, void* pParam);
    // The thread has not yet ended; false without a controller.
    virtual bool IsRunning();
    virtual void SetStop(bool bStop);
    // The stop flag; true without a controller (idle, or after Stop).
    virtual bool IsStop();
    // Asks the thread to stop, lets go of the controller and waits for the thread to end, unless
    // called on the thread itself. Nothing when idle.
    virtual void Stop();
    // The thread body; empty here.
    virtual void Run(void* pData);
    virtual CQDThreadController* CreateController();

    // Runs the object's Run with its data pointer; nothing that Run throws leaves the thread.
    static void ThreadProc(void* pThread);
    // Suspends the caller once for ms milliseconds; a signal ends it early, ms < 0 returns at once.
    static void Sleep(int ms);
    // The object whose Run executes on the calling thread; null on a thread no CQDThread started.
    static CQDThread* GetCurrentThread();

protected:
    std::atomic<CQDThreadController*> m_pController;
    std::atomic<void*> m_pData;
};
