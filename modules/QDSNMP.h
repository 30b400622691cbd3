// modules - module drivers
// QDSNMP: CQDSNMP, the module instance of the SNMP module: gets, walks, sets and operations.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "QDModInstanceIF.h"
#include "QDSNMPOIDInfo.h"
#include "QDString.h"
#include "VLProtocol/VLPacket.h"

class CQDMDSNMP;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDProperty;
class CQDSNMPOID;
class CQDSNMPOperation;
class CQDSNMPPDU;
class CQDSNMPPacketList;
class CQDTarget;
class IQDStream;

namespace vlq
{
struct SecureSNMPContext;
}

// CQDSNMP: runs one packet list of the SNMP definitions against the request's target: each PDU
// becomes an SNMPv1 (or secure SNMPv1) request built from the target's properties and sent through
// the first child module instance (the transport); replies are stored back into the property tree.
// Methods: "Request", "Send", "Recv", "Operation". One method runs at a time, on the requesting
// thread; the target's property tree is touched under its lock. The packet vectors own the packets;
// m_pRequestPacket and m_pResponsePacket only point into them.
class CQDSNMP : public IQDModInstanceIF
{
public:
    explicit CQDSNMP(CQDMDSNMP* pDriver);
    ~CQDSNMP() override;
    CQDSNMP(const CQDSNMP&) = delete;
    CQDSNMP& operator=(const CQDSNMP&) = delete;

    // The default (sub-instances), then no current packets. Null arguments: EQDInvalidParamException.
    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Releases every held packet.
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Looks the packet list up ("packetListName", else the method text; unknown: nothing happens),
    // reads the options and dispatches by method; another method: EQDUnsupportedException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Checks the arguments only: a running call ends by itself.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Back to the state of a new object: request ids from the start, no packets, no polled or
    // answering device.
    bool Rewind() override;

    // "Operation": the first operation of the list; the result number goes into the request's result.
    virtual void RunOperations(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                               CQDSNMPPacketList* pList);
    // "Request" (wait) and "Send" (no wait: the request is kept for "Recv").
    virtual void SendPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                CQDSNMPPacketList* pList, bool bWait);
    // "Recv": waits for the reply to the request the last "Send" kept, at most retry x timeout.
    virtual void RecvPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                CQDSNMPPacketList* pList);
    virtual int GetRetry() const { return m_nRetry; }
    virtual bool IsUseSubnet() const { return m_bUseSubnet; }
    virtual long GetTimeout() const { return m_nTimeout; }
    // One PDU exchange (divided when too large, retried on time-outs, repeated for a walk).
    virtual bool SendPDU(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList,
                         CQDSNMPPDU* pPDU, bool bWait, vlq::SecureSNMPContext* pContext);
    // Waits up to the time-out for a datagram that decodes as the reply to the request (any packet
    // without one); others are dropped. EQDTimeoutException when none comes.
    virtual void RecvResponse(CQDModuleParamCollection* pParams, IQDStream* pStream, const vlq::IVLPacket* pRequest,
                              std::unique_ptr<vlq::IVLPacket>& reply, vlq::SecureSNMPContext* pContext, bool bStrict);
    virtual void ReadConstants(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    virtual void ReadParameters(CQDModuleParamCollection* pParams);
    // 1, 2, ... 127, 0, 1 ...
    virtual int GetNextRequestId();
    virtual bool SetRequestVarBinds(CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list,
                                    CQDTarget* pTarget);
    virtual bool AddVarBind(CQDProperty* pProperty, unsigned char nCode, const char* name);
    virtual void CollectProperties(CQDProperty* pProperty, const char* name, const char* prefix,
                                   std::vector<_QDSNMP_OID_PROPERTY_INFO>& list);
    virtual void CheckResponse(int* pStatus, CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list,
                               CQDTarget* pTarget);
    virtual bool SetPropertyFromVarBind(const char* name, CQDProperty* pProperty, CQDSNMPOID* pOID);
    virtual void CheckOperationResponse(CQDSNMPPDU* pPDU, int nRequestId, std::vector<_QDSNMP_OID_INFO>& list,
                                        int nCycle, int* pStatus);

    // One step of an operation (0 read, 1 type walk, 3 write) with a PDU of its own.
    int ExecuteOperationPDU(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSNMPPacketList* pList,
                            CQDSNMPOperation* pOperation, int nStep, int nValue);

private:
    using TPacketVector = std::vector<std::unique_ptr<vlq::IVLPacket>>;
    using TClock = std::chrono::steady_clock;

    void ReleasePackets();
    void SetColdResetFlag(CQDModuleParamCollection* pParams, bool bValue);
    void PostProgress(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, const char* eventName,
                      int nValue);
    bool RunCondition(const CQDString& script, CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // RecvResponse with a budget of its own (milliseconds).
    void ReceiveReply(CQDModuleParamCollection* pParams, IQDStream* pStream, const vlq::IVLPacket* pRequest,
                      std::unique_ptr<vlq::IVLPacket>& reply, vlq::SecureSNMPContext* pContext, long nBudget);
    void RestoreAddress(CQDModuleParamCollection* pParams);
    // Builds the parts of a request too large for one datagram; false on a failing field operation.
    bool DivideRequest(const std::vector<uint32_t>& counts, bool bSecure);
    enum class ESent
    {
        Failed,   // a request could not be coded
        SentOnly, // sent without waiting: the request is kept for "Recv"
        Replied,  // every request has its reply
    };
    // Writes the request (or its parts) to the transport and, when waiting, receives each reply.
    ESent SendRequests(CQDModuleInstance* pTransport, CQDModuleParamCollection* pParams, bool bWait, int nRequestId,
                      vlq::SecureSNMPContext* pContext);
    void MergeReplies();
    void StatusPollDeadline(TClock::time_point start);

    long m_nTimeout;
    int m_nRetry;
    int m_nOperationInterval;
    int m_nRequestId;
    vlq::IVLPacket* m_pRequestPacket;
    vlq::IVLPacket* m_pResponsePacket;
    int m_nExistBitIndex;
    CQDMDSNMP* m_pDriver;
    CQDString m_strColdResetFlagPath;
    // The whole request first; the parts of a divided request after it.
    TPacketVector m_RequestPacketList;
    TPacketVector m_ResponsePacketList;
    int m_nSentRequestId;
    bool m_bUseSubnet;
    CQDString m_strRebootPollingMACAddress;
    CQDString m_strResponseMACAddress;
    CQDString m_strSavedIPAddress;
    int m_nSavedPort;
    // Receives into this buffer, made once: any datagram fits.
    std::vector<char> m_ReceiveBuffer;
    // Whether the current request was divided into parts (the parts follow the whole request).
    bool m_bDivided;
};
