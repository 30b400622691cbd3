// modules - module drivers
// QDMDExecFunc: CQDMDExecFunc, the module driver of the function executor ("QDMDExecFunc").
#pragma once

#include "QDExecFunc.h"
#include "TQDModuleDriver.h"

// CQDMDExecFunc: makes and deletes the CQDExecFunc objects of the "QDMDExecFunc" module instances.
class CQDMDExecFunc : public TQDModuleDriver<CQDExecFunc>
{
public:
    CQDMDExecFunc() : TQDModuleDriver("QDExecFunc", "QDMDExecFunc") {}
};
