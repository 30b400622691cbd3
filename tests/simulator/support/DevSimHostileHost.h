// simulator tests - support
// CDevSimHostileHost: a host of the test's block that answers no request but attacks every
// searcher that probes it. It binds its address at the given ports (the simulator's QDPC, SNMP
// and SLP ports); for each datagram that comes, it notes the sender (a searcher's socket) and
// calls the attack on its own thread, which may send anything back from the port the request came
// to (where a device would answer from, so it passes a unicast sender check) or from another port
// of the same host. DevSimFloodSearch is the stress harness built on it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDevSimHostileHost
{
public:
    // One request as the host received it.
    struct SProbe
    {
        int nFd = -1;          // the host's socket it came to
        int nLocalPort = 0;    // that socket's port
        sockaddr_in from{};    // the searcher's socket
        std::string strRequest;
    };
    using TAttack = std::function<void(CDevSimHostileHost&, const SProbe&)>;

    CDevSimHostileHost(const std::string& strAddress, const std::vector<int>& vecPorts, TAttack attack);
    ~CDevSimHostileHost();
    CDevSimHostileHost(const CDevSimHostileHost&) = delete;
    CDevSimHostileHost& operator=(const CDevSimHostileHost&) = delete;

    const std::string& Address() const { return m_strAddress; }
    // Sends from the socket the probe came to.
    void Answer(const SProbe& probe, const std::string& strData);
    // Sends from another port of this host.
    void AnswerFromOtherPort(const SProbe& probe, const std::string& strData);
    // The probes received so far, oldest first.
    std::vector<SProbe> Probes();
    // How many probes came from each searcher socket, by "address:port".
    std::vector<std::pair<std::string, int>> ProbesPerSearcher();

private:
    void Run();

    std::string m_strAddress;
    TAttack m_Attack;
    std::vector<int> m_vecFds;
    int m_nOtherFd = -1;
    std::mutex m_Sync;
    std::vector<SProbe> m_vecProbes;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// "address:port" of a socket address.
std::string DevSimEndpointText(const sockaddr_in& address);
// A QDPC reply to the request with that result and no data: header of the request, reply letter.
std::string DevSimForgedQDPCReply(const std::string& strRequest, uint16_t nResult);

// The stress harness: nDevices simulated devices are searched by every route of the search that
// reaches the hostile host (the QDPC unicast list, the QDPC and SNMP subnet routes, SLP), each
// probing three times. The host answers every probe at once with an empty datagram (and, to QDPC,
// forged error replies); once every route's socket has probed it, it sends nDatagrams at them
// in turn: empty ones, forged QDPC error replies (results F001, 1001, FF01, FF02) and random bytes
// of 1 to 600, from its own port and from another. Each searcher socket is kept at most a quarter
// full, so that the devices' replies always find room: what is tried is the content, not the
// bandwidth. The search then runs until every route has sent its three probes and every device is
// found (at most nWaitMs in all) and is stopped.
struct SDevSimFloodResult
{
    size_t nDevices = 0;
    size_t nFound = 0;               // devices found (by MAC address)
    size_t nOthersFound = 0;         // targets that are none of the devices
    size_t nRoutes = 0;              // searcher sockets that probed the hostile host
    size_t nRoutesProbingToTheEnd = 0;  // of them, those that sent all three probes
    size_t nSent = 0;                // datagrams of the flood sent
    size_t nStalled = 0;             // searcher sockets that stopped reading during the flood
    uint64_t nKernelDrops = 0;       // datagrams the searchers' sockets dropped (/proc/net/udp)
    std::vector<std::string> vecRouteFailures;  // exception callbacks other than error results
    size_t nErrorResults = 0;        // exception callbacks of error results (forged replies)
    double dFloodMs = 0;             // from the first to the last datagram of the flood
    double dSearchMs = 0;            // from the request to the stop
    double dStopMs = 0;              // the stop alone
    int64_t nHeapGrowth = 0;         // most heap in use during the flood above its start (bytes)
};
SDevSimFloodResult DevSimFloodSearch(int nDevices, int nDatagrams, unsigned nSeed, int nWaitMs);
