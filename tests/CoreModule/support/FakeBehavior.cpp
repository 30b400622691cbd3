// CoreModule tests
// CFakeBehavior: a small table-driven protocol behaviour for the packet, registry and log tests.
#include "support/FakeBehavior.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "PXP_Parser.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"
#include "VLSDK/VLResultCode.h"

namespace vlqtest
{

using namespace vlq;

namespace
{

// A protocol behaviour driven by tables: the definition XML fills a map from command to fields,
// and packets are then built from that map. Settings that tests change at run time sit in a
// process-wide map keyed by registered name, and some methods append to a shared call log.
// Register a name first, then load definitions, as a behaviour without commands cannot build
// packets. This helper returns an empty string for an absent attribute, so callers cannot tell it
// from an empty one.
std::string Attribute(PXP_Parser& parser, const char* szName)
{
    for (int i = 0; i < parser.GetAttributeCount(); ++i)
    {
        if (std::string(parser.GetAttributeName(i)) == szName)
            return parser.GetAttributeValue(i);
    }
    return std::string();
}

class CFakeCreator : public CProtocolBehaviorFactory::Creator
{
public:
    explicit CFakeCreator(const std::string& strName) : m_strName(strName) {}
    IProtocolBehavior* Create() override { return new CFakeBehavior(m_strName); }

private:
    std::string m_strName;
};

} // namespace

// An unknown name gets a default entry on first use. The returned reference stays valid when other
// names are added, because std::map does not move its nodes. Access is not locked.
SFakeConfig& FakeConfig(const std::string& strRegisteredName)
{
    static std::map<std::string, SFakeConfig> s_mapConfigs;
    return s_mapConfigs[strRegisteredName];
}

// One list for all fake behaviours in the process. Nothing here empties it, so a test that
// compares the whole list has to clear it through the reference first.
std::vector<std::string>& FakeCalls()
{
    static std::vector<std::string> s_vecCalls;
    return s_vecCalls;
}

void RegisterFake(const std::string& strRegisteredName, const std::string& strProtocolName)
{
    static std::map<std::string, std::unique_ptr<CFakeCreator>> s_mapCreators;
    // The settings are reset on every call, also for a name that is already registered, so no test
    // inherits those of an earlier one.
    FakeConfig(strRegisteredName) = SFakeConfig();
    FakeConfig(strRegisteredName).strProtocolName = strProtocolName;
    // The factory already has a creator for this name, and that creator needs no change because it
    // carries only the name.
    if (s_mapCreators.count(strRegisteredName) != 0)
        return;
    auto& pCreator = s_mapCreators[strRegisteredName];
    // The static map owns the creator and never erases it, so the raw pointer given to the factory
    // stays valid after this function returns.
    pCreator = std::make_unique<CFakeCreator>(strRegisteredName);
    CProtocolBehaviorFactory::GetInstance().Register(strRegisteredName, pCreator.get());
}

// Only the name is kept. The settings are looked up again on each use, so a change to them also
// reaches behaviours that already exist.
CFakeBehavior::CFakeBehavior(const std::string& strRegisteredName) : m_strRegisteredName(strRegisteredName) {}

uint32_t CFakeBehavior::GetDefaultPort(uint16_t& nPort)
{
    nPort = 4242;
    return VL_OK;
}

uint32_t CFakeBehavior::GetSupportIPv4(bool& bSupport)
{
    bSupport = true;
    return VL_OK;
}

uint32_t CFakeBehavior::GetSupportIPv6(bool& bSupport)
{
    bSupport = false;
    return VL_OK;
}

uint32_t CFakeBehavior::ParseXMLElement(PXP_Parser& parser)
{
    // Counts the elements opened inside the one being read: commands are at depth 1, their fields
    // at depth 2. The end tag that takes it below 0 closes the element itself.
    int nDepth = 0;
    std::string strCommand;
    for (;;)
    {
        switch (parser.Next())
        {
        case PXP_EVENT_ERROR:
            return VL_E_DEFINITION_XML;
        case PXP_EVENT_END_DOCUMENT:
            return VL_E_DEFINITION;
        case PXP_EVENT_START_TAG:
        {
            const std::string strName = parser.GetName();
            ++nDepth;
            // Refuses the whole text at any depth, which gives tests a simple way to make loading
            // fail. Commands read before it stay in the map.
            if (strName == "Reject")
                return VL_E_DEFINITION;
            if (nDepth == 1 && strName == "Command")
            {
                strCommand = Attribute(parser, "name");
                // emplace reports false for a name already in the map, so a repeated command is
                // refused just like one without a name.
                if (strCommand.empty() || !m_mapCommands.emplace(strCommand, FieldList()).second)
                    return VL_E_DEFINITION;
            }
            else if (nDepth == 2 && strName == "Field")
            {
                const std::string strSize = Attribute(parser, "size");
                // A numeric size is used directly as the field type, so size="4" gives type 4.
                // atoi returns 0 for a missing or non-numeric size.
                const int32_t eType = strSize == "var" ? kFakeVariableType : std::atoi(strSize.c_str());
                m_mapCommands[strCommand].emplace_back(Attribute(parser, "name"), eType);
            }
            break;
        }
        case PXP_EVENT_END_TAG:
            if (--nDepth < 0)
                return VL_OK;
            break;
        default:
            break;
        }
    }
}

uint32_t CFakeBehavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t, SecureSNMPContext*)
{
    // The text after the registered name selects the outcome. For a behaviour registered as "A",
    // "A:Reply" builds the fields of the command Reply, "A?7" ends as too short with "7" in Id,
    // and other data gets the configured result.
    const std::string strPrefix = m_strRegisteredName + ":";
    const std::string strShortPrefix = m_strRegisteredName + "?";
    if (strBinary.compare(0, strPrefix.size(), strPrefix) == 0)
    {
        const uint32_t nResult = InitPacket(strBinary.substr(strPrefix.size()), packet);
        // InitPacket reports an unknown command as an invalid argument; for received data that
        // becomes a definition error. Other results pass through.
        return nResult == VL_E_INVALID_ARG ? VL_E_DEFINITION : nResult;
    }
    if (strBinary.compare(0, strShortPrefix.size(), strShortPrefix) == 0)
    {
        // The packet keeps its Id although decoding fails, so the caller can still see which
        // exchange the short data belonged to.
        packet.AddFieldValue("Id", kFakeVariableType, "", strBinary.substr(strShortPrefix.size()));
        return VL_E_DATA_TOO_SHORT;
    }
    const SFakeConfig& config = FakeConfig(m_strRegisteredName);
    // Puts a field into the packet whatever result follows, so a refused decode can leave a partly
    // filled packet.
    if (config.bFieldOnForeignData)
        packet.AddFieldValue("Left", kFakeVariableType, "", "behind");
    return config.nForeignDecodeResult;
}

