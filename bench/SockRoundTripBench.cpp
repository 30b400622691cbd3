// bench - Google Benchmark programs
// Socket module round trips against a socat echo on 127.0.0.1: direct reading (single mode) and
// reading through the receive threads, and the time from Stop to the end of a waiting read.
// The threaded rows need two local interface addresses besides 127.0.0.1; run the program as
//   tools/loopback-netns.sh --interfaces build-release/bin/SockRoundTripBench
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "QDException.h"
#include "QDModuleInstance.h"
#include "support/SockTestSupport.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Single" module="QDMDSock">
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="10000"/>
  </Instance>
  <Instance name="Select" module="QDMDSock">
    <Const name="socketMode" value="multiSelect"/>
    <Const name="toAddress" value="127.0.0.1"/>
    <Const name="timeout" value="10000"/>
  </Instance>
</ModuleMapping>)";

// A UDP echo that serves the first peer that sends to it.
class CBenchEcho
{
public:
    CBenchEcho()
        : m_nPort(FreeLoopbackPort(false)),
          m_Process({"socat", "UDP4-LISTEN:" + std::to_string(m_nPort) + ",bind=127.0.0.1", "PIPE"})
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int Port() const { return m_nPort; }

private:
    int m_nPort;
    CBackgroundProcess m_Process;
};

// An open instance of the path whose stream reaches the echo; threaded: reads go through the
// receive threads of the one socket that answered (multiSelect after its first exchange).
struct SRoundTrip
{
    std::unique_ptr<CModuleEngineFixture> pEngine;
    CQDModuleInstance* pInstance = nullptr;
    IQDStream* pStream = nullptr;
    bool bReady = false;

    SRoundTrip(int port, bool threaded)
    {
        pEngine = NewSockEngine(kMapping, false);
        pInstance = pEngine->NewInstance(threaded ? "Select" : "Single");
        CModuleEngineFixture::SetParam(pInstance, "toPort", std::to_string(port));
        pStream = pInstance->GetSendStream();
        pStream->Open(0);
        if (!threaded)
        {
            bReady = pStream->IsOpen();
            return;
        }
        CSockView* sock = SockOf(pInstance);
        if (sock->SocketCount() < 2)
            return;
        char buffer[64];
        pStream->Write("x", 1);
        if (pStream->Read(buffer, sizeof(buffer)) <= 0)
            return;
        sock->SetLastPacketStatus(0);
        // The other interface's echo may still be queued: take what arrived.
        CModuleEngineFixture::SetParam(pInstance, "timeout", "100");
        while (pStream->Read(buffer, sizeof(buffer)) > 0)
        {
        }
        CModuleEngineFixture::SetParam(pInstance, "timeout", "10000");
        bReady = sock->OpenSocketCount() == 1 && sock->RecvThreadCount() >= 1;
    }
};

void RoundTrips(benchmark::State& state, bool threaded)
{
    CBenchEcho echo;
    SRoundTrip trip(echo.Port(), threaded);
    if (!trip.bReady)
    {
        state.SkipWithError("needs two interface addresses: run inside tools/loopback-netns.sh --interfaces");
        return;
    }
    const std::string request(64, 'r');
    char reply[2048];
    int64_t failures = 0;
    for (auto _ : state)
    {
        trip.pStream->Write(request.data(), static_cast<int>(request.size()));
        if (trip.pStream->Read(reply, sizeof(reply)) != static_cast<int>(request.size()))
            ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
}

// The same exchange on a plain POSIX socket, as the floor that the echo and the kernel set.
void BM_PlainSocketRoundTrip(benchmark::State& state)
{
    CBenchEcho echo;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(echo.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const std::string request(64, 'r');
    char reply[2048];
    for (auto _ : state)
    {
        send(fd, request.data(), request.size(), 0);
        pollfd entry {fd, POLLIN, 0};
        if (poll(&entry, 1, 10000) == 1)
            recv(fd, reply, sizeof(reply), 0);
    }
    close(fd);
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
}

void BM_DirectRoundTrip(benchmark::State& state) { RoundTrips(state, false); }
void BM_ThreadedRoundTrip(benchmark::State& state) { RoundTrips(state, true); }

// From Stop on another thread to the end of a read that waits for a reply that never comes.
void StopLatency(benchmark::State& state, bool threaded)
{
    // An echo thread of the program's own: every new instance gets its first reply.
    CUdpResponder echo("127.0.0.1", 0, [](const CUdpResponder::SDatagram& request) {
        return std::vector<std::string>{request.strData};
    });
    const int silentPort = FreeLoopbackPort(false);
    for (auto _ : state)
    {
        SRoundTrip trip(threaded ? echo.Port() : silentPort, threaded);
        if (!trip.bReady)
        {
            state.SkipWithError("needs two interface addresses: run inside tools/loopback-netns.sh --interfaces");
            return;
        }
        std::promise<std::chrono::steady_clock::time_point> ended;
        std::thread reader([&] {
            char reply[64];
            try
            {
                trip.pStream->Read(reply, sizeof(reply));
            }
            catch (EQDException* e)
            {
                e->Delete();
            }
            ended.set_value(std::chrono::steady_clock::now());
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto stopped = std::chrono::steady_clock::now();
        trip.pInstance->Stop();
        const auto end = ended.get_future().get();
        reader.join();
        state.SetIterationTime(std::chrono::duration<double>(end - stopped).count());
    }
}

void BM_StopDuringDirectRead(benchmark::State& state) { StopLatency(state, false); }
void BM_StopDuringThreadedRead(benchmark::State& state) { StopLatency(state, true); }

BENCHMARK(BM_PlainSocketRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DirectRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ThreadedRoundTrip)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_StopDuringDirectRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StopDuringThreadedRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK_MAIN();
