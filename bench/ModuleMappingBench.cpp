// bench - benchmarks
// ModuleMappingBench: ResolveConst of an instance constant (the look-up every module instance makes
// for its options) over a mapping of realistic size.
#include <benchmark/benchmark.h>

#include <string>

#include "QDCMApi.h"
#include "QDModuleController.h"

namespace
{
void BM_ResolveInstanceConst(benchmark::State& state)
{
    CQDCMApi api;
    CQDModuleController* controller = api.GetController();
    // Forty instances with five constants each, plus module and common constants: the walk over
    // the document needs registered drivers, so the constants are entered as user constants of
    // the same keys.
    for (int i = 0; i < 40; ++i)
        for (int c = 0; c < 5; ++c)
            controller->SetUserConst(("C" + std::to_string(c)).c_str(), "1000", nullptr,
                                     ("Probe.Route_" + std::to_string(i)).c_str());
    controller->SetUserConst("timeout", "3000", "QDMDSNMP", nullptr);
    controller->SetUserConst("retry", "3", nullptr, nullptr);
    CQDString value;
    for (auto _ : state)
        benchmark::DoNotOptimize(controller->ResolveConst("C3", value, "QDMDSNMP", "Probe.Route_17"));
}
BENCHMARK(BM_ResolveInstanceConst);

void BM_ResolveCommonConstThroughScopes(benchmark::State& state)
{
    CQDCMApi api;
    CQDModuleController* controller = api.GetController();
    controller->SetUserConst("retry", "3", nullptr, nullptr);
    CQDString value;
    for (auto _ : state)
        benchmark::DoNotOptimize(controller->ResolveConst("retry", value, "QDMDSNMP", "Probe.Route_17"));
}
BENCHMARK(BM_ResolveCommonConstThroughScopes);
}  // namespace

BENCHMARK_MAIN();
