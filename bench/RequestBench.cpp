// bench - benchmarks
// RequestBench: one synchronous request through a three-level instance tree served by the test
// driver: the instances are created, run and released inside each request.
#include <benchmark/benchmark.h>

#include <string>

#include "QDCMApi.h"
#include "QDDefineLoader.h"
#include "QDModuleParamCollection.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDTestDriver.h"
#include "QDXmlDocument.h"

namespace
{
// Times a request in an engine whose mapping names are both registered to the test module before
// it starts. Archive turns the mapping text into the binary definition data handed to the
// configuration. Only the request and the clearing of the driver log fall inside the timed loop.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Get" module="QDMDSNMP">
    <Instance name="UDP" module="QDMDSock"><Instance name="Port" module="QDMDSock"/></Instance>
  </Instance>
</ModuleMapping>)";

std::string Archive()
{
    CQDDefineLoader loader;
    CQDStringStream text;
    text.GetString() = CQDString(kMapping);
    loader.GetDocument("ModuleMapping", true)->Parse(&text);
    CQDStringStream out;
    loader.SaveBinary(&out);
    // The length is passed along because binary data may hold zero bytes, which would end a plain
    // C string early.
    return std::string(out.GetString().GetBuffer(), out.GetString().GetLength());
}

void BM_SynchronousRequest(benchmark::State& state)
{
    CTestModule::RegisterAs({"QDMDSNMP", "QDMDSock"});
    std::string archive = Archive();
    CQDCMApi api;
    CQDCMApiConfig config;
    config.SetDefineData(&archive[0], static_cast<int>(archive.size()));
    api.Initialize(&config, nullptr);
    CQDTarget* target = api.NewTarget();
    CQDModuleParamCollection params;
    params.AddNew("timeout")->SetInt(1000);
    for (auto _ : state)
    {
        target->Request("Get", "List", nullptr, nullptr, nullptr, &params, 0, nullptr);
        // Keeps log entries from piling up over the rounds; its cost counts in each round.
        CTestDriverLog::Clear();
    }
    target->Destroy(false);
    api.Terminate();
}
BENCHMARK(BM_SynchronousRequest);
}  // namespace

BENCHMARK_MAIN();
