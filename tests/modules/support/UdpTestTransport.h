// Test helpers of the protocol modules: a datagram transport module over loopback UDP for the
// protocol engines, and a loopback responder that answers their requests.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QDModInstanceIF.h"
#include "QDModule.h"

using TDatagram = std::vector<unsigned char>;

// What the transport did: each datagram written (destination "host:port") with when it was written,
// and each status.
struct STransportLog
{
    std::vector<std::pair<std::string, TDatagram>> m_Sent;
    std::vector<std::chrono::steady_clock::time_point> m_SentAt;
    std::vector<int> m_Statuses;
};

// The transport driver, registered as "QDMDTestSock". Writing sends one datagram to the
// parameter "toAddress" (default "127.0.0.1") at the port of the parameter "toPort"; reading
// waits for the next datagram to the transport's own socket up to the "timeout" parameter
// (EQDTimeoutException), or raises EQDStopFunctionException once the instance is stopped.
class CUdpTestTransport : public CQDModule
{
public:
    static constexpr const char* kModuleName = "QDMDTestSock";
    // Registers the factory (before the engine initialises).
    static void Register();
    // The log over every transport object since the last Clear.
    static STransportLog Log();
    static void ClearLog();

    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;
};

// A UDP socket bound to a loopback address that answers each datagram with what the handler
// returns (the datagrams in order, none for silence), on a thread of its own.
class CLoopbackResponder
{
public:
    // Called with each request and the port it came from.
    using THandler = std::function<std::vector<TDatagram>(const TDatagram& request, int fromPort)>;
    explicit CLoopbackResponder(THandler handler, const char* address = "127.0.0.1");
    ~CLoopbackResponder();
    CLoopbackResponder(const CLoopbackResponder&) = delete;
    CLoopbackResponder& operator=(const CLoopbackResponder&) = delete;

    int Port() const { return m_nPort; }
    // Every datagram received so far.
    std::vector<TDatagram> Received();
    // Sends one datagram from this responder's socket to the port on 127.0.0.1.
    void SendTo(int port, const TDatagram& datagram);

private:
    void Run();

    THandler m_Handler;
    int m_nSocket = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_Sync;
    std::vector<TDatagram> m_Received;
    std::thread m_Thread;
};
