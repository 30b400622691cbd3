// QDStdShare - base library
// QDThread: base of every object that owns a thread of its own.
#include "QDThread.h"

#include <ctime>

#include "QDException.h"

namespace
{
constexpr int kMillisPerSecond = 1000;
constexpr long kNanosPerMilli = 1000000;

// Each thread has its own copy, set and cleared by ThreadProc.
thread_local CQDThread* t_pCurrentThread = nullptr;
} // namespace

CQDThread::CQDThread()
    : m_pController(nullptr)
    , m_pData(nullptr)
{
}

CQDThread::~CQDThread()
{
    // A controller left over from a thread that ended by itself would leak with its thread.
    QD_SILENT_BEGIN
        CQDThread::Stop();
    QD_SILENT_END
}

void CQDThread::Start(void* pData)
{
    QD_WRAP_BEGIN
        m_pData = pData;
        // m_pData is stored first because ThreadProc reads it on the new thread.
        StartThread(&CQDThread::ThreadProc, this);
    QD_WRAP_END("QDStd", "QDThread")
}

void CQDThread::StartThread(CQDThreadController::ThreadFunc pFunc, void* pParam)
{
    QD_WRAP_BEGIN
        if (IsRunning())
            return;
        // Only the base's own release: a subclass's Stop may have side effects on its state.
        CQDThread::Stop();
        CQDThreadController* pController = CreateController();
        // The controller must be in place before its thread starts: IsStop returns true without
        // one, so a Run polling early would quit at once. If Start throws, the controller stays
        // here as not running, and the next Stop or StartThread releases it.
        m_pController = pController;
        pController->SetThreadFunc(this, pFunc, pParam);
        pController->Start();
    QD_WRAP_END("QDStd", "QDThread")
}

bool CQDThread::IsRunning()
{
    CQDThreadController* pController = m_pController;
    return pController != nullptr && pController->IsRunning();
}

void CQDThread::SetStop(bool bStop)
{
    QD_WRAP_BEGIN
        CQDThreadController* pController = m_pController;
        if (pController != nullptr)
            pController->SetStop(bStop);
    QD_WRAP_END("QDStd", "QDThread")
}

bool CQDThread::IsStop()
{
    CQDThreadController* pController = m_pController;
    // Stop takes the pointer away before the flag is raised; counting null as a stop lets Run see
    // the request in between too.
    return pController == nullptr || pController->IsStop();
}

void CQDThread::Stop()
{
    // The atomic exchange hands the controller to one caller only, so a second Stop finds null and
    // cannot release it twice.
    QD_WRAP_BEGIN
        CQDThreadController* pController = m_pController.exchange(nullptr);
        if (pController != nullptr)
            pController->StopAndRelease();
    QD_WRAP_END("QDStd", "QDThread")
}

void CQDThread::Run(void* pData)
{
}

CQDThreadController* CQDThread::CreateController()
{
    QD_WRAP_BEGIN
        return QD_NEW("QDStd", "QDThread", CQDThreadController);
    QD_WRAP_END("QDStd", "QDThread")
}

void CQDThread::ThreadProc(void* pThread)
{
    QD_SILENT_BEGIN
        auto* pSelf = static_cast<CQDThread*>(pThread);
        t_pCurrentThread = pSelf;
        pSelf->Run(pSelf->m_pData);
    QD_SILENT_END
    t_pCurrentThread = nullptr;
}

CQDThread* CQDThread::GetCurrentThread()
{
    // Also null on a thread started through StartThread with a function other than ThreadProc,
    // which alone sets the pointer.
    return t_pCurrentThread;
}

void CQDThread::Sleep(int ms)
{
    if (ms < 0)
        return;
    timespec span {};
    span.tv_sec = ms / kMillisPerSecond;
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 2500 ms gives
    // 2 s and 500000000 ns.
    span.tv_nsec = static_cast<long>(ms % kMillisPerSecond) * kNanosPerMilli;
    nanosleep(&span, nullptr);
}
