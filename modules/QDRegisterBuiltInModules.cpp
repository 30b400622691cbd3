// modules - module drivers
// QDRegisterBuiltInModules: enters the factories of this library's module drivers into the engine.
#include "QDRegisterBuiltInModules.h"

#include <mutex>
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
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        for (const SBuiltInModule& module : kBuiltInModules)
            QDRegisterModuleFactory(module.szName, module.pFactory);
    });
}
