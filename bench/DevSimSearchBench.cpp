// bench - benchmarks
// The loopback device simulator as the peer of a search: an IP-range search (the to-address list
// of the shipped archive's unicast route) over 250 simulated devices until every one is a
// target, merged by MAC address (the aim is at most 1.5 s); QDPC gets answered per second by
// the simulator's one thread, a client waiting for each reply (the aim is at least 20,000), counted
// in wall time; and a search of five devices over four routes while a hostile host sends 100,000
// empty, forged and random datagrams at it, ten runs (the aim: every device found and every route
// probing to the end in each run, heap flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "BenchQDPCSocket.h"
#include "DevSimHostileHost.h"
#include "DevSimTestSupport.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"

namespace
{

void BM_DevSimIPRangeSearch250(benchmark::State& state)
{
    CDevSimEngine engine("<Device first=\"" + DevSimBlockPrefix() + "1\" count=\"250\" mac=\"02:00:00:38:40:00\"/>",
                         {"Probe.QDPC_for_UDP_Unicast"});
    for (int i = 1; i <= 250; ++i)
        engine.Api().GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((DevSimBlockPrefix() + std::to_string(i)).c_str());
    size_t nFound = 0;
    double dTotalMs = 0;
    for (auto _ : state)
    {
        const auto tStart = std::chrono::steady_clock::now();
        nFound = engine.Search("Probe", 5000, nullptr, 250).size();
        const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
        state.SetIterationTime(dMs / 1000);
        dTotalMs += dMs;
    }
    state.counters["ms_to_all"] = dTotalMs / static_cast<double>(state.iterations());
    state.counters["targets"] = static_cast<double>(nFound);
}
BENCHMARK(BM_DevSimIPRangeSearch250)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DevSimQDPCGets(benchmark::State& state)
{
    CDevSimEngine engine("<Device address=\"" + DevSimBlockPrefix() + "1\" mac=\"02:00:00:38:41:01\"/>", {});
    CBareQDPCSocket client(DevSimBlockPrefix() + "1", engine.Simulator().Port(CDevSimulator::kQDPC));
    // The names of function 01/0020, letter Q.
    const std::string strRequest("KAVROQ\x01\x00\x00\x20\x00\x00\x00\x00", 14);
    int64_t nAnswered = 0;
    for (auto _ : state)
        if (client.Exchange(strRequest))
            ++nAnswered;
    state.SetItemsProcessed(nAnswered);
    state.counters["gets_per_s"] = benchmark::Counter(static_cast<double>(nAnswered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DevSimQDPCGets)->UseRealTime()->MinTime(1.0);

void BM_DevSimHostileFlood(benchmark::State& state)
{
    constexpr int kDevices = 5;
    constexpr int kDatagrams = 100000;
    size_t nRun = 0;
    size_t nFoundLeast = kDevices;
    size_t nRoutesLeast = 4;
    size_t nFailures = 0;
    size_t nErrorResults = 0;
    double dFloodMs = 0;
    double dStopMostMs = 0;
    int64_t nHeapMost = 0;
    uint64_t nDrops = 0;
    for (auto _ : state)
    {
        const SDevSimFloodResult result = DevSimFloodSearch(kDevices, kDatagrams, static_cast<unsigned>(++nRun), 120000);
        state.SetIterationTime(result.dSearchMs / 1000);
        nFoundLeast = std::min(nFoundLeast, result.nFound);
        nRoutesLeast = std::min(nRoutesLeast, result.nRoutesProbingToTheEnd);
        nFailures += result.vecRouteFailures.size() + result.nStalled + result.nOthersFound;
        nErrorResults += result.nErrorResults;
        dFloodMs += result.dFloodMs;
        dStopMostMs = std::max(dStopMostMs, result.dStopMs);
        nHeapMost = std::max(nHeapMost, result.nHeapGrowth);
        nDrops += result.nKernelDrops;
    }
    state.counters["found_least"] = static_cast<double>(nFoundLeast);
    state.counters["routes_to_end_least"] = static_cast<double>(nRoutesLeast);
    state.counters["failures"] = static_cast<double>(nFailures);
    state.counters["error_results"] = static_cast<double>(nErrorResults);
    state.counters["flood_ms"] = dFloodMs / static_cast<double>(nRun);
    state.counters["stop_ms_most"] = dStopMostMs;
    state.counters["heap_growth_kib_most"] = static_cast<double>(nHeapMost) / 1024;
    state.counters["kernel_drops"] = static_cast<double>(nDrops);
}
BENCHMARK(BM_DevSimHostileFlood)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
