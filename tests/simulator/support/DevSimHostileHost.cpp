// simulator tests - support
#include "DevSimHostileHost.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

#include "DevSimTestSupport.h"
#include "QDCallbackInfo.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"

namespace
{
using TClock = std::chrono::steady_clock;

// Answers UDP requests from a thread of its own and, on top of that, runs a load test of a device
// search. The constructor binds the sockets and starts the thread; Run stores each request it
// reads under a mutex and then calls the attack, while other threads read the store as copies. In
// DevSimFloodSearch the calling thread drives the search, the host's thread answers probes, and a
// third thread floods the sockets that those probes revealed. The search ends once the flood is
// over and devices and probes are complete, or when its time runs out. Queue lengths and drops are
// read from the kernel's socket table by port.
int BoundDatagramSocket(const std::string& strAddress, int nPort)
{
    const int nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose a free port; the constructor uses this for m_nOtherFd.
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    inet_pton(AF_INET, strAddress.c_str(), &address.sin_addr);
    // If socket() failed, bind is skipped and the negative descriptor is returned below, so either
    // failure gives the caller -1.
    if (nFd >= 0 && bind(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        close(nFd);
        return -1;
    }
    return nFd;
}

// Asks the kernel for the bound port, so it is also right for a socket bound to port 0. The zeroed
// address makes the result 0 if the call fails.
int LocalPort(int nFd)
{
    sockaddr_in address{};
    socklen_t nLength = sizeof address;
    getsockname(nFd, reinterpret_cast<sockaddr*>(&address), &nLength);
    return ntohs(address.sin_port);
}

double MsSince(TClock::time_point tStart)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - tStart).count();
}

// Counts bytes in allocated malloc blocks of the whole process, simulator and searcher together;
// large blocks that malloc maps separately are not in this field. Signed, so that two readings can
// be subtracted.
int64_t HeapInUse() { return static_cast<int64_t>(mallinfo2().uordblks); }

// Receive queue (bytes) and drops of this host's UDP sockets by local port.
struct SQueue
{
    uint64_t nQueued = 0;
    uint64_t nDrops = 0;
};
std::map<int, SQueue> UdpQueues()
{
    std::map<int, SQueue> mapQueues;
    for (const SDevSimUdpSocket& socket : DevSimUdpSockets())
    {
        // Sockets that share a port number are added up: two on one port with 100 and 200 bytes
        // queued give 300.
        SQueue& queue = mapQueues[socket.m_nPort];
        queue.nQueued += socket.m_nQueued;
        queue.nDrops += socket.m_nDrops;
    }
    return mapQueues;
}

// Counts the error results that forged replies make the routes report, and keeps every other
// exception callback: those are routes that failed. Nothing grows with the error results.
class CFloodListener : public CDevSimListener
{
public:
    void OnFunctionException(CQDCMApi* pApi, CQDModuleInstance* pInstance, CQDTarget* pTarget,
                             CQDCallbackInfo* pRecord) override
    {
        // The base class must run first: it writes m_strException, which the next line tests.
        CDevSimListener::OnFunctionException(pApi, pInstance, pTarget, pRecord);
        // rfind with position 0 is a prefix test. It works because the exception text begins with
        // the exception's name.
        if (m_strException.rfind("EQDErrorResultException", 0) == 0)
            ++m_nErrorResults;
        else
            m_vecFailures.push_back(m_strException);
    }
    size_t m_nErrorResults = 0;
    std::vector<std::string> m_vecFailures;
};

// The searcher's socket stays at most this full, a quarter of its 262144-byte buffer.
constexpr uint64_t kMostQueued = 65536;
// How long a socket may stay that full before it counts as no longer read.
constexpr int kStallMs = 3000;
// Probes expected of each route: the first one and kProbes - 1 = 2 retries. The same number sets
// the retry count and decides whether a route probed to the end.
constexpr int kProbes = 3;
} // namespace

std::string DevSimEndpointText(const sockaddr_in& address)
{
    char aText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, aText, sizeof aText);
    return std::string(aText) + ":" + std::to_string(ntohs(address.sin_port));
}

std::string DevSimForgedQDPCReply(const std::string& strRequest, uint16_t nResult)
{
    constexpr size_t kHeader = 14;
    std::string strReply = strRequest.substr(0, kHeader);
    // Pads a request shorter than the header with zeros, so that the fixed indexes below exist: 3
    // bytes of request still give a reply of 14.
    strReply.resize(kHeader, '\0');
    // Adding 0x20 turns an ASCII capital into its small letter, for example 'C' (0x43) into 'c'
    // (0x63).
    strReply[5] = static_cast<char>(strReply[5] + 0x20);
    // The result goes in high byte first: 0x1001 is stored as 0x10, 0x01.
    strReply[10] = static_cast<char>(nResult >> 8);
    strReply[11] = static_cast<char>(nResult & 0xFF);
    strReply[12] = 0;
    strReply[13] = 0;
    return strReply;
}

