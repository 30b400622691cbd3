// CoreModule - core communication library
// CQDPCBehavior: QDPC commands from the definitions; layout, coding, decoding and follow-up of counted and dependent fields.
#include "VLProtocol/QDPCBehavior.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "PXP_Parser.h"
#include "QDCompiler.h"
#include "QDHexDigit.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Reads QDPC command definitions, lays out packets from them, and codes and decodes those packets.
// ParseXMLElement registers each command by name and by key and, at the function's end tag, links
// the fields and indexes the commands. Decode picks the command from the header, lays out its
// fields and fills them in order; a stored value may add or remove counted and conditional fields.
// Outside decoding, ApplyCounter and ApplyDependencies run the same follow-up. The thread-local
// t_decoding lets the helpers read the records of a packet being decoded directly.
constexpr uint16_t kQDPCDefaultPort = 3289;
constexpr const char* kQDPCMagic = "KAVRO";
constexpr size_t kQDPCMagicSize = 5;
// The widths in kHeaderFields add up to this: 5 + 1 + 1 + 1 + 2 + 2 + 2 = 14. The body starts
// here. The offsets below count from the first byte, so the table, this size and the offsets must
// change together.
constexpr size_t kQDPCHeaderSize = 14;
constexpr size_t kQDPCLetterOffset = 5;
constexpr size_t kQDPCDeviceTypeOffset = 6;
constexpr size_t kQDPCFunctionOffset = 8;
constexpr size_t kQDPCResultOffset = 10;
constexpr size_t kQDPCDataLengthOffset = 12;
// The two cases of a letter stand for the two sides of an exchange, which IsReplyOf relies on. The
// '*' has no other case and so pairs with nothing.
constexpr const char* kQDPCLetters = "PIQSCNpiqscn*";
constexpr unsigned char kQDPCBroadcastDeviceNumber = 0xFF;
// Commands of at most this many fields have their laid-out records' positions kept while decoding.
constexpr size_t kMaxKnownPositions = 64;
// Marks a definition field for which the layout made no record.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

constexpr const char* kFieldProtocolID = "ProtocolID";
constexpr const char* kFieldPacketType = "PacketType";
constexpr const char* kFieldDeviceType = "DeviceType";
constexpr const char* kFieldDeviceNumber = "DeviceNumber";
constexpr const char* kFieldFunction = "Function";
constexpr const char* kFieldResult = "Result";
constexpr const char* kFieldDataLength = "DataLength";

struct SHeaderField
{
    const char* m_szName;
    int32_t m_nWidth;
    const char* m_szTypeName;
};
// Listed in wire order: LayOut and Decode cut the header into pieces by adding up these widths,
// and the value list in LayOut follows the same order.
constexpr SHeaderField kHeaderFields[] = {
    {kFieldProtocolID, 5, "String"}, {kFieldPacketType, 1, "Byte"}, {kFieldDeviceType, 1, "Byte"},
    {kFieldDeviceNumber, 1, "Byte"}, {kFieldFunction, 2, "UShort"}, {kFieldResult, 2, "UShort"},
    {kFieldDataLength, 2, "UShort"},
};

constexpr size_t kHeaderFieldCount = sizeof(kHeaderFields) / sizeof(kHeaderFields[0]);

// The header fields' names and type names as strings, made once: every packet laid out adds them.
struct SHeaderTexts
{
    std::string m_aNames[kHeaderFieldCount];
    std::string m_aTypeNames[kHeaderFieldCount];
};

const SHeaderTexts& HeaderTexts()
{
    // The lambda runs on the first call, and simultaneous first calls wait until the texts are
    // complete.
    static const SHeaderTexts s_texts = [] {
        SHeaderTexts texts;
        for (size_t i = 0; i < kHeaderFieldCount; ++i)
        {
            texts.m_aNames[i] = kHeaderFields[i].m_szName;
            texts.m_aTypeNames[i] = kHeaderFields[i].m_szTypeName;
        }
        return texts;
    }();
    return s_texts;
}

bool IsPacketLetter(char c)
{
    // strchr also finds the terminating zero of its string, so '\0' has to be ruled out first or
    // it would pass as a letter.
    return c != '\0' && std::strchr(kQDPCLetters, c) != nullptr;
}

uint32_t CommandKey(uint8_t nDeviceType, uint16_t nFunction, char cPacketType)
{
    // Each part has its own bits, so different commands cannot share a key. Device type 0x01,
    // function 0x0203 and 'P' (0x50) give 0x01030250: the function's low byte stands before its
    // high byte.
    return (static_cast<uint32_t>(nDeviceType) << 24) | (static_cast<uint32_t>(nFunction & 0xFF) << 16) |
           (static_cast<uint32_t>(nFunction >> 8) << 8) | static_cast<unsigned char>(cPacketType);
}

uint32_t ReadBigEndian16(const std::string& strData, size_t nOffset)
{
    // The bytes go through unsigned char because a plain char may be negative and would spread its
    // sign over the upper bits. The bytes 01 90 give 400. The caller must make sure that nOffset +
    // 1 is inside the data.
    return (static_cast<uint32_t>(static_cast<unsigned char>(strData[nOffset])) << 8) |
           static_cast<unsigned char>(strData[nOffset + 1]);
}

// The packet that this thread is decoding and its command. A packet being decoded is held by the
// decoding thread alone: its records are read without the packet's lock, and the follow-up of each
// field set (field sizes, counters, conditions) takes the command from here instead of reading the
// three header fields again each time (they hold its key throughout).
struct SDecoding
{
    const CQDPCBehavior* m_pBehavior = nullptr;
    const CPacket* m_pPacket = nullptr;
    const SQDPCCommand* m_pCommand = nullptr;
};
// One per thread, so packets decoded at the same time in different threads do not disturb each
// other. While it holds its null defaults, IsDecoding is false for whatever packet is asked about.
thread_local SDecoding t_decoding;

class CDecodingScope
{
public:
    // Saves the former state instead of clearing it, so a decoding nested in another on the same
    // thread gives the outer one back. The destructor does this on each way out of the scope.
    // Behaviour, packet and command must outlive the scope, as their addresses are stored.
    CDecodingScope(const CQDPCBehavior& behavior, const CPacket& packet, const SQDPCCommand& command)
        : m_saved(t_decoding)
    {
        t_decoding = SDecoding{&behavior, &packet, &command};
    }
    ~CDecodingScope() { t_decoding = m_saved; }
    CDecodingScope(const CDecodingScope&) = delete;
    CDecodingScope& operator=(const CDecodingScope&) = delete;

private:
    SDecoding m_saved;
};

bool IsDecoding(const CPacket& packet)
{
    // Compares addresses, not contents: another packet, such as the request being answered, still
    // goes through its own methods while this thread decodes.
    return t_decoding.m_pPacket == &packet;
}

bool HasField(const CPacket& packet, const std::string& strName)
{
    if (IsDecoding(packet))
        return packet.FindFieldRecord(strName) != nullptr;
    // The type itself is not wanted; that it can be read shows that the field is there.
    int32_t eType = 0;
    return packet.GetFieldType(strName, eType) == VL_OK;
}

// GetField, and getField of the QDPC numbers (big-endian, range-checked).
uint32_t ReadValue(const CPacket& packet, const std::string& strName, std::string& strValue)
{
    if (!IsDecoding(packet))
        return packet.GetField(strName, strValue);
    const CFieldData* pRecord = packet.FindFieldRecord(strName);
    if (pRecord == nullptr)
        return VL_E_INVALID_ARG;
    strValue = pRecord->binValue;
    return VL_OK;
}

// strBase followed by the number in decimal: the name of a counted instance.
std::string NumberedName(const std::string& strBase, uint32_t nNumber)
{
    char szName[32];
    // The largest number, 4294967295, has 10 digits, so a base of up to 22 characters fits the
    // 32-byte buffer and a longer one takes the slower way. The base "Item" and the number 3 give
    // "Item3".
    if (strBase.size() > sizeof(szName) - 10)
        return strBase + std::to_string(nNumber);
    std::memcpy(szName, strBase.data(), strBase.size());
    // to_chars writes no terminating zero, so the length of the name comes from the returned end.
    const char* pEnd = std::to_chars(szName + strBase.size(), szName + sizeof(szName), nNumber).ptr;
    return std::string(szName, static_cast<size_t>(pEnd - szName));
}

// Whether the field is there and holds exactly binValue.
bool HoldsValue(const CPacket& packet, const std::string& strName, const std::string& binValue)
{
    if (!IsDecoding(packet))
    {
        std::string binRead;
        return packet.GetField(strName, binRead) == VL_OK && binRead == binValue;
    }
    const CFieldData* pRecord = packet.FindFieldRecord(strName);
    return pRecord != nullptr && pRecord->binValue == binValue;
}

