// bench - benchmarks
// A search at the scale of a large site: 250 to 1,000 simulated devices on 127.77.0.0/22 found by
// each route of the shipped archive (QDPC broadcast, QDPC address range, SLP multicast, SNMP
// broadcast) and by all of them together, with the shipped settings (two repetitions 3 s apart),
// ten runs each. Inside a private loopback-only namespace only (tools/loopback-netns.sh): the
// broadcast and multicast routes need it, and the archive's own ports are taken there.
//
// Per run: the distinct devices found (by MAC address, whatever form a route writes it in), as the
// search's listener is told of them through the callback queue, the time from the request to the
// last device found, the datagrams the kernel dropped at the searcher's
// sockets (their drop counters in /proc/net/udp, read before the search stops) and the heap the
// search holds per device found. A run ends when every device is found, or 2 s after the last
// probe was sent (on loopback a reply comes within milliseconds; one not there by then was lost).
//
// Rows:
//   Burst/<route>/<devices>     every device answers at once, in device order (the default)
//   Network/<route>/1000        each reply delayed by up to 20 ms, the order shuffled per probe
//   Loss/<route>/<retries>      1,000 devices, nftables dropping 10 % of the replies at random;
//                               the shipped two repetitions, and none
// The aims: every device in every Burst and Network run, no kernel drop, at most 64 KiB per
// device; under loss at least 99.5 % with the repetitions and 85-95 % without.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "DevSimReplyLoss.h"
#include "DevSimTestSupport.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDTargetList.h"
#include "QDTargetLock.h"

