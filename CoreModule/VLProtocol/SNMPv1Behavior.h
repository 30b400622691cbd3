// CoreModule - core communication library
// CSNMPv1Behavior: SNMP version 1 over UDP: request definitions, BER coding, reply matching, binding splits.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehaviorBase.h"

namespace vlq
{

// Field type codes of SNMPv1 packets: 0x80000000 plus the BER tag of the value.
constexpr int32_t kSNMPTypeIntegerAlias = static_cast<int32_t>(0x80000001u);
constexpr int32_t kSNMPTypeInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kSNMPTypeOctetString = static_cast<int32_t>(0x80000004u);
constexpr int32_t kSNMPTypeNull = static_cast<int32_t>(0x80000005u);
constexpr int32_t kSNMPTypeObjectIdentifier = static_cast<int32_t>(0x80000006u);
constexpr int32_t kSNMPTypeIpAddress = static_cast<int32_t>(0x80000040u);
constexpr int32_t kSNMPTypeCounter = static_cast<int32_t>(0x80000041u);
constexpr int32_t kSNMPTypeGauge = static_cast<int32_t>(0x80000042u);
constexpr int32_t kSNMPTypeTimeTicks = static_cast<int32_t>(0x80000043u);
constexpr int32_t kSNMPTypeOpaque = static_cast<int32_t>(0x80000044u);

// PDU types as "PDU Type" holds them.
constexpr int64_t kSNMPPduGetRequest = 0;
constexpr int64_t kSNMPPduGetNextRequest = 1;
constexpr int64_t kSNMPPduGetResponse = 2;
constexpr int64_t kSNMPPduSetRequest = 3;
constexpr int64_t kSNMPPduTrap = 4;

// Value mode of EncodePacket in which a GetRequest carries its bindings' own values.
constexpr uint32_t kSNMPValueModeWithValues = 2;

class CSNMPv1Behavior : public TProtocolBehaviorBase<>
{
public:
    struct RequestPDUDef
    {
        int64_t m_nPduType = 0;
        std::string m_strCommunity;
        std::vector<std::string> m_vecOIDs;
        std::map<std::string, int32_t> m_mapOIDTypes;
    };

    CSNMPv1Behavior();
    ~CSNMPv1Behavior() override = default;

    VL_PROTOCOL_CODEC_OVERRIDES
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;
    uint32_t SplitVariableBindings(const CPacket& packet, std::vector<uint32_t>& vecCounts,
                                   uint32_t nReserve) override;

    // The type code of a type name of the definitions ("INTEGER", "Counter", ...); false if unknown.
    static bool TypeFromName(const std::string& strName, int32_t& eType);

private:
    uint32_t parsePDUElement(PXP_Parser& parser, RequestPDUDef*& pCurrent);
    uint32_t parseObjectElement(PXP_Parser& parser, RequestPDUDef& request);
    uint32_t parseAliasElement(PXP_Parser& parser);
    // Adds the six message fields and sets them; the request-id counter is not touched.
    uint32_t SetMessageFields(CPacket& packet, int64_t nPduType, const std::string& strCommunity, int64_t nRequestId,
                              int64_t nErrorStatus, int64_t nErrorIndex);
    // SetMessageFields for a packet being decoded, which only this thread holds: where none of
    // the six fields exists yet, each is added with its value at once.
    uint32_t AddDecodedMessageFields(CPacket& packet, int64_t nPduType, const std::string& strCommunity,
                                     const int64_t (&aHeader)[3]);
    uint32_t DecodeContent(const std::string& strBinary, size_t nBegin, size_t nEnd, CPacket& packet);

    std::map<std::string, std::string> m_mapOIDAliases;
    std::map<std::string, RequestPDUDef> m_mapRequestPDUs;
};

} // namespace vlq
