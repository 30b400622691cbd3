// Fuzz targets
// FuzzResidentPlugin: the shipped USB plug-in stays mapped for the whole run of a fuzz target.
// libFuzzer notes the coverage counters of every instrumented module as it is mapped and goes on
// clearing and reading them after each input. The core library unloads the plug-in when the last
// port that bound it closes, which would leave libFuzzer touching unmapped memory. Opened once here
// with RTLD_NODELETE, the plug-in stays mapped; the core library's own loads and unloads only count.
#include <dlfcn.h>

namespace
{

struct SResidentPlugin
{
    SResidentPlugin() { dlopen(QD_FUZZ_RESIDENT_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE); }
};

// Compiled into each fuzz program itself (no library), so the object is always constructed.
const SResidentPlugin g_residentPlugin;

} // namespace