// Links the fields of one function by the names they refer to: each condition to the fields of the
// name it compares, each field to the first field of its parent's and of its counter's name and to
// the fields whose parent has its name.
void LinkFields(const std::vector<std::shared_ptr<SQDPCField>>& vecFields)
{
    using FieldMap = std::unordered_map<std::string, std::vector<const SQDPCField*>, SFieldNameHash>;
    // Both maps are complete before any link is made, so a field may refer to one defined after
    // it. The links are raw pointers; the commands share ownership of the same field objects and
    // keep them alive.
    FieldMap mapByName;
    FieldMap mapByParent;
    for (const auto& spField : vecFields)
    {
        mapByName[spField->m_strName].push_back(spField.get());
        if (!spField->m_strParentField.empty())
            mapByParent[spField->m_strParentField].push_back(spField.get());
    }
    const auto fields = [](const FieldMap& map, const std::string& strName) {
        const auto it = map.find(strName);
        return it == map.end() ? std::vector<const SQDPCField*>() : it->second;
    };
    // When several fields share a name, the one defined first is taken. An empty or unknown name
    // gives null, which later means that there is no parent or no counter.
    const auto first = [&](const std::string& strName) {
        const auto it = strName.empty() ? mapByName.end() : mapByName.find(strName);
        return it == mapByName.end() ? nullptr : it->second.front();
    };
    for (const auto& spField : vecFields)
    {
        for (SQDPCDepend& depend : spField->m_vecDepends)
            depend.m_vecRefs = fields(mapByName, depend.m_strFieldName);
        spField->m_pParent = first(spField->m_strParentField);
        spField->m_pCounter = first(spField->m_strCounterField);
        spField->m_vecChildren = fields(mapByParent, spField->m_strName);
    }
}

template <typename T>
uint32_t ReadNumber(const CPacket& packet, const std::string& strName, T& nValue)
{
    if (!IsDecoding(packet))
        return packet.getField(strName, nValue);
    const CFieldData* pRecord = packet.FindFieldRecord(strName);
    if (pRecord == nullptr)
        return VL_E_INVALID_ARG;
    int64_t nRead = 0;
    const uint32_t nResult = BytesToInteger(pRecord->binValue, nRead, false);
    if (nResult != VL_OK)
        return nResult;
    // The range is tested before the cast: 3000000000 read for an int32_t counter gives
    // VL_E_OUT_OF_RANGE, not a wrapped negative number, and nValue keeps its old value.
    if (nRead < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        nRead > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return VL_E_OUT_OF_RANGE;
    nValue = static_cast<T>(nRead);
    return VL_OK;
}

// Two hexadecimal digits per byte; an odd count lets the first digit stand alone.
bool ParseHexBytes(const std::string& strText, bool bAllowOdd, std::string& binValue)
{
    if (strText.size() % 2 != 0 && !bAllowOdd)
        return false;
    binValue.clear();
    size_t i = 0;
    if (strText.size() % 2 != 0)
    {
        const int nDigit = QDHexDigitValue(strText[0]);
        if (nDigit < 0)
            return false;
        binValue.push_back(static_cast<char>(nDigit));
        i = 1;
    }
    // An even number of digits is left here, so i + 1 stays inside the text. "1A2B" gives 1A 2B,
    // and "102", after its lone first digit, gives 01 02. An empty text succeeds with an empty
    // value.
    for (; i < strText.size(); i += 2)
    {
        const int nHigh = QDHexDigitValue(strText[i]);
        const int nLow = QDHexDigitValue(strText[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return false;
        binValue.push_back(static_cast<char>(nHigh * 16 + nLow));
    }
    return true;
}

// Removes every instance base + number (+ "." + child): whatever an earlier counter value made.
void RemoveNumberedFields(CPacket& packet, const std::string& strBase, const std::string& strChild)
{
    // The names are collected first because removing fields while walking the table would change
    // it under the loop.
    std::vector<std::string> vecNames;
    if (IsDecoding(packet))
    {
        // This is a mere prefix filter that avoids copying names which cannot match; the tests
        // further down decide.
        for (const CPacketFieldTable::SEntry& entry : packet.FieldTable().Entries())
            if (entry.m_strName.size() > strBase.size() && !strBase.empty() && entry.m_strName[0] == strBase[0] &&
                std::memcmp(entry.m_strName.data(), strBase.data(), strBase.size()) == 0)
                vecNames.push_back(entry.m_strName);
    }
    else if (packet.EnumFields(vecNames, strBase) != VL_OK)
        return;
    const std::string strSuffix = strChild.empty() ? std::string() : "." + strChild;
    for (const std::string& strName : vecNames)
    {
        // The length test leaves at least one character between base and suffix, so strNumber
        // below is not empty when its first character is read.
        if (strName.size() <= strBase.size() + strSuffix.size() || strName.compare(0, strBase.size(), strBase) != 0 ||
            strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0)
            continue;
        const std::string strNumber = strName.substr(strBase.size(), strName.size() - strSuffix.size() - strBase.size());
        // With base "Item" and child "Name", "Item12.Name" goes, while "Item0.Name" and
        // "ItemCount.Name" stay, since instance numbers start at 1 and have no leading zero.
        // Without a child, "Item1.Name" stays too, because "1.Name" is not a number.
        if (strNumber[0] != '0' && strNumber.find_first_not_of("0123456789") == std::string::npos)
            packet.RemoveField(strName, 0, "", 0);
    }
}

// FieldSize of a field of variable size. A field sized by other fields is exact when its size field
// holds a number. Kept out of line: FieldSize, for the fixed widths of most fields, stays small.
QD_NOINLINE void VariableFieldSize(const SQDPCField* pDefinition, const CPacket& packet, int32_t nCode,
                                         uint32_t& nMaxLength, bool& bExact)
{
    if (nCode == kQDPCSizeLengthPrefixed || nCode == kQDPCSizeToEnd)
    {
        // Length-prefixed and rest-of-data fields vary; they are bounded by the 16-bit data length.
        nMaxLength = 0xFFFF;
        bExact = false;
        return;
    }
    nMaxLength = kQDPCSizeMax;
    bExact = false;
    // Fields without a definition and fields sized by a high and a low digit field end here with
    // the general limit; DecodeField reads those digits itself.
    if (pDefinition == nullptr || pDefinition->m_strSizeField.empty())
        return;
    const std::string& strSizeField = pDefinition->m_strSizeField;
    int32_t nSize = 0;
    // While decoding, the read alone tells (and logs) a missing size field.
    const bool bRead = IsDecoding(packet) ? ReadNumber(packet, strSizeField, nSize) == VL_OK
                                          : HasField(packet, strSizeField) && ReadNumber(packet, strSizeField, nSize) == VL_OK;
    if (!bRead)
        return;
    // A size value of 6 with an adjustment of 2 asks for exactly 4 bytes. A value below the
    // adjustment would give a negative width and is taken as 0.
    const int64_t nWidth = static_cast<int64_t>(nSize) - pDefinition->m_nSizeAdjust;
    nMaxLength = nWidth < 0 ? 0 : static_cast<uint32_t>(nWidth);
    bExact = true;
}

// GetFieldSize for a field of type code eType defined by pDefinition (null: no definition).
void FieldSize(const SQDPCField* pDefinition, const CPacket& packet, int32_t eType, uint32_t& nMaxLength, bool& bExact)
{
    const int32_t nCode = static_cast<int32_t>(FieldTypeWidth(eType));
    if (nCode == kQDPCSizeLengthPrefixed || nCode == kQDPCSizeToEnd || nCode == kQDPCSizeFromFields)
        return VariableFieldSize(pDefinition, packet, nCode, nMaxLength, bExact);
    nMaxLength = static_cast<uint32_t>(nCode);
    // A field with a terminator may end before its full width, so the width is an upper limit for
    // it. Without a terminator the value must fill the width.
    bExact = pDefinition == nullptr || pDefinition->m_binTerminator.empty();
}

} // namespace

const SQDPCNameEntry& SQDPCCommandIndex::NoEntry()
{
    // One shared empty entry stands for unknown names, so Entry can return a reference and its
    // callers need no null test: they just find empty lists.
    static const SQDPCNameEntry s_empty;
    return s_empty;
}

const SQDPCNameEntry& SQDPCCommandIndex::Entry(const std::string& strName) const
{
    const auto it = m_mapNames.find(strName);
    return it == m_mapNames.end() ? NoEntry() : it->second;
}

const SQDPCField* SQDPCCommandIndex::Find(const std::string& strName) const
{
    // Several definitions may share a name, for instance with different conditions or result
    // codes; the first one defined answers.
    const SQDPCNameEntry& entry = Entry(strName);
    return entry.m_vecFields.empty() ? nullptr : entry.m_vecFields.front();
}

void SQDPCCommand::BuildIndex()
{
    // Starting from an empty index keeps a second call from doubling the lists. The index points
    // to the objects in m_vecFields, so it must be built again when that list changes.
    m_index = SQDPCCommandIndex();
    auto& mapNames = m_index.m_mapNames;
    for (const auto& spField : m_vecFields)
    {
        const SQDPCField* pField = spField.get();
        mapNames[pField->m_strName].m_vecFields.push_back(pField);
        if (!pField->m_strCounterField.empty())
            mapNames[pField->m_strCounterField].m_vecCounted.push_back(pField);
        if (!pField->m_strParentField.empty())
            mapNames[pField->m_strParentField].m_vecChildren.push_back(pField);
        if (!pField->m_strVersion.empty())
            m_index.m_bHasVersionFields = true;
        // Counted fields are not entered as dependents. CountInstances judges their conditions for
        // each instance, while the follow-up of conditions works with plain field names.
        if (!pField->m_strCounterField.empty())
            continue;
        for (const SQDPCDepend& depend : pField->m_vecDepends)
        {
            // A field with two conditions on the same name is entered once. Looking at the last
            // entry is enough, because the conditions of one field are handled without another
            // field in between.
            SQDPCNameEntry::FieldList& vecDependents = mapNames[depend.m_strFieldName].m_vecDependents;
            if (vecDependents.empty() || vecDependents.back() != pField)
                vecDependents.push_back(pField);
        }
    }
    // Entry k belongs to field k of m_vecFields, and DecodeBody relies on that. This is a loop of
    // its own so that the pointers are taken after the loop above has entered all names.
    for (const auto& spField : m_vecFields)
        m_index.m_vecEntries.push_back(&mapNames.find(spField->m_strName)->second);
    // Generated names have the form "Item1" or "Item.Name". A defined name that ends in a digit or
    // holds a dot could be equal to one of them, and the flag records that such a name exists.
    for (const auto& entry : mapNames)
        if (!entry.first.empty() && (std::isdigit(static_cast<unsigned char>(entry.first.back())) ||
                                     entry.first.find('.') != std::string::npos))
            m_index.m_bInstanceNames = true;
    // Stays true when no definition defines a header field or refers to one. Setting the header
    // then cannot start any follow-up, and Decode may put the received values in together with the
    // layout.
    m_index.m_bPlainHeader = true;
    for (const SHeaderField& header : kHeaderFields)
    {
        m_index.m_vecHeaderEntries.push_back(&m_index.Entry(header.m_szName));
        if (mapNames.count(header.m_szName) != 0)
            m_index.m_bPlainHeader = false;
    }
    // The children of counted fields, collected over the counted fields in order.
    for (auto& entry : mapNames)
        for (const SQDPCField* pCounted : entry.second.m_vecCounted)
        {
            // This look-up cannot miss, since the first loop entered each field under its own
            // name.
            const auto itCounted = mapNames.find(pCounted->m_strName);
            for (const SQDPCField* pChild : itCounted->second.m_vecChildren)
                entry.second.m_vecCountedChildren.push_back(pChild);
        }
}

// The last argument is the answer to GetSupportIPv6: this protocol reports IPv4 alone.
CQDPCBehavior::CQDPCBehavior() : TProtocolBehaviorBase(kQDPCProtocolName, kQDPCDefaultPort, false) {}

uint32_t CQDPCBehavior::ParseXMLElement(PXP_Parser& parser)
{
    // Shared by the callbacks below: it holds the function being read with its fields and
    // commands. Depth 1 is a Function element and depth 2 a Command or Field inside it; any other
    // element is a definition error.
    SFunctionState function;
    return ReadDefinitionElement(
        parser,
        [&](const std::string& strName, int nDepth) -> uint32_t {
            if (nDepth == 1 && strName == "Function")
                return parseFunctionElement(parser, function);
            if (nDepth == 2 && strName == "Command")
                return parseCommandElement(parser, function);
            if (nDepth == 2 && strName == "Field")
                return parseFieldElement(parser, function);
            return VL_E_DEFINITION;
        },
        [&](int nDepth) {
            // The end of a Command or Field needs no work. The steps below wait for the end of the
            // function because a command may stand before the fields that it gets.
            if (nDepth != 1)
                return;
            LinkFields(function.m_vecFields);
            for (SQDPCCommand* pCommand : function.m_vecCommands)
            {
                // The commands of a function share the same field objects, so the links made just
                // above hold for each of them. BuildIndex has to come after this, as it reads the
                // list filled here.
                pCommand->m_vecFields.insert(pCommand->m_vecFields.end(), function.m_vecFields.begin(),
                                             function.m_vecFields.end());
                pCommand->BuildIndex();
            }
            function = SFunctionState();
        });
}

uint32_t CQDPCBehavior::parseFunctionElement(PXP_Parser& parser, SFunctionState& function)
{
    function = SFunctionState();
    bool bHasDeviceType = false;
    bool bHasFunction = false;
    // The callback answers false for an unknown attribute or an unreadable number. The limits 0xFF
    // and 0xFFFF match the types that the values are cast to, so the casts lose nothing.
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        uint32_t nValue = 0;
        if (strAttr == "deviceType" && ParseDefinitionNumber(strValue, 16, 0xFF, nValue))
        {
            function.m_nDeviceType = static_cast<uint8_t>(nValue);
            bHasDeviceType = true;
        }
        else if (strAttr == "function" && ParseDefinitionNumber(strValue, 16, 0xFFFF, nValue))
        {
            function.m_nFunction = static_cast<uint16_t>(nValue);
            bHasFunction = true;
        }
        else
            return false;
        return true;
    };
    const uint32_t nResult = ForEachAttribute(parser, "parseFunctionElement", accept);
    if (nResult != VL_OK)
        return nResult;
    // Both missing attributes are reported.
    const bool bDeviceType = RequireAttribute(bHasDeviceType, "parseFunctionElement", "NO DEVICETYPE COMMAND!");
    const bool bFunction = RequireAttribute(bHasFunction, "parseFunctionElement", "NO FUNCTION COMMAND!");
    return bDeviceType && bFunction ? VL_OK : VL_E_DEFINITION;
}

uint32_t CQDPCBehavior::parseCommandElement(PXP_Parser& parser, SFunctionState& function)
{
    std::unique_ptr<SQDPCCommand> spCommand(new (std::nothrow) SQDPCCommand());
    if (!spCommand)
    {
        CVLLog::Error("%s:%x FAILED TO new SQDPCCommand! %s", "parseCommandElement", VL_OK, "out of memory");
        return VL_E_OUT_OF_MEMORY;
    }
    spCommand->m_nDeviceType = function.m_nDeviceType;
    spCommand->m_nFunction = function.m_nFunction;
    std::string strName;
    // The first character of packetType is the one that counts, and it must be a known letter. An
    // empty value is tested as '\0', which IsPacketLetter refuses.
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        if (strAttr == "name")
            strName = strValue;
        else if (strAttr == "packetType" && IsPacketLetter(strValue.empty() ? '\0' : strValue[0]))
            spCommand->m_cPacketType = strValue[0];
        else
            return false;
        return true;
    };
    const uint32_t nResult = ForEachAttribute(parser, "parseCommandElement", accept);
    if (nResult != VL_OK)
        return nResult;
    // The plain pointer is taken before registerCommand moves the object into the map and leaves
    // spCommand empty. It stays good afterwards, because the map owns the command at the same
    // address.
    SQDPCCommand* pCommand = spCommand.get();
    const uint32_t nRegistered = registerCommand(strName, spCommand);
    if (nRegistered == VL_OK)
        function.m_vecCommands.push_back(pCommand);
    return nRegistered;
}