uint32_t CFakeBehavior::DecodePacketForRequest(const std::string& strBinary, CPacket& packet,
                                               const VLPacketPtr& spRequest, uint32_t, SecureSNMPContext*)
{
    std::string strId;
    // The null test must come first, as the second operand dereferences the request. A request
    // without an Id is refused before the call is logged.
    if (spRequest.isNull() || spRequest->GetField("Id", strId) != VL_OK)
        return VL_E_DATA_TOO_SHORT;
    FakeCalls().push_back("DecodePacketForRequest:" + strBinary);
    // The data itself is only logged. The reply takes its fields from the loaded "Reply" command
    // and its Id from the request, which is what makes IsReplyOf match the two. The definitions
    // must therefore contain that command with an Id field.
    const uint32_t nResult = InitPacket("Reply", packet);
    return nResult != VL_OK ? nResult : packet.SetField("Id", strId);
}

uint32_t CFakeBehavior::GetKeyName(const std::string& strKeyName, std::string& strCommandName)
{
    // The first command holding the field wins. With protocol name "P" and a field of the command
    // Get, the result is "P.Get".
    for (const auto& command : m_mapCommands)
    {
        for (const auto& field : command.second)
        {
            if (field.first == strKeyName)
            {
                strCommandName = FakeConfig(m_strRegisteredName).strProtocolName + "." + command.first;
                return VL_OK;
            }
        }
    }
    return VL_E_DEFINITION;
}

uint32_t CFakeBehavior::GetProtocolName(std::string& strName)
{
    strName = FakeConfig(m_strRegisteredName).strProtocolName;
    return VL_OK;
}

