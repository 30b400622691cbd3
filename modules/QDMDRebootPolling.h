// modules - module drivers
// QDMDRebootPolling: CQDMDRebootPolling, the module driver of the reboot polling ("QDMDRebootPolling").
#pragma once

#include "QDRebootPolling.h"
#include "TQDModuleDriver.h"

// CQDMDRebootPolling: makes and deletes the CQDRebootPolling objects of the "QDMDRebootPolling" module instances.
class CQDMDRebootPolling : public TQDModuleDriver<CQDRebootPolling>
{
public:
    CQDMDRebootPolling() : TQDModuleDriver("QDMDRebootPolling", "QDMDRebootPolling") {}
};
