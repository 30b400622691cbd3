// CoreModule tests
// CUdpResponder: a scripted UDP peer on 127.0.0.1 that answers from up to three loopback addresses.
#include "UdpResponder.h"

#include <chrono>

#include <Poco/Net/SocketAddress.h>
#include <Poco/Timespan.h>

#include "EchoBehavior.h"

namespace vlqtest
{

// Runs a UDP peer on its own thread. Run polls the first socket, notes when each datagram arrived,
// hands its bytes to the script and sends the replies from the sockets they name. The script
// factories wrap echo parsing around a reply maker, so a test writes only the answer. The sockets
// are bound before the thread starts and closed after it has ended. The arrival times are shared
// with the test thread under the mutex.
const char* const kResponderHosts[3] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};

namespace
{

constexpr int kPollMs = 20;
constexpr int kBufferSize = 4096;

} // namespace

ResponderScript RepliesById(EchoReplyMaker fnReplies)
{
    return [fnReplies](const std::string& strRequest) {
        char cKind = 0;
        uint32_t nId = 0;
        std::string strData;
        // Other datagrams get an empty reply list, but Run has already counted them by then.
        if (!ParseEcho(strRequest, cKind, nId, strData) || cKind != kEchoRequestKind)
            return std::vector<SResponderReply>();
        return fnReplies(nId, strData);
    };
}

ResponderScript EchoReplies()
{
    return RepliesById([](uint32_t nId, const std::string& strData) {
        return std::vector<SResponderReply>{{EchoBytes(kEchoReplyKind, nId, strData), 0, 0}};
    });
}

ResponderScript Silent()
{
    return [](const std::string&) { return std::vector<SResponderReply>(); };
}

CUdpResponder::CUdpResponder(ResponderScript fnScript) : m_fnScript(std::move(fnScript))
{
    for (const char* szHost : kResponderHosts)
    {
        // Port 0 lets the system choose, so replies from the other hosts usually carry a different
        // port too. The vector's copy shares the same underlying socket.
        Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress(szHost, 0), false);
        m_vecSockets.push_back(socket);
    }
    m_nPort = m_vecSockets.front().address().port();
    // Started last, because Run uses the sockets at once and keeps a reference into the vector.
    m_thread = std::thread([this] { Run(); });
}

CUdpResponder::~CUdpResponder()
{
    m_bStop.store(true);
    m_thread.join();
    for (auto& socket : m_vecSockets)
        socket.close();
}

std::string CUdpResponder::Address() const
{
    return std::string(kResponderHosts[0]) + ":" + std::to_string(m_nPort);
}

int CUdpResponder::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_vecTimesMs.size());
}

std::vector<int64_t> CUdpResponder::RequestTimesMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecTimesMs;
}

bool CUdpResponder::WaitForRequests(int nCount, int nTimeoutMs) const
{
    const Poco::Timestamp start;
    while (RequestCount() < nCount)
    {
        if (start.elapsed() / 1000 >= nTimeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void CUdpResponder::Run()
{
    Poco::Net::DatagramSocket& listener = m_vecSockets.front();
    const Poco::Timespan pollSpan(static_cast<Poco::Timespan::TimeDiff>(kPollMs) * 1000);
    while (!m_bStop.load())
    {
        if (!listener.poll(pollSpan, Poco::Net::Socket::SELECT_READ))
            continue;
        char buffer[kBufferSize];
        Poco::Net::SocketAddress sender;
        const int nReceived = listener.receiveFrom(buffer, kBufferSize, sender);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the script runs, so a test that has seen a reply also finds its
            // request counted.
            m_vecTimesMs.push_back(m_start.elapsed() / 1000);
        }
        for (const SResponderReply& reply : m_fnScript(std::string(buffer, nReceived > 0 ? nReceived : 0)))
        {
            // Pauses add up within one list: delays of 10 and 20 ms send at about 10 and 30 ms,
            // and later requests wait meanwhile.
            if (reply.nDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.nDelayMs));
            m_vecSockets.at(static_cast<size_t>(reply.nSource))
                .sendTo(reply.strBytes.data(), static_cast<int>(reply.strBytes.size()), sender);
        }
    }
}

} // namespace vlqtest
