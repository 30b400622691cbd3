// cmapi - module engine
// QDModuleInstance: CQDModuleInstance, one configured use of a module driver, and its iterators.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "QDApiObject.h"
#include "QDModuleParamCollection.h"
#include "QDThreadSync.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CQDModInstanceInfo;
class CQDModule;
class CQDTarget;
class IQDModInstanceIF;
class IQDStream;
class CQDModuleInstance;

class CQDModuleInstanceIterator : public TQDObjectListIterator<CQDModuleInstance>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDModuleInstanceConstIterator : public TQDObjectListConstIterator<CQDModuleInstance>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDModuleInstance: binds a driver, the driver's working object, an instance definition, a
// target and the request's parameters; its children (keyed by their definition's path) mirror
// the definition's. A top-level instance is given back with Release; children go with it.
// The instance lock (the child collection's) guards the target and the driver object. The stop
// flag is atomic: driver threads poll IsStop without any lock. Stop and Detach unlink what they
// need under the lock and call the driver (its Stop, ReleaseInstance) outside it, so a driver's
// Stop may join threads that use this instance or lock its target; Detach waits for a Stop that
// is still inside the driver object before handing the object back.
class CQDModuleInstance
    : public CQDApiObject,
      public TQDStringKeyCollection<CQDModuleInstance, CQDModuleInstanceIterator, CQDModuleInstanceConstIterator,
                                    CQDString, const char*>
{
public:
    explicit CQDModuleInstance(CQDCMApi* pApi = nullptr);
    CQDModuleInstance(const CQDModuleInstance&) = delete;
    // Deletes the children and the parameters; neither stops nor detaches.
    ~CQDModuleInstance() override;

    // Has the controller stop, detach and delete this (top-level) instance.
    virtual void Release();
    // The definition's full path and module name (valid once attached).
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetModuleName() const;
    // EQDNullObjectException without a driver object, EQDStopFunctionException once stopped.
    virtual IQDStream* GetSendStream();
    virtual IQDStream* GetRecvStream();
    // Start script, the driver object's CallMethod, end script; the end script's result (true
    // without one, false when it does not exist). Raises as GetSendStream does.
    virtual bool CallMethod();
    // Stops the children, raises the stop flag and stops the driver object; once only.
    // EQDNullObjectException without a driver object.
    virtual void Stop();
    virtual void SetLastPacketStatus(int status);
    virtual void SetModInstanceIF(IQDModInstanceIF* pObject);
    virtual IQDModInstanceIF* GetModInstanceIF();
    virtual CQDModInstanceInfo* GetModInstanceInfo() const;
    virtual bool IsStop() const;
    virtual void SetStop(bool stop);
    virtual CQDModuleParamCollection* GetParams();
    virtual CQDModuleInstance* GetFirstChild();
    // The driver object's IsReady; true without one.
    virtual bool IsReady();
    // Api, driver, driver object, stop flag, definition and parameters; not target or children.
    virtual CQDModuleInstance& operator=(const CQDModuleInstance& other);
    // A child: a new instance without api.
    CQDModuleInstance* CreateObject(const char* name) override;
    void DeleteObject(CQDModuleInstance* pInstance) override;
    // Takes the driver object, the parameters and the definition, then has the object create
    // the sub-instances (IQDModInstanceIF::ForwardToEach).
    virtual void Attach(IQDModInstanceIF* pObject, CQDModInstanceInfo* pDefinition, CQDModuleParamCollection* pParams);
    // Detaches the children, raises the stop flag and hands the driver object back to its
    // driver (ReleaseInstance).
    virtual void Detach();
    // After a synchronous run: rewinds the children's and this driver object
    // (IQDModInstanceIF::Rewind); false when one cannot or the instance has no object or stopped.
    bool Rewind();
    // Before a run on a rewound tree: every instance's parameters as Attach left them, from the
    // same collection, and no result.
    void ResetParams(const CQDModuleParamCollection& params);

    CQDTarget* GetTarget();
    void SetTarget(CQDTarget* pTarget);
    CQDModule* GetModule() const;
    // Keeps the instance from being deleted while a target that took it out of its list stops
    // it; the destructor waits until every hold is let go. Taken under the target's lock, while
    // the instance is still listed.
    void HoldForStop();
    void LetGoAfterStop();

protected:
    CQDModule* m_pModule;
    CQDTarget* m_pTarget;
    IQDModInstanceIF* m_pModInstanceIF;
    std::atomic<bool> m_bStop;
    CQDModInstanceInfo* m_pModInstanceInfo;
    CQDModuleParamCollection m_Params;

private:
    // The driver object for a forwarded call: raises when there is none or the instance stopped.
    IQDModInstanceIF* UsableObject();
    // The children at this moment, so they are walked without the lock.
    std::vector<CQDModuleInstance*> Children();
    // Under the driver lock: take (run under the instance lock) picks the driver object to act on,
    // or null for nothing to do; act then gets it with the instance lock let go. EQDLockException
    // when a lock cannot be taken.
    template <class TTake, class TAct>
    void WithDriverObject(TTake take, TAct act);

    // Held while the driver object's Stop runs and while Detach hands the object back.
    CQDThreadSync m_DriverSync;
    // The holds of stopping targets, and their end.
    int m_nStopHolds = 0;
    std::mutex m_StopHoldSync;
    std::condition_variable m_StopHoldsGone;
};
