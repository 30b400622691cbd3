// cmapi - module engine
// QDCMScriptExtend: CQDCMScriptExtend, the "Properties" object and the engine's functions for definition scripts.
#pragma once

#include "QDScriptExtendIF.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDTarget;

// CQDCMScriptExtend: made on the stack for one run of a module instance's start or end script.
// "Properties.<path>" stands for the bound target's property at that path (unresolved when
// there is none or no target is bound); the functions "SetConst", "GetConst", "SetParameter",
// "GetParameter", "CallMethod" and "IsPropertyExist" reach the controller's constants and the
// parameters and runs of the instance ("GetParameter") or of its child of that local name
// ("SNMP.GetParameter"). Failures are EQDScriptException 3001 (argument count) and 3006 (no
// such child instance), module "QDCMApi".
class CQDCMScriptExtend : public IQDScriptExtendIF
{
public:
    CQDCMScriptExtend(CQDModuleController* pController, CQDModuleInstance* pInstance,
                      CQDModuleParamCollection* pParameters, CQDTarget* pTarget);
    ~CQDCMScriptExtend() override;

    // The bound target's tree dump ("Properties" first), empty without a target.
    CQDString GetDebugText() override;
    // The running instance for an empty name, else its first child whose local name it is.
    virtual CQDModuleInstance* FindModuleInstance(const CQDString& objectName);

    CQDModuleController* GetController() const;
    CQDModuleInstance* GetModuleInstance() const;
    CQDModuleParamCollection* GetParameters() const;
    CQDTarget* GetTarget() const;

protected:
    CQDModuleController* m_pController;
    CQDModuleInstance* m_pModuleInstance;
    CQDModuleParamCollection* m_pParameters;
    CQDTarget* m_pTarget;
};
