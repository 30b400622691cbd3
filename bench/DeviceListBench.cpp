// Benchmarks of the device list of the configuration operations: sorting 1,000 rows by an address
// column and by a text column, and 1,000 found devices reported by the search into the list.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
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
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFListColumn.h"
#include "QDVariant.h"

namespace
{
// A main window that counts the rows it is given.
class CBenchWindow : public CQuietWindow
{
public:
    int m_nInserted = 0;
    void InsertNIFInfo(int, IQDNIFInfoIF*, bool) override { ++m_nInserted; }
};
// The operations manager with its columns and device manager set up without the core.
class CBenchManager : public CQDConfigManager
{
public:
    void SetColumns()
    {
        m_ColumnList.RemoveAll();
        m_ColumnList.AddNew("ModelName")->SetType("String");
        m_ColumnList.AddNew("TCPIP_IPAddress")->SetType("IPv4Address");
    }
    bool StartDevices(CQDConfigOptions* pOptions, IQDCfgWindowIF* pWindow, const std::string& folder)
    {
        m_pOptions = pOptions;
        m_pMainWindowIF = pWindow;
        CQDMyDeviceGroupInfoList groups;
        return m_DeviceManager.Initialize(this, pWindow, folder.c_str(), &groups);
    }
    void ClearDevices() { m_DeviceManager.ClearFoundDevices(); }
    void StopDevices()
    {
        m_DeviceManager.Terminate();
        m_pMainWindowIF = nullptr;
        m_pOptions = nullptr;
    }
};

std::string MakeFolder()
{
    char pattern[] = "/tmp/qd_devicelist_bench_XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string("/tmp");
}

std::string Address(int i) { return "10." + std::to_string(i % 7) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }

std::string MAC(int i)
{
    char mac[18];
    std::snprintf(mac, sizeof(mac), "02:11:22:%02X:%02X:%02X", (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF);
    return mac;
}

// Sorts 1,000 rows by the column (0 the model name, 1 the address) with the manager's comparator.
void SortThousandRows(benchmark::State& state, int nColumn)
{
    CBenchManager manager;
    manager.SetColumns();
    std::vector<CBenchNIFRow> rows(1000);
    for (int i = 0; i < 1000; ++i)
    {
        const int n = (i * 7919) % 1000;
        rows[i].m_Values = {{"ModelName", "Model QD-" + std::to_string(n % 97) + " Series"},
                            {"TCPIP_IPAddress", n % 50 == 0 ? std::string("NIFLIST_ITEM_NONE") : Address(n)}};
    }
    std::vector<IQDNIFInfoIF*> order;
    for (auto _ : state)
    {
        state.PauseTiming();
        order.clear();
        for (CBenchNIFRow& row : rows)
            order.push_back(&row);
        state.ResumeTiming();
        std::sort(order.begin(), order.end(), [&](IQDNIFInfoIF* a, IQDNIFInfoIF* b) {
            return manager.CompareNIFListItems(a, b, nColumn, true) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_SortThousandRowsByAddress(benchmark::State& state) { SortThousandRows(state, 1); }
void BM_SortThousandRowsByText(benchmark::State& state) { SortThousandRows(state, 0); }

// A new search's list filled by 1,000 found devices, each reported once.
void BM_OnProbeThousandRecords(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    CQDConfigOptions options;
    options.Load(nullptr, folder.c_str(), "OptionSettings.xml", (folder + "/Operate.log").c_str(), false, true);
    CBenchWindow window;
    CBenchManager manager;
    if (!manager.StartDevices(&options, &window, folder))
    {
        state.SkipWithError("the device manager did not start");
        return;
    }
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records;
    for (int i = 0; i < 1000; ++i)
    {
        auto pRecord = std::make_unique<CQDCfgNIFInfo>();
        CQDVariant text;
        text.SetString(CQDString(MAC(i).c_str()));
        pRecord->SetPropertyValue("MACAddress", text, true);
        text.SetString(CQDString(Address(i).c_str()));
        pRecord->SetPropertyValue("IPAddress", text, true);
        CQDVariant done;
        done.SetBool(true);
        pRecord->SetPropertyValue("DoneGetListInfo", done, true);
        pRecord->SetUnicast(true);
        records.push_back(std::move(pRecord));
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        manager.ClearDevices();
        window.m_nInserted = 0;
        state.ResumeTiming();
        for (auto& pRecord : records)
            manager.OnProbe(pRecord.get(), false);
    }
    if (window.m_nInserted != 1000)
        state.SkipWithError("not every device was listed once");
    state.counters["listed"] = window.m_nInserted;
    manager.StopDevices();
    records.clear();
}
} // namespace

BENCHMARK(BM_SortThousandRowsByAddress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortThousandRowsByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnProbeThousandRecords)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
