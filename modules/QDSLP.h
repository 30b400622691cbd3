// modules - module drivers
// QDSLP: CQDSLP, the module instance of the SLP module: attribute requests and their replies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QDModInstanceIF.h"
#include "QDSLPRplyData.h"
#include "QDString.h"
#include "VLProtocol/VLPacket.h"

class CQDMDSLP;
class CQDSLPAttr;
class CQDSLPAttrRqst;

// CQDSLP: runs one packet list of the SLP definitions per call: methods "AttrRqst" (send every
// attribute request of the list), "AttrRply" (await and store one reply) and "Request" (both).
// Requests go out through the first child module instance (the transport) and replies come back
// through it; the accepted reply's attributes are written into the target's property tree under
// its lock. One call at a time, on the requesting thread; no lock of its own.
class CQDSLP : public IQDModInstanceIF
{
public:
    explicit CQDSLP(CQDMDSLP* pDriver);
    CQDSLP(const CQDSLP&) = delete;
    CQDSLP& operator=(const CQDSLP&) = delete;
    ~CQDSLP() override;

    // The default (the sub-instances, the transport among them), then the request packet from the
    // command "KavroSLP.Probe". A failing creation: EQDInvalidParamException (0x80000003),
    // EQDMemoryAllocException (0x80000005), else EQDUnexpectedException.
    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Releases both packets.
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // The packet list named by "packetListName" (else the method); an unknown list does nothing.
    // Then the options and the method; another method: EQDUnsupportedException. Null arguments:
    // EQDNullObjectException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Checks the arguments (EQDNullObjectException); a running call ends with its wait.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;

    virtual CQDSLPAttrRqst* FindAttrRqst(const CQDString& name) const;
    virtual CQDSLPAttr* FindAttr(const CQDString& tag) const;
    // The next value of the driver's XID counter, shared by every SLP instance.
    virtual uint16_t NextXID();
    virtual vlq::IVLPacket* GetRequestPacket() const;
    // Where the receive keeps each decoded reply.
    virtual std::unique_ptr<vlq::IVLPacket>& GetReplyPacketSlot();
    // The driver's "PacketSize": the largest request of a subnet page.
    virtual int GetPacketSize() const;
    virtual int GetRetry() const;
    virtual int GetTimeout() const;
    virtual bool IsUseSubnet() const;
    virtual double GetVersion() const;
    // The request's flags word: request multicast (0x2000) when the transport's "castType" is
    // broadcast or multicast, 0 for unicast.
    virtual uint16_t GetRequestFlags() const;
    // The constants "retry", "timeout", "useSubnet", "version" of the instance's scope, then the
    // parameters "retry" and "timeout"; the flags from the transport's "castType".
    virtual void LoadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // The receive buffer: a datagram of any size fits, so no reply is cut.
    std::vector<char>& GetReceiveBuffer();
    const CQDSLPRplyData& GetReplyData() const { return m_RplyData; }

private:
    std::unique_ptr<vlq::IVLPacket> m_pRequestPacket;
    std::unique_ptr<vlq::IVLPacket> m_pReplyPacket;
    CQDSLPRplyData m_RplyData;
    int m_nRetry;
    int m_nTimeout;
    bool m_bUseSubnet;
    double m_dVersion;
    uint16_t m_nRequestFlags;
    CQDMDSLP* m_pDriver;
    std::vector<char> m_ReceiveBuffer;
};
