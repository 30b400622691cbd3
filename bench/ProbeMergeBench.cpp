// bench - benchmarks
// ProbeMergeBench: replies of a search through the probe instance's filter and merge by MAC
// address: 10,000 replies of 50 or 1,000 devices (the reply records are made outside the timed
// part, as the protocol modules make them), and the heap one record with a 100-property tree
// holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "CMApiTestSupport.h"
#include "QDCallbackInfo.h"
#include "QDCMCallbackIF.h"
#include "QDCMNIFInfo.h"
#include "QDCMProbeInstance.h"
#include "QDCMWrapper.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTargetList.h"
#include "QDTestDriver.h"

namespace
{
namespace fs = std::filesystem;

// A started wrapper for the whole program.
CQDCMWrapper& Wrapper()
{
    // The static is filled by a lambda that runs once, at the first call; both benchmarks then
    // share the wrapper. The library may call a benchmark function several times to settle its
    // iteration count, so setup here is not repeated. The wrapper is never deleted.
    static CQDCMWrapper* pWrapper = [] {
        CTestModule::RegisterAs({"QDMDQDPC"});
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qd-probebench-XXXXXX";
        const fs::path root = mkdtemp(pattern);
        fs::create_directories(root / "Default");
        // The stream is a temporary: it closes at the end of this statement, so the archive is on
        // disk before InisializeAPI runs.
        std::ofstream(root / "Default" / "qdres200.dat", std::ios::binary)
            << BuildDefineArchive({{"ModuleMapping", "<ModuleMapping><Instance name=\"X\" module=\"QDMDQDPC\"/></ModuleMapping>"}});
        std::ofstream(root / "Default" / "Peculiar.xml") << "<PeculiarList/>";
        CQDLocalizeUtility info;
        info.SetRootPath(root.c_str());
        info.SetDefaultFolder("Default");
        CQDCMWrapper::InisializeAPI(&info, &info);
        auto* p = new CQDCMWrapper;
        p->Inisialize(nullptr, nullptr, nullptr);
        return p;
    }();
    return *pWrapper;
}

class CQuiet : public IQDCMCallbackIF
{
};

void BM_Replies(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    constexpr int kReplies = 10000;
    const char* const paths[] = {"Probe.QDPC_for_UDP", "Probe.SNMP_for_UDP", "Probe.QDPC_for_UDP_Unicast", "Probe.SLP"};
    CQDCMWrapper& wrapper = Wrapper();
    // Declared before the probe, so it is destroyed after the probe that holds its address.
    CQuiet quiet;
    CQDCMProbeInstance probe;
    probe.Inisialize(&wrapper, &quiet);
    probe.SetProbeWithGetListInfo(false);
    CQDModuleInstance instance;
    CQDCallbackInfo info;
    std::vector<CQDCMNIFInfo*> replies(kReplies);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kReplies; ++i)
        {
            char mac[32];
            // The index wraps at the device count: with 1,000 devices, i = 1300 gives 300 and the
            // address ends in 01:2c. 50 devices therefore send 200 replies apiece, 1,000 devices
            // send 10.
            snprintf(mac, sizeof(mac), "02:00:00:00:%02x:%02x", (i % devices) / 256, (i % devices) % 256);
            replies[i] = static_cast<CQDCMNIFInfo*>(wrapper.GetApi()->NewTarget());
            replies[i]->GetRootProperty()->FindProperty("MACAddress", true)->SetString(CQDString(mac));
        }
        state.ResumeTiming();
        for (int i = 0; i < kReplies; ++i)
        {
            // As the protocol module does: the reply's record joins the search's list, then the
            // probe callback reaches the probe instance.
            probe.GetTargetList()->Add(replies[i]);
            // The route depends on i too: with 50 devices a device's replies alternate between two
            // of the four paths (50 % 4 is 2), with 1,000 a device keeps to one path.
            info.SetInstancePath(paths[i % 4]);
            probe.OnProbe(nullptr, &instance, replies[i], &info);
        }
        state.PauseTiming();
        // The list is emptied untimed, so that the next iteration starts merging from nothing
        // again.
        probe.ClearNIFList();
        state.ResumeTiming();
    }
    probe.Terminate();
    // Rate and inversion together give seconds per reply: 10,000 replies in 20 ms of CPU time come
    // out as 0.000002, which the console prints with a micro suffix.
    state.counters["per_reply_us"] =
        benchmark::Counter(static_cast<double>(kReplies), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_Replies)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RecordMemory(benchmark::State& state)
{
    CQDCMWrapper& wrapper = Wrapper();
    constexpr int kRecords = 1000;
    double bytesPerRecord = 0;
    for (auto _ : state)
    {
        std::vector<CQDCMNIFInfo*> records;
        // uordblks counts bytes in use as the allocator sees them, rounding included. The growing
        // vector is counted too, at about 8 bytes a record.
        const size_t before = mallinfo2().uordblks;
        for (int r = 0; r < kRecords; ++r)
        {
            auto* pRecord = static_cast<CQDCMNIFInfo*>(wrapper.GetApi()->NewTarget());
            for (int p = 0; p < 100; ++p)
            {
                char path[48];
                // p = 37 gives QDPC.03_0000.Field37, so the hundred leaves sit in ten groups of
                // ten.
                snprintf(path, sizeof(path), "QDPC.%02d_0000.Field%02d", p / 10, p);
                pRecord->GetRootProperty()->FindProperty(path, true)->SetInt(p);
            }
            records.push_back(pRecord);
        }
        // Taken while the records are still alive; after the Destroy calls the difference would be
        // lost.
        bytesPerRecord = static_cast<double>(mallinfo2().uordblks - before) / kRecords;
        for (CQDCMNIFInfo* pRecord : records)
            pRecord->Destroy(false);
    }
    state.counters["bytes_per_record"] = bytesPerRecord;
}
// One pass is enough, as the result is a size and not a time.
BENCHMARK(BM_RecordMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
