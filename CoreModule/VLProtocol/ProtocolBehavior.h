// CoreModule - core communication library
// IProtocolBehavior: what the library knows of one protocol: definitions, layout, coding, replies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PXP_Parser;

namespace vlq
{

class CPacket;
class IVLPacket;
class IQDPCBehaviorOperations;
struct SecureSNMPContext;

// Field type codes: a code whose top four bits are clear is a fixed width in bytes (low 28 bits);
// any other code is a variable-width kind of the behaviour (the SNMP family: 0x80000000 + BER tag).
constexpr uint32_t kVLFieldKindMask = 0xF0000000u;
constexpr uint32_t kVLFieldWidthMask = 0x0FFFFFFFu;

constexpr bool IsFixedWidthType(int32_t eType)
{
    return (static_cast<uint32_t>(eType) & kVLFieldKindMask) == 0;
}
constexpr uint32_t FieldTypeWidth(int32_t eType)
{
    return static_cast<uint32_t>(eType) & kVLFieldWidthMask;
}

// One shared object per protocol, made by the behaviour factory and held through Poco::SharedPtr by
// the packet registry and every packet of its protocol. Every operation returns a result code.
class IProtocolBehavior
{
public:
    virtual ~IProtocolBehavior() = default;

    virtual uint32_t GetDefaultPort(uint16_t& nPort) = 0;
    virtual uint32_t GetSupportIPv4(bool& bSupport) = 0;
    virtual uint32_t GetSupportIPv6(bool& bSupport) = 0;
    // Reads the protocol's definitions; the parser stands just after the start tag of the protocol's
    // element and is left just after its end tag.
    virtual uint32_t ParseXMLElement(PXP_Parser& parser) = 0;
    // Fills the empty packet from received bytes. Mode and context come unchanged from the caller.
    virtual uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,
                                  SecureSNMPContext* pContext) = 0;
    // The full name ("<protocol>.<command>") of the command whose packet carries the key.
    virtual uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) = 0;
    virtual uint32_t GetProtocolName(std::string& strName) = 0;
    // Adds the command's fields with their initial values and presets its header.
    virtual uint32_t InitPacket(const std::string& strCommandName, CPacket& packet) = 0;
    virtual uint32_t EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                                  SecureSNMPContext* pContext) = 0;
    // Whether the two packets form a request and its reply.
    virtual uint32_t IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply) = 0;
    // The value a newly added field of that type starts with.
    virtual uint32_t GetInitialValue(int32_t eType, std::string& strValue) = 0;
    virtual uint32_t GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue) = 0;
    // Note the argument order: value first, packet last.
    virtual uint32_t SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet) = 0;
    // The length rule of the field: with bExact the value must be exactly nMaxLength bytes long,
    // otherwise at most that long.
    virtual uint32_t GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                  bool& bExact) = 0;
    // SNMPv1 only: how many variable bindings go into each message; others answer 0x80003000.
    virtual uint32_t SplitVariableBindings(const CPacket& packet, std::vector<uint32_t>& vecCounts,
                                           uint32_t nReserve) = 0;
    // This behaviour as the operations QDPC adds, or null when it has none.
    virtual IQDPCBehaviorOperations* QDPCOperations() { return nullptr; }
};

} // namespace vlq