uint32_t CQDPCBehavior::registerCommand(const std::string& strName, std::unique_ptr<SQDPCCommand>& spCommand)
{
    // Both answers are stored before they are tested, so a missing name does not hide a missing
    // letter in the log.
    const bool bName = RequireAttribute(!strName.empty(), "registerCommand", "NO NAME COMMAND!");
    const bool bLetter = RequireAttribute(spCommand->m_cPacketType != '\0', "registerCommand", "NO PACKETTYPE COMMAND!");
    if (!bName || !bLetter)
        return VL_E_DEFINITION;
    // Key and name must both be new, and both are checked before either map is written. A
    // duplicate therefore leaves the two maps in step.
    const uint32_t nKey = CommandKey(spCommand->m_nDeviceType, spCommand->m_nFunction, spCommand->m_cPacketType);
    if (m_mapCommandsByKey.count(nKey) != 0)
    {
        const std::string strKey = std::to_string(spCommand->m_nDeviceType) + "," + std::to_string(spCommand->m_nFunction) +
                                   "," + std::to_string(static_cast<unsigned char>(spCommand->m_cPacketType));
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "registerCommand", VL_E_DEFINITION, strKey);
        return VL_E_DEFINITION;
    }
    if (m_mapCommands.count(strName) != 0)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "registerCommand", VL_E_DEFINITION, strName);
        return VL_E_DEFINITION;
    }
    // This map does not own the command. Its pointer must be taken while spCommand still holds the
    // object, before the move in the next statement.
    m_mapCommandsByKey[nKey] = spCommand.get();
    m_mapCommands[strName] = std::move(spCommand);
    return VL_OK;
}

