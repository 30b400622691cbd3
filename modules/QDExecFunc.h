// modules - module drivers
// QDExecFunc: CQDExecFunc, the function executor: runs the child module instances in order.
#pragma once

#include "QDModInstanceIF.h"
#include "QDThread.h"

class CQDModuleController;

// CQDExecFunc: "ExecFunction" runs every child instance of its module instance, in definition
// order, each with a fresh copy of the request's parameters and the method of its definition;
// the request's result becomes the last child's. A child's time-out ends the run or is passed
// over by the "onTimeout" constant (the child's scope, else the executor's; true by default).
// Without a function listener the run happens on the caller's thread and its failure reaches
// the caller; with one it runs on the executor's thread, another failure of a child is posted
// and the walk goes on, and the run ends with PostFunctionEnd, or PostFunctionException for the
// failure that ends it. One run at a time: ExecFunction during a run raises
// EQDUnsupportedException and changes nothing. Stop and Terminate join the thread.
class CQDExecFunc : public IQDModInstanceIF, public CQDThread
{
public:
    CQDExecFunc();
    ~CQDExecFunc() override;

    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // "ExecFunction" (exact case) runs ExecFunction; another method: EQDUnsupportedException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // The thread's own stop (without the module's arguments) stays callable beside it.
    using CQDThread::Stop;
    // Ready for another run unless its thread runs.
    bool Rewind() override;
    virtual void ExecFunction(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // The run; also the thread body.
    void Run(void* pData) override;

private:
    // The walk over the children; its failures leave it.
    void RunChildren();
    // "onTimeout" of the instance's scope, dflt when it has none.
    bool OnTimeout(CQDModuleInstance* pInstance, bool dflt) const;

    CQDModuleInstance* m_pModuleInstance = nullptr;
    CQDModuleParamCollection* m_pParams = nullptr;
    CQDModuleController* m_pController = nullptr;
};