namespace
{
using TClock = std::chrono::steady_clock;

constexpr const char* kBlock = "127.77.0.0/22";
// The shipped "Probe_RetryInterval".
constexpr int kRetryIntervalMs = 3000;
constexpr int kShippedRetries = 2;
// A run ends this long after the last probe when not every device was found.
constexpr int kSettleMs = 2000;

struct SRoute
{
    const char* m_szName;
    std::vector<std::string> m_vecPaths;
};
const std::vector<SRoute>& Routes()
{
    static const std::vector<SRoute> vecRoutes = {
        {"QDPCBroadcast", {"Probe.QDPC_for_UDP"}},
        {"QDPCAddressRange", {"Probe.QDPC_for_UDP_Unicast"}},
        {"SLPMulticast", {"Probe.SLP"}},
        {"SNMPBroadcast", {"Probe.SNMP_for_UDP"}},
        {"AllRoutes", {"Probe.QDPC_for_UDP", "Probe.QDPC_for_UDP_Unicast", "Probe.SLP", "Probe.SNMP_for_UDP"}},
    };
    return vecRoutes;
}

std::string Devices(int nCount)
{
    return "<Device first=\"127.77.0.1\" count=\"" + std::to_string(nCount) + "\" mac=\"02:00:00:39:00:01\"/>";
}

int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

// Notes each device the first time a reported target names it.
class CFoundListener : public CDevSimListener
{
public:
    CFoundListener(CDevSimEngine& engine, TClock::time_point tStart) : m_Engine(engine), m_tStart(tStart) {}
    void OnProbe(CQDCMApi*, CQDModuleInstance*, CQDTarget* pTarget, CQDCallbackInfo*) override
    {
        std::string strMAC;
        {
            CQDTargetLock lock(pTarget);
            strMAC = m_Engine.Value(pTarget, "MACAddress");
        }
        std::string strKey;
        for (char c : strMAC)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                strKey.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (m_setFound.insert(strKey).second)
            m_dLastMs = std::chrono::duration<double, std::milli>(TClock::now() - m_tStart).count();
    }
    size_t Found() const { return m_setFound.size(); }
    double LastMs() const { return m_dLastMs; }

private:
    CDevSimEngine& m_Engine;
    TClock::time_point m_tStart;
    std::set<std::string> m_setFound;
    double m_dLastMs = 0;
};

struct SRun
{
    size_t nFound = 0;
    double dLastMs = 0;  // request to the last device found
    uint64_t nDrops = 0;
    int64_t nHeap = 0;   // heap the search holds at its end, above its start
};

SRun Search(CDevSimEngine& engine, int nDevices, int nRetries)
{
    SRun run;
    CQDTargetList* pList = engine.Api().NewTargetList();
    const int64_t nHeapStart = HeapInUse();
    const TClock::time_point tStart = TClock::now();
    const TClock::time_point tEnd = tStart + std::chrono::milliseconds(nRetries * kRetryIntervalMs + kSettleMs);
    CFoundListener listener(engine, tStart);
    CQDModuleInstance* pSearch = engine.Api().Request(&listener, pList, "Probe", "Probe", nullptr);
    while (listener.Found() < static_cast<size_t>(nDevices) && TClock::now() < tEnd)
        engine.Api().ProcessCallback(5);
    run.nFound = listener.Found();
    run.dLastMs = listener.LastMs();
    run.nDrops = DevSimSearcherDrops();
    run.nHeap = HeapInUse() - nHeapStart;
    engine.Api().GetController()->DestroyModuleInstance(pSearch);
    engine.Api().GetController()->DeleteTargetList(pList);
    return run;
}

std::unique_ptr<CDevSimEngine> NewEngine(const SRoute& route, int nDevices, const std::string& strRootAttributes,
                                         int nRetries)
{
    SDevSimEngineOptions options;
    options.m_bStandard = true;
    options.m_bShippedTimings = true;
    options.m_strBlock = kBlock;
    options.m_strRootAttributes = strRootAttributes;
    std::unique_ptr<CDevSimEngine> spEngine(new CDevSimEngine(Devices(nDevices), route.m_vecPaths, options));
    if (nRetries != kShippedRetries)
        spEngine->Api().SetUserConst("Probe_RetryCount", std::to_string(nRetries).c_str(), nullptr, "Probe");
    for (size_t i = 0; i < spEngine->Simulator().Count(); ++i)
        spEngine->Api().GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress(spEngine->Device(i).Address().c_str());
    return spEngine;
}

void Report(benchmark::State& state, const std::vector<SRun>& vecRuns, int nDevices)
{
    size_t nLeast = static_cast<size_t>(nDevices);
    size_t nMost = 0;
    size_t nSum = 0;
    size_t nAll = 0;
    double dLastMost = 0;
    double dLastSum = 0;
    uint64_t nDrops = 0;
    int64_t nHeapMost = 0;
    for (const SRun& run : vecRuns)
    {
        nLeast = std::min(nLeast, run.nFound);
        nMost = std::max(nMost, run.nFound);
        nSum += run.nFound;
        nAll += run.nFound == static_cast<size_t>(nDevices) ? 1 : 0;
        dLastMost = std::max(dLastMost, run.dLastMs);
        dLastSum += run.dLastMs;
        nDrops += run.nDrops;
        if (run.nFound > 0)
            nHeapMost = std::max(nHeapMost, run.nHeap / static_cast<int64_t>(run.nFound));
    }
    const double dRuns = static_cast<double>(std::max<size_t>(vecRuns.size(), 1));
    state.counters["found_least"] = static_cast<double>(nLeast);
    state.counters["found_most"] = static_cast<double>(nMost);
    state.counters["runs_all_found"] = static_cast<double>(nAll);
    state.counters["ms_to_last_mean"] = dLastSum / dRuns;
    state.counters["ms_to_last_most"] = dLastMost;
    // Devices found per second of wall time, from the request to the last one.
    state.counters["found_per_s"] = dLastSum > 0 ? static_cast<double>(nSum) / (dLastSum / 1000) : 0;
    state.counters["kernel_drops"] = static_cast<double>(nDrops);
    state.counters["heap_kib_per_device_most"] = static_cast<double>(nHeapMost) / 1024;
}

bool CheckNamespace(benchmark::State& state)
{
    if (CDevSimulator::IsLoopbackOnly())
        return true;
    state.SkipWithError("run inside tools/loopback-netns.sh (needs a loopback-only namespace)");
    return false;
}

void RunRows(benchmark::State& state, const SRoute& route, int nDevices, const std::string& strRootAttributes,
             int nRetries)
{
    if (!CheckNamespace(state))
        return;
    std::unique_ptr<CDevSimEngine> spEngine = NewEngine(route, nDevices, strRootAttributes, nRetries);
    std::vector<SRun> vecRuns;
    for (auto _ : state)
    {
        const SRun run = Search(*spEngine, nDevices, nRetries);
        state.SetIterationTime(run.dLastMs / 1000);
        vecRuns.push_back(run);
    }
    Report(state, vecRuns, nDevices);
}

void RegisterRows()
{
    for (const SRoute& route : Routes())
        for (int nDevices : {250, 500, 750, 1000})
            benchmark::RegisterBenchmark((std::string("Burst/") + route.m_szName + "/" + std::to_string(nDevices)).c_str(),
                                         [&route, nDevices](benchmark::State& state) {
                                             RunRows(state, route, nDevices, "", kShippedRetries);
                                         })
                ->UseManualTime()
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
    for (const SRoute& route : Routes())
        benchmark::RegisterBenchmark((std::string("Network/") + route.m_szName + "/1000").c_str(),
                                     [&route](benchmark::State& state) {
                                         RunRows(state, route, 1000, " replySpreadMs=\"20\" shuffleReplies=\"true\"",
                                                 kShippedRetries);
                                     })
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    for (const SRoute& route : Routes())
        for (int nRetries : {kShippedRetries, 0})
            benchmark::RegisterBenchmark((std::string("Loss/") + route.m_szName + "/" + std::to_string(nRetries)).c_str(),
                                         [&route, nRetries](benchmark::State& state) {
                                             if (!CheckNamespace(state))
                                                 return;
                                             CDevSimReplyLoss loss(10);
                                             if (!loss.IsOn())
                                             {
                                                 state.SkipWithError(loss.Error().c_str());
                                                 return;
                                             }
                                             RunRows(state, route, 1000, "", nRetries);
                                             state.counters["replies_dropped_by_rule"] = static_cast<double>(loss.Dropped());
                                         })
                ->UseManualTime()
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