CDevSimHostileHost::CDevSimHostileHost(const std::string& strAddress, const std::vector<int>& vecPorts, TAttack attack)
    : m_strAddress(strAddress), m_Attack(std::move(attack)), m_nOtherFd(BoundDatagramSocket(strAddress, 0))
{
    // A port that can't be bound leaves -1 in the list; Run and the destructor skip such entries.
    for (int nPort : vecPorts)
        m_vecFds.push_back(BoundDatagramSocket(strAddress, nPort));
    // Started last, because Run reads m_vecFds without a lock; the list must not change from here
    // on.
    m_Thread = std::thread([this] { Run(); });
}

CDevSimHostileHost::~CDevSimHostileHost()
{
    m_bStop = true;
    // The thread has to be gone before the sockets are closed, since it polls and reads them. It
    // sees the flag after at most one poll timeout and the attacks still in progress.
    m_Thread.join();
    for (int nFd : m_vecFds)
        if (nFd >= 0)
            close(nFd);
    if (m_nOtherFd >= 0)
        close(m_nOtherFd);
}

void CDevSimHostileHost::Run()
{
    std::vector<pollfd> vecPoll;
    for (int nFd : m_vecFds)
        if (nFd >= 0)
            vecPoll.push_back(pollfd{nFd, POLLIN, 0});
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no request is cut off.
    std::string strBuffer(65536, '\0');
    while (!m_bStop)
    {
        // The 20 ms timeout bounds how long a stop goes unnoticed. Timeouts and errors both just
        // lead to the next check of m_bStop.
        if (poll(vecPoll.data(), vecPoll.size(), 20) <= 0)
            continue;
        for (pollfd& entry : vecPoll)
        {
            if ((entry.revents & POLLIN) == 0)
                continue;
            SProbe probe;
            probe.nFd = entry.fd;
            probe.nLocalPort = LocalPort(entry.fd);
            socklen_t nLength = sizeof probe.from;
            // One datagram is read per ready socket and round; poll reports the socket again if
            // more are waiting.
            const ssize_t nRead = recvfrom(entry.fd, &strBuffer[0], strBuffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&probe.from), &nLength);
            // Only a negative count is a failure. Zero is an empty datagram and is noted as a
            // probe with an empty request.
            if (nRead < 0)
                continue;
            probe.strRequest.assign(strBuffer.data(), static_cast<size_t>(nRead));
            {
                // The lock ends before the attack is called, so the attack may itself call
                // Probes() without blocking on this mutex.
                std::lock_guard<std::mutex> lock(m_Sync);
                m_vecProbes.push_back(probe);
            }
            if (m_Attack)
                m_Attack(*this, probe);
        }
    }
}

void CDevSimHostileHost::Answer(const SProbe& probe, const std::string& strData)
{
    // An empty strData still sends a datagram, one with no payload.
    sendto(probe.nFd, strData.data(), strData.size(), 0, reinterpret_cast<const sockaddr*>(&probe.from), sizeof probe.from);
}

void CDevSimHostileHost::AnswerFromOtherPort(const SProbe& probe, const std::string& strData)
{
    sendto(m_nOtherFd, strData.data(), strData.size(), 0, reinterpret_cast<const sockaddr*>(&probe.from),
           sizeof probe.from);
}

std::vector<CDevSimHostileHost::SProbe> CDevSimHostileHost::Probes()
{
    // Returns a copy, so the caller can walk through it while the host's thread goes on appending.
    std::lock_guard<std::mutex> lock(m_Sync);
    return m_vecProbes;
}

std::vector<std::pair<std::string, int>> CDevSimHostileHost::ProbesPerSearcher()
{
    std::map<std::string, int> mapCounts;
    for (const SProbe& probe : Probes())
        ++mapCounts[DevSimEndpointText(probe.from)];
    return {mapCounts.begin(), mapCounts.end()};
}

