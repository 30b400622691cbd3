// CoreModule - core communication library
// CSendRecvRequestWorker: sends a request through one port, matches its replies and posts them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <Poco/Runnable.h>
#include <Poco/SharedPtr.h>
#include <Poco/Timestamp.h>

#include "VLPort/VLPort.h"
#include "VLProtocol/VLPacket.h"

namespace vlq
{

class CReplyReceiver;
class CSignal;

enum EVLWorkerState : int
{
    eVLWorkerDone = 0,
    eVLWorkerFailed = 1,
    eVLWorkerReplied = 2,
    eVLWorkerReceiving = 3,
    eVLWorkerSending = 4,
};

class CSendRecvRequestWorker : public Poco::Runnable
{
public:
    // nRetries: extra sends after the first; nIntervalMs negative for an ordinary request, 0 or
    // more for a discovery that sends every interval and then listens until stopped.
    CSendRecvRequestWorker(const VLPortPtr& spPort, const VLPacketList& listPackets, int nRetries, int nIntervalMs,
                           const Poco::SharedPtr<CReplyReceiver>& spReceiver, const Poco::SharedPtr<CSignal>& spStop,
                           uint32_t nSecurityMode, SecureSNMPContext* pContext);
    ~CSendRecvRequestWorker() override;

    // Starts a new worker on the shared pool; it deletes itself when its run ends. Throws the
    // pool's exception when no thread is free (the worker is then deleted).
    static void Start(CSendRecvRequestWorker* pWorker);
    // The request's state machine; deletes the worker at its end.
    void run() override;
    // Waits up to nTimeoutMs until no worker exists any more; whether none does. Workers of closed
    // operators end within one port poll.
    static bool WaitForAll(int nTimeoutMs);

    CSendRecvRequestWorker(const CSendRecvRequestWorker&) = delete;
    CSendRecvRequestWorker& operator=(const CSendRecvRequestWorker&) = delete;

private:
    void Run();
    uint32_t SendPass();
    uint32_t ReceivePass();
    // Steers the port's read time-out so that discovery sends come one interval apart.
    void PaceDiscovery();
    bool IsDiscovery() const { return m_nIntervalMs >= 0; }

    EVLWorkerState m_eState = eVLWorkerDone;
    VLPortPtr m_spPort;
    VLPacketList m_listPackets;
    int m_nRetries;
    Poco::SharedPtr<CReplyReceiver> m_spReceiver;
    Poco::SharedPtr<CSignal> m_spStop;
    int m_nIntervalMs;
    Poco::Timestamp m_lastSend;
    uint32_t m_nSecurityMode;
    SecureSNMPContext* m_pContext;

    // Workers in existence, started or not.
    static std::atomic<int> s_nWorkers;

    // State of one run.
    int m_nSends = 0;
    IVLPacket* m_pPending = nullptr;
    std::string m_strFrom;
};

} // namespace vlq
