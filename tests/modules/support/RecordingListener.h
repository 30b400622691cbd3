// Test helpers of the protocol modules: a function listener that records what reaches it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "QDFunctionListener.h"

class CQDCMApi;
class CQDTarget;

// One callback: its kind ("Probe", "Event1", "End", "Exception"), the name of the
// posting instance, the exception's class name, the reported target and its merged flag.
struct SCallback
{
    std::string m_strKind;
    std::string m_strInstance;
    std::string m_strException;
    CQDTarget* m_pTarget = nullptr;
    bool m_bMerged = false;
};

class CRecordingListener : public IQDFunctionListener
{
public:
    void OnProbe(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord) override;
    void OnFunctionEvent1(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                          CQDCallbackInfo* pRecord) override;
    void OnFunctionEnd(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                       CQDCallbackInfo* pRecord) override;
    void OnFunctionException(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                             CQDCallbackInfo* pRecord) override;

    // Hands queued callbacks on until the predicate holds or about wait milliseconds passed;
    // whether it holds.
    bool ProcessUntil(CQDCMApi& api, const std::function<bool(const std::vector<SCallback>&)>& done, int wait = 5000);
    // Hands on whatever is queued now.
    void Drain(CQDCMApi& api);
    std::vector<SCallback> Calls();
    size_t Count(const std::string& kind);
    // Destroys the targets that probe callbacks handed over without a target list.
    void DestroyOwnedTargets();

private:
    void Add(const char* kind, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord);

    std::mutex m_Sync;
    std::vector<SCallback> m_Calls;
};
