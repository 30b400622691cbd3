// bench - benchmarks
// DeviceTableModelBench: the device table model of the main window as a search fills it: 1,000 new
// records inserted (each appended after its MAC text was looked for among the rows), 1,000
// refreshes of them and one sort by the address column, in the core owner's model over the built
// resources (the shipped layout's columns, the state icons, the manager's comparison). The records
// are the core's own, their list information generated from the shipped template by the CM
// wrapper's generator, each wrapped in its device-list row as the device manager hands it over.
// Once on the model itself, and once through the main frame's window interface as the core calls
// it (the notifications posted, the menus updated at each refresh).
//
// Run it inside a private /tmp (GNUstep keeps its message ports there):
//   tools/private-tmp.sh build-release/bin/DeviceTableModelBench
#import <AppKit/AppKit.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DUIXmlGenerator.h"
#import "QDConfigHandle.h"
#include "QDCfgWindowIF.h"
#include "QDCMWrapper.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#include "QDDeviceInfo.h"
#include "QDVariant.h"
#import "WindowTestSupport.h"

namespace
{

constexpr int kRecords = 1000;
// The shipped layout's address column, compared as addresses.
NSString* const kSortColumn = @"TCPIP_IPAddress";

std::string Hex2(int n)
{
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string(1, kDigits[(n >> 4) & 0xF]) + kDigits[n & 0xF];
}

void SetText(CQDCfgNIFInfo& record, const char* szPath, const std::string& strText)
{
    CQDVariant value;
    value.SetString(CQDString(strText.c_str()));
    record.SetPropertyValue(szPath, value, true);
}

// The core owner, its model and window interface, and the records of 1,000 devices, made once.
struct SModelFixture
{
    QDConfigHandle* objHandle = nil;
    QDConfigNIFList* objList = nil;
    IQDCfgWindowIF* pWindow = nullptr;
    std::vector<std::unique_ptr<CQDCfgNIFInfo>> records;
    std::vector<std::unique_ptr<CQDDeviceInfo>> rows;
};

// A record as a search leaves it: the values the device's replies gave, reachable by unicast, its
// list information generated from the shipped template.
std::unique_ptr<CQDCfgNIFInfo> NewRecord(int i, CQDConfigManagerMac* pManager)
{
    auto pRecord = std::make_unique<CQDCfgNIFInfo>(0);
    const std::string strAddress = "10.0." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
    SetText(*pRecord, "MACAddress", "001B0000" + Hex2(i >> 8) + Hex2(i & 0xFF));
    SetText(*pRecord, "IPAddress", strAddress);
    SetText(*pRecord, "QDPC.01_0010.IPAddress", strAddress);
    SetText(*pRecord, "NICName", "GN-" + std::to_string(i));
    SetText(*pRecord, "QDPC.02_0000_01.ModelName", "Generic NIF");
    SetText(*pRecord, "QDPC.01_0020.DeviceName", "printer-" + std::to_string(i) + ".quindara.invalid");
    SetText(*pRecord, "QDPC.01_0020.SysLocation", "Floor " + std::to_string(i % 7));
    pRecord->SetConfigManager(pManager);
    pRecord->SetUnicast(true);
    CQDCMWrapper* pWrapper = pManager->GetCMWrapper();
    CDUIXmlGenerator* pGenerator = pWrapper->GetXmlGenerator();
    pGenerator->Generate(pRecord.get(), "GetListInfo", &pRecord->GetListInfoSet(), "", "", "", "", 0, false);
    pWrapper->ReleaseXmlGenerator();
    pRecord->GetListInfoSet().RebuildTables();
    return pRecord;
}

SModelFixture& Fixture()
{
    static SModelFixture s_fixture;
    if (s_fixture.objHandle != nil)
        return s_fixture;
    StartTestApplication();
    QDConfigHandle* handle = [[QDConfigHandle alloc] init];
    if (handle == nil)
        throw std::runtime_error("the core owner did not start over the built resources");
    CQDConfigManagerMac* pManager = [handle GetConfigManager];
    s_fixture.objHandle = handle;
    s_fixture.objList = [handle GetNIFList];
    s_fixture.pWindow = pManager->GetMainWindow();
    // The displayed columns of the options, as a search hands them to the window.
    s_fixture.pWindow->ResetColumnList(*pManager->GetNIFListColumns(), -1, true);
    if ([[s_fixture.objList GetColumnList] count] == 0)
        throw std::runtime_error("the model has no displayed columns");
    for (int i = 0; i < kRecords; ++i)
    {
        s_fixture.records.push_back(NewRecord(i, pManager));
        auto pRow = std::make_unique<CQDDeviceInfo>(
            nullptr, s_fixture.records.back()->GetPropertyValue("MACAddress").ToString("").GetBuffer());
        pRow->SetNIFInfo(s_fixture.records.back().get());
        s_fixture.rows.push_back(std::move(pRow));
    }
    return s_fixture;
}

// The run's outcome: every record has one row, and the rows are in address order.
void CheckRows(benchmark::State& state, SModelFixture& fixture)
{
    if ([fixture.objList Total] != kRecords)
        state.SkipWithError("the model does not hold one row per record");
    else if ([[fixture.objList GetSortIdentifier] isEqualToString:kSortColumn] == NO)
        state.SkipWithError("the model was not sorted by the address column");
}

// Each run starts from an empty model; fill inserts and refreshes the records, then the rows are
// sorted by the address column as a click on its header does.
template <class TFill>
void RunInsertRefreshSort(benchmark::State& state, TFill fill)
{
    NSAutoreleasePool* outer = [[NSAutoreleasePool alloc] init];
    SModelFixture& fixture = Fixture();
    QDConfigNIFList* list = fixture.objList;
    for (auto _ : state)
    {
        state.PauseTiming();
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [list ClearNIFList];
        state.ResumeTiming();
        fill(fixture);
        [list SortNIFListWithIdentifier:kSortColumn isAscend:true];
        state.PauseTiming();
        CheckRows(state, fixture);
        [pool release];
        state.ResumeTiming();
    }
    state.counters["rows"] = kRecords;
    [outer release];
}

void BM_InsertRefreshSortOnTheModel(benchmark::State& state)
{
    RunInsertRefreshSort(state, [](SModelFixture& fixture) {
        for (const auto& pRow : fixture.rows)
            [fixture.objList InsertAtIndex:-1 nifInfo:pRow.get()];
        for (const auto& pRow : fixture.rows)
            [fixture.objList RefreshNIFInfo:pRow.get()];
    });
}

// The index the device manager gives: the row count so far.
void BM_InsertRefreshSortThroughTheFrame(benchmark::State& state)
{
    RunInsertRefreshSort(state, [](SModelFixture& fixture) {
        int nIndex = 0;
        for (const auto& pRow : fixture.rows)
            fixture.pWindow->InsertNIFInfo(nIndex++, pRow.get(), false);
        for (const auto& pRow : fixture.rows)
            fixture.pWindow->RefreshNIFInfo(pRow.get());
    });
}

// The rows and records go before the core that their records name; then the core ends.
void ReleaseFixture()
{
    SModelFixture& fixture = Fixture();
    [fixture.objList ClearNIFList];
    fixture.rows.clear();
    fixture.records.clear();
    [fixture.objHandle Terminate];
    [fixture.objHandle release];
    fixture.objHandle = nil;
}

} // namespace

BENCHMARK(BM_InsertRefreshSortOnTheModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRefreshSortThroughTheFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    ReleaseFixture();
    [pool release];
    return 0;
}
