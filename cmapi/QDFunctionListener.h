// cmapi - module engine
// QDFunctionListener: IQDFunctionListener, the receiver of a request's function callbacks.
#pragma once

class CQDCMApi;
class CQDCallbackInfo;
class CQDModuleInstance;
class CQDTarget;

// IQDFunctionListener: called on the consumer's side with the record of kinds 0, 1, 2, 3 and 5;
// every default does nothing. A request with a function listener keeps its instance running.
class IQDFunctionListener
{
public:
    virtual ~IQDFunctionListener() = default;
    virtual void OnProbe(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord) {}
    virtual void OnFunctionEvent1(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                  CQDCallbackInfo* pRecord) {}
    virtual void OnFunctionEnd(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                               CQDCallbackInfo* pRecord) {}
    virtual void OnFunctionEvent3(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                  CQDCallbackInfo* pRecord) {}
    virtual void OnFunctionException(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                                     CQDCallbackInfo* pRecord) {}
};