uint32_t CQDPCBehavior::parseFieldElement(PXP_Parser& parser, SFunctionState& function)
{
    std::shared_ptr<SQDPCField> spField(new (std::nothrow) SQDPCField());
    if (!spField)
    {
        CVLLog::Error("%s:%x FAILED TO new SQDPCField! %s", "parseFieldElement", VL_OK, "out of memory");
        return VL_E_OUT_OF_MEMORY;
    }
    SQDPCField& field = *spField;
    // The order of the attributes matters. A dependFieldValue, dependSend or dependReverse belongs
    // to the latest dependFieldName and fails without one, and of several size attributes the last
    // one decides m_nSize.
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        uint32_t nValue = 0;
        bool bGood = true;
        SQDPCDepend* pDepend = field.m_vecDepends.empty() ? nullptr : &field.m_vecDepends.back();
        if (strAttr == "name")
            field.m_strName = strValue;
        else if (strAttr == "sizeField" || strAttr == "sizeFieldLow" || strAttr == "sizeFieldHigh")
        {
            (strAttr == "sizeField" ? field.m_strSizeField
                                    : strAttr == "sizeFieldLow" ? field.m_strSizeFieldLow : field.m_strSizeFieldHigh) = strValue;
            // A marker and not a width: the real length is taken from the named fields of the
            // packet when it is needed.
            field.m_nSize = kQDPCSizeFromFields;
        }
        else if (strAttr == "sizeFieldPack")
        {
            // The size field must be defined earlier in the same function, because its width is
            // needed right here.
            const auto it = std::find_if(function.m_vecFields.begin(), function.m_vecFields.end(),
                                         [&](const std::shared_ptr<SQDPCField>& sp) { return sp->m_strName == strValue; });
            bGood = it != function.m_vecFields.end();
            if (bGood)
            {
                field.m_strSizeField = strValue;
                // The size value counts the size field itself as well, so that width is taken off
                // later: with a 2-byte size field, a value of 10 leaves 8 bytes for this field.
                field.m_nSizeAdjust = FieldTypeWidth((*it)->m_nSize);
                field.m_nSize = kQDPCSizeFromFields;
            }
        }
        else if (strAttr == "counterField")
            field.m_strCounterField = strValue;
        else if (strAttr == "parentFieldName")
            field.m_strParentField = strValue;
        else if (strAttr == "dependFieldName")
        {
            // Each dependFieldName opens a further condition, and EvaluateConditions goes through
            // them in this order.
            field.m_vecDepends.emplace_back();
            field.m_vecDepends.back().m_strFieldName = strValue;
        }
        else if (strAttr == "dependFieldValue")
            bGood = pDepend != nullptr && ParseHexBytes(strValue, true, pDepend->m_binValue);
        else if (strAttr == "dependSend" || strAttr == "dependReverse")
        {
            bGood = pDepend != nullptr;
            if (bGood)
                (strAttr == "dependSend" ? pDepend->m_bSend : pDepend->m_bReverse) = strValue == "1";
        }
        else if (strAttr == "result")
        {
            bGood = ParseDefinitionNumber(strValue, 16, 0xFFFF, nValue);
            // The flag is needed beside the number because 0 is itself a result code that a field
            // can ask for.
            field.m_bHasResult = bGood;
            field.m_nResult = static_cast<uint16_t>(nValue);
        }
        else if (strAttr == "version")
            field.m_strVersion = strValue;
        else if (strAttr == "size")
        {
            // AddEmptyField has a block of zeros of this greatest size, and the variable sizes are
            // held to the same limit.
            bGood = ParseDefinitionNumber(strValue, 10, kQDPCSizeMax, nValue);
            field.m_nSize = static_cast<int32_t>(nValue);
        }
        else if (strAttr == "zeroable")
            field.m_bZeroable = strValue == "1";
        else if (strAttr == "terminator")
            bGood = ParseHexBytes(strValue, false, field.m_binTerminator);
        else
            bGood = false;
        return bGood;
    };
    const uint32_t nResult = ForEachAttribute(parser, "parseFieldElement", accept);
    if (nResult != VL_OK)
        return nResult;
    if (!RequireAttribute(!field.m_strName.empty(), "parseFieldElement", "NO NAME FIELD!"))
        return VL_E_DEFINITION;
    // A child "Port" of the parent "Addr" becomes "Addr.Port", the name under which its record
    // stands in a packet. A field without a parent keeps its own name.
    field.m_strFullName = field.m_strParentField.empty() ? field.m_strName : field.m_strParentField + "." + field.m_strName;
    function.m_vecFields.push_back(spField);
    return VL_OK;
}

const SQDPCCommand* CQDPCBehavior::FindCommand(uint8_t nDeviceType, uint16_t nFunction, char cPacketType) const
{
    const auto it = m_mapCommandsByKey.find(CommandKey(nDeviceType, nFunction, cPacketType));
    return it == m_mapCommandsByKey.end() ? nullptr : it->second;
}

const SQDPCCommand* CQDPCBehavior::FindCommand(const CPacket& packet, uint32_t* pnResult) const
{
    if (t_decoding.m_pPacket == &packet && t_decoding.m_pBehavior == this)
    {
        if (pnResult != nullptr)
            *pnResult = VL_OK;
        return t_decoding.m_pCommand;
    }
    int64_t nDeviceType = 0;
    int64_t nFunction = 0;
    int64_t nLetter = 0;
    // GetNumericField is not const in the interface, but this class's version just reads the
    // packet, so casting the const away changes nothing.
    CQDPCBehavior* pThis = const_cast<CQDPCBehavior*>(this);
    uint32_t nResult = pThis->GetNumericField(packet, kFieldDeviceType, nDeviceType);
    if (nResult == VL_OK)
        nResult = pThis->GetNumericField(packet, kFieldFunction, nFunction);
    if (nResult == VL_OK)
        nResult = pThis->GetNumericField(packet, kFieldPacketType, nLetter);
    // A null return has two meanings that this code tells apart: an error says that the header
    // could not be read, and VL_OK says that it could but names no known command.
    if (pnResult != nullptr)
        *pnResult = nResult;
    if (nResult != VL_OK)
        return nullptr;
    return FindCommand(static_cast<uint8_t>(nDeviceType), static_cast<uint16_t>(nFunction), static_cast<char>(nLetter));
}

uint32_t CQDPCBehavior::EvaluateConditions(const SQDPCField& field, const CPacket& packet, uint32_t nInstance,
                                           const IVLPacket* pRequest, bool& bPresent) const
{
    // The conditions are judged in order, and the first that is not both met and unreversed
    // decides. Take A = 01 and then B = 02 reversed. A packet with A = 01 and B = 03 has the
    // field; one with B = 02 does not; one with A = 05 does not either, whatever B holds. A field
    // without conditions is present.
    for (const SQDPCDepend& depend : field.m_vecDepends)
    {
        bool bMet = false;
        // Several fields may have the name that is referred to, and one that fits is enough. If no
        // field has it, the condition is not met.
        for (const SQDPCField* spRef : depend.m_vecRefs)
        {
            if (depend.m_bSend)
            {
                // This condition looks at the request that the packet answers and cannot be judged
                // without one. LayOut, CountInstances and FollowConditions then do not add the
                // field, and RemoveFailingDependents does not remove it.
                if (pRequest == nullptr)
                    return VL_E_DATA_TOO_SHORT;
                std::string binValue;
                bMet = pRequest->GetField(depend.m_strFieldName, binValue) == VL_OK &&
                       (depend.m_binValue.empty() || depend.m_binValue == binValue);
            }
            else if (!spRef->m_strCounterField.empty())
                bMet = false;  // a counted field has no single value to compare
            else if (depend.m_binValue.empty())
                bMet = true;
            else if (spRef->m_strParentField.empty())
                bMet = HoldsValue(packet, depend.m_strFieldName, depend.m_binValue);
            else
            {
                // Builds the name under which the compared value stands. For the field "Kind" of
                // the counted parent "Item", instance 2 gives "Item2.Kind"; instance 0 means no
                // instance and gives "Item.Kind".
                std::string strName = spRef->m_strParentField;
                const SQDPCField* pParent = spRef->m_pParent;
                if (nInstance != 0 && pParent != nullptr && !pParent->m_strCounterField.empty())
                    strName += std::to_string(nInstance);
                strName += ".";
                strName += depend.m_strFieldName;
                bMet = HoldsValue(packet, strName, depend.m_binValue);
            }
            if (bMet)
                break;
        }
        if (bMet && !depend.m_bReverse)
            continue;
        // Not met and reversed: present without looking further; met and reversed, or not met: absent.
        bPresent = !bMet && depend.m_bReverse;
        return VL_OK;
    }
    bPresent = true;
    return VL_OK;
}

