// QDStdShare - base library
// QDThreadController: the POSIX thread behind a CQDThread, shared by its owner and the thread.
#pragma once

#include <pthread.h>

#include "QDLockableObject.h"

class CQDThread;

// CQDThreadController: created by a CQDThread for each thread it starts. The owner (in Stop)
// and the thread (when its function returns) let go of it independently; whichever lets go
// second deletes it. The destructor never stops or joins a thread.
class CQDThreadController : public virtual CQDLockableObject
{
public:
    using ThreadFunc = void (*)(void*);

    CQDThreadController();
    CQDThreadController(const CQDThreadController&) = delete;
    CQDThreadController& operator=(const CQDThreadController&) = delete;
    ~CQDThreadController() override;

    virtual void SetThreadFunc(CQDThread* pOwner, ThreadFunc pFunc, void* pParam);
    // Creates a joinable thread running the function with its parameter, then ThreadExited.
    // EQDStartThreadException ("QDStd", "QDThreadController") when it cannot be created; the
    // running flag is then false.
    virtual void Start();
    // The owner's way out: raises the stop flag, lets go, and joins the thread unless the caller
    // is that thread (which is then detached). The controller may be gone when this returns.
    virtual void StopAndRelease();
    virtual bool IsCurrentThread();
    virtual bool IsRunning();
    virtual void SetStop(bool bStop);
    virtual bool IsStop();
    // One side lets go: the thread's side when bFromThread is set. The second side deletes this.
    virtual void Release(bool bFromThread);
    // The thread's release, called on the thread after its function returned.
    virtual void ThreadExited();

protected:
    // Creates the POSIX thread that runs Entry; the pthread_create result.
    virtual int CreateNativeThread(pthread_t* pThread);

private:
    static void* Entry(void* pController);

    CQDThread* m_pOwner;
    ThreadFunc m_pThreadFunc;
    void* m_pParam;
    bool m_bStop;
    bool m_bOwner;
    bool m_bRunning;
    bool m_bCreated;
    pthread_t m_Thread;
};
