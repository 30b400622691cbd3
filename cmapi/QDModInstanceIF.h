// cmapi - module engine
// QDModInstanceIF: IQDModInstanceIF, the object through which a driver does the work of one module instance.
#pragma once

class CQDModuleInstance;
class CQDModuleParamCollection;
class IQDStream;

// IQDModInstanceIF: created by a driver for one CQDModuleInstance and deleted by it when the
// instance is released. Order of calls: ForwardToEach once, CallMethod per run, Stop once,
// Terminate once (through the driver's ReleaseInstance); between two synchronous runs the
// controller may ask Rewind instead of a Stop and Terminate. The parameters are always the module
// instance's own collection. Implementations guard their state with their own lock and hold the
// target with CQDTargetLock while they touch its property tree.
class IQDModInstanceIF
{
public:
    virtual ~IQDModInstanceIF();
    // Creates the sub-instances: every child definition of the instance's definition that the
    // controller allows, with this instance as parent, depth first. An override that does not
    // call it makes a leaf instance.
    virtual void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // Gives up everything held for the instance; the driver deletes the object right after.
    virtual void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) = 0;
    // The streams of the drivers that move raw bytes; EQDUnsupportedException by default.
    virtual IQDStream* GetSendStream();
    virtual IQDStream* GetRecvStream();
    // Runs the method the parameters name; results travel as callbacks.
    virtual void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) = 0;
    // Makes every thread the object started end soon; called once, maybe from another thread.
    virtual void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) = 0;
    // The status of the packet that just went through the stream; EQDUnsupportedException by default.
    virtual void SetLastPacketStatus(int status);
    // Whether the instance can be used; true by default.
    virtual bool IsReady();
    // Called between two synchronous runs of the same instance, on the requester's thread while
    // nothing else uses the object: makes it ready for the next run as if it had just been
    // created (resources such as an open socket may stay). False when it cannot, the default:
    // the instance is then stopped and released as usual, and the next request builds anew.
    virtual bool Rewind();
};
