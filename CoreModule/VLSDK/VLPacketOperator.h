// CoreModule - core communication library
// CVLPacketOperator: talks to one device or segment through its ports; one request at a time.
#pragma once

#include <cstdint>
#include <string>

#include <Poco/SharedPtr.h>

#include "VLPort/VLPort.h"
#include "VLProtocol/VLPacket.h"
#include "VLSDK/OperatorState.h"
#include "VLSDK/VLPacketOperatorInterface.h"

namespace vlq
{

class CReplyReceiver;
class CSignal;

class CVLPacketOperator : public IVLPacketOperator
{
public:
    CVLPacketOperator();
    // Closes an open operator.
    ~CVLPacketOperator() override;

    // Creates the ports of a "TYPE:address:rest" port description: 0; 0x80004001 when open;
    // 0x80000003 for a malformed port description or when no port is made; the creator's failure.
    uint32_t Open(const std::string& strSpec, bool bUnicast, const std::string& strLocalAddress);
    // 0; 0x80004002 when closed already.
    uint32_t Close();

    // 0 when the request started; 0x80004002 closed, 0x80004003 busy, 0x80000003 for a null or
    // foreign packet. Throws the pool's exception when no thread is free.
    uint32_t SendPacket(const IVLPacket* pPacket, uint32_t nSecurityMode, SecureSNMPContext* pContext) override;
    // 0 or the reply's failure; 0x80004002 closed, 0x80004004 idle, 0x80000007 when nothing came
    // within nTimeoutMs (the request goes on), 0x80004006 when Cancel or Close woke the wait.
    uint32_t RecvPacket(IVLPacket*& pReply, int nTimeoutMs) override;
    // As SendPacket; with nIntervalMs 0 or more a discovery with DISCOVER_RETRY extra sends
    // (0x80000003 for interval 0 with retries).
    uint32_t SendRecvPacketAsync(const IVLPacket* pPacket, VLCompletionCallback pfnCallback, int nIntervalMs,
                                 void* pUserData, uint32_t nSecurityMode, SecureSNMPContext* pContext) override;
    // 0; 0x80004002 closed, 0x80004004 idle.
    uint32_t Cancel() override;

    CVLPacketOperator(const CVLPacketOperator&) = delete;
    CVLPacketOperator& operator=(const CVLPacketOperator&) = delete;

private:
    // The bodies run under the state lock.
    uint32_t Send(const IVLPacket* pPacket, VLCompletionCallback pfnCallback, int nIntervalMs, void* pUserData,
                  uint32_t nSecurityMode, SecureSNMPContext* pContext);
    // Starts one worker per port for the packets with a fresh receiver and stop signal.
    void StartWorkers(const VLPacketList& listPackets, int nRetries, int nIntervalMs, uint32_t nSecurityMode,
                      SecureSNMPContext* pContext);
    // Replaces the current receiver and stop signal by new ones; the old receiver is retired.
    void NewRequest();
    // Waits with the state lock released until a reply is queued, the request was stopped or the
    // time passed: 0 with a reply at the head of the queue, 0x80000007, or 0x80004006.
    uint32_t WaitForReply(int nTimeoutMs);
    // Asks a QDPC device for its version letter.
    uint32_t QueryVersion(char& cVersion);
    // Takes the reply at the head of the receiver's queue and moves the state on; the reply's
    // result (0, or the code of a notice).
    uint32_t TakeReply(IVLPacket*& pReply);
    void Stop();
    uint32_t CloseBody();

    Poco::SharedPtr<COperatorState> m_spState;
    VLPortList m_listPorts;
    Poco::SharedPtr<CReplyReceiver> m_spReceiver;
    bool m_bUnicast = true;
    Poco::SharedPtr<CSignal> m_spStop;
};

} // namespace vlq