// Devices take the last address numbers 1 to nDevices and the hostile host takes 250, so nDevices
// must stay below 250. The seed fixes the random sequence, but which sends are skipped for stalled
// sockets depends on timing.
SDevSimFloodResult DevSimFloodSearch(int nDevices, int nDatagrams, unsigned nSeed, int nWaitMs)
{
    SDevSimFloodResult result;
    result.nDevices = static_cast<size_t>(nDevices);
    const std::string strPrefix = DevSimBlockPrefix();
    CDevSimEngine engine("<Device first=\"" + strPrefix + "1\" count=\"" + std::to_string(nDevices) +
                             "\" mac=\"02:00:00:38:50:00\"/>",
                         {"Probe.QDPC_for_UDP_Unicast", "Probe.QDPC_for_UDP_Subnet", "Probe.SNMP_for_UDP_Subnet", "Probe.SLP"});
    const int nQDPCPort = engine.Simulator().Port(CDevSimulator::kQDPC);
    // Each probe is answered at once by an empty datagram and, for QDPC, by forged error replies.
    CDevSimHostileHost host(strPrefix + "250", {nQDPCPort, engine.Simulator().Port(CDevSimulator::kSNMP),
                                                engine.Simulator().Port(CDevSimulator::kSLP)},
                            [nQDPCPort](CDevSimHostileHost& self, const CDevSimHostileHost::SProbe& probe) {
                                self.Answer(probe, std::string());
                                if (probe.nLocalPort != nQDPCPort)
                                    return;
                                self.Answer(probe, DevSimForgedQDPCReply(probe.strRequest, 0x1001));
                                self.Answer(probe, DevSimForgedQDPCReply(probe.strRequest, 0xFF01));
                            });
    // Every route reaches the host: the unicast list and the subnet list name it, SLP asks it alone.
    for (int i = 1; i <= nDevices; ++i)
        engine.Api().GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress((strPrefix + std::to_string(i)).c_str());
    engine.Api().GetToAddrInfoList()->Add(new CQDSubnetInfo())->SetAddress(host.Address().c_str());
    CQDSubnetInfo* pHostile = engine.Api().GetSubnetInfoList()->Add(new CQDSubnetInfo());
    pHostile->SetAddress(host.Address().c_str());
    pHostile->SetMask("255.255.255.255");
    engine.Api().SetUserConst("toAddress", host.Address().c_str(), nullptr, "Probe.SLP.UDP");
    engine.Api().SetUserConst("Probe_RetryCount", std::to_string(kProbes - 1).c_str(), nullptr, "Probe");
    engine.Api().SetUserConst("Probe_RetryInterval", "500", nullptr, "Probe");
    // One searcher socket is expected for each of the four routes given to the engine; change both
    // together, or the flood waits for half of nWaitMs and the search runs to its time limit.
    const size_t nRoutes = 4;

    // The searchers' drop counters, read while their sockets are open.
    std::mutex dropSync;
    // Called from the flood thread and from the search's end test, hence the lock. It must run
    // while the searchers' sockets are open, as a closed socket leaves the kernel's table together
    // with its counter.
    const auto noteDrops = [&] {
        uint64_t nDrops = 0;
        const std::map<int, SQueue> mapQueues = UdpQueues();
        std::set<int> setPorts;
        // The set keeps a port that sent several probes from being counted several times.
        for (const CDevSimHostileHost::SProbe& probe : host.Probes())
            setPorts.insert(ntohs(probe.from.sin_port));
        for (int nPort : setPorts)
        {
            auto it = mapQueues.find(nPort);
            if (it != mapQueues.end())
                nDrops += it->second.nDrops;
        }
        std::lock_guard<std::mutex> lock(dropSync);
        // Keeps the highest reading: 5 drops followed by a reading of 3, after a socket has
        // closed, stays 5.
        result.nKernelDrops = std::max(result.nKernelDrops, nDrops);
    };
    std::atomic<bool> bFlooded{false};
    std::thread flood([&] {
        // The searchers' sockets, once each route has probed.
        const TClock::time_point tKnown = TClock::now();
        // Waits at most half of nWaitMs, which leaves the rest for the flood and the remaining
        // probes. After that the flood goes ahead with the sockets seen so far.
        while (host.ProbesPerSearcher().size() < nRoutes && MsSince(tKnown) < nWaitMs / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::vector<CDevSimHostileHost::SProbe> vecTargets;
        std::set<std::string> setSeen;
        for (const CDevSimHostileHost::SProbe& probe : host.Probes())
            if (setSeen.insert(DevSimEndpointText(probe.from)).second)
                vecTargets.push_back(probe);
        std::mt19937 random(nSeed);
        const uint16_t aResults[] = {0xF001, 0x1001, 0xFF01, 0xFF02};
        std::vector<bool> vecStalled(vecTargets.size(), false);
        // Taken after the target list is built, so those copies don't count as growth.
        const int64_t nHeapStart = HeapInUse();
        int64_t nHeapMost = nHeapStart;
        const TClock::time_point tStart = TClock::now();
        for (int n = 0; n < nDatagrams && !vecTargets.empty(); ++n)
        {
            // Goes round the targets: with four of them, n = 5 is for target 1.
            const size_t nTarget = static_cast<size_t>(n) % vecTargets.size();
            // A skipped turn still uses up n, so nSent ends below nDatagrams when a socket has
            // stalled.
            if (vecStalled[nTarget])
                continue;
            const CDevSimHostileHost::SProbe& target = vecTargets[nTarget];
            // Reading the kernel's table for each datagram would be slow. With four targets, n = 0
            // to 3, 16 to 19 and so on are checked, which covers each target once in 16 sends.
            if (n % 16 < static_cast<int>(vecTargets.size()))
            {
                const int nPort = ntohs(target.from.sin_port);
                const TClock::time_point tWait = TClock::now();
                // A port that is no longer in the table reads as 0 queued, so a closed socket ends
                // the wait.
                while (UdpQueues()[nPort].nQueued > kMostQueued && !vecStalled[nTarget])
                {
                    vecStalled[nTarget] = MsSince(tWait) > kStallMs;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                // 1024 is a multiple of 16, so this samples the heap on a few of the turns that
                // already check the queue.
                if (n % 1024 < static_cast<int>(vecTargets.size()))
                    nHeapMost = std::max(nHeapMost, HeapInUse());
            }
            std::string strData;
            // Of ten kinds, 0 is empty, 1 and 2 are forged replies and 3 is a truncated request.
            // For a target that isn't QDPC, kinds 1 and 2 fall through to random bytes, which
            // makes eight in ten random there and six in ten for QDPC.
            const unsigned nKind = random() % 10;
            if (nKind == 0)
                strData.clear();
            else if (nKind <= 2 && target.nLocalPort == nQDPCPort)
                strData = DevSimForgedQDPCReply(target.strRequest, aResults[random() % 4]);
            else if (nKind == 3)
                strData = target.strRequest.substr(0, random() % 14);
            else
            {
                strData.resize(1 + random() % 600);
                for (char& c : strData)
                    c = static_cast<char>(random());
            }
            if (random() % 2 == 0)
                host.Answer(target, strData);
            else
                host.AnswerFromOtherPort(target, strData);
            ++result.nSent;
        }
        result.dFloodMs = MsSince(tStart);
        result.nHeapGrowth = nHeapMost - nHeapStart;
        result.nStalled = static_cast<size_t>(std::count(vecStalled.begin(), vecStalled.end(), true));
        // The drops are read before the flag is set, because the flag allows the search to end and
        // its sockets to close.
        noteDrops();
        bFlooded = true;
    });

    CFloodListener listener;
    const TClock::time_point tSearch = TClock::now();
    const std::vector<std::string> vecFound = engine.SearchUntil(
        "Probe", nWaitMs,
        [&](int nCount) {
            // The cheap tests come first; the probe count below copies the whole probe list each
            // time.
            if (!bFlooded || nCount < nDevices)
                return false;
            const auto vecCounts = host.ProbesPerSearcher();
            const bool bDone =
                vecCounts.size() >= nRoutes &&
                std::all_of(vecCounts.begin(), vecCounts.end(), [](const auto& entry) { return entry.second >= kProbes; });
            // Last reading before the search is stopped.
            if (bDone)
                noteDrops();
            return bDone;
        },
        listener, &result.dStopMs);
    result.dSearchMs = MsSince(tSearch);
    // The flood thread writes to result and uses host and engine, so it must end before result is
    // read and those objects are destroyed.
    flood.join();

    std::set<std::string> setDevices;
    for (size_t i = 0; i < engine.Simulator().Count(); ++i)
    {
        // Brings the device's MAC to the form compared with the search results: 02:00:00:ab:50:01
        // becomes 020000AB5001.
        std::string strMAC = engine.Device(i).MAC();
        strMAC.erase(std::remove(strMAC.begin(), strMAC.end(), ':'), strMAC.end());
        std::transform(strMAC.begin(), strMAC.end(), strMAC.begin(), ::toupper);
        setDevices.insert(strMAC);
    }
    for (const std::string& strMAC : vecFound)
        ++(setDevices.count(strMAC) != 0 ? result.nFound : result.nOthersFound);
    for (const auto& entry : host.ProbesPerSearcher())
    {
        ++result.nRoutes;
        if (entry.second >= kProbes)
            ++result.nRoutesProbingToTheEnd;
    }
    result.nErrorResults = listener.m_nErrorResults;
    result.vecRouteFailures = listener.m_vecFailures;
    return result;
}
