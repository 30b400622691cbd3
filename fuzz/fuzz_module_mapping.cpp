// fuzz - fuzz targets
// fuzz_module_mapping: a "ModuleMapping" text, loaded from an in-memory archive by the engine's
// Initialize with a minimal driver under every built-in module name; then ResolveConst, CanCreate
// and GetPacketCount on every definition path, and Terminate. Bad mappings raise family
// exceptions; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzGuard.h"
#include "QDCMApi.h"
#include "QDDefineLoader.h"
#include "QDException.h"
#include "QDModInstanceIF.h"
#include "QDModInstanceInfo.h"
#include "QDModule.h"
#include "QDModuleController.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{
// Instance object whose three calls ignore their arguments and do nothing, so what a run exercises
// is the engine's handling of the mapping.
class CFuzzObject : public IQDModInstanceIF
{
public:
    void Terminate(CQDModuleInstance*, CQDModuleParamCollection*) override {}
    void CallMethod(CQDModuleInstance*, CQDModuleParamCollection*) override {}
    void Stop(CQDModuleInstance*, CQDModuleParamCollection*) override {}
};

class CFuzzModule : public CQDModule
{
public:
    // Any non-null name counts as one packet list, so a lookup that reaches this driver succeeds
    // whatever the mapping calls it.
    int GetPacketCount(const char* name) override { return name != nullptr ? 1 : 0; }
    IQDModInstanceIF* NewInstance() override { return new CFuzzObject; }
    // Counterpart of NewInstance: the object was allocated there with new, so it has to be
    // released here.
    void DeleteInstance(IQDModInstanceIF* object) override { delete object; }
};

CQDModule* NewFuzzModule() { return new CFuzzModule; }

// Visits the tree depth first, each definition before its own children; the node passed in is not
// probed itself, so the root is only a starting point.
void Walk(CQDModuleController* controller, CQDModInstanceInfo* definition)
{
    for (auto it = definition->Begin(); !it.IsEnd(); it.Next())
    {
        CQDModInstanceInfo* child = it.Get();
        const char* path = child->GetName().GetBuffer();
        CQDString value;
        // Each lookup has its own guard, so one that raises does not skip the next: first by
        // definition path, then by module name.
        QDFuzzGuarded([&] { controller->ResolveConst("T", value, nullptr, path); });
        QDFuzzGuarded([&] { controller->ResolveConst("A", value, child->GetModuleName().GetBuffer(), nullptr); });
        // These two calls run outside the guard: an exception from either leaves the target and
        // counts as a crash.
        controller->CanCreate(child);
        controller->GetPacketCount(path, "Probe");
        Walk(controller, child);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initializer runs on the first input only, so the factories are registered once
    // per process.
    static bool registered = [] {
        for (const char* name : {"QDMDExecFunc", "QDMDProbe", "QDMDQDPC", "QDMDSLP", "QDMDSNMP", "QDMDSock",
                                 "QDMDRebootPolling", "QDMDBSUSB"})
            QDRegisterModuleFactory(name, NewFuzzModule);
        return true;
    }();
    (void)registered;

    std::string archive;
    {
        CQDDefineLoader loader;
        QDFuzzGuarded([&] {
            CQDStringStream text;
            text.GetString() = CQDString(static_cast<const void*>(data), static_cast<int>(size));
            loader.GetDocument("ModuleMapping", true)->Parse(&text);
        });
        QDFuzzGuarded([&] {
            CQDStringStream out;
            loader.SaveBinary(&out);
            archive.assign(out.GetString().GetBuffer(), out.GetString().GetLength());
        });
        // Still empty when saving raised before the assignment; there is then nothing to load.
        if (archive.empty())
            return 0;
    }
    CQDCMApi api;
    CQDCMApiConfig config;
    // The config gets a pointer into archive, which is declared before api and config and so
    // outlives both.
    config.SetDefineData(&archive[0], static_cast<int>(archive.size()));
    QDFuzzGuarded([&] { api.Initialize(&config, nullptr); });
    Walk(api.GetController(), api.GetController()->GetRootInstanceInfo());
    QDFuzzGuarded([&] { api.Terminate(); });
    return 0;
}