uint32_t CQDPCBehavior::LayOut(const SQDPCCommand& command, CPacket& packet, uint16_t nResultFilter,
                              const std::string* pReceived, uint32_t* pPositions)
{
    // The header goes in with its values: setting them one by one would run the follow-up of
    // counters and conditions against a header that names no command until its last field.
    uint32_t nResult = VL_OK;
    const SHeaderTexts& texts = HeaderTexts();
    if (pReceived != nullptr)
    {
        // The received data must hold the 14 header bytes; Decode has checked this before it
        // passes them in.
        size_t nOffset = 0;
        for (size_t i = 0; i < kHeaderFieldCount; ++i)
        {
            const SHeaderField& header = kHeaderFields[i];
            if ((nResult = packet.AddFieldValue(texts.m_aNames[i], header.m_nWidth, texts.m_aTypeNames[i],
                                                std::string_view(*pReceived).substr(nOffset, header.m_nWidth))) != VL_OK)
                return nResult;
            nOffset += header.m_nWidth;
        }
    }
    else
    {
        // Packets with the letters 'P' and 'I' start with the device number 0xFF, the others with
        // 0.
        const bool bBroadcast = command.m_cPacketType == 'P' || command.m_cPacketType == 'I';
        // One value per row of kHeaderFields, in the same order. The function goes high byte
        // first, so 0x0203 becomes 02 03. Result and data length start as zero, and EncodePacket
        // fills in the length.
        const std::string aHeaderValues[] = {
            kQDPCMagic,
            std::string(1, command.m_cPacketType),
            std::string(1, static_cast<char>(command.m_nDeviceType)),
            std::string(1, static_cast<char>(bBroadcast ? kQDPCBroadcastDeviceNumber : 0)),
            std::string{static_cast<char>(command.m_nFunction >> 8), static_cast<char>(command.m_nFunction & 0xFF)},
            std::string(2, '\0'),
            std::string(2, '\0'),
        };
        static_assert(sizeof(aHeaderValues) / sizeof(aHeaderValues[0]) == kHeaderFieldCount,
                      "one value per header field");
        for (size_t i = 0; i < kHeaderFieldCount; ++i)
            if ((nResult = packet.AddFieldValue(texts.m_aNames[i], kHeaderFields[i].m_nWidth, texts.m_aTypeNames[i],
                                                aHeaderValues[i])) != VL_OK)
                return nResult;
    }

    // Fields go in by definition order, and conditions are judged against what has been laid out
    // so far: a value to be compared in a later field is not found yet.
    for (size_t k = 0; k < command.m_vecFields.size(); ++k)
    {
        const SQDPCField& field = *command.m_vecFields[k];
        if (pPositions != nullptr)
            pPositions[k] = kNoPosition;
        if (!field.m_strParentField.empty())
        {
            // A parent with children has no record of its own. The first child takes away the
            // parent's plain record, so the parent's bytes do not appear twice.
            if (HasField(packet, field.m_strParentField))
                packet.RemoveField(field.m_strParentField, 0, "", 0);
            const SQDPCField* pParent = field.m_pParent;
            if (pParent == nullptr)
                return VL_E_DEFINITION;
            // Children of a counted parent get their records together with the instances, once the
            // counter has a value.
            if (!pParent->m_strCounterField.empty())
                continue;
        }
        if (!field.m_vecDepends.empty())
        {
            // No request is at hand here. A field whose conditions cannot be judged is left out
            // for now, and DecodeBody looks at it again with the request, if it has one.
            bool bPresent = false;
            if (EvaluateConditions(field, packet, 0, nullptr, bPresent) != VL_OK || !bPresent)
                continue;
        }
        // A counted field has no record until numbered ones are made for it. A field tied to a
        // result code goes in for that code alone: with the filter 0, a field marked with result 5
        // stays out.
        if (!field.m_strCounterField.empty() || (field.m_bHasResult && field.m_nResult != nResultFilter))
            continue;
        if ((nResult = AddEmptyField(packet, field.FullName(), field)) != VL_OK)
            return nResult;
        // A new record goes to the end of the table, so its position is the table's size less one.
        if (pPositions != nullptr)
            pPositions[k] = static_cast<uint32_t>(packet.FieldTable().Size() - 1);
    }
    return VL_OK;
}

uint32_t CQDPCBehavior::InitPacket(const std::string& strCommandName, CPacket& packet)
{
    const auto it = m_mapCommands.find(strCommandName);
    if (it == m_mapCommands.end())
    {
        CVLLog::Error("%s:%x %s NOT EXISTS!", "InitPacket", VL_E_INVALID_ARG, strCommandName);
        return VL_E_INVALID_ARG;
    }
    // The filter 0 agrees with the Result value that LayOut writes into the header of a new
    // packet.
    return LayOut(*it->second, packet, 0);
}

uint32_t CQDPCBehavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t /*nSecurityMode*/,
                                     SecureSNMPContext* /*pContext*/)
{
    strBinary.clear();
    std::vector<std::string> vecNames;
    uint32_t nResult = packet.EnumFields(vecNames);
    if (nResult != VL_OK)
        return nResult;
    std::vector<std::string> vecValues(vecNames.size());
    for (size_t i = 0; i < vecNames.size(); ++i)
        if ((nResult = packet.GetField(vecNames[i], vecValues[i])) != VL_OK)
            return nResult;
    const auto itLength = std::find(vecNames.begin(), vecNames.end(), kFieldDataLength);
    if (itLength != vecNames.end())
    {
        uint16_t nDataLength = 0;
        // DataLength counts the bytes of the fields behind it and not itself. Values of 2, 4 and
        // 10 bytes give 16, which goes out as 00 10.
        for (size_t i = static_cast<size_t>(itLength - vecNames.begin()) + 1; i < vecValues.size(); ++i)
            nDataLength = static_cast<uint16_t>(nDataLength + vecValues[i].size());
        // The values were read before the length was known. The field is therefore set as a number
        // and read back in its coded form, so that both the packet and the output carry it.
        if ((nResult = packet.setField(kFieldDataLength, nDataLength)) != VL_OK ||
            (nResult = packet.GetField(kFieldDataLength, vecValues[itLength - vecNames.begin()])) != VL_OK)
            return nResult;
    }
    // The values are joined in the order in which the packet lists its fields, so that order is
    // the order on the wire.
    for (const std::string& strValue : vecValues)
        strBinary += strValue;
    return VL_OK;
}

uint32_t CQDPCBehavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t /*nSecurityMode*/,
                                     SecureSNMPContext* /*pContext*/)
{
    // Without a request, a condition that looks at one cannot be judged, and the body is decoded
    // no further than the field that has it.
    return Decode(strBinary, packet, nullptr);
}

uint32_t CQDPCBehavior::DecodePacketForRequest(const std::string& strBinary, CPacket& packet,
                                               const VLPacketPtr& spRequest, uint32_t /*nSecurityMode*/,
                                               SecureSNMPContext* /*pContext*/)
{
    return Decode(strBinary, packet, spRequest.get());
}

uint32_t CQDPCBehavior::Decode(const std::string& strBinary, CPacket& packet, const IVLPacket* pRequest)
{
    // Data shorter than the magic is treated like foreign data and gives VL_E_INVALID_ARG.
    // VL_E_DATA_TOO_SHORT is kept for data that does begin with the magic, since the registry may
    // keep that code as its answer.
    if (strBinary.size() < kQDPCMagicSize || strBinary.compare(0, kQDPCMagicSize, kQDPCMagic) != 0)
        return VL_E_INVALID_ARG;
    if (strBinary.size() < kQDPCLetterOffset + 1)
        return VL_E_DATA_TOO_SHORT;
    const char cLetter = strBinary[kQDPCLetterOffset];
    if (!IsPacketLetter(cLetter))
        return VL_E_INVALID_ARG;
    // The header size is tested first so that reading the length at offset 12 stays inside the
    // data. A length of 00 10 asks for 14 + 16 = 30 bytes; data with more bytes than that is
    // accepted.
    if (strBinary.size() < kQDPCHeaderSize ||
        strBinary.size() < kQDPCHeaderSize + ReadBigEndian16(strBinary, kQDPCDataLengthOffset))
        return VL_E_DATA_TOO_SHORT;
    const uint8_t nDeviceType = static_cast<uint8_t>(strBinary[kQDPCDeviceTypeOffset]);
    const uint16_t nFunction = static_cast<uint16_t>(ReadBigEndian16(strBinary, kQDPCFunctionOffset));
    const SQDPCCommand* pCommand = FindCommand(nDeviceType, nFunction, cLetter);
    if (pCommand == nullptr)
    {
        // The log shows the key in decimal: device type 1, function 0x0203 and the letter 'P'
        // appear as "1,515,80".
        const std::string strKey = std::to_string(nDeviceType) + "," + std::to_string(nFunction) + "," +
                                   std::to_string(static_cast<unsigned char>(cLetter));
        CVLLog::Error("%s:%x NO CORRESPONDING FORMAT DATA! %s", "decodePacket", VL_E_DEFINITION, strKey);
        return VL_E_DEFINITION;
    }
    const uint16_t nResultCode = static_cast<uint16_t>(ReadBigEndian16(strBinary, kQDPCResultOffset));
    // Must stand before LayOut, whose helpers already read the packet through it. It ends with
    // this method, after which the packet is read through its own methods again.
    const CDecodingScope scope(*this, packet, *pCommand);
    // The received header's fields have their exact widths; when setting them runs no follow-up, they
    // go in with the layout.
    const bool bPlainHeader = pCommand->m_index.m_bPlainHeader;
    // Where the layout put the body fields' records, for their decoding to take them without a look-up.
    uint32_t aPositions[kMaxKnownPositions];
    // A command with more fields goes without positions, and its records are then found by name.
    uint32_t* pPositions = pCommand->m_vecFields.size() <= kMaxKnownPositions ? aPositions : nullptr;
    uint32_t nResult = LayOut(*pCommand, packet, nResultCode, bPlainHeader ? &strBinary : nullptr, pPositions);
    if (nResult != VL_OK)
        return nResult;
    size_t nOffset = 0;
    const SHeaderTexts& texts = HeaderTexts();
    // Taken when definitions refer to header fields. The layout has put in preset values, and
    // setting the received ones one by one runs the counters and conditions that hang on them.
    for (size_t i = 0; i < kHeaderFieldCount && !bPlainHeader; ++i)
    {
        const SHeaderField& header = kHeaderFields[i];
        if ((nResult = SetDecodedField(*pCommand, packet, texts.m_aNames[i],
                                       std::string_view(strBinary).substr(nOffset, header.m_nWidth),
                                       pCommand->m_index.m_vecHeaderEntries[i])) != VL_OK)
            return nResult;
        nOffset += header.m_nWidth;
    }
    // The body reports no error. If it stops early, the fields not reached keep what the layout
    // and the follow-up gave them, and the answer is still VL_OK.
    DecodeBody(*pCommand, strBinary, packet, pRequest, nResultCode, pPositions);
    return VL_OK;
}

