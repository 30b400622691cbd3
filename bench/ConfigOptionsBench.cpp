// Benchmarks of CQDConfigOptions: a start-up Load plus Save over the test defaults, and expanding the
// largest IP-range list the store accepts (65,536 addresses).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "QDConfigOptions.h"
#include "QDSubnetInfoList.h"
#include "QDUnicastInfoList.h"

namespace
{
// Times CQDConfigOptions on settings folders of its own, with the test defaults as input. One
// benchmark loads and saves with a new object each round; the other loads once and times only the
// expansion of an address range.
const std::string kDefaults = std::string(QD_BENCH_SOURCE_DIR) + "/tests/config/golden/options/defaults.xml";

// Returns a subfolder that does not exist yet inside a new private folder; if mkdtemp fails, a
// fixed path is used. The pattern is a local array because mkdtemp writes the name into it.
std::string MakeFolder()
{
    char pattern[] = "/tmp/qd_options_bench_XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) + "/settings" : "/tmp/qd_options_bench";
}

void BM_LoadAndSave(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    {
        // This untimed Load keeps first-run work on the new folder out of the measurement.
        CQDConfigOptions first;
        first.Load(kDefaults.c_str(), folder.c_str(), "OptionSettings.xml", "/var/log/Operate.log", false, true);
    }
    for (auto _ : state)
    {
        CQDConfigOptions options;
        options.Load(kDefaults.c_str(), folder.c_str(), "OptionSettings.xml", "/var/log/Operate.log", false, true);
        options.Save();
    }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

void BM_ExpandLargestRange(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    CQDConfigOptions options;
    options.Load(kDefaults.c_str(), folder.c_str(), "OptionSettings.xml", "/var/log/Operate.log", false, true);
    CQDUnicastInfoList starts, ends;
    starts.AddNew("10.0.0.0")->SetAddress("10.0.0.0");
    ends.AddNew("10.0.255.255")->SetAddress("10.0.255.255");
    options.SetIPRangeList(&starts, &ends);
    CQDSubnetInfoList list;
    for (auto _ : state)
    {
        options.ExpandIPRangeList(&list);
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(BM_ExpandLargestRange)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
