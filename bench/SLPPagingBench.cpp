// bench - benchmarks
// The SLP module's subnet pages: one attribute request with 1,000 subnet entries spread over
// requests of at most 1,400 bytes (the driver's "PacketSize"), each page coded and written to a
// stream that only counts. Target: at most 20 ms per request.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ModuleEngine.h"
#include "QDMDSLP.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDSLP.h"
#include "QDSLPAttrRqst.h"
#include "QDStream.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "VLSDK/VLFunction.h"

namespace
{
// Times a whole paged request: BuildRequest prepares the packet and the base text, then
// EncodeAndSend runs over one iterator until it returns false, writing its pages to the counting
// stream. The engine, the packet and the subnet list are made once and serve each round. The
// stream's totals run on across the rounds and are divided only at the end.
const char* const kDefinitions = R"(<SLP PacketSize="1400">
  <AttrRqst name="Ask" serviceURL="service:p-nd.7319"><Tag name="x-7319-p-nd:*"/><Tag name="x-7319-p-ver"/></AttrRqst>
</SLP>)";

// Counts the pages and their bytes.
class CCountingStream : public IQDStream
{
public:
    CQDString GetClassName() const override { return "CCountingStream"; }
    void Open(int) override {}
    bool IsOpen() const override { return true; }
    void Close() override {}
    int Read(void*, int) override { return 0; }
    void Write(const void*, int length) override
    {
        // One Write counts as one page, so the figures hold only while a page is written in a
        // single call.
        ++m_nPages;
        m_nBytes += length;
    }
    void Flush() override {}
    void Seek(int) override {}
    int GetSize() override { return 0; }
    void Remove() override {}
    const char* GetTypeName() const override { return "Counting"; }

    int m_nPages = 0;
    long m_nBytes = 0;
};

void BM_SLPPaging1000Subnets(benchmark::State& state)
{
    CModuleEngine engine(std::map<std::string, std::string>{{"ModuleMapping", "<ModuleMapping/>"}, {"SLP", kDefinitions}});
    auto* driver = dynamic_cast<CQDMDSLP*>(engine.Controller()->GetModule("QDMDSLP"));
    CQDSLPAttrRqst* request = driver != nullptr ? driver->FindAttrRqst(CQDString("Ask")) : nullptr;
    vlq::IVLPacket* created = nullptr;
    // CreatePacket runs only when the request was found, and the return keeps the code below from
    // using a null request or packet.
    if (request == nullptr || vlq::CreatePacket("KavroSLP.Probe", created) != 0)
    {
        state.SkipWithError("the SLP definitions did not load");
        return;
    }
    std::unique_ptr<vlq::IVLPacket> packet(created);
    CQDSubnetInfoList subnets;
    for (int i = 0; i < 1000; ++i)
    {
        CQDSubnetInfo* info = subnets.Add(new CQDSubnetInfo());
        // Spreads i over the two middle bytes so that each address is distinct: 999 gives
        // 10.3.231.0.
        info->SetAddress(("10." + std::to_string(i / 256) + "." + std::to_string(i % 256) + ".0").c_str());
        info->SetMask("255.255.255.0");
    }
    CQDSLP slp(driver);
    CQDModuleParamCollection params;
    CCountingStream stream;
    for (auto _ : state)
    {
        CQDString base;
        request->BuildRequest(&slp, &params, packet.get(), base);
        // Each round needs a fresh iterator, as the previous one has been moved along the list by
        // the paging.
        CQDSubnetInfoIterator position = subnets.Begin();
        while (request->EncodeAndSend(&slp, packet.get(), base, &position, &stream))
        {
        }
    }
    state.counters["pages per request"] = static_cast<double>(stream.m_nPages) / static_cast<double>(state.iterations());
    state.counters["bytes per page"] = static_cast<double>(stream.m_nBytes) / static_cast<double>(stream.m_nPages);
}
BENCHMARK(BM_SLPPaging1000Subnets)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
