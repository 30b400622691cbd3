// CoreModule - core communication library
// CQDPCBehavior: QDPC commands from the definitions; layout, coding, decoding and follow-up of counted and dependent fields.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VLProtocol/PacketFieldTable.h"
#include "VLProtocol/ProtocolBehaviorBase.h"
#include "VLProtocol/QDPCBehaviorOperations.h"

namespace vlq
{

// Size codes of a QDPC field besides fixed widths.
constexpr int32_t kQDPCSizeFromFields = 0;
constexpr int32_t kQDPCSizeLengthPrefixed = 500;
constexpr int32_t kQDPCSizeToEnd = 501;
constexpr int32_t kQDPCSizeMax = 502;
// Most instances a counter makes, whatever value it holds.
constexpr uint32_t kQDPCMaxCountedInstances = 1024;

struct SQDPCField;

struct SQDPCDepend
{
    std::string m_strFieldName;
    std::string m_binValue;  // empty: any value
    bool m_bSend = false;     // looked for in the request packet
    bool m_bReverse = false;  // outcome inverted
    std::vector<const SQDPCField*> m_vecRefs;    // the function's fields of that name, in order
};

struct SQDPCField
{
    std::string m_strName;
    std::string m_strSizeField;
    uint32_t m_nSizeAdjust = 0;
    std::string m_strSizeFieldLow;
    std::string m_strSizeFieldHigh;
    std::string m_strCounterField;
    std::string m_strParentField;
    std::vector<SQDPCDepend> m_vecDepends;
    bool m_bHasResult = false;
    uint16_t m_nResult = 0;
    std::string m_strVersion;
    int32_t m_nSize = 0;
    std::string m_strTypeName;
    bool m_bZeroable = false;
    std::string m_binTerminator;
    const SQDPCField* m_pParent = nullptr;   // the function's first field of the parent's name
    const SQDPCField* m_pCounter = nullptr;  // the function's first field of the counter's name
    std::vector<const SQDPCField*> m_vecChildren;  // the function's fields whose parent has this name

    // The parent's name and "." in front when the field has a parent; made once the field is read.
    std::string m_strFullName;

    const std::string& FullName() const { return m_strFullName; }
};

// What the follow-up of every field set looks up in a command's field list, made once when the
// command's definition is complete: for each name, the fields of that name, the fields it counts
// (and their children), its children and the uncounted fields with a condition on it.
struct SQDPCNameEntry
{
    using FieldList = std::vector<const SQDPCField*>;
    FieldList m_vecFields;           // the fields of the name, in order
    FieldList m_vecCounted;          // the fields whose counter field it is
    FieldList m_vecCountedChildren;  // the children of those, collected in order
    FieldList m_vecChildren;         // the fields whose parent field it is
    FieldList m_vecDependents;       // the uncounted fields with a condition on it
};

struct SQDPCCommandIndex
{
    std::unordered_map<std::string, SQDPCNameEntry, SFieldNameHash> m_mapNames;
    std::vector<const SQDPCNameEntry*> m_vecEntries;  // the entry of each field's own name, in field order
    std::vector<const SQDPCNameEntry*> m_vecHeaderEntries;  // the entry of each header field's name, in order
    bool m_bHasVersionFields = false;
    // No field refers to a header field's name: setting the header fields runs no follow-up.
    bool m_bPlainHeader = false;
    // Some name that a field refers to ends in a digit or holds a ".", as names of counted
    // instances and children do.
    bool m_bInstanceNames = false;

    // The entry of the name; an empty one when no field refers to it.
    const SQDPCNameEntry& Entry(const std::string& strName) const;
    // Entry of the name of a counted instance or a child (which ends in a digit or holds a "."),
    // without looking it up when no such name is known.
    const SQDPCNameEntry& InstanceEntry(const std::string& strName) const
    {
        return m_bInstanceNames ? Entry(strName) : NoEntry();
    }
    static const SQDPCNameEntry& NoEntry();
    // The first field of the name, or null.
    const SQDPCField* Find(const std::string& strName) const;
};

struct SQDPCCommand
{
    uint8_t m_nDeviceType = 0;
    uint16_t m_nFunction = 0;
    char m_cPacketType = 0;
    std::vector<std::shared_ptr<SQDPCField>> m_vecFields;
    SQDPCCommandIndex m_index;

    // Builds m_index from m_vecFields.
    void BuildIndex();
};

class CQDPCBehavior : public TProtocolBehaviorBase<IQDPCBehaviorOperations>
{
public:
    CQDPCBehavior();
    ~CQDPCBehavior() override = default;

