// CoreModule tests
// CUdpResponder: a scripted UDP peer on 127.0.0.1 that answers from up to three loopback addresses.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Timestamp.h>

namespace vlqtest
{

// Addresses the responder sends from: index 0 is the one it listens on.
extern const char* const kResponderHosts[3];

struct SResponderReply
{
    std::string strBytes;
    int nSource = 0;   // index into kResponderHosts
    int nDelayMs = 0;  // pause before this datagram
};
// What the responder sends back for one received datagram.
using ResponderScript = std::function<std::vector<SResponderReply>(const std::string& strRequest)>;

// Answers every echo request with the datagrams fnReplies makes from its identifier and data.
using EchoReplyMaker = std::function<std::vector<SResponderReply>(uint32_t nId, const std::string& strData)>;
ResponderScript RepliesById(EchoReplyMaker fnReplies);
// Answers every echo request with its reply (same identifier and data), from 127.0.0.1.
ResponderScript EchoReplies();
// Answers nothing.
ResponderScript Silent();

class CUdpResponder
{
public:
    explicit CUdpResponder(ResponderScript fnScript);
    ~CUdpResponder();

    uint16_t Port() const { return m_nPort; }
    // "127.0.0.1:<port>".
    std::string Address() const;
    int RequestCount() const;
    // Milliseconds from the responder's start to each received datagram, and to now.
    std::vector<int64_t> RequestTimesMs() const;
    int64_t ElapsedMs() const { return m_start.elapsed() / 1000; }
    // Waits up to nTimeoutMs until nCount datagrams came; whether they did.
    bool WaitForRequests(int nCount, int nTimeoutMs) const;

    CUdpResponder(const CUdpResponder&) = delete;
    CUdpResponder& operator=(const CUdpResponder&) = delete;

private:
    void Run();

    ResponderScript m_fnScript;
    std::vector<Poco::Net::DatagramSocket> m_vecSockets;
    uint16_t m_nPort = 0;
    Poco::Timestamp m_start;
    mutable std::mutex m_mutex;
    std::vector<int64_t> m_vecTimesMs;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

} // namespace vlqtest
