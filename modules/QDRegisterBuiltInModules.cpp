// modules - module drivers
// QDRegisterBuiltInModules: enters the factories of this library's module drivers into the engine.
#include "QDRegisterBuiltInModules.h"

#include <new>

#include "QDCMApi.h"
#include "QDMDBSUSB.h"
#include "QDMDExecFunc.h"
#include "QDMDProbe.h"
#include "QDMDQDPC.h"
#include "QDMDRebootPolling.h"
#include "QDMDSLP.h"
#include "QDMDSock.h"
#include "QDMDSNMP.h"

namespace
{
template <class TDriver>
CQDModule* NewDriver()
{
    return new (std::nothrow) TDriver();
}

struct SBuiltInModule
{
    const char* szName;
    QD_MODULE_FACTORY pFactory;
};

// One row per driver of this library.
const SBuiltInModule kBuiltInModules[] = {
    {"QDMDBSUSB", &NewDriver<CQDMDBSUSB>},
    {"QDMDExecFunc", &NewDriver<CQDMDExecFunc>},
    {"QDMDProbe", &NewDriver<CQDMDProbe>},
    {"QDMDQDPC", &NewDriver<CQDMDQDPC>},
    {"QDMDRebootPolling", &NewDriver<CQDMDRebootPolling>},
    {"QDMDSLP", &NewDriver<CQDMDSLP>},
    {"QDMDSock", &NewDriver<CQDMDSock>},
    {"QDMDSNMP", &NewDriver<CQDMDSNMP>},
};
} // namespace

void QDRegisterBuiltInModules()
{
    for (const SBuiltInModule& module : kBuiltInModules)
        QDRegisterDefaultModuleFactory(module.szName, module.pFactory);
}