    VL_PROTOCOL_CODEC_OVERRIDES
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;

    uint32_t DecodePacketForRequest(const std::string& strBinary, CPacket& packet, const VLPacketPtr& spRequest,
                                    uint32_t nSecurityMode, SecureSNMPContext* pContext) override;
    uint32_t ApplyCounter(CPacket& packet, const std::string& strName, uint32_t nValue) override;
    uint32_t ApplyDependencies(CPacket& packet, const std::string& strName) override;
    uint32_t RemoveFieldsOfVersion(CPacket& packet, char cVersion) override;
    bool HasVersionFields(const CPacket& packet) override;

private:
    struct SFunctionState
    {
        uint8_t m_nDeviceType = 0;
        uint16_t m_nFunction = 0;
        std::vector<SQDPCCommand*> m_vecCommands;
        std::vector<std::shared_ptr<SQDPCField>> m_vecFields;
    };

    uint32_t parseFunctionElement(PXP_Parser& parser, SFunctionState& function);
    uint32_t parseCommandElement(PXP_Parser& parser, SFunctionState& function);
    uint32_t parseFieldElement(PXP_Parser& parser, SFunctionState& function);
    uint32_t registerCommand(const std::string& strName, std::unique_ptr<SQDPCCommand>& spCommand);

    // The command of the packet by its header fields, or null.
    const SQDPCCommand* FindCommand(const CPacket& packet, uint32_t* pnResult = nullptr) const;
    const SQDPCCommand* FindCommand(uint8_t nDeviceType, uint16_t nFunction, char cPacketType) const;
    // Header and body of a new packet, the body filtered by the result code. The header holds the
    // command's values, or the first bytes of pReceived when given. pPositions, when given, receives
    // for each field of the command the position of the record added for it (0xFFFFFFFF: none).
    uint32_t LayOut(const SQDPCCommand& command, CPacket& packet, uint16_t nResultFilter,
                    const std::string* pReceived = nullptr, uint32_t* pPositions = nullptr);
    // Whether the field is present for instance nInstance: 0, or 0x80003004 when a condition needs
    // the request packet and there is none.
    uint32_t EvaluateConditions(const SQDPCField& field, const CPacket& packet, uint32_t nInstance,
                                const IVLPacket* pRequest, bool& bPresent) const;
    // AddField of the field's size and type name; without the packet's lock while this thread
    // decodes the packet, and then ppRecord, when given, receives the new record.
    uint32_t AddEmptyField(CPacket& packet, const std::string& strName, const SQDPCField& field,
                           CFieldData** ppRecord = nullptr);
    // What SetField does for a QDPC packet that the decoding thread alone holds: the size check,
    // the value, then the follow-up of counters and conditions. 0 or SetField's failure.
    // pEntry: the name's index entry, pRecord: its record, when the caller has them, else null.
    uint32_t SetDecodedField(const SQDPCCommand& command, CPacket& packet, const std::string& strName,
                             std::string_view strValue, const SQDPCNameEntry* pEntry = nullptr,
                             CFieldData* pRecord = nullptr);
    uint32_t Decode(const std::string& strBinary, CPacket& packet, const IVLPacket* pRequest);
    // pPositions: LayOut's positions of the fields' records, or null.
    void DecodeBody(const SQDPCCommand& command, const std::string& strBinary, CPacket& packet,
                    const IVLPacket* pRequest, uint16_t nResult, const uint32_t* pPositions);
    // Sets the packet field strTarget from the bytes of field at nPos; nPos advances on success.
    void DecodeField(const SQDPCCommand& command, const SQDPCField& field, const std::string& strTarget,
                     const std::string& strBinary, size_t& nPos, CPacket& packet,
                     const SQDPCNameEntry* pEntry = nullptr, CFieldData* pRecord = nullptr);
    void RemoveCountedInstances(const SQDPCCommand& command, CPacket& packet, const SQDPCNameEntry& counter) const;
    void RemoveFailingDependents(const SQDPCCommand& command, CPacket& packet, const SQDPCNameEntry& name) const;
    // ApplyCounter and ApplyDependencies once the command and the name's entry are known.
    uint32_t CountInstances(const SQDPCCommand& command, const SQDPCNameEntry& counter, CPacket& packet, uint32_t nValue);
    uint32_t FollowConditions(const SQDPCCommand& command, const SQDPCNameEntry& name, CPacket& packet);

    std::map<std::string, std::unique_ptr<SQDPCCommand>> m_mapCommands;
    std::map<uint32_t, SQDPCCommand*> m_mapCommandsByKey;
};

} // namespace vlq
