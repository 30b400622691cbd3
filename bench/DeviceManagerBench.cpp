// Benchmarks of the device list: saving a cache of 1,000 devices (fsync of the file and its folder
// included), and a change of filter over 1,000 found devices.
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

// 1,000 found devices, every third one on USB as well; then the filter switches between the
// network and the USB entry, each switch listing the devices again.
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
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records;
    for (int i = 0; i < 1000; ++i)
    {
        auto pRecord = std::make_unique<CQDCfgNIFInfo>(0);
        char mac[13];
        std::snprintf(mac, sizeof(mac), "0011220%05X", i);
        SetText(*pRecord, "MACAddress", mac);
        SetText(*pRecord, "IPAddress", "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        SetFlag(*pRecord, "ProbedLAN", true);
        SetFlag(*pRecord, "ProbedUSB", i % 3 == 0);
        SetFlag(*pRecord, "DoneGetListInfo", true);
        pDevices->OnDoneGetListInfo(pRecord.get());
        records.push_back(std::move(pRecord));
    }
    int filter = QDCFG_FILTER_USB;
    for (auto _ : state)
    {
        pDevices->SetFilter(filter, false);
        filter = filter == QDCFG_FILTER_USB ? QDCFG_FILTER_NETWORK : QDCFG_FILTER_USB;
    }
    // The device infos leave their records before the records go.
    pDevices.reset();
}
} // namespace

BENCHMARK(BM_SaveThousandCacheEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFilterThousandDevices)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
