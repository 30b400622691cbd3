// Test helpers of the protocol modules: a function listener that records what reaches it.
#include "RecordingListener.h"

#include <chrono>

#include "QDCMApi.h"
#include "QDCallbackInfo.h"
#include "QDException.h"
#include "QDTarget.h"

// Copies each callback's details into an SCallback and appends it to a list guarded by m_Sync. The
// four handlers differ only in the kind they pass here, and tests read the list through snapshots,
// so no lock is held while a predicate runs. Callbacks are driven by ProcessUntil or Drain, and
// DestroyOwnedTargets finally disposes of the targets from probe callbacks.
void CRecordingListener::Add(const char* kind, CQDModuleInstance* /*pInstance*/, CQDTarget* pTarget,
                             CQDCallbackInfo* pRecord)
{
    SCallback call;
    call.m_strKind = kind;
    call.m_strInstance = pRecord->GetInstanceName().GetBuffer();
    if (EQDException* exception = pRecord->GetException())
        call.m_strException = exception->GetName().GetBuffer();
    call.m_pTarget = pTarget;
    call.m_bMerged = pRecord->GetFlag();
    std::lock_guard<std::mutex> lock(m_Sync);
    m_Calls.push_back(call);
}

void CRecordingListener::OnProbe(CQDCMApi*, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord)
{
    Add("Probe", pInstance, pTarget, pRecord);
}

void CRecordingListener::OnFunctionEvent1(CQDCMApi*, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                          CQDCallbackInfo* pRecord)
{
    Add("Event1", pInstance, pTarget, pRecord);
}

void CRecordingListener::OnFunctionEnd(CQDCMApi*, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                       CQDCallbackInfo* pRecord)
{
    Add("End", pInstance, pTarget, pRecord);
}

void CRecordingListener::OnFunctionException(CQDCMApi*, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                             CQDCallbackInfo* pRecord)
{
    Add("Exception", pInstance, pTarget, pRecord);
}

bool CRecordingListener::ProcessUntil(CQDCMApi& api, const std::function<bool(const std::vector<SCallback>&)>& done,
                                      int wait)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    // The predicate is tested before the deadline, so a condition that already holds succeeds even
    // with a wait of 0.
    while (!done(Calls()))
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        api.ProcessCallback(20);
    }
    return true;
}

void CRecordingListener::Drain(CQDCMApi& api)
{
    // Runs a fixed number of turns with a wait of 0 and does not look at whether a turn delivered
    // anything.
    for (int i = 0; i < 10000; ++i)
        api.ProcessCallback(0);
}

std::vector<SCallback> CRecordingListener::Calls()
{
    std::lock_guard<std::mutex> lock(m_Sync);
    return m_Calls;
}

// Compares the kind exactly, on a snapshot of the list.
size_t CRecordingListener::Count(const std::string& kind)
{
    size_t n = 0;
    for (const SCallback& call : Calls())
        n += call.m_strKind == kind ? 1 : 0;
    return n;
}

void CRecordingListener::DestroyOwnedTargets()
{
    std::vector<CQDTarget*> owned;
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        for (SCallback& call : m_Calls)
            if (call.m_strKind == "Probe" && call.m_pTarget != nullptr)
            {
                owned.push_back(call.m_pTarget);
                // Cleared under the lock so that a second call cannot destroy the target again;
                // later snapshots show null for it.
                call.m_pTarget = nullptr;
            }
    }
    // Outside the listener's lock: destroying takes the controller's.
    for (CQDTarget* target : owned)
        target->Destroy(false);
}
