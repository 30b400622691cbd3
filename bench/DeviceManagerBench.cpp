// Benchmarks of the My Devices files: saving a cache of 1,000 devices, fsync of the file and its
// folder included.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>

#include "QDMyDeviceCaches.h"
#include "QDNIFInfoIF.h"

namespace
{
class CBenchRecord : public IQDNIFInfoIF
{
public:
    std::map<std::string, std::string> m_Values;
    bool GetValue(const char*, CQDVariant&) override { return false; }
    CQDString GetValueString(const char* name, bool) override
    {
        auto it = m_Values.find(name);
        return it != m_Values.end() ? CQDString(it->second.c_str()) : CQDString();
    }
    void Release() override {}
    int GetState() override { return 0; }
};

std::string MakeFolder()
{
    char pattern[] = "/tmp/qd_mydevices_bench_XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) + "/settings" : "/tmp/qd_mydevices_bench";
}

void BM_SaveThousandCacheEntries(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    CQDMyDeviceCaches caches;
    caches.Load(folder.c_str());
    CBenchRecord record;
    record.m_Values = {{"ModelName", "Model QD-5000 Series"}, {"NetworkVersion", "1.20"}, {"MainBodyVersion", "3.04"},
                       {"BonjourName", "Office printer"},     {"SysLocation", "Floor 2, Room 14"},
                       {"MSPrintServer", "PS-01"},            {"PrinterID", "17"},  {"ProbedRoute", "6"}};
    for (int i = 0; i < 1000; ++i)
    {
        char mac[13];
        std::snprintf(mac, sizeof(mac), "0011220%05X", i);
        record.m_Values["MACAddress"] = mac;
        record.m_Values["IPAddress"] = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        caches.Update(&record);
    }
    for (auto _ : state)
        caches.Save(false);
}
} // namespace

BENCHMARK(BM_SaveThousandCacheEntries)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
