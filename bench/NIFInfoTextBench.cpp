// Benchmarks of the device-list cell texts of CQDCfgNIFInfo: every cell of 1,000 records, for the
// default columns of the shipped defaults and for the columns with rules of their own, in
// milliseconds per pass over all cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/config/support/NIFRecordTestSupport.h"
#include "QDCfgNIFInfo.h"

namespace
{
constexpr int kRecords = 1000;

// The default column list of the shipped option defaults (resources/options/qdres101.xml).
const char* const kGenericColumns[] = {"Info_ModelName",  "Info_NICName",       "TCPIP_IPAddress",
                                       "Info_MACAddress", "General_DeviceName", "General_SysLocation"};
// Columns whose texts follow rules of their own.
const char* const kRuleColumns[] = {"IPAddress", "ModelName",   "NetworkVersion", "BonjourName",
                                    "SysLocation", "ProbedRoute", "PrinterID",      "MainBodyVersion"};

std::string Hex2(int n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string(1, kDigits[(n >> 4) & 0xF]) + kDigits[n & 0xF];
}

// Records as a search leaves them: reachable by unicast, with their list values.
std::vector<std::unique_ptr<CQDCfgNIFInfo>> MakeRecords()
{
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records;
    for (int i = 0; i < kRecords; ++i)
    {
        auto pRecord = std::make_unique<CQDCfgNIFInfo>(0);
        const std::string address = "10.0." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
        const std::string mac = "00:1B:00:00:" + Hex2(i >> 8) + ":" + Hex2(i & 0xFF);
        SetListValues(pRecord->GetListInfoSet(),
                      {{"Info_ModelName", "String", "Generic NIF"},
                       {"Info_NICName", "String", "GN-" + std::to_string(i)},
                       {"Info_MACAddress", "String", mac},
                       {"TCPIP_IPAddress", "IPv4Address", address},
                       {"General_DeviceName", "String", "printer-" + std::to_string(i)},
                       {"General_SysLocation", "String", "Floor " + std::to_string(i % 7)},
                       {"IPAddress", "IPv4Address", address},
                       {"ModelName_02", "String", i % 10 == 0 ? "Printer" : "KX-200"},
                       {"NetworkVersion", "UInt16", "291"},
                       {"QDPCVersion", "UInt8", "40"},
                       {"EnableBonjourMIB", "Boolean", "1"},
                       {"BonjourNameMIB", "String", "Office " + std::to_string(i)},
                       {"SysLocation", "String", "Room " + std::to_string(i % 30)},
                       {"ProbedLAN", "Boolean", "1"},
                       {"ProbedUSB", "Boolean", i % 3 == 0 ? "1" : "0"},
                       {"QDPC.00_0008.CurrentTopology", "UInt8", "5"},
                       {"PrinterID", "UInt8", std::to_string(i % 256)}});
        pRecord->SetUnicast(true);
        records.push_back(std::move(pRecord));
    }
    return records;
}

template <size_t N>
void AllCells(benchmark::State& state, const char* const (&columns)[N])
{
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records = MakeRecords();
    size_t bytes = 0;
    for (auto _ : state)
    {
        for (const auto& pRecord : records)
            for (const char* column : columns)
            {
                CQDString text = pRecord->GetValueString(column, false);
                bytes += static_cast<size_t>(text.GetLength());
                benchmark::DoNotOptimize(text);
            }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["cells"] = static_cast<double>(records.size() * N);
}

void BM_GenericColumns1000Records(benchmark::State& state) { AllCells(state, kGenericColumns); }
void BM_RuleColumns1000Records(benchmark::State& state) { AllCells(state, kRuleColumns); }
} // namespace

BENCHMARK(BM_GenericColumns1000Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RuleColumns1000Records)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
