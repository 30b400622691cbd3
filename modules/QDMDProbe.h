// modules - module drivers
// QDMDProbe: CQDMDProbe, the module driver of the device search ("QDMDProbe").
#pragma once

#include "QDProbe.h"
#include "TQDModuleDriver.h"

// CQDMDProbe: makes and deletes the CQDProbe objects of the "QDMDProbe" module instances.
class CQDMDProbe : public TQDModuleDriver<CQDProbe>
{
public:
    CQDMDProbe() : TQDModuleDriver("QDMDProbe", "QDMDProbe") {}
};