void CQDPCBehavior::DecodeBody(const SQDPCCommand& command, const std::string& strBinary, CPacket& packet,
                               const IVLPacket* pRequest, uint16_t nResult, const uint32_t* pPositions)
{
    const auto& vecFields = command.m_vecFields;
    const auto resultMatches = [nResult](const SQDPCField& field) { return !field.m_bHasResult || field.m_nResult == nResult; };
    // The record of the name, added empty when missing; null when it cannot be added.
    const auto ensureField = [&](const std::string& strName, const SQDPCField& field) {
        CFieldData* pRecord = packet.FindFieldRecord(strName);
        if (pRecord == nullptr && AddEmptyField(packet, strName, field, &pRecord) != VL_OK)
            return static_cast<CFieldData*>(nullptr);
        return pRecord;
    };
    size_t nPos = kQDPCHeaderSize;
    for (size_t k = 0; k < vecFields.size(); ++k)
    {
        const SQDPCField& field = *vecFields[k];
        const SQDPCNameEntry& own = *command.m_index.m_vecEntries[k];
        // Children are decoded at their parent's turn, so they are passed over at their own.
        if (!field.m_strParentField.empty() || !resultMatches(field))
            continue;
        // A zeroable field may be missing at the end of the data. Its conditions are then not
        // judged, nothing is read for it, and its record is removed below.
        const bool bAtEnd = nPos >= strBinary.size() && field.m_bZeroable;
        // Fields that the layout left out are judged again, now with the values decoded so far and
        // with the request. One that has a record needs no second look, since the follow-up of
        // stored values removes those whose conditions fail.
        if (!field.m_vecDepends.empty() && !bAtEnd && !HasField(packet, field.m_strName))
        {
            bool bPresent = false;
            if (EvaluateConditions(field, packet, 0, pRequest, bPresent) != VL_OK)
                return;
            if (!bPresent)
                continue;
            // A counted field gets no record under its plain name; its numbered instances are
            // handled further down.
            if (field.m_strCounterField.empty() && AddEmptyField(packet, field.m_strName, field) != VL_OK)
                return;
        }
        // The children are chosen once, before any instance is read, so the instances of a group
        // all have the same ones.
        std::vector<const SQDPCField*> vecChildren;
        for (const SQDPCField* spChild : own.m_vecChildren)
        {
            if (!resultMatches(*spChild))
                continue;
            bool bPresent = true;
            if (!spChild->m_vecDepends.empty() && EvaluateConditions(*spChild, packet, 0, pRequest, bPresent) != VL_OK)
                return;
            if (bPresent)
                vecChildren.push_back(spChild);
        }

        if (field.m_strCounterField.empty() || bAtEnd)
        {
            if (bAtEnd)
                packet.RemoveField(field.m_strName, 0, "", 0);
            else if (vecChildren.empty())
                DecodeField(command, field, field.m_strName, strBinary, nPos, packet, &own,
                            pPositions != nullptr ? packet.FieldRecordAt(pPositions[k], field.m_strName) : nullptr);
            else
                for (const SQDPCField* pChild : vecChildren)
                {
                    // A parent with children has no bytes of its own: the data goes to "Addr.Port"
                    // and its siblings, one after another.
                    const std::string strName = field.m_strName + "." + pChild->m_strName;
                    CFieldData* pRecord = ensureField(strName, *pChild);
                    if (pRecord == nullptr)
                        return;
                    DecodeField(command, *pChild, strName, strBinary, nPos, packet, &command.m_index.InstanceEntry(strName),
                                pRecord);
                }
            continue;
        }

        // A counted group: this field and the following ones counted by the same field (collected
        // apart: most groups have no more).
        const bool bHasCounter = field.m_pCounter != nullptr;
        int32_t nCount = 0;
        // Without a readable counter it is not known where the group ends, so nothing behind it
        // could be placed and decoding stops here.
        if (!bHasCounter || ReadNumber(packet, field.m_strCounterField, nCount) != VL_OK)
            return;
        // A negative count means no instances. The upper limit is the one that CountInstances
        // uses, so both agree on which instances there are.
        const uint32_t nInstances = nCount < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(nCount), kQDPCMaxCountedInstances);
        std::vector<const SQDPCField*> vecMore;
        size_t nNext = k + 1;
        for (; nNext < vecFields.size(); ++nNext)
        {
            const SQDPCField& member = *vecFields[nNext];
            // Children of the leading field may stand between the members of the group and do not
            // end it.
            if (member.m_strParentField == field.m_strName)
                continue;
            if (member.m_strCounterField != field.m_strCounterField)
                break;
            bool bPresent = true;
            if (!member.m_vecDepends.empty() && EvaluateConditions(member, packet, 0, pRequest, bPresent) != VL_OK)
                return;
            if (resultMatches(member) && bPresent)
                vecMore.push_back(&member);
        }
        // The fields up to nNext have been dealt with as one group. The loop's ++k then goes on
        // with field nNext itself.
        k = nNext - 1;
        // The members alternate within each instance: fields A and B with a count of 2 are read as
        // A1, B1, A2, B2. Index 0 of the inner loop is the leading field, and the others come from
        // vecMore.
        for (uint32_t i = 1; i <= nInstances; ++i)
            for (size_t j = 0; j <= vecMore.size(); ++j)
            {
                const SQDPCField* pMember = j == 0 ? &field : vecMore[j - 1];
                const std::string strInstance = NumberedName(pMember->m_strName, i);
                if (vecChildren.empty())
                {
                    CFieldData* pRecord = ensureField(strInstance, *pMember);
                    if (pRecord == nullptr)
                        return;
                    DecodeField(command, *pMember, strInstance, strBinary, nPos, packet,
                                &command.m_index.InstanceEntry(strInstance), pRecord);
                    continue;
                }
                // The children of the leading field serve each member of the group. The data is
                // read as "Item1.Name", "Item1.Kind", "Item2.Name" and so on.
                for (const SQDPCField* pChild : vecChildren)
                {
                    const std::string strName = strInstance + "." + pChild->m_strName;
                    CFieldData* pRecord = ensureField(strName, *pChild);
                    if (pRecord == nullptr)
                        return;
                    DecodeField(command, *pChild, strName, strBinary, nPos, packet, &command.m_index.InstanceEntry(strName),
                                pRecord);
                }
            }
    }
}

