// CoreModule - core communication library
// CKavroSLPBehavior: SLP version 2 attribute requests and replies: definitions, coding, reply matching.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehaviorBase.h"

namespace vlq
{

// Field type codes of KavroSLP packets besides the fixed widths 1, 2 and 3.
constexpr int32_t kSLPTypeInteger = static_cast<int32_t>(0x80000002u);
constexpr int32_t kSLPTypeString = static_cast<int32_t>(0x80000004u);

// SLP Function-IDs handled.
constexpr int64_t kSLPFunctionAttrRqst = 6;
constexpr int64_t kSLPFunctionAttrRply = 7;

class CKavroSLPBehavior : public TProtocolBehaviorBase<>
{
public:
    struct AttrRqstDef
    {
        uint16_t m_nFlags = 0;
        std::string m_strLanguage;
        std::string m_strURL;
        std::vector<std::string> m_vecTags;
    };

    CKavroSLPBehavior();
    ~CKavroSLPBehavior() override = default;

    VL_PROTOCOL_CODEC_OVERRIDES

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