uint32_t CFakeBehavior::InitPacket(const std::string& strCommandName, CPacket& packet)
{
    const auto it = m_mapCommands.find(strCommandName);
    if (it == m_mapCommands.end())
        return VL_E_INVALID_ARG;
    // Fields are added in definition order. A failure ends the loop and leaves the earlier fields
    // in the packet.
    for (const auto& field : it->second)
    {
        const uint32_t nResult = packet.AddField(field.first, field.second, "Bytes");
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t CFakeBehavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t, SecureSNMPContext*)
{
    std::vector<std::string> vecNames;
    packet.EnumFields(vecNames);
    // Like a header length field, "Length" is written while the packet is being encoded.
    if (std::find(vecNames.begin(), vecNames.end(), "Length") != vecNames.end())
    {
        // The sum leaves out the Length field itself: a 4-byte Id and 3 bytes of data give 7. It
        // has to be stored before the loop below reads the values, or the old length would go into
        // the output.
        size_t nLength = 0;
        for (const auto& strName : vecNames)
        {
            std::string strValue;
            packet.GetField(strName, strValue);
            nLength += strName == "Length" ? 0 : strValue.size();
        }
        const uint32_t nResult = packet.setField("Length", static_cast<uint32_t>(nLength));
        if (nResult != VL_OK)
            return nResult;
    }
    std::string strOut;
    // Values are joined without separators, in the order EnumFields gives the names.
    for (const auto& strName : vecNames)
    {
        std::string strValue;
        packet.GetField(strName, strValue);
        strOut += strValue;
    }
    strBinary = strOut;
    return VL_OK;
}

uint32_t CFakeBehavior::IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply)
{
    std::string strA;
    std::string strB;
    // The two failures differ: a missing Id in packetA returns the packet's own result, one in
    // packetB an invalid argument. Only the identifiers are compared, so two packets of the same
    // command can match as well.
    const uint32_t nResult = packetA.GetField("Id", strA);
    if (nResult != VL_OK)
        return nResult;
    if (packetB.GetField("Id", strB) != VL_OK)
        return VL_E_INVALID_ARG;
    bReply = strA == strB;
    return VL_OK;
}

uint32_t CFakeBehavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    if (eType == kFakeVariableType)
    {
        strValue.clear();
        return VL_OK;
    }
    // A type that is neither the variable one nor of fixed width is refused, so FieldTypeWidth is
    // asked only about types that have a width.
    if (!IsFixedWidthType(eType))
        return VL_E_NOT_SUPPORTED;
    strValue.assign(FieldTypeWidth(eType), '\0');
    return VL_OK;
}

uint32_t CFakeBehavior::GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue)
{
    std::string strValue;
    const uint32_t nResult = packet.GetField(strName, strValue);
    if (nResult != VL_OK)
        return nResult;
    return BytesToInteger(strValue, nValue, FakeConfig(m_strRegisteredName).bSignedNumbers);
}

uint32_t CFakeBehavior::SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet)
{
    std::string strBytes;
    IntegerToBytes(nValue, strBytes, FakeConfig(m_strRegisteredName).bSignedNumbers);
    uint32_t nMax = 0;
    bool bExact = false;
    const uint32_t nResult = GetFieldSize(packet, strName, nMax, bExact);
    if (nResult != VL_OK)
        return nResult;
    // Also guards the subtraction below, which would wrap if the bytes were longer than the field.
    if (strBytes.size() > nMax)
        return VL_E_OUT_OF_RANGE;
    // Padding in front repeats the sign so that the value survives: FE for -2 becomes FF FF FF FE
    // in a 4-byte field, while a positive 05 becomes 00 00 00 05.
    if (bExact)
        strBytes.insert(0, nMax - strBytes.size(), nValue < 0 ? '\xFF' : '\0');
    return packet.SetField(strName, strBytes);
}

uint32_t CFakeBehavior::GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                     bool& bExact)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    bExact = IsFixedWidthType(eType);
    // For a fixed type this is the exact length, otherwise only an upper limit; bExact tells the
    // caller which.
    nMaxLength = bExact ? FieldTypeWidth(eType) : kFakeVariableMax;
    return VL_OK;
}

uint32_t CFakeBehavior::SplitVariableBindings(const CPacket&, std::vector<uint32_t>& vecCounts, uint32_t nReserve)
{
    // Answers with a single group whose count is nReserve, without looking at the packet.
    vecCounts.assign(1, nReserve);
    return VL_OK;
}

// This method and the two after it only log their call and succeed; the packet stays unchanged. A
// counter "N" set to 3 is logged as "ApplyCounter:N:3".
uint32_t CFakeBehavior::ApplyCounter(CPacket&, const std::string& strName, uint32_t nValue)
{
    FakeCalls().push_back("ApplyCounter:" + strName + ":" + std::to_string(nValue));
    return VL_OK;
}

uint32_t CFakeBehavior::ApplyDependencies(CPacket&, const std::string& strName)
{
    FakeCalls().push_back("ApplyDependencies:" + strName);
    return VL_OK;
}

uint32_t CFakeBehavior::RemoveFieldsOfVersion(CPacket&, char cVersion)
{
    FakeCalls().push_back(std::string("RemoveFieldsOfVersion:") + cVersion);
    return VL_OK;
}

bool CFakeBehavior::HasVersionFields(const CPacket&)
{
    // True for every packet, whatever fields it has.
    return true;
}

} // namespace vlqtest
