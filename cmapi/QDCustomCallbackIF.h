// cmapi - module engine
// QDCustomCallbackIF: IQDCustomCallbackIF, the consumer that takes processed callbacks over.
#pragma once

class CQDCallbackInfo;
class CQDModuleInstance;
class CQDTarget;

// IQDCustomCallbackIF: implemented by the configuration manager. Both operations are called with
// the controller lock held (the controller lock comes before the interface's own lock), so an
// implementation must not call the engine while it holds its own lock.
class IQDCustomCallbackIF
{
public:
    virtual ~IQDCustomCallbackIF() = default;
    // Takes the record over (runs it later with Execute and deletes it, or reposts it).
    virtual void OnCallback(CQDCallbackInfo* pRecord) = 0;
    // Deletes the records it still holds for that instance, target or parameter (non-null ones).
    virtual void RemoveCallbacks(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam) = 0;
};
