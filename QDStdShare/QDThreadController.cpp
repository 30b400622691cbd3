// QDStdShare - base library
// QDThreadController: the POSIX thread behind a CQDThread, shared by its owner and the thread.
#include "QDThreadController.h"

#include "QDException.h"
#include "QDThreadLock.h"

// m_bOwner and m_bRunning are the two claims on this object, both held from the start; Release
// deletes it once both are cleared.
CQDThreadController::CQDThreadController()
    : m_pOwner(nullptr)
    , m_pThreadFunc(nullptr)
    , m_pParam(nullptr)
    , m_bStop(false)
    , m_bOwner(true)
    , m_bRunning(true)
    , m_bCreated(false)
    , m_Thread()
{
}

CQDThreadController::~CQDThreadController() = default;

void CQDThreadController::SetThreadFunc(CQDThread* pOwner, ThreadFunc pFunc, void* pParam)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    m_pOwner = pOwner;
    m_pThreadFunc = pFunc;
    m_pParam = pParam;
}

void* CQDThreadController::Entry(void* pController)
{
    auto* pSelf = static_cast<CQDThreadController*>(pController);
    // Nothing may leave a thread's function: an escaping exception would end the process.
    QD_SILENT_BEGIN
        if (pSelf->m_pThreadFunc != nullptr)
            pSelf->m_pThreadFunc(pSelf->m_pParam);
    QD_SILENT_END
    pSelf->ThreadExited();
    // ThreadExited may have deleted the controller, so pSelf must not be used any more.
    return nullptr;
}

void CQDThreadController::Start()
{
    bool bStarted = false;
    {
        // Held while the thread is created, so the new thread's IsCurrentThread sees m_Thread.
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        bStarted = CreateNativeThread(&m_Thread) == 0;
        m_bCreated = bStarted;
        // Without a thread nobody would call ThreadExited, so its claim is dropped here; the
        // owner's Release then deletes the controller.
        if (!bStarted)
            m_bRunning = false;
    }
    if (!bStarted)
        QD_THROW(EQDStartThreadException, "QDStd", "QDThreadController");
}

int CQDThreadController::CreateNativeThread(pthread_t* pThread)
{
    return pthread_create(pThread, nullptr, &CQDThreadController::Entry, this);
}

void CQDThreadController::StopAndRelease()
{
    bool bCreated = false;
    // The handle is copied because Release may delete this object before the join.
    pthread_t thread {};
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        bCreated = m_bCreated;
        thread = m_Thread;
    }
    SetStop(true);
    // Asked before Release, while the members can still be read.
    const bool bSelf = bCreated && IsCurrentThread();
    Release(false);
    // From here on this controller may be gone.
    if (!bCreated)
        return;
    // A thread cannot wait for its own end, so it is detached and the system reclaims it when it
    // finishes. The join runs without the lock, which the ending thread needs in Release.
    if (bSelf)
        pthread_detach(thread);
    else
        pthread_join(thread, nullptr);
}

bool CQDThreadController::IsCurrentThread()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_bCreated && pthread_equal(m_Thread, pthread_self()) != 0;
}

bool CQDThreadController::IsRunning()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_bRunning;
}

void CQDThreadController::SetStop(bool bStop)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    m_bStop = bStop;
}

bool CQDThreadController::IsStop()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_bStop;
}

void CQDThreadController::Release(bool bFromThread)
{
    // Each side clears its own flag and reads the other's under one lock, so only the later one
    // deletes. If the owner goes first, m_bRunning is still true and the object stays; the thread
    // then finds m_bOwner false and deletes it.
    bool bOtherGone = false;
    {
        CQDThreadLock lock(&m_ThreadSync);
        lock.Lock();
        if (bFromThread)
        {
            m_bRunning = false;
            bOtherGone = !m_bOwner;
        }
        else
        {
            m_bOwner = false;
            bOtherGone = !m_bRunning;
        }
    }
    // Deleted outside the block, because the lock works on the member m_ThreadSync.
    if (bOtherGone)
        delete this;
}

void CQDThreadController::ThreadExited()
{
    Release(true);
}