void CQDPCBehavior::DecodeField(const SQDPCCommand& command, const SQDPCField& field, const std::string& strTarget,
                                const std::string& strBinary, size_t& nPos, CPacket& packet,
                                const SQDPCNameEntry* pEntry, CFieldData* pRecord)
{
    // Zero at the end of the data, so the subtraction cannot wrap round and the substr below is
    // not reached with a start beyond the end.
    const size_t nAvailable = nPos < strBinary.size() ? strBinary.size() - nPos : 0;
    int64_t nLength = 0;
    if (field.m_nSize == kQDPCSizeFromFields)
    {
        if (!field.m_strSizeField.empty())
        {
            if (ReadNumber(packet, field.m_strSizeField, nLength) != VL_OK)
                return;
        }
        else
        {
            std::string strHigh;
            std::string strLow;
            // The length is written as two ASCII digits: a high '1' and a low '2' give 12. If
            // either field is missing, is not one byte long or is no digit, nothing is stored and
            // nPos does not move.
            if (ReadValue(packet, field.m_strSizeFieldHigh, strHigh) != VL_OK ||
                ReadValue(packet, field.m_strSizeFieldLow, strLow) != VL_OK || strHigh.size() != 1 || strLow.size() != 1 ||
                !std::isdigit(static_cast<unsigned char>(strHigh[0])) || !std::isdigit(static_cast<unsigned char>(strLow[0])))
                return;
            nLength = (strHigh[0] - '0') * 10 + (strLow[0] - '0');
        }
        nLength -= field.m_nSizeAdjust;
        // An impossible length leaves both the field and the position as they are, so the next
        // field is read from the same place.
        if (nLength < 0 || nLength > kQDPCSizeMax)
            return;
    }
    else if (field.m_nSize == kQDPCSizeLengthPrefixed)
    {
        // The prefix counts itself: 00 08 takes 8 bytes from here, the two prefix bytes included.
        // A zero prefix in a field that is not zeroable takes the prefix alone. If just one byte
        // is left, that byte is taken.
        nLength = nAvailable >= 2 ? ReadBigEndian16(strBinary, nPos) : static_cast<int64_t>(nAvailable);
        if (nLength == 0 && !field.m_bZeroable)
            nLength = 2;
    }
    else if (field.m_nSize == kQDPCSizeToEnd)
        nLength = static_cast<int64_t>(nAvailable);
    else
    {
        nLength = FieldTypeWidth(field.m_nSize);
        if (!field.m_binTerminator.empty() && nAvailable > 0)
        {
            // The value runs through the end of the terminator. With a width of 10 and a one-byte
            // terminator found 3 bytes further on, the length is 4. If the terminator is not
            // found, the full width is used.
            const size_t nFound = strBinary.find(field.m_binTerminator, nPos);
            if (nFound != std::string::npos)
                nLength = static_cast<int64_t>(nFound + field.m_binTerminator.size() - nPos);
        }
    }
    // The data may end inside the field. A 4-byte field with 2 bytes left is offered 2, which
    // SetDecodedField refuses because the width is exact; a field of variable size keeps the
    // shorter value.
    const size_t nTaken = std::min(static_cast<size_t>(nLength), nAvailable);
    // The position moves only when the value has been stored, and not beyond the end of the data.
    if (SetDecodedField(command, packet, strTarget,
                        nAvailable > 0 ? std::string_view(strBinary).substr(nPos, nTaken) : std::string_view(),
                        pEntry, pRecord) == VL_OK)
        nPos = std::min(nPos + static_cast<size_t>(nLength), strBinary.size());
}

uint32_t CQDPCBehavior::GetKeyName(const std::string& strKeyName, std::string& strCommandName)
{
    // The search stops at the first command that has the field, so for a key shared by several
    // commands the map's order decides.
    for (const auto& entry : m_mapCommands)
    {
        const SQDPCCommand& command = *entry.second;
        for (const auto& spField : command.m_vecFields)
        {
            if (spField->m_strName != strKeyName)
                continue;
            // Reply commands are named by the upper-case letter of their request.
            char szName[32];
            // Device type 1, function 0x0203 and the letter 'p' give "QDPC.01-0203P". The name has
            // 13 characters at these widths and so fits the buffer.
            std::snprintf(szName, sizeof(szName), "QDPC.%02x-%04x%c", command.m_nDeviceType, command.m_nFunction,
                          std::toupper(static_cast<unsigned char>(command.m_cPacketType)));
            strCommandName = szName;
            return VL_OK;
        }
    }
    return VL_E_INVALID_ARG;
}

uint32_t CQDPCBehavior::IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply)
{
    std::string strLetterA;
    std::string strLetterB;
    std::string strFunctionA;
    std::string strFunctionB;
    uint32_t nResult = VL_OK;
    if ((nResult = packetA.GetField(kFieldPacketType, strLetterA)) != VL_OK ||
        (nResult = packetB.GetField(kFieldPacketType, strLetterB)) != VL_OK ||
        (nResult = packetA.GetField(kFieldFunction, strFunctionA)) != VL_OK ||
        (nResult = packetB.GetField(kFieldFunction, strFunctionB)) != VL_OK)
        return nResult;
    // The letters must be the same but for their case, and the case must differ: 'P' and 'p' pair
    // in either order, while two 'P' packets do not. The function must be equal too; the device
    // type is not compared.
    bReply = strLetterA.size() == 1 && strLetterB.size() == 1 && strLetterA != strLetterB &&
             std::tolower(static_cast<unsigned char>(strLetterA[0])) == std::tolower(static_cast<unsigned char>(strLetterB[0])) &&
             strFunctionA == strFunctionB;
    return VL_OK;
}

uint32_t CQDPCBehavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    if (eType == kQDPCSizeLengthPrefixed || eType == kQDPCSizeToEnd)
    {
        // Not widths: these fields start empty.
        strValue.clear();
        return VL_OK;
    }
    if (!IsFixedWidthType(eType))
    {
        CVLLog::Error("%s:%x %x IS'NT SUPPORTED!", "GetInitialValue", VL_E_NOT_SUPPORTED, static_cast<uint32_t>(eType));
        return VL_E_NOT_SUPPORTED;
    }
    try
    {
        // A field of width 4 starts as four zero bytes, so it has its exact width from the
        // beginning.
        strValue.assign(FieldTypeWidth(eType), '\0');
    }
    catch (const std::bad_alloc&)
    {
        return VL_E_OUT_OF_MEMORY;
    }
    return VL_OK;
}

uint32_t CQDPCBehavior::GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue)
{
    std::string strValue;
    const uint32_t nResult = packet.GetField(strName, strValue);
    if (nResult != VL_OK)
        return nResult;
    return BytesToInteger(strValue, nValue, false);
}

uint32_t CQDPCBehavior::SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet)
{
    std::string strBytes;
    IntegerToBytes(nValue, strBytes, false);
    uint32_t nMaxLength = 0;
    bool bExact = false;
    const uint32_t nResult = GetFieldSize(packet, strName, nMaxLength, bExact);
    if (nResult != VL_OK)
        return nResult;
    // This test also protects the padding below: with more bytes than nMaxLength the subtraction
    // there would wrap round.
    if (strBytes.size() > nMaxLength)
        return VL_E_OUT_OF_RANGE;
    // Zeros go in front because the numbers are big-endian: the single byte 05 for an exact width
    // of 2 becomes 00 05. A field that is not exact keeps the short form.
    if (bExact)
        strBytes.insert(0, nMaxLength - strBytes.size(), '\0');
    return packet.SetField(strName, strBytes);
}

uint32_t CQDPCBehavior::GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                     bool& bExact)
{
    int32_t eType = 0;
    uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    // An unreadable header is an error here. A readable one that names no known command is not:
    // the size then comes from the type code alone.
    const SQDPCCommand* pCommand = FindCommand(packet, &nResult);
    if (nResult != VL_OK)
        return nResult;
    // A name without a definition of its own, as an instance name normally is, is also sized by
    // its type code. If other fields determine its size, it gets kQDPCSizeMax as a mere upper
    // limit.
    FieldSize(pCommand != nullptr ? pCommand->m_index.Find(strName) : nullptr, packet, eType, nMaxLength, bExact);
    return VL_OK;
}

uint32_t CQDPCBehavior::AddEmptyField(CPacket& packet, const std::string& strName, const SQDPCField& field,
                                      CFieldData** ppRecord)
{
    if (!IsDecoding(packet))
        return packet.AddField(strName, field.m_nSize, field.m_strTypeName);
    // The initial value of every width a definition can give: zero bytes, or none for the variable sizes.
    static constexpr char s_aZeros[kQDPCSizeMax] = {};
    // The zeros are viewed in one static block, so no string has to be built for each field. Codes
    // that do not fit this case go through GetInitialValue below.
    if (IsFixedWidthType(field.m_nSize) && FieldTypeWidth(field.m_nSize) <= sizeof(s_aZeros))
    {
        const bool bVariable = field.m_nSize == kQDPCSizeLengthPrefixed || field.m_nSize == kQDPCSizeToEnd;
        return packet.AddFieldValue(strName, field.m_nSize, field.m_strTypeName,
                                    std::string_view(s_aZeros, bVariable ? 0 : FieldTypeWidth(field.m_nSize)), ppRecord);
    }
    std::string strInitial;
    const uint32_t nResult = GetInitialValue(field.m_nSize, strInitial);
    if (nResult != VL_OK)
        return nResult;
    return packet.AddFieldValue(strName, field.m_nSize, field.m_strTypeName, strInitial, ppRecord);
}

