// simulator - loopback device simulator
// CDevSimulator: the devices of a device file on loopback. Each device binds its own 127.x
// address for QDPC, SNMP and SLP; the block's directed broadcast address is the subnet listener
// whose requests every device answers from its own address; with broadcast on (a namespace
// whose only interface is lo) 255.255.255.255 and the SLP multicast group are listened to as well.
// One thread polls every socket, runs the devices' timers and sends the replies that are delayed.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DevSimConfig.h"
#include "DevSimDevice.h"
#include "DevSimModel.h"

class IDevSimDefinitions;
class CDevSimQDPCCoder;
class CDevSimSLPResponder;
class CDevSimSNMPAgent;

class CDevSimulator
{
public:
    enum EProtocol
    {
        kQDPC = 0,
        kSNMP = 1,
        kSLP = 2,
        kProtocolCount = 3
    };
    static constexpr const char* kSLPMulticastGroup = "239.255.255.253";
    static constexpr const char* kLimitedBroadcast = "255.255.255.255";
    // The name of the simulator's thread.
    static constexpr const char* kThreadName = "qddevsim";

    // Makes the devices; the model must outlive the simulator.
    CDevSimulator(const CDevSimModel& model, const SDevSimConfig& config);
    ~CDevSimulator();
    CDevSimulator(const CDevSimulator&) = delete;
    CDevSimulator& operator=(const CDevSimulator&) = delete;

    // Binds every socket, so that the ports are known before the engine that is to use them
    // starts. bBroadcast asks for the limited broadcast and the multicast group, which are taken
    // only when lo is the machine's only interface. EQDCommunicationException (errno, the address
    // with the port: "127.77.0.1:3289") when an address or port cannot be bound.
    void Bind(bool bBroadcast);
    // Reads the definitions (they are not kept) and starts answering; binds first when Bind
    // was not called. Datagrams that came meanwhile wait in the sockets.
    void Start(IDevSimDefinitions& definitions);
    // Ends the thread and closes the sockets; also done by the destructor.
    void Stop();

    int Port(EProtocol eProtocol) const { return m_aPorts[eProtocol]; }
    bool IsBroadcasting() const { return m_bBroadcast; }
    size_t Count() const { return m_vecDevices.size(); }
    CDevSimDevice& Device(size_t nIndex) { return *m_vecDevices[nIndex]; }
    // By MAC address (any separator) or current address; null when none.
    CDevSimDevice* FindByMAC(const std::string& strMAC);
    const SDevSimConfig& Config() const { return m_Config; }
    // The text of the ready file: the ports, then one line per device.
    std::string ReadyText();
    // Whether lo is the only interface that getifaddrs lists.
    static bool IsLoopbackOnly();

    // Test control of the device file's "replySpreadMs" and "shuffleReplies": each reply delayed
    // by 0 to nMs milliseconds, drawn per device and request (0: at once); the devices that a
    // request reaches all at once answering in a new random order per request.
    void SetReplySpread(int nMs);
    void SetShuffleReplies(bool bShuffle);
    // Replies computed and not yet sent (delayed ones).
    size_t PendingReplies();

private:
    struct SSocket
    {
        int m_nFd = -1;
        EProtocol m_eProtocol = kQDPC;
        int m_nDevice = -1;  // -1: a listener all devices answer
        std::string m_strAddress;
    };
    using TClock = std::chrono::steady_clock;
    // A reply due later: sent from the device's socket of its protocol at its time.
    struct SPending
    {
        size_t m_nDevice = 0;
        EProtocol m_eProtocol = kQDPC;
        std::string m_strReply;
        sockaddr_in m_To{};
    };
    void Run();
    int Bind(const std::string& strAddress, int nPort, bool bThrow);
    void BindAll();
    void CloseAll();
    void Dispatch(const SSocket& socket);
    // The devices that answer a datagram of the socket, in the order they answer.
    std::vector<size_t> Answerers(const SSocket& socket);
    void Send(size_t nDevice, EProtocol eProtocol, const std::string& strReply, const void* pTo, unsigned nToLength);
    // Sends the delayed replies that are due; the milliseconds until the next one (-1: none).
    int SendDue();
    void Rebind();
    int SocketOf(size_t nDevice, EProtocol eProtocol) const;

    SDevSimConfig m_Config;
    std::unique_ptr<CDevSimQDPCCoder> m_spCoder;
    std::unique_ptr<CDevSimSNMPAgent> m_spAgent;
    std::unique_ptr<CDevSimSLPResponder> m_spResponder;
    std::vector<std::unique_ptr<CDevSimDevice>> m_vecDevices;
    std::vector<std::string> m_vecBound;  // each device's address its sockets are bound to
    int m_aPorts[kProtocolCount] = {0, 0, 0};
    bool m_bBroadcast = false;
    std::mutex m_Sync;  // the socket table
    std::vector<SSocket> m_vecSockets;
    std::vector<SSocket> m_vecExtra;  // answer-from sockets of the fault, by address and protocol
    int m_nReplySpreadMs = 0;         // guarded by m_Sync, as are the two below
    bool m_bShuffleReplies = false;
    std::multimap<TClock::time_point, SPending> m_mapPending;
    std::mt19937 m_Random;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};
