// CoreModule - core communication library
// CKavroSLPBehavior: SLP version 2 attribute requests and replies: definitions, coding, reply matching.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehavior.h"

namespace vlq
{

// Field type codes of KavroSLP packets besides the fixed widths 1, 2 and 3.
constexpr int32_t kSLPTypeInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kSLPTypeString = static_cast<int32_t>(0x80000004u);

// SLP Function-IDs handled.
constexpr int64_t kSLPFunctionAttrRqst = 6;
constexpr int64_t kSLPFunctionAttrRply = 7;

class CKavroSLPBehavior : public IProtocolBehavior
{
public:
    struct AttrRqstDef
    {
        uint16_t m_nFlags = 0;
        std::string m_strLanguage;
        std::string m_strURL;
        std::vector<std::string> m_vecTags;
    };

    CKavroSLPBehavior() = default;
    ~CKavroSLPBehavior() override = default;

    uint32_t GetDefaultPort(uint16_t& nPort) override;
    uint32_t GetSupportIPv4(bool& bSupport) override;
    uint32_t GetSupportIPv6(bool& bSupport) override;
    uint32_t ParseXMLElement(PXP_Parser& parser) override;
    uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;
    uint32_t GetProtocolName(std::string& strName) override;
    uint32_t InitPacket(const std::string& strCommandName, CPacket& packet) override;
    uint32_t EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;
    uint32_t IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply) override;
    uint32_t GetInitialValue(int32_t eType, std::string& strValue) override;
    uint32_t GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue) override;
    uint32_t SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet) override;
    uint32_t GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                          bool& bExact) override;
    uint32_t SplitVariableBindings(const CPacket& packet, std::vector<uint32_t>& vecCounts,
                                   uint32_t nReserve) override;

private:
    uint32_t parseAttrRqst(PXP_Parser& parser, std::vector<std::string>*& pCurrentTags);
    uint32_t parseTagElement(PXP_Parser& parser, std::vector<std::string>& vecTags);
    uint32_t parseAttributeElement(PXP_Parser& parser);
    // Adds the six header fields and sets them; the transaction counter is not touched.
    uint32_t SetHeaderFields(CPacket& packet, int64_t nFunction, int64_t nFlags, int64_t nNextExtension,
                             int64_t nXID, const std::string& strLanguage);
    // Adds a field of the attribute list for every attribute whose tag the definitions know.
    uint32_t ParseAttributeList(const std::string& strList, CPacket& packet);

    std::map<std::string, int32_t> m_mapAttributeTypes;
    std::map<std::string, AttrRqstDef> m_mapAttrRqsts;
};

} // namespace vlq
