// CoreModule - core communication library
// CPacket: the one packet implementation: a named, ordered field table and the protocol's behaviour.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <Poco/RWLock.h>
#include <Poco/SharedPtr.h>

#include "VLProtocol/FieldData.h"
#include "VLProtocol/PacketFieldTable.h"
#include "VLProtocol/ProtocolBehavior.h"
#include "VLProtocol/VLPacket.h"

namespace vlq
{

class IQDPCBehaviorOperations;

class CPacket : public IVLPacket
{
public:
    // An empty packet of the behaviour's protocol.
    explicit CPacket(const Poco::SharedPtr<IProtocolBehavior>& spBehavior);
    // A copy that shares the behaviour and owns copies of every field record; throws
    // std::runtime_error("FAILED TO COPY CPACKET!") when a record cannot be inserted.
    CPacket(const CPacket& other);
    CPacket& operator=(const CPacket&) = delete;

    uint32_t EnumFields(std::vector<std::string>& vecNames) const override;
    uint32_t GetFieldType(const std::string& strName, int32_t& eType) const override;
    uint32_t GetFieldTypeName(const std::string& strName, std::string& strTypeName) const override;
    uint32_t AddField(const std::string& strName, int32_t eType, const std::string& strTypeName) override;
    uint32_t GetField(const std::string& strName, std::string& strValue) const override;

    uint32_t getField(const std::string& strName, int64_t& nValue) const override;
    uint32_t getField(const std::string& strName, long long& nValue) const override;
    uint32_t getField(const std::string& strName, int32_t& nValue) const override;
    uint32_t getField(const std::string& strName, int16_t& nValue) const override;
    uint32_t getField(const std::string& strName, int8_t& nValue) const override;
    uint32_t getField(const std::string& strName, uint64_t& nValue) const override;
    uint32_t getField(const std::string& strName, unsigned long long& nValue) const override;
    uint32_t getField(const std::string& strName, uint32_t& nValue) const override;
    uint32_t getField(const std::string& strName, uint16_t& nValue) const override;
    uint32_t getField(const std::string& strName, uint8_t& nValue) const override;

    uint32_t SetField(const std::string& strName, const std::string& strValue) override;

    uint32_t setField(const std::string& strName, int64_t nValue) override;
    uint32_t setField(const std::string& strName, long long nValue) override;
    uint32_t setField(const std::string& strName, int32_t nValue) override;
    uint32_t setField(const std::string& strName, int16_t nValue) override;
    uint32_t setField(const std::string& strName, int8_t nValue) override;
    uint32_t setField(const std::string& strName, uint64_t nValue) override;
    uint32_t setField(const std::string& strName, unsigned long long nValue) override;
    uint32_t setField(const std::string& strName, uint32_t nValue) override;
    uint32_t setField(const std::string& strName, uint16_t nValue) override;
    uint32_t setField(const std::string& strName, uint8_t nValue) override;

    uint32_t ToBinary(std::string& strBinary, uint32_t nSecurityMode, SecureSNMPContext* pContext) override;
    uint32_t IsReplyOf(const IVLPacket& other, bool& bReply) const override;
    uint32_t GetProtocolName(std::string& strName) const override;
    uint32_t RemoveFieldsOfVersion(char cVersion) override;
    bool HasVersionFields() const override;
    uint32_t SplitVariableBindings(std::vector<uint32_t>& vecCounts, uint32_t nReserve) const override;
    uint32_t RemoveField(const std::string& strName, uint32_t nCount, const std::string& strSubName,
                         uint32_t nSubCount) override;

    ~CPacket() override;

    // Adds a field with the given value (no length check): 0; 0x80000003 when the name exists.
    // Takes no lock: behaviours call it from inside the packet's locked operations. ppRecord, when
    // given, receives the new record (valid until the next field is added or removed).
    uint32_t AddFieldValue(const std::string& strName, int32_t eType, const std::string& strTypeName,
                           std::string_view strValue, CFieldData** ppRecord = nullptr);
    // The same, taking the name and the value over (a decoder's own strings).
    uint32_t AddFieldValue(std::string&& strName, int32_t eType, const std::string& strTypeName, std::string&& strValue);

    const Poco::SharedPtr<IProtocolBehavior>& GetBehavior() const { return m_spBehavior; }
    // Gives a packet that holds no field another protocol's behaviour, as if it had been made
    // with it: false (nothing changes) when it holds a field. For the decoder's trial packet,
    // which no one else sees yet.
    bool TakeBehavior(const Poco::SharedPtr<IProtocolBehavior>& spBehavior);
    // The names of the fields that start with strPrefix, in order.
    uint32_t EnumFields(std::vector<std::string>& vecNames, const std::string& strPrefix) const;

    // The record of a field, or null after logging "getFieldData:80000003 <name> NOT EXISTS!". Takes
    // no lock and runs no follow-up: for a behaviour filling a packet that only its thread holds
    // (decoding), which checks the value as SetField would.
    CFieldData* FindFieldRecord(const std::string& strName)
    {
        CFieldData* pField = m_fields.Find(strName);
        if (pField == nullptr)
            LogMissingField(strName);
        return pField;
    }
    const CFieldData* FindFieldRecord(const std::string& strName) const
    {
        return const_cast<CPacket*>(this)->FindFieldRecord(strName);
    }

    // The record at that position of the field order when it has that name, else null (nothing
    // logged). Takes no lock: for the thread that alone holds the packet (decoding).
    CFieldData* FieldRecordAt(size_t nPosition, const std::string& strName) { return m_fields.At(nPosition, strName); }

    // The fields in order. Takes no lock: for the thread that alone holds the packet (decoding).
    const CPacketFieldTable& FieldTable() const { return m_fields; }

private:
    // The record of a field, or null after logging "getFieldData:80000003 <name> NOT EXISTS!".
    const CFieldData* FindField(const std::string& strName) const;
    static void LogMissingField(const std::string& strName);
    CFieldData* FindField(const std::string& strName);
    // Traced read of one field record under the shared lock.
    template <typename TRead>
    uint32_t ReadField(const char* szOperation, const std::string& strName, TRead read) const;
    template <typename T>
    uint32_t GetTypedField(const char* szOperation, const std::string& strName, T& nValue) const;
    uint32_t SetNumeric(const char* szOperation, const std::string& strName, int64_t nValue);
    // The QDPC operations of the behaviour, or null for another protocol (looked up once, when the
    // packet gets its behaviour).
    IQDPCBehaviorOperations* GetQDPCOperations() const;
    static IQDPCBehaviorOperations* FindQDPCOperations(IProtocolBehavior* pBehavior);

    Poco::SharedPtr<IProtocolBehavior> m_spBehavior;
    IProtocolBehavior* m_pBehavior;  // m_spBehavior's object, callable from const operations
    IQDPCBehaviorOperations* m_pQDPC;  // m_pBehavior as the QDPC operations, or null
    // Looked up for every field access; holds the fields in their order.
    CPacketFieldTable m_fields;
    mutable Poco::RWLock m_lock;
};

} // namespace vlq