uint32_t CQDPCBehavior::SetDecodedField(const SQDPCCommand& command, CPacket& packet, const std::string& strName,
                                        std::string_view strValue, const SQDPCNameEntry* pEntry, CFieldData* pRecord)
{
    // Callers that already have the record or the index entry pass them in and save a look-up;
    // null for either means that it is searched by name here.
    if (pRecord == nullptr)
        pRecord = packet.FindFieldRecord(strName);
    if (pRecord == nullptr)
        return VL_E_INVALID_ARG;
    const SQDPCNameEntry& entry = pEntry != nullptr ? *pEntry : command.m_index.Entry(strName);
    uint32_t nMaxLength = 0;
    bool bExact = false;
    FieldSize(entry.m_vecFields.empty() ? nullptr : entry.m_vecFields.front(), packet, pRecord->eType, nMaxLength,
              bExact);
    // Both refusals leave the old value in place, and DecodeField then keeps its position. The two
    // codes tell a value that is too long from one that misses an exact width.
    if (strValue.size() > nMaxLength)
        return VL_E_OUT_OF_RANGE;
    if (bExact && strValue.size() != nMaxLength)
        return VL_E_INVALID_ARG;
    // Most values replace an initial value of their exact width.
    if (pRecord->binValue.size() == strValue.size())
        std::copy(strValue.begin(), strValue.end(), pRecord->binValue.begin());
    else
        pRecord->binValue.assign(strValue.data(), strValue.size());
    // The value is stored before any follow-up runs, because the conditions read it from the
    // packet. The instances are made first, and then the conditions that compare this field are
    // followed.
    if (!entry.m_vecCounted.empty())
    {
        int64_t nCounter = 0;
        // A counter that cannot be read counts as 0, which removes the instances made earlier.
        if (BytesToInteger(pRecord->binValue, nCounter, false) != VL_OK)
            nCounter = 0;
        CountInstances(command, entry, packet, static_cast<uint32_t>(nCounter));
    }
    if (!entry.m_vecDependents.empty())
        FollowConditions(command, entry, packet);
    return VL_OK;
}

void CQDPCBehavior::RemoveCountedInstances(const SQDPCCommand& command, CPacket& packet,
                                           const SQDPCNameEntry& counter) const
{
    for (const SQDPCField* pCounted : counter.m_vecCounted)
    {
        const std::string& strBase = pCounted->FullName();
        // Two rounds are needed because the two kinds of name do not match each other: this one
        // removes "Item1", and the loop below removes "Item1.Name" for each child.
        RemoveNumberedFields(packet, strBase, std::string());
        for (const SQDPCField* pChild : pCounted->m_vecChildren)
            RemoveNumberedFields(packet, strBase, pChild->m_strName);
    }
}

uint32_t CQDPCBehavior::ApplyCounter(CPacket& packet, const std::string& strName, uint32_t nValue)
{
    // Null when the header cannot be read or names no known command; without a command it is not
    // known what this field counts.
    const SQDPCCommand* pCommand = FindCommand(packet);
    if (pCommand == nullptr)
        return VL_E_FAIL;
    return CountInstances(*pCommand, pCommand->m_index.Entry(strName), packet, nValue);
}

uint32_t CQDPCBehavior::CountInstances(const SQDPCCommand& command, const SQDPCNameEntry& counter, CPacket& packet,
                                       uint32_t nValue)
{
    const SQDPCNameEntry::FieldList& vecCounted = counter.m_vecCounted;
    if (vecCounted.empty())
        return VL_OK;
    const SQDPCNameEntry::FieldList& vecChildren = counter.m_vecCountedChildren;

    // The instances are made afresh on each call, so a growing and a shrinking counter take the
    // same way: going from 3 to 1 removes all three and adds the first again, without its former
    // value.
    RemoveCountedInstances(command, packet, counter);
    const uint32_t nInstances = std::min(nValue, kQDPCMaxCountedInstances);
    // The instance number goes along so that a condition on a sibling field looks at the same
    // instance. A condition that cannot be judged counts as not met.
    const auto isPresent = [&](const SQDPCField& field, uint32_t i) {
        bool bPresent = true;
        return field.m_vecDepends.empty() ||
               (EvaluateConditions(field, packet, i, nullptr, bPresent) == VL_OK && bPresent);
    };
    // Same order as in DecodeBody: all members of instance 1 come before those of instance 2. If
    // there are children, they alone get records, as "Item1.Name", and "Item1" gets none.
    for (uint32_t i = 1; i <= nInstances; ++i)
        for (const SQDPCField* pCounted : vecCounted)
        {
            const std::string strInstance = NumberedName(pCounted->FullName(), i);
            if (vecChildren.empty())
            {
                if (isPresent(*pCounted, i))
                    packet.AddFieldValue(strInstance, pCounted->m_nSize, pCounted->m_strTypeName, std::string());
                continue;
            }
            for (const SQDPCField* pChild : vecChildren)
                if (isPresent(*pChild, i))
                    packet.AddFieldValue(strInstance + "." + pChild->m_strName, pChild->m_nSize, pChild->m_strTypeName,
                                         std::string());
        }
    return VL_OK;
}

void CQDPCBehavior::RemoveFailingDependents(const SQDPCCommand& command, CPacket& packet,
                                            const SQDPCNameEntry& name) const
{
    for (const SQDPCField* pField : name.m_vecDependents)
    {
        bool bPresent = true;
        // A field is removed on a clear "absent" only. When its conditions cannot be judged
        // without a request, it stays.
        if (EvaluateConditions(*pField, packet, 0, nullptr, bPresent) == VL_OK && !bPresent &&
            HasField(packet, pField->FullName()))
            packet.RemoveField(pField->FullName(), 0, "", 0);
    }
}

uint32_t CQDPCBehavior::ApplyDependencies(CPacket& packet, const std::string& strName)
{
    const SQDPCCommand* pCommand = FindCommand(packet);
    if (pCommand == nullptr)
        return VL_E_FAIL;
    return FollowConditions(*pCommand, pCommand->m_index.Entry(strName), packet);
}

uint32_t CQDPCBehavior::FollowConditions(const SQDPCCommand& command, const SQDPCNameEntry& name, CPacket& packet)
{
    if (name.m_vecDependents.empty())
        return VL_OK;
    // Removal must come first. Where two definitions share a full name and one fails while the
    // other holds, removing afterwards would take away the record just added.
    RemoveFailingDependents(command, packet, name);
    for (const SQDPCField* spField : name.m_vecDependents)
    {
        const std::string& strFullName = spField->FullName();
        bool bPresent = false;
        // A field that is already there keeps its value; a newly added one starts empty.
        if (HasField(packet, strFullName) ||
            EvaluateConditions(*spField, packet, 0, nullptr, bPresent) != VL_OK || !bPresent)
            continue;
        const uint32_t nResult = packet.AddFieldValue(strFullName, spField->m_nSize, spField->m_strTypeName, std::string());
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t CQDPCBehavior::RemoveFieldsOfVersion(CPacket& packet, char cVersion)
{
    const SQDPCCommand* pCommand = FindCommand(packet);
    if (pCommand == nullptr)
        return VL_E_FAIL;
    for (const auto& spField : pCommand->m_vecFields)
    {
        const std::string& strVersion = spField->m_strVersion;
        if (strVersion.empty())
            continue;
        // A version is one character or a range. "2" fits '2' alone, "2-4" fits '2' to '4', "-4"
        // anything up to '4' and "3-" anything from '3' on. The characters are compared by their
        // codes, and just the first and the last one of the text count.
        const size_t nDash = strVersion.find('-');
        bool bMatch = false;
        if (nDash == std::string::npos)
            bMatch = strVersion[0] == cVersion;
        else
            bMatch = (nDash == 0 || cVersion >= strVersion.front()) &&
                     (nDash == strVersion.size() - 1 || cVersion <= strVersion.back());
        if (!bMatch)
            continue;
        // Works on the numbered records of this field itself, such as "Item1".
        // RemoveCountedInstances below deals instead with the fields that this one counts.
        const auto removeNumbered = [&] { RemoveNumberedFields(packet, spField->FullName(), std::string()); };
        if (nDash == std::string::npos)
        {
            RemoveFailingDependents(*pCommand, packet, pCommand->m_index.Entry(spField->m_strName));
            RemoveCountedInstances(*pCommand, packet, pCommand->m_index.Entry(spField->m_strName));
            removeNumbered();
        }
        else
        {
            removeNumbered();
            RemoveFailingDependents(*pCommand, packet, pCommand->m_index.Entry(spField->m_strName));
            RemoveCountedInstances(*pCommand, packet, pCommand->m_index.Entry(spField->m_strName));
        }
    }
    return VL_OK;
}

bool CQDPCBehavior::HasVersionFields(const CPacket& packet)
{
    const SQDPCCommand* pCommand = FindCommand(packet);
    // Also false when the header cannot be read or names no known command, so a false answer does
    // not prove that the definition has no versions.
    return pCommand != nullptr && pCommand->m_index.m_bHasVersionFields;
}

} // namespace vlq
