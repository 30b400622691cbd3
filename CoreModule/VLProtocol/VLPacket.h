// CoreModule - core communication library
// IVLPacket: a protocol packet as its users see it: named byte fields in insertion order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

namespace vlq
{

struct SecureSNMPContext;

// Every operation returns a result code (0 success) unless said otherwise. Field type codes are
// those of IProtocolBehavior. Integer accessors take the behaviour's 64-bit reading; getField
// answers 0x80000006 (output untouched) when the value does not fit the requested type.
class IVLPacket
{
public:
    // The field names in the order they were added.
    virtual uint32_t EnumFields(std::vector<std::string>& vecNames) const = 0;
    virtual uint32_t GetFieldType(const std::string& strName, int32_t& eType) const = 0;
    virtual uint32_t GetFieldTypeName(const std::string& strName, std::string& strTypeName) const = 0;
    // Adds a field with the behaviour's initial value for its type.
    virtual uint32_t AddField(const std::string& strName, int32_t eType, const std::string& strTypeName) = 0;
    virtual uint32_t GetField(const std::string& strName, std::string& strValue) const = 0;

    virtual uint32_t getField(const std::string& strName, int64_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, long long& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, int32_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, int16_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, int8_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, uint64_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, unsigned long long& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, uint32_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, uint16_t& nValue) const = 0;
    virtual uint32_t getField(const std::string& strName, uint8_t& nValue) const = 0;

    // Replaces the value; 0x80000006 when longer than the behaviour allows, 0x80000003 when an
    // exact-width field gets another length.
    virtual uint32_t SetField(const std::string& strName, const std::string& strValue) = 0;

    virtual uint32_t setField(const std::string& strName, int64_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, long long nValue) = 0;
    virtual uint32_t setField(const std::string& strName, int32_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, int16_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, int8_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, uint64_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, unsigned long long nValue) = 0;
    virtual uint32_t setField(const std::string& strName, uint32_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, uint16_t nValue) = 0;
    virtual uint32_t setField(const std::string& strName, uint8_t nValue) = 0;

    // The bytes to send, coded by the behaviour.
    virtual uint32_t ToBinary(std::string& strBinary, uint32_t nSecurityMode, SecureSNMPContext* pContext) = 0;
    // Whether other answers this packet (this packet first, other second).
    virtual uint32_t IsReplyOf(const IVLPacket& other, bool& bReply) const = 0;
    virtual uint32_t GetProtocolName(std::string& strName) const = 0;
    // QDPC packets only; other protocols answer 0x80003000 (HasVersionFields: false).
    virtual uint32_t RemoveFieldsOfVersion(char cVersion) = 0;
    virtual bool HasVersionFields() const = 0;
    // SNMPv1 packets only (KSNMPv1s packets report "SNMPv1" too); others answer 0x80003000.
    virtual uint32_t SplitVariableBindings(std::vector<uint32_t>& vecCounts, uint32_t nReserve) const = 0;
    // Removes the fields named from a base name, instance numbers, a sub-name and sub-instance
    // numbers: name[1..nCount-1][.strSubName][1..nSubCount-1], a zero count meaning no number.
    virtual uint32_t RemoveField(const std::string& strName, uint32_t nCount, const std::string& strSubName,
                                 uint32_t nSubCount) = 0;

    virtual ~IVLPacket() = default;
};

// Request packets handed to the decoding of their replies.
using VLPacketPtr = Poco::SharedPtr<IVLPacket>;
using VLPacketList = std::vector<VLPacketPtr>;

} // namespace vlq
