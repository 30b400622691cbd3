// CoreModule - core communication library
// TProtocolBehaviorBase: what a protocol behaviour answers from its protocol's facts alone, and the
// declarations of the codec operations each behaviour defines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehavior.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// The operations of IProtocolBehavior that each behaviour defines for its protocol (what each does
// stands in IProtocolBehavior), declared with this one line in the behaviour's class.
#define VL_PROTOCOL_CODEC_OVERRIDES                                                                              \
    uint32_t ParseXMLElement(PXP_Parser& parser) override;                                                       \
    uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,                 \
                          SecureSNMPContext* pContext) override;                                                 \
    uint32_t InitPacket(const std::string& strCommandName, CPacket& packet) override;                            \
    uint32_t EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,                       \
                          SecureSNMPContext* pContext) override;                                                 \
    uint32_t IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply) override;               \
    uint32_t GetInitialValue(int32_t eType, std::string& strValue) override;                                     \
    uint32_t GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue) override;       \
    uint32_t SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet) override;              \
    uint32_t GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength, bool& bExact) \
        override;

// TProtocolBehaviorBase: the protocol's name, default port and address families (IPv4 always); a
// protocol without key names (GetKeyName: 0x80000003) and without variable bindings
// (SplitVariableBindings: 0x80003000) keeps those answers too. TInterface is IProtocolBehavior or
// an interface derived from it.
template <class TInterface = IProtocolBehavior>
class TProtocolBehaviorBase : public TInterface
{
public:
    uint32_t GetDefaultPort(uint16_t& nPort) override
    {
        nPort = m_nDefaultPort;
        return VL_OK;
    }
    uint32_t GetSupportIPv4(bool& bSupport) override
    {
        bSupport = true;
        return VL_OK;
    }
    uint32_t GetSupportIPv6(bool& bSupport) override
    {
        bSupport = m_bIPv6;
        return VL_OK;
    }
    uint32_t GetProtocolName(std::string& strName) override
    {
        strName = m_szName;
        return VL_OK;
    }
    uint32_t GetKeyName(const std::string& /*strKeyName*/, std::string& /*strCommandName*/) override
    {
        return VL_E_INVALID_ARG;
    }
    uint32_t SplitVariableBindings(const CPacket& /*packet*/, std::vector<uint32_t>& /*vecCounts*/,
                                   uint32_t /*nReserve*/) override
    {
        return VL_E_PROTOCOL_OPERATION;
    }

protected:
    TProtocolBehaviorBase(const char* szName, uint16_t nDefaultPort, bool bIPv6)
        : m_szName(szName), m_nDefaultPort(nDefaultPort), m_bIPv6(bIPv6)
    {
    }

private:
    const char* m_szName;
    uint16_t m_nDefaultPort;
    bool m_bIPv6;
};

} // namespace vlq
