// CoreModule tests
// CFakeBehavior: a small table-driven protocol behaviour for the packet, registry and log tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "VLProtocol/QDPCBehaviorOperations.h"

namespace vlqtest
{

// Field type of a variable-width fake field (at most kFakeVariableMax bytes).
constexpr int32_t kFakeVariableType = 0x10000000;
constexpr uint32_t kFakeVariableMax = 16;

// How the fakes registered under one name behave; tests change it before they load definitions.
struct SFakeConfig
{
    std::string strProtocolName;           // what GetProtocolName reports
    uint32_t nForeignDecodeResult = 0x80000003;  // answer to data that does not start with "<name>:"
    bool bSignedNumbers = false;           // GetNumericField reads signed
    bool bFieldOnForeignData = false;      // a foreign decoding adds "Left" to the packet before answering
};

// Definitions of one fake protocol element:
//   <Command name="N"> <Field name="F" size="2"/> <Field name="V" size="var"/> </Command>
// Encoding concatenates the field values in order, after setting a field "Length" (when the packet
// has one) to the length of the others.
// An element "Reject" anywhere makes ParseXMLElement answer 0x80003003.
// Data "<registered name>:<command>" decodes into a laid-out packet of that command; data
// "<registered name>?<id>" answers 0x80003004 with a packet holding only "Id" = <id>, and decoding it
// for a request whose "Id" matches gives a packet of the command "Reply" with "Id" set.
class CFakeBehavior : public vlq::IQDPCBehaviorOperations
{
public:
    explicit CFakeBehavior(const std::string& strRegisteredName = "Default");

    uint32_t GetDefaultPort(uint16_t& nPort) override;
    uint32_t GetSupportIPv4(bool& bSupport) override;
    uint32_t GetSupportIPv6(bool& bSupport) override;
    uint32_t ParseXMLElement(PXP_Parser& parser) override;
    uint32_t DecodePacket(const std::string& strBinary, vlq::CPacket& packet, uint32_t nSecurityMode,
                          vlq::SecureSNMPContext* pContext) override;
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;
    uint32_t GetProtocolName(std::string& strName) override;
    uint32_t InitPacket(const std::string& strCommandName, vlq::CPacket& packet) override;
    uint32_t EncodePacket(vlq::CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                          vlq::SecureSNMPContext* pContext) override;
    uint32_t IsReplyOf(const vlq::IVLPacket& packetA, const vlq::IVLPacket& packetB, bool& bReply) override;
    uint32_t GetInitialValue(int32_t eType, std::string& strValue) override;
    uint32_t GetNumericField(const vlq::CPacket& packet, const std::string& strName, int64_t& nValue) override;
    uint32_t SetNumericField(int64_t nValue, const std::string& strName, vlq::CPacket& packet) override;
    uint32_t GetFieldSize(const vlq::CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                          bool& bExact) override;
    uint32_t SplitVariableBindings(const vlq::CPacket& packet, std::vector<uint32_t>& vecCounts,
                                   uint32_t nReserve) override;

    uint32_t DecodePacketForRequest(const std::string& strBinary, vlq::CPacket& packet,
                                    const vlq::VLPacketPtr& spRequest, uint32_t nSecurityMode,
                                    vlq::SecureSNMPContext* pContext) override;
    uint32_t ApplyCounter(vlq::CPacket& packet, const std::string& strName, uint32_t nValue) override;
    uint32_t ApplyDependencies(vlq::CPacket& packet, const std::string& strName) override;
    uint32_t RemoveFieldsOfVersion(vlq::CPacket& packet, char cVersion) override;
    bool HasVersionFields(const vlq::CPacket& packet) override;

private:
    using FieldList = std::vector<std::pair<std::string, int32_t>>;

    std::string m_strRegisteredName;
    std::map<std::string, FieldList> m_mapCommands;
};

SFakeConfig& FakeConfig(const std::string& strRegisteredName);
// Registers a fake creator under the name once per process (later calls only reset its config).
void RegisterFake(const std::string& strRegisteredName, const std::string& strProtocolName);
// The QDPC follow-up calls the fakes received, as "ApplyCounter:<name>:<value>" and so on.
std::vector<std::string>& FakeCalls();

} // namespace vlqtest
