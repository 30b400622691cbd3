// cmapi - module engine
// QDProgressListener: IQDProgressListener, the receiver of a request's progress callbacks.
#pragma once

class CQDCMApi;
class CQDCallbackInfo;
class CQDModuleInstance;
class CQDTarget;

// IQDProgressListener: called with the records of kind 4 ("EVENT_DONE_ONE_PACKET",
// "EVENT_OPERATION_ACCEPTED"); the default does nothing.
class IQDProgressListener
{
public:
    virtual ~IQDProgressListener() = default;
    virtual void OnProgress(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget, CQDCallbackInfo* pRecord) {}
};
