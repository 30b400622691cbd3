// bench - Google Benchmark programs
// Core library round trips: one request and its reply through a packet operator over loopback.
#include <benchmark/benchmark.h>

#include "support/EchoBehavior.h"
#include "support/UdpResponder.h"
#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLFunction.h"

namespace
{

// A responder on 127.0.0.1 that answers every echo request; the library is set up in main.
vlqtest::CUdpResponder* g_pResponder = nullptr;

// One round trip after another; the sequence number names each request.
void BM_UnicastRoundTrip(benchmark::State& state)
{
    vlq::IVLPacketOperator* pOperator = nullptr;
    if (vlq::CreatePacketOperator("UDP:" + g_pResponder->Address(), pOperator, true, "127.0.0.1") != vlq::VL_OK)
    {
        state.SkipWithError("no operator");
        return;
    }
    vlq::IVLPacket* pRequest = nullptr;
    vlq::CreatePacket("ECHO.Request", pRequest);
    pRequest->SetField("Data", std::string(64, 'd'));
    uint32_t nId = 0;
    int64_t nFailures = 0;
    for (auto _ : state)
    {
        pRequest->setField("Id", ++nId);
        if (pOperator->SendPacket(pRequest, 0, nullptr) != vlq::VL_OK)
        {
            ++nFailures;
            continue;
        }
        vlq::IVLPacket* pReply = nullptr;
        if (pOperator->RecvPacket(pReply, vlq::kVLWaitForever) != vlq::VL_OK)
            ++nFailures;
        delete pReply;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(nFailures);
    delete pRequest;
    vlq::DeletePacketOperator(pOperator);
}

BENCHMARK(BM_UnicastRoundTrip)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    vlqtest::RegisterEchoBehavior();
    if (vlq::Initialize(vlqtest::kEchoDefinitions, vlq::kVLLogLevelOff, "", 0) != vlq::VL_OK)
        return 1;
    int nResult = 0;
    {
        vlqtest::CUdpResponder responder(vlqtest::EchoReplies());
        g_pResponder = &responder;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            nResult = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_pResponder = nullptr;
    }
    vlq::Terminate();
    return nResult;
}
