// bench - benchmarks
// A device search over one QDPC route by to-address list against 200 simulated devices on the
// bench's own loopback block: "Probe_Interval" 1000 ms, one repetition after 300 ms, a target
// list merging on "MACAddress". Reports the time from the request to the 400th OnProbe handed
// on through the callback queue (the aim is at most 1100 ms), the replies and the targets.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ModuleEngine.h"
#include "QDCallbackInfo.h"
#include "QDFunctionListener.h"
#include "QDMargeCondition.h"
#include "QDMargeConditionList.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTargetList.h"
#include "UdpTestTransport.h"

namespace
{

constexpr int kDevices = 200;

// The bench's own block 127.<a>.<b>.0/24 from its process id.
std::string BlockPrefix()
{
    // Process id 12345 gives 127.145.124. with the trailing dot, ready for a host number. The
    // second byte stays within 100 to 199 and the third within 1 to 250, so programs running side
    // by side usually get different blocks.
    const int pid = static_cast<int>(getpid());
    return "127." + std::to_string(100 + pid % 100) + "." + std::to_string(pid / 100 % 250 + 1) + ".";
}

// kDevices sockets on one port of the block, answered by one thread: each request gets a reply
// carrying the device's own MAC address.
class CDeviceBlock
{
public:
    CDeviceBlock()
    {
        const std::string prefix = BlockPrefix();
        // Up to 20 ports are tried, and the loop ends as soon as one port is free on all the
        // addresses. Close drops the partial set of the attempt before; a partial set left by the
        // last attempt makes Ready return false.
        for (int attempt = 0; attempt < 20 && m_Sockets.size() < kDevices; ++attempt)
        {
            Close();
            // Process id 12345 starts at port 46415 (86415 % 30000 is 26415) and moves on by 131
            // with the next attempt. The result stays within 20000 to 49999.
            m_nPort = 20000 + (static_cast<int>(getpid()) * 7 + attempt * 131) % 30000;
            for (int i = 0; i < kDevices; ++i)
            {
                const int fd = socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in local{};
                local.sin_family = AF_INET;
                local.sin_port = htons(static_cast<uint16_t>(m_nPort));
                inet_pton(AF_INET, (prefix + std::to_string(i + 1)).c_str(), &local.sin_addr);
                // One taken address spoils the port for the whole block, because the search sends
                // to a single port. Leaving the inner loop makes the outer one try the next port.
                if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                {
                    close(fd);
                    break;
                }
                m_Sockets.push_back(fd);
            }
        }
        // Started last, when the socket list is final: Run copies the descriptors once and would
        // not notice later changes.
        m_Thread = std::thread([this] { Run(); });
    }
    ~CDeviceBlock()
    {
        // The order matters: the flag ends the loop, the join waits for it, and only then are the
        // descriptors closed that the thread was polling.
        m_bStop = true;
        m_Thread.join();
        Close();
    }
    int Port() const { return m_nPort; }
    bool Ready() const { return m_Sockets.size() == kDevices; }

private:
    void Close()
    {
        for (int fd : m_Sockets)
            close(fd);
        m_Sockets.clear();
    }
    void Run()
    {
        std::vector<pollfd> entries;
        for (int fd : m_Sockets)
            entries.push_back(pollfd{fd, POLLIN, 0});
        while (!m_bStop)
        {
            // The 10 ms timeout lets the thread look at the stop flag even when no request
            // arrives. A timeout and an error both lead back to that check.
            if (poll(entries.data(), entries.size(), 10) <= 0)
                continue;
            for (size_t i = 0; i < entries.size(); ++i)
            {
                if ((entries[i].revents & POLLIN) == 0)
                    continue;
                unsigned char request[600];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                // One datagram is taken per ready socket and round; poll reports the socket again
                // if more are waiting.
                const ssize_t n = recvfrom(entries[i].fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
                // Shorter than the 14 header bytes that are copied into the reply.
                if (n < 14)
                    continue;
                unsigned char reply[20];
                std::copy(request, request + 14, reply);
                // Adding 0x20 turns the request's type letter into lower case, 'P' into 'p'. The
                // header bytes not set here go back as they came.
                reply[5] = static_cast<unsigned char>(request[5] + 0x20);
                // Data length in two bytes, high byte first: the 6 bytes of the MAC address, which
                // make a reply of 14 + 6 = 20 bytes.
                reply[12] = 0;
                reply[13] = 6;
                // The socket index goes into the last two bytes, so device 199 answers as
                // 02:00:00:77:00:c7. Both replies of a device carry the same address and different
                // devices never share one, which is what the merge condition works on.
                const unsigned char mac[6] = {0x02, 0, 0, 0x77, static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)};
                std::copy(mac, mac + 6, reply + 14);
                sendto(entries[i].fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    std::vector<int> m_Sockets;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

struct SCounter : IQDFunctionListener
{
    int m_nProbes = 0;
    int m_nMerged = 0;
    void OnProbe(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo* pRecord) override
    {
        ++m_nProbes;
        // A set flag is counted as a reply merged into a known target; the benchmark reports the
        // remainder as unmerged.
        m_nMerged += pRecord->GetFlag() ? 1 : 0;
    }
};

// The reply's only field is stored under MACAddress, the same path that the merge condition below
// is given.
const char* const kQDPC = R"(<QDPC>
  <PacketList name="Probe"><Function deviceType="00" function="0100" packetType="P"/></PacketList>
  <PacketFormat deviceType="00" function="0100">
    <RecvDataFormat><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/></RecvDataFormat>
  </PacketFormat></QDPC>)";

// The nesting of the instances forms the dotted path Probe.QDPC_for_UDP_Unicast, by which the
// constants below are set for this route alone.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Probe" module="QDMDProbe" method="Probe">
    <Instance name="QDPC_for_UDP_Unicast" module="QDMDQDPC" method="Send" methodRecv="Recv">
      <Instance name="Sock" module="QDMDTestSock"/></Instance>
  </Instance></ModuleMapping>)";

void BM_ProbeSearch200(benchmark::State& state)
{
    // Declared before the engine and so destroyed after it: the devices can still answer while the
    // engine shuts down.
    CDeviceBlock devices;
    if (!devices.Ready())
    {
        state.SkipWithError("the device block could not be bound");
        return;
    }
    CUdpTestTransport::Register();
    CModuleEngine engine(std::map<std::string, std::string>{{"QDPC", kQDPC}, {"ModuleMapping", kMapping}});
    CQDCMApi& api = engine.Api();
    CQDSubnetInfoList* addresses = engine.Controller()->GetToAddrInfoList();
    // Host numbers 1 to 200, the same ones that CDeviceBlock binds.
    for (int i = 0; i < kDevices; ++i)
        addresses->Add(new CQDSubnetInfo())->SetAddress((BlockPrefix() + std::to_string(i + 1)).c_str());
    engine.Controller()->GetMargeConditionList()->Add(new CQDMargeCondition())->SetPath("MACAddress");
    api.SetUserConst("useToAddrList", "true", nullptr, "Probe.QDPC_for_UDP_Unicast");
    api.SetUserConst("unicast", "false", nullptr, "Probe.QDPC_for_UDP_Unicast");
    api.SetUserConst("Probe_Interval", "1000", nullptr, nullptr);
    // One repetition after the first round makes two requests per device, hence the 2 * kDevices
    // replies awaited below.
    api.SetUserConst("Probe_RetryCount", "1", nullptr, "Probe");
    api.SetUserConst("Probe_RetryInterval", "300", nullptr, "Probe");

    double totalMs = 0;
    int targets = 0;
    SCounter counter;
    for (auto _ : state)
    {
        // Reset for each search, so the reply counters reported at the end describe the last
        // iteration only, while ms_to_400 is the mean over all of them.
        counter = SCounter();
        CQDTargetList* list = api.NewTargetList();
        CQDModuleParamCollection params;
        // The port is only known once the block is bound, so it travels with the request and not
        // in the mapping.
        params.AddNew("toPort")->SetLong(devices.Port());
        const auto start = std::chrono::steady_clock::now();
        CQDModuleInstance* search = api.Request(&counter, list, "Probe", "Probe", &params);
        // Ends the wait when a datagram is lost; such a run shows about 5000 ms and fewer than 400
        // replies.
        const auto deadline = start + std::chrono::seconds(5);
        while (counter.m_nProbes < 2 * kDevices && std::chrono::steady_clock::now() < deadline)
            api.ProcessCallback(10);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Manual time is expected in seconds: 350 ms is handed over as 0.35. Tearing down the
        // search comes later and does not count.
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        targets = list->GetCount();
        // The search was given the list to work on, so it goes first and the list after it; the
        // count has been read by then.
        engine.Controller()->DestroyModuleInstance(search);
        engine.Controller()->DeleteTargetList(list);
    }
    state.counters["ms_to_400"] = totalMs / static_cast<double>(state.iterations());
    state.counters["replies"] = counter.m_nProbes;
    state.counters["merged"] = counter.m_nMerged;
    state.counters["unmerged"] = counter.m_nProbes - counter.m_nMerged;
    state.counters["targets"] = targets;
}
BENCHMARK(BM_ProbeSearch200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
