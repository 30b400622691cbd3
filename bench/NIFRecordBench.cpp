// bench - benchmarks
// NIFRecordBench: 1,000 commands on 100 device records, each started on its record's thread, run
// as one request by route against the recording test driver and completed through the callback
// road; thread start and join included.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CMApiTestSupport.h"
#include "QDCMCallbackIF.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDTestDriver.h"

namespace
{
namespace fs = std::filesystem;

const char* const kMapping = R"(<ModuleMapping>
  <Instance name="IOData_QDPC_Broadcast" module="QDMDQDPC" method="Get"/>
</ModuleMapping>)";

class CBenchRecord : public CQDCMNIFInfo
{
public:
    void execGetDetailQDPC() override
    {
        if (RequestByRoute("IOData_QDPC", "GetDetail", 4, QD_NIF_FAIL_GET_DETAIL, true, true, false))
            PostCompletion(QD_NIF_DONE_GET_DETAIL, nullptr);
    }
};

CQDTarget* NewBenchRecord(CQDCMApi*) { return new CBenchRecord; }

class CCounter : public IQDCMCallbackIF
{
public:
    void OnGetDetail(CQDCMNIFInfo*) override { ++m_nDone; }
    void OnGetDetailException(CQDCMNIFInfo*, EQDException*) override { ++m_nDone; }
    std::atomic<int> m_nDone{0};
};

void BM_ThousandCommandsOnHundredRecords(benchmark::State& state)
{
    CTestModule::RegisterAs({"QDMDQDPC"});
    char pattern[] = "/tmp/qd-nifbench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "Default");
    std::ofstream(root / "Default" / "qdres200.dat", std::ios::binary) << BuildDefineArchive({{"ModuleMapping", kMapping}});
    std::ofstream(root / "Default" / "Peculiar.xml") << "<PeculiarList/>";
    CQDLocalizeUtility info;
    info.SetRootPath(root.c_str());
    info.SetDefaultFolder("Default");
    CQDCMWrapper::InisializeAPI(&info, &info);
    CQDCMWrapper wrapper;
    wrapper.Inisialize(&NewBenchRecord, nullptr, nullptr);
    std::vector<CQDCMNIFInfo*> records;
    for (int i = 0; i < 100; ++i)
    {
        auto* pRecord = static_cast<CQDCMNIFInfo*>(wrapper.GetApi()->NewTarget());
        pRecord->SetQDCMWrapper(&wrapper);
        records.push_back(pRecord);
    }
    CCounter counter;
    for (auto _ : state)
    {
        counter.m_nDone = 0;
        for (int round = 0; round < 10; ++round)
        {
            for (CQDCMNIFInfo* pRecord : records)
                pRecord->GetDetail(&counter);
            while (counter.m_nDone < (round + 1) * 100)
                wrapper.ProcessCallback(1);
        }
        CTestDriverLog::Clear();
    }
    for (CQDCMNIFInfo* pRecord : records)
        pRecord->Destroy(false);
    wrapper.Terminate();
    CQDCMWrapper::TerminateAPI();
    fs::remove_all(root);
}
BENCHMARK(BM_ThousandCommandsOnHundredRecords)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
