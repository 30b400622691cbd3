// Benchmarks of the device list: saving a cache of 1,000 devices (fsync of the file and its folder
// included), a change of filter over 1,000 found devices, and a search's reports of 1,000 and
// 10,000 found devices (each one's list information handed to the device manager, as a probe
// reports it), which should grow linearly.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchNIFRow.h"
#include "BenchQuietWindow.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigManager.h"
#include "QDConfigOptions.h"
#include "QDDeviceManager.h"
#include "QDMyDeviceCaches.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDVariant.h"

namespace
{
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
    CBenchNIFRow record;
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
// The configuration manager with an options store of its own and no start-up.
class CBenchConfigManager : public CQDConfigManager
{
public:
    CQDConfigOptions* GetOptions() override { return &m_BenchOptions; }
    CQDConfigOptions m_BenchOptions;
};

void SetText(CQDCfgNIFInfo& record, const char* path, const std::string& text)
{
    CQDVariant value;
    value.SetString(text.c_str(), QD_CHARSET_UTF8);
    record.SetPropertyValue(path, value, true);
}

void SetFlag(CQDCfgNIFInfo& record, const char* path, bool flag)
{
    CQDVariant value;
    value.SetBool(flag);
    record.SetPropertyValue(path, value, true);
}

// Found devices with their list information, each at an address of its own, every third one on
// USB as well.
std::vector<std::unique_ptr<CQDCfgNIFInfo>> FoundRecords(int count)
{
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records;
    for (int i = 0; i < count; ++i)
    {
        auto pRecord = std::make_unique<CQDCfgNIFInfo>(0);
        char mac[16];
        std::snprintf(mac, sizeof(mac), "0011220%05X", i);
        SetText(*pRecord, "MACAddress", mac);
        SetText(*pRecord, "IPAddress",
                "10." + std::to_string(i / 62500) + "." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250 + 1));
        SetFlag(*pRecord, "ProbedLAN", true);
        SetFlag(*pRecord, "ProbedUSB", i % 3 == 0);
        SetFlag(*pRecord, "DoneGetListInfo", true);
        records.push_back(std::move(pRecord));
    }
    return records;
}

// 1,000 found devices; the filter switches between the network and the USB entry, each switch
// listing the devices again.
void BM_SetFilterThousandDevices(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    CBenchConfigManager manager;
    CQuietWindow window;
    CQDMyDeviceGroupInfoList groups;
    auto pDevices = std::make_unique<CQDDeviceManager>();
    if (!pDevices->Initialize(&manager, &window, folder.c_str(), &groups))
    {
        state.SkipWithError("the device manager did not start");
        return;
    }
    const std::vector<std::unique_ptr<CQDCfgNIFInfo>> records = FoundRecords(1000);
    for (const auto& pRecord : records)
        pDevices->OnDoneGetListInfo(pRecord.get());
    int filter = QDCFG_FILTER_USB;
    for (auto _ : state)
    {
        pDevices->SetFilter(filter, false);
        filter = filter == QDCFG_FILTER_USB ? QDCFG_FILTER_NETWORK : QDCFG_FILTER_USB;
    }
    // The device infos leave their records before the records go.
    pDevices.reset();
}

// One search's reports: a device manager that lists nothing yet takes the list information of
// every found device in turn (the duplicate-address check among them). The records are made once;
// each round starts a manager of its own outside the timing.
void BM_OnProbeDevices(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    CBenchConfigManager manager;
    CQuietWindow window;
    CQDMyDeviceGroupInfoList groups;
    const std::vector<std::unique_ptr<CQDCfgNIFInfo>> records = FoundRecords(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto pDevices = std::make_unique<CQDDeviceManager>();
        if (!pDevices->Initialize(&manager, &window, folder.c_str(), &groups))
        {
            state.SkipWithError("the device manager did not start");
            return;
        }
        state.ResumeTiming();
        for (const auto& pRecord : records)
            pDevices->OnDoneGetListInfo(pRecord.get());
        state.PauseTiming();
        pDevices.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_SaveThousandCacheEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFilterThousandDevices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnProbeDevices)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
