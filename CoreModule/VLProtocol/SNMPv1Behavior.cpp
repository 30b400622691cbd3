// CoreModule - core communication library
// CSNMPv1Behavior: SNMP version 1 over UDP: request definitions, BER coding, reply matching, binding splits.
#include "VLProtocol/SNMPv1Behavior.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "PXP_Parser.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFieldList.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Turns XML definitions of SNMP version 1 requests into packets, and packets into BER messages and
// back. Parsing fills a map of requests and a map of OID aliases; InitPacket lays out a packet
// from a named request, EncodePacket writes it, and DecodePacket rebuilds a packet from received
// bytes. IsReplyOf then pairs a request with its response by PDU type and request-id. Field order
// carries meaning throughout: the six message fields come first, and each field after
// "error-index" is a variable binding whose field name is its OID.
constexpr uint16_t kSNMPDefaultPort = 161;
constexpr const char* kSNMPProtocolName = "SNMPv1";
constexpr const char* kSNMPTypeName = "UNKNOWN";
// On the wire the PDU type sits in the low bits of its tag: encoding joins it to this base and
// decoding subtracts the base again, so tag A2 is type 2.
constexpr unsigned char kSNMPPduTagBase = 0xA0;
constexpr unsigned char kSNMPPduTagLast = 0xA3;
constexpr unsigned char kSNMPPduTagTrap = 0xA4;
// Limits what the stored PDU type can put into the tag to the low five bits, so the A0 class bits
// stay as they are.
constexpr unsigned char kSNMPPduTypeMask = 0x1F;
// Up to 127 a request-id fits in one BER content byte; 128 would need a 00 in front to stay
// positive.
constexpr int64_t kSNMPRequestIdLast = 127;
// Bytes that SplitVariableBindings may fill with bindings in one message. Only the bindings are
// added up against it; the caller's reserve is taken off for anything else.
constexpr uint32_t kSNMPMessageBudget = 1300;
constexpr uint32_t kSNMPIpAddressSize = 4;
// An unsigned 32-bit value takes up to five content bytes: a 00 in front of a set top bit.
constexpr uint32_t kSNMPUnsigned32MaxSize = 5;
constexpr uint32_t kSNMPNoSizeLimit = 0xFFFFFFFFu;
constexpr int64_t kSNMPUnsigned32Max = 0xFFFFFFFFll;
// A field type has 8 in its top four bits and the BER tag in its low byte. A received tag 41
// therefore becomes type 80000041, and TagOfType gets 41 back from it.
constexpr uint32_t kSNMPKindMask = 0xF0000000u;
constexpr uint32_t kSNMPKind = 0x80000000u;

const char* const kFieldVersion = "version";
const char* const kFieldCommunity = "community";
const char* const kFieldPduType = "PDU Type";
const char* const kFieldRequestId = "request-id";
const char* const kFieldErrorStatus = "error-status";
const char* const kFieldErrorIndex = "error-index";

// The request-id of the next request, shared by every instance; 0..127, then 0 again.
std::atomic<int64_t> g_nSNMPRequestId{0};

struct STypeName
{
    const char* m_szName;
    int32_t m_eType;
};
// Names match exactly, including case. The integer alias type has no entry, so a definition cannot
// select it by name.
constexpr STypeName kTypeNames[] = {
    {"INTEGER", kSNMPTypeInteger},     {"OCTET STRING", kSNMPTypeOctetString},
    {"OBJECT IDENTIFIER", kSNMPTypeObjectIdentifier}, {"IpAddress", kSNMPTypeIpAddress},
    {"Counter", kSNMPTypeCounter},     {"Gauge", kSNMPTypeGauge},
    {"TimeTicks", kSNMPTypeTimeTicks}, {"Opaque", kSNMPTypeOpaque},
};

// These types hold whole numbers from 0 to 4294967295. The size rule, the range checks and the
// choice between signed and unsigned reading all depend on this test.
bool IsUnsigned32Type(int32_t eType)
{
    return eType == kSNMPTypeCounter || eType == kSNMPTypeGauge || eType == kSNMPTypeTimeTicks;
}

// The types that GetNumericField and SetNumericField accept. Others are refused even if their
// bytes could be read as a number.
bool IsIntegerCompatible(int32_t eType)
{
    return eType == kSNMPTypeIntegerAlias || eType == kSNMPTypeInteger || IsUnsigned32Type(eType);
}

// The alias is written with the plain INTEGER tag; for the other types the low byte of the type is
// the tag itself.
unsigned char TagOfType(int32_t eType)
{
    return eType == kSNMPTypeIntegerAlias ? kBERTagInteger : static_cast<unsigned char>(eType & 0xFF);
}

// One BER element to write: its tag and content (a field's value where it is, or its own bytes).
struct SElement
{
    SElement() = default;
    // Copying is ruled out because svContent may point into strOwn of the same element; a copied
    // view would still point at the source's bytes.
    SElement(const SElement&) = delete;
    SElement& operator=(const SElement&) = delete;

    unsigned char cTag = 0;
    // Does not own its bytes: they belong either to the packet's record or to strOwn, and must
    // stay unchanged until AppendTo has run.
    std::string_view svContent;
    std::string strOwn;

    // Includes tag and length bytes as well as content. Enclosing headers are computed from this
    // sum, so it must match exactly what AppendTo writes.
    size_t Size() const { return BERElementSize(svContent.size()); }
    void AppendTo(std::string& strOut) const
    {
        AppendBERHeader(strOut, cTag, svContent.size());
        strOut.append(svContent);
    }
};

// The element of a field of that type and value as it goes on the wire (an OID as BER content).
// strValue must stay while the element is used.
uint32_t FieldElement(int32_t eType, const std::string& strValue, SElement& element)
{
    element.cTag = TagOfType(eType);
    // An OID is kept in its field as dotted text and has to be coded first. The other types
    // already hold their wire content, so a view is enough and no copy is made.
    if (eType != kSNMPTypeObjectIdentifier)
    {
        element.svContent = strValue;
        return VL_OK;
    }
    std::string strContent;
    const uint32_t nResult = EncodeOID(strValue, strContent);
    element.strOwn.swap(strContent);
    // Taken only after the swap, since a view made earlier could point at bytes that strOwn no
    // longer holds.
    element.svContent = element.strOwn;
    return nResult;
}

// The variable binding of a field of that name, type and value; bNull puts a NULL in place of the
// value.
uint32_t BindingElements(const std::string& strName, int32_t eType, const std::string& strValue, bool bNull,
                         SElement& oid, SElement& value)
{
    // Both elements are expected to be fresh: the NULL case below relies on value still having
    // empty content.
    oid.cTag = kBERTagObjectIdentifier;
    uint32_t nResult = EncodeOID(strName, oid.strOwn);
    oid.svContent = oid.strOwn;
    // A bad OID is reported before the value is looked at. With bNull set, eType and strValue are
    // not used, so a caller may pass 0 and an empty string for them.
    if (nResult != VL_OK || !bNull)
        return nResult != VL_OK ? nResult : FieldElement(eType, strValue, value);
    // Only the tag is set; the content stays empty, which gives the two bytes 05 00.
    value.cTag = kBERTagNull;
    return VL_OK;
}

// The whole binding with its own sequence header: an OID element of 10 bytes and a NULL of 2 make
// 12 bytes of content and 14 in all.
size_t BindingSize(const SElement& oid, const SElement& value) { return BERElementSize(oid.Size() + value.Size()); }

// The length rule of a value of that type: exactly nMaxLength bytes when bExact, else at most.
void SizeRule(int32_t eType, uint32_t& nMaxLength, bool& bExact)
{
    // IpAddress is the one type with a fixed length; for the others the length is an upper limit.
    bExact = eType == kSNMPTypeIpAddress;
    if (bExact)
        nMaxLength = kSNMPIpAddressSize;
    else if (IsUnsigned32Type(eType))
        nMaxLength = kSNMPUnsigned32MaxSize;
    else
        nMaxLength = kSNMPNoSizeLimit;
}

// The names of the variable bindings: every field after "error-index".
uint32_t BindingNames(const CPacket& packet, std::vector<std::string>& vecBindings)
{
    std::vector<std::string> vecNames;
    const uint32_t nResult = packet.EnumFields(vecNames);
    if (nResult != VL_OK)
        return nResult;
    // A packet without "error-index" gives an empty list and VL_OK, not an error.
    const auto it = std::find(vecNames.begin(), vecNames.end(), kFieldErrorIndex);
    vecBindings.assign(it == vecNames.end() ? vecNames.end() : it + 1, vecNames.end());
    return VL_OK;
}

} // namespace

// Leaves eType as it was when the name is unknown, so callers must check the result.
bool CSNMPv1Behavior::TypeFromName(const std::string& strName, int32_t& eType)
{
    for (const STypeName& entry : kTypeNames)
        if (strName == entry.m_szName)
        {
            eType = entry.m_eType;
            return true;
        }
    return false;
}

CSNMPv1Behavior::CSNMPv1Behavior() : TProtocolBehaviorBase(kSNMPProtocolName, kSNMPDefaultPort, true) {}

uint32_t CSNMPv1Behavior::ParseXMLElement(PXP_Parser& parser)
{
    // The request that Object elements add to. It is null until a RequestPDU has been read, and
    // again after the second callback runs for depth 1; while it is null an Object is refused.
    RequestPDUDef* pCurrent = nullptr;
    return ReadDefinitionElement(
        parser,
        [&](const std::string& strName, int nDepth) -> uint32_t {
            if (nDepth == 1 && strName == "RequestPDU")
                return parsePDUElement(parser, pCurrent);
            if (nDepth == 1 && strName == "OIDAlias")
                return parseAliasElement(parser);
            if (nDepth == 2 && strName == "Object" && pCurrent != nullptr)
                return parseObjectElement(parser, *pCurrent);
            // Reached for a known element name at the wrong depth as well as for an unknown name.
            return VL_E_DEFINITION;
        },
        [&](int nDepth) {
            if (nDepth == 1)
                pCurrent = nullptr;
        });
}

uint32_t CSNMPv1Behavior::parsePDUElement(PXP_Parser& parser, RequestPDUDef*& pCurrent)
{
    std::string strName;
    // Collected in a local copy and put into the map only after every check has passed, so a
    // refused element leaves no half-filled request behind.
    RequestPDUDef request;
    bool bHasType = false;
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        uint32_t nType = 0;
        if (strAttr == "name")
            strName = strValue;
        else if (strAttr == "community")
            request.m_strCommunity = strValue;  // always taken: the secret never reaches a refusal's log line
        else if (strAttr == "type" && ParseDefinitionNumber(strValue, 10, kSNMPPduSetRequest, nType) &&
                 nType != kSNMPPduGetResponse)
        {
            // Only a number within the given limit other than the GetResponse type gets here,
            // because a response cannot be defined as a request. Any other type text ends in the
            // refusal below, as an unknown attribute does.
            request.m_nPduType = nType;
            bHasType = true;
        }
        else
            return false;
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parsePDUElement", accept);
    if (nResult != VL_OK)
        return nResult;
    // Checked in this order, stopping at the first failure. An empty name or community counts as
    // missing.
    if (!RequireAttribute(!strName.empty(), "parsePDUElement", "NO NAME COMMAND!") ||
        !RequireAttribute(bHasType, "parsePDUElement", "NO TYPE COMMAND!") ||
        !RequireAttribute(!request.m_strCommunity.empty(), "parsePDUElement", "NO COMMUNITY COMMAND!"))
        return VL_E_DEFINITION;
    // A repeated name adds its objects to the earlier definition, which keeps its type and community.
    pCurrent = &m_mapRequestPDUs.emplace(strName, std::move(request)).first->second;
    return VL_OK;
}

uint32_t CSNMPv1Behavior::parseObjectElement(PXP_Parser& parser, RequestPDUDef& request)
{
    std::string strOID;
    int32_t eType = 0;
    bool bHasType = false;
    // The OID is parsed only to check its form: the arcs are dropped and the text is kept as
    // written. An unknown type name is accepted here but leaves bHasType false, so it is refused
    // after the loop as a missing type.
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        std::vector<uint32_t> vecArcs;
        if (strAttr == "oid" && ParseOIDText(strValue, vecArcs))
            strOID = strValue;
        else if (strAttr == "type")
            bHasType = TypeFromName(strValue, eType);
        else
            return false;
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parseObjectElement", accept);
    if (nResult != VL_OK)
        return nResult;
    if (!RequireAttribute(!strOID.empty(), "parseObjectElement", "NO OID OBJECT!") ||
        !RequireAttribute(bHasType, "parseObjectElement", "NO TYPE OBJECT!"))
        return VL_E_DEFINITION;
    // An OID may appear once per request, also when a repeated RequestPDU name adds to an earlier
    // definition.
    if (!request.m_mapOIDTypes.emplace(strOID, eType).second)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "parseObjectElement", VL_E_DEFINITION, strOID);
        return VL_E_DEFINITION;
    }
    // The vector keeps the order of the definition, which becomes the order of the bindings; the
    // map only answers the type. Both must hold the same OIDs, because InitPacket looks types up
    // with at(), which throws for an absent key.
    request.m_vecOIDs.push_back(strOID);
    return VL_OK;
}

uint32_t CSNMPv1Behavior::parseAliasElement(PXP_Parser& parser)
{
    std::string strOID;
    std::string strAlias;
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        std::vector<uint32_t> vecArcs;
        if (strAttr == "oid" && ParseOIDText(strValue, vecArcs))
            strOID = strValue;
        else if (strAttr == "alias")
            strAlias = strValue;
        else
            return false;
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parseAliasElement", accept);
    if (nResult != VL_OK)
        return nResult;
    if (!RequireAttribute(!strOID.empty(), "parseAliasElement", "NO OID ALIAS!") ||
        !RequireAttribute(!strAlias.empty(), "parseAliasElement", "NO ALIAS ALIAS!"))
        return VL_E_DEFINITION;
    // The alias is the key, so several aliases may stand for one OID, but a second definition of
    // one alias is an error even if it names the same OID.
    if (!m_mapOIDAliases.emplace(strAlias, strOID).second)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "parseAliasElement", VL_E_DEFINITION, strAlias);
        return VL_E_DEFINITION;
    }
    return VL_OK;
}

// Adds all six fields before it sets any value, with "error-index" last so that fields added later
// count as bindings. The community is set on its own because the number setter handles only
// integer types.
uint32_t CSNMPv1Behavior::SetMessageFields(CPacket& packet, int64_t nPduType, const std::string& strCommunity,
                                           int64_t nRequestId, int64_t nErrorStatus, int64_t nErrorIndex)
{
    uint32_t nResult = AddFields(packet,
                                 {{kFieldVersion, kSNMPTypeInteger}, {kFieldCommunity, kSNMPTypeOctetString},
                                  {kFieldPduType, kSNMPTypeInteger}, {kFieldRequestId, kSNMPTypeInteger},
                                  {kFieldErrorStatus, kSNMPTypeInteger}, {kFieldErrorIndex, kSNMPTypeInteger}},
                                 kSNMPTypeName);
    if (nResult == VL_OK)
        nResult = SetNumberFields(packet, {{kFieldVersion, 0}, {kFieldPduType, nPduType}, {kFieldRequestId, nRequestId},
                                           {kFieldErrorStatus, nErrorStatus}, {kFieldErrorIndex, nErrorIndex}});
    if (nResult != VL_OK)
        return nResult;
    return packet.SetField(kFieldCommunity, strCommunity);
}

// Gives a decoded packet the same fields in the same order as SetMessageFields, but adds each one
// together with its value. aHeader holds request-id, error-status and error-index, in wire order.
// A change to the field list has to be made in both methods.
uint32_t CSNMPv1Behavior::AddDecodedMessageFields(CPacket& packet, int64_t nPduType, const std::string& strCommunity,
                                                  const int64_t (&aHeader)[3])
{
    // The values as SetMessageFields stores them: the numbers as the integer setter codes them.
    const struct
    {
        const char* szName;
        int32_t eType;
        int64_t nNumber;
    } aFields[] = {{kFieldVersion, kSNMPTypeInteger, 0},           {kFieldCommunity, kSNMPTypeOctetString, 0},
                   {kFieldPduType, kSNMPTypeInteger, nPduType},    {kFieldRequestId, kSNMPTypeInteger, aHeader[0]},
                   {kFieldErrorStatus, kSNMPTypeInteger, aHeader[1]}, {kFieldErrorIndex, kSNMPTypeInteger, aHeader[2]}};
    // If the packet already has one of these names, the separate add and set steps take over, so
    // that the clash is answered as it is there. Nothing has been added yet at this point.
    for (const auto& field : aFields)
        if (packet.FieldTable().Find(field.szName) != nullptr)
            return SetMessageFields(packet, nPduType, strCommunity, aHeader[0], aHeader[1], aHeader[2]);
    const std::string strTypeName(kSNMPTypeName);
    for (const auto& field : aFields)
    {
        // Name and value are made once and moved into the record.
        std::string strBytes;
        // The number listed for the community is only a placeholder; its value comes from
        // strCommunity.
        if (field.eType == kSNMPTypeOctetString)
            strBytes = strCommunity;
        else
            IntegerToBytes(field.nNumber, strBytes, true);
        const uint32_t nResult =
            packet.AddFieldValue(std::string(field.szName), field.eType, strTypeName, std::move(strBytes));
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t CSNMPv1Behavior::InitPacket(const std::string& strCommandName, CPacket& packet)
{
    const auto it = m_mapRequestPDUs.find(strCommandName);
    if (it == m_mapRequestPDUs.end())
    {
        CVLLog::Error("%s:%x %s NOT EXISTS!", "InitPacket", VL_E_INVALID_ARG, strCommandName);
        return VL_E_INVALID_ARG;
    }
    const RequestPDUDef& request = it->second;
    const int64_t nRequestId = g_nSNMPRequestId.load();
    uint32_t nResult = SetMessageFields(packet, request.m_nPduType, request.m_strCommunity, nRequestId, 0, 0);
    if (nResult != VL_OK)
        return nResult;
    g_nSNMPRequestId.store(nRequestId + 1 > kSNMPRequestIdLast ? 0 : nRequestId + 1);
    // The bindings go in after the message fields, as encoding expects. They get no value here:
    // the caller sets values where the PDU type needs them. If one cannot be added, the fields
    // before it stay in the packet.
    for (const std::string& strOID : request.m_vecOIDs)
    {
        nResult = packet.AddField(strOID, request.m_mapOIDTypes.at(strOID), kSNMPTypeName);
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t CSNMPv1Behavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                                       SecureSNMPContext* /*pContext*/)
{
    // Cleared first, and written to only after every element has been read and checked, so a
    // failed call leaves it empty.
    strBinary.clear();
    int64_t nPduType = 0;
    uint32_t nResult = GetNumericField(packet, kFieldPduType, nPduType);
    if (nResult != VL_OK)
        return nResult;
    // The packet is read under its read lock (ToBinary's): its records are read where they are,
    // in their order, with no look-up or copy per field. The variable bindings are the fields
    // after "error-index".
    const std::vector<CPacketFieldTable::SEntry>& entries = packet.FieldTable().Entries();
    auto itBinding = std::find_if(entries.begin(), entries.end(), [](const CPacketFieldTable::SEntry& entry) {
        return entry.m_strName == kFieldErrorIndex;
    });
    // Steps past "error-index" itself. When that field is missing, the iterator stays at the end
    // and there are no bindings; the look-up of the message fields further down then reports the
    // error.
    itBinding = itBinding == entries.end() ? entries.end() : itBinding + 1;
    const size_t nBindings = static_cast<size_t>(entries.end() - itBinding);

    // Every element is read first, in the order the message nests them (so the first error is the
    // same); with all lengths known the message is then written once, into a buffer of its size.
    const bool bNull = nPduType == kSNMPPduGetNextRequest ||
                       (nPduType == kSNMPPduGetRequest && nSecurityMode != kSNMPValueModeWithValues);
    // Made at full size at once, since elements can be neither copied nor moved and the vector
    // could not grow. Binding i uses slot 2i for its OID and 2i+1 for its value, so three bindings
    // take six slots.
    std::vector<SElement> vecElements(nBindings * 2);
    size_t nList = 0;
    for (size_t i = 0; i < nBindings; ++i)
    {
        const CPacketFieldTable::SEntry& entry = itBinding[static_cast<std::ptrdiff_t>(i)];
        SElement& oid = vecElements[2 * i];
        SElement& value = vecElements[2 * i + 1];
        // With bNull the stored value is not read at all. That holds for GetNextRequest in every
        // mode and for GetRequest unless the mode is kSNMPValueModeWithValues; other PDU types
        // send their values.
        if ((nResult = BindingElements(entry.m_strName, entry.m_data.eType, entry.m_data.binValue, bNull, oid,
                                       value)) != VL_OK)
            return nResult;
        nList += BindingSize(oid, value);
    }
    // Logged but not refused: the message is still written, with an empty binding list.
    if (nBindings == 0)
        CVLLog::Error("%s:%x NO VARIABLE-BINDINGS!", "EncodePacket", VL_OK);

    // The PDU's three fields, then the message's two.
    static const std::string s_aFieldNames[] = {kFieldRequestId, kFieldErrorStatus, kFieldErrorIndex, kFieldVersion,
                                                kFieldCommunity};
    // Slots 0 to 2 belong inside the PDU, slots 3 and 4 to the message around it. They are read in
    // slot order, but 3 and 4 are written first.
    SElement aFields[5];
    for (size_t i = 0; i < 5; ++i)
    {
        const CFieldData* pField = packet.FieldTable().Find(s_aFieldNames[i]);
        if (pField == nullptr)
        {
            // The error (and the log line) of reading a missing field.
            int32_t eType = 0;
            return packet.GetFieldType(s_aFieldNames[i], eType);
        }
        if ((nResult = FieldElement(pField->eType, pField->binValue, aFields[i])) != VL_OK)
            return nResult;
    }
    // Lengths are added from the inside out. With one-byte numbers, the community "public" and one
    // NULL binding whose OID takes 8 content bytes: the binding is 14 bytes, the list element 16,
    // nPdu 9 + 16 = 25, nMessage 3 + 8 + 27 = 38, and the whole message 40.
    const size_t nPdu = aFields[0].Size() + aFields[1].Size() + aFields[2].Size() + BERElementSize(nList);
    const size_t nMessage = aFields[3].Size() + aFields[4].Size() + BERElementSize(nPdu);

    strBinary.reserve(BERElementSize(nMessage));
    AppendBERHeader(strBinary, kBERTagSequence, nMessage);
    aFields[3].AppendTo(strBinary);
    aFields[4].AppendTo(strBinary);
    // Type 1 gives tag A1. The length must be nPdu, which already contains the header of the
    // binding list written below.
    AppendBERHeader(strBinary, static_cast<unsigned char>(kSNMPPduTagBase | (nPduType & kSNMPPduTypeMask)), nPdu);
    for (size_t i = 0; i < 3; ++i)
        aFields[i].AppendTo(strBinary);
    AppendBERHeader(strBinary, kBERTagSequence, nList);
    // Same slots and same order as in the sizing loop, so the bytes written add up to nList.
    for (size_t i = 0; i < nBindings; ++i)
    {
        const SElement& oid = vecElements[2 * i];
        const SElement& value = vecElements[2 * i + 1];
        AppendBERHeader(strBinary, kBERTagSequence, oid.Size() + value.Size());
        oid.AppendTo(strBinary);
        value.AppendTo(strBinary);
    }
    return VL_OK;
}

uint32_t CSNMPv1Behavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t /*nSecurityMode*/,
                                       SecureSNMPContext* /*pContext*/)
{
    if (strBinary.empty())
        return VL_E_DATA_TOO_SHORT;
    // Tested before the length is read, so data that cannot be a message is refused as invalid
    // even when only one byte has arrived.
    if (static_cast<unsigned char>(strBinary[0]) != kBERTagSequence)
        return VL_E_INVALID_ARG;
    CBERReader outer(strBinary, 0, strBinary.size());
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    uint32_t nResult = outer.ReadHeader(cTag, nLength);
    if (nResult != VL_OK)
        return nResult;
    // Compared as a 64-bit number before the cast to size_t below, so a huge length cannot be cut
    // down to a small one. Bytes after the message are not looked at.
    if (nLength > outer.Remaining())
        return VL_E_DATA_TOO_SHORT;
    // Only an incomplete message is "too short"; a fault inside a complete one is malformed content.
    nResult = DecodeContent(strBinary, outer.Position(), outer.Position() + static_cast<size_t>(nLength), packet);
    return nResult == VL_E_DATA_TOO_SHORT ? VL_E_INVALID_ARG : nResult;
}

// Reads the content of the outer sequence, from nBegin up to nEnd. Fields go into the packet as
// they are decoded, so on failure the packet may hold part of the message.
uint32_t CSNMPv1Behavior::DecodeContent(const std::string& strBinary, size_t nBegin, size_t nEnd, CPacket& packet)
{
    CBERReader reader(strBinary, nBegin, nEnd);
    // Contents that are only read (numbers, identifiers) are seen in place.
    std::string_view strContent;
    int64_t nVersion = 0;
    uint32_t nResult = reader.ReadElementView(kBERTagInteger, strContent);
    if (nResult == VL_OK)
        nResult = BytesToInteger(strContent, nVersion, true);
    if (nResult != VL_OK)
        return nResult;
    // Version 1 of the protocol is coded as 0 on the wire; other versions are refused here.
    if (nVersion != 0)
        return VL_E_INVALID_ARG;
    std::string strCommunity;
    if ((nResult = reader.ReadElement(kBERTagOctetString, strCommunity)) != VL_OK)
        return nResult;

    unsigned char cPduTag = 0;
    if (!reader.PeekTag(cPduTag))
        return VL_E_DATA_TOO_SHORT;
    // Must come before the range test: A4 lies just past the accepted tags A0 to A3 and would
    // otherwise be reported as invalid instead of not supported.
    if (cPduTag == kSNMPPduTagTrap)
        return VL_E_NOT_SUPPORTED;
    if (cPduTag < kSNMPPduTagBase || cPduTag > kSNMPPduTagLast)
        return VL_E_INVALID_ARG;
    uint64_t nLength = 0;
    if ((nResult = reader.ReadHeader(cPduTag, nLength)) != VL_OK)
        return nResult;
    if (nLength > reader.Remaining())
        return VL_E_DATA_TOO_SHORT;
    // The PDU, the list and each binding get a reader limited to their own bytes, so an inner
    // element cannot be read from the bytes that follow its container.
    CBERReader pdu(strBinary, reader.Position(), reader.Position() + static_cast<size_t>(nLength));

    int64_t aHeader[3] = {0, 0, 0};
    // Request-id, error-status and error-index, the order that AddDecodedMessageFields expects.
    for (int64_t& nValue : aHeader)
    {
        if ((nResult = pdu.ReadElementView(kBERTagInteger, strContent)) != VL_OK ||
            (nResult = BytesToInteger(strContent, nValue, true)) != VL_OK)
            return nResult;
    }
    // Added only after all three numbers have been read, and before any binding, so that the
    // bindings end up behind "error-index".
    nResult = AddDecodedMessageFields(packet, cPduTag - kSNMPPduTagBase, strCommunity, aHeader);
    if (nResult != VL_OK)
        return nResult;

    unsigned char cListTag = 0;
    if (!pdu.PeekTag(cListTag))
        return VL_E_DATA_TOO_SHORT;
    if (cListTag != kBERTagSequence)
        return VL_E_INVALID_ARG;
    if ((nResult = pdu.ReadHeader(cListTag, nLength)) != VL_OK)
        return nResult;
    if (nLength > pdu.Remaining())
        return VL_E_INVALID_ARG;
    CBERReader list(strBinary, pdu.Position(), pdu.Position() + static_cast<size_t>(nLength));
    const std::string strTypeName(kSNMPTypeName);
    // An empty list is valid and gives a packet with no bindings.
    while (!list.AtEnd())
    {
        unsigned char cBindingTag = 0;
        list.PeekTag(cBindingTag);
        if (cBindingTag != kBERTagSequence)
            return VL_E_INVALID_ARG;
        if ((nResult = list.ReadHeader(cBindingTag, nLength)) != VL_OK)
            return nResult;
        if (nLength > list.Remaining())
            return VL_E_DATA_TOO_SHORT;
        // Worked out before TakeView moves the list's position past this binding.
        const size_t nBindingEnd = list.Position() + static_cast<size_t>(nLength);
        CBERReader binding(strBinary, list.Position(), nBindingEnd);
        // Moves the list on to the next binding now, so the next turn does not depend on how much
        // of this one its own reader uses.
        list.TakeView(nLength);

        std::string strOID;
        if ((nResult = binding.ReadElementView(kBERTagObjectIdentifier, strContent)) != VL_OK ||
            (nResult = DecodeOID(strContent, strOID)) != VL_OK)
            return nResult == VL_E_DATA_TOO_SHORT ? VL_E_INVALID_ARG : nResult;
        unsigned char cValueTag = 0;
        uint64_t nValueLength = 0;
        if ((nResult = binding.ReadHeader(cValueTag, nValueLength)) != VL_OK)
            return nResult == VL_E_DATA_TOO_SHORT ? VL_E_INVALID_ARG : nResult;
        std::string strValue = binding.Take(nValueLength);
        int32_t eType = static_cast<int32_t>(kSNMPKind | cValueTag);
        // An OID value is stored as dotted text, the form that FieldElement codes again when the
        // packet is encoded.
        if (cValueTag == kBERTagObjectIdentifier)
        {
            std::string strText;
            if ((nResult = DecodeOID(strValue, strText)) != VL_OK)
                return nResult;
            strValue.swap(strText);
        }
        else if (IsUnsigned32Type(eType))
        {
            // Counter, Gauge and TimeTicks hold unsigned 32-bit values.
            int64_t nValue = 0;
            // Read as unsigned, so FF FF FF FF and 00 FF FF FF FF both count as 4294967295. The
            // number only serves the range check; the field keeps the bytes as received.
            if (BytesToInteger(strValue, nValue, false) != VL_OK || nValue > kSNMPUnsigned32Max)
                return VL_E_OUT_OF_RANGE;
        }
        // The field as AddField and then SetField make it, in one step: a value of a size its type
        // refuses leaves the field added with its initial (empty) value.
        uint32_t nMaxLength = 0;
        bool bExact = false;
        SizeRule(eType, nMaxLength, bExact);
        // Too long is reported differently from too short: an IpAddress of 5 bytes is out of
        // range, one of 3 bytes is an invalid argument.
        const uint32_t nSize = strValue.size() > nMaxLength                   ? VL_E_OUT_OF_RANGE
                               : bExact && strValue.size() != nMaxLength ? VL_E_INVALID_ARG
                                                                              : VL_OK;
        if ((nResult = packet.AddFieldValue(std::move(strOID), eType, strTypeName,
                                            nSize == VL_OK ? std::move(strValue) : std::string())) != VL_OK)
            return nResult;
        // Ends decoding at the refused value; the bindings after it are not read.
        if (nSize != VL_OK)
            return nSize;
    }
    return VL_OK;
}

// A request name gives the protocol name, a dot and the name; an alias gives just its OID. If both
// exist under one spelling, the request wins. strCommandName is left alone when neither is found.
uint32_t CSNMPv1Behavior::GetKeyName(const std::string& strKeyName, std::string& strCommandName)
{
    if (m_mapRequestPDUs.count(strKeyName) != 0)
    {
        strCommandName = std::string(kSNMPProtocolName) + "." + strKeyName;
        return VL_OK;
    }
    const auto it = m_mapOIDAliases.find(strKeyName);
    if (it == m_mapOIDAliases.end())
        return VL_E_INVALID_ARG;
    strCommandName = it->second;
    return VL_OK;
}

// Works in either direction: packetA may be the request or the response. bReply is set only when
// the result is VL_OK.
uint32_t CSNMPv1Behavior::IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply)
{
    int64_t nSent = 0;
    int64_t nReceived = 0;
    uint32_t nResult = packetA.getField(kFieldPduType, nSent);
    if (nResult == VL_OK)
        nResult = packetB.getField(kFieldPduType, nReceived);
    if (nResult != VL_OK)
        return nResult;
    // Only the low byte of each type is compared.
    nSent &= 0xFF;
    nReceived &= 0xFF;
    bool bMatch = false;
    if (nSent == kSNMPPduGetRequest || nSent == kSNMPPduGetNextRequest || nSent == kSNMPPduSetRequest)
        bMatch = nReceived == kSNMPPduGetResponse;
    else if (nSent == kSNMPPduGetResponse)
        bMatch = nReceived == kSNMPPduGetRequest || nReceived == kSNMPPduGetNextRequest || nReceived == kSNMPPduSetRequest;
    else if (nSent == kSNMPPduTrap)
        return VL_E_NOT_SUPPORTED;
    else
        return VL_E_INVALID_ARG;
    if (!bMatch)
    {
        // Types that do not pair up are a plain "no", not an error, and the request-ids are not
        // read. A trap as packetB ends here too, while a trap as packetA is reported as not
        // supported.
        bReply = false;
        return VL_OK;
    }
    int64_t nIdA = 0;
    int64_t nIdB = 0;
    if ((nResult = packetA.getField(kFieldRequestId, nIdA)) != VL_OK ||
        (nResult = packetB.getField(kFieldRequestId, nIdB)) != VL_OK)
        return nResult;
    bReply = nIdA == nIdB;
    return VL_OK;
}

uint32_t CSNMPv1Behavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    // Looks only at the top four bits: 80000041 passes, 41 alone does not. The tag in the low byte
    // is not checked.
    if ((static_cast<uint32_t>(eType) & kSNMPKindMask) != kSNMPKind)
    {
        CVLLog::Error("%s:%x %x IS'NT SUPPORTED!", "GetInitialValue", VL_E_NOT_SUPPORTED, static_cast<uint32_t>(eType));
        return VL_E_NOT_SUPPORTED;
    }
    // Every accepted type starts empty, numbers included: there is no coded 0 until a value is
    // set.
    strValue.clear();
    return VL_OK;
}

uint32_t CSNMPv1Behavior::GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue)
{
    int32_t eType = 0;
    uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    if (!IsIntegerCompatible(eType))
    {
        CVLLog::Error("%s:%x %x IS'NT INTEGER COMPATIBLE!", "GetNumericField", VL_E_NOT_SUPPORTED,
                      static_cast<uint32_t>(eType));
        return VL_E_NOT_SUPPORTED;
    }
    std::string strValue;
    if ((nResult = packet.GetField(strName, strValue)) != VL_OK)
        return nResult;
    // Decides how a set top bit is read: the single byte FF is -1 as INTEGER but 255 as Gauge.
    const bool bUnsigned = IsUnsigned32Type(eType);
    int64_t nRead = 0;
    if ((nResult = BytesToInteger(strValue, nRead, !bUnsigned)) != VL_OK)
        return nResult;
    if (bUnsigned && (nRead < 0 || nRead > kSNMPUnsigned32Max))
        return VL_E_OUT_OF_RANGE;
    // Written only once every check has passed, so the caller's number is unchanged on failure.
    nValue = nRead;
    return VL_OK;
}

uint32_t CSNMPv1Behavior::SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    if (!IsIntegerCompatible(eType))
    {
        CVLLog::Error("%s:%x %x IS'NT INTEGER COMPATIBLE!", "SetNumericField", VL_E_NOT_SUPPORTED,
                      static_cast<uint32_t>(eType));
        return VL_E_NOT_SUPPORTED;
    }
    // Checked on the number, before coding. The plain integer types take the full signed range,
    // negative values included.
    if (IsUnsigned32Type(eType) && (nValue < 0 || nValue > kSNMPUnsigned32Max))
        return VL_E_OUT_OF_RANGE;
    std::string strBytes;
    // Coded as signed even for the unsigned types, as BER requires: 4294967295 becomes 00 FF FF FF
    // FF, five bytes, which is what the size rule for these types allows.
    IntegerToBytes(nValue, strBytes, true);
    return packet.SetField(strName, strBytes);
}

// Sets neither output when the field's type cannot be found.
uint32_t CSNMPv1Behavior::GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                       bool& bExact)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    SizeRule(eType, nMaxLength, bExact);
    return VL_OK;
}

// Fills groups in field order, without looking ahead, and appends the number of bindings in each
// to vecCounts. The counts add up to the number of bindings.
uint32_t CSNMPv1Behavior::SplitVariableBindings(const CPacket& packet, std::vector<uint32_t>& vecCounts,
                                                uint32_t nReserve)
{
    int64_t nPduType = 0;
    uint32_t nResult = GetNumericField(packet, kFieldPduType, nPduType);
    if (nResult != VL_OK)
        return nResult;
    std::vector<std::string> vecBindings;
    if ((nResult = BindingNames(packet, vecBindings)) != VL_OK)
        return nResult;
    const uint32_t nBudget = kSNMPMessageBudget - nReserve;
    // Both kinds of Get are sized with NULL values, so their stored values are not read.
    const bool bNull = nPduType == kSNMPPduGetRequest || nPduType == kSNMPPduGetNextRequest;
    uint64_t nRunning = 0;
    uint32_t nCount = 0;
    for (const std::string& strName : vecBindings)
    {
        // Read through the packet's own (locked) operations: no lock is held here.
        int32_t eType = 0;
        std::string strValue;
        if (!bNull && ((nResult = packet.GetFieldType(strName, eType)) != VL_OK ||
                       (nResult = packet.GetField(strName, strValue)) != VL_OK))
            return nResult;
        SElement oid;
        SElement value;
        if ((nResult = BindingElements(strName, eType, strValue, bNull, oid, value)) != VL_OK)
            return nResult;
        const size_t nBinding = BindingSize(oid, value);
        nRunning += nBinding;
        // The binding that would reach the budget opens the next group; a group stays below it.
        // With a budget of 1300 and bindings of 600, 600 and 200 bytes, the sum reaches 1400 at
        // the third: 2 is stored, the new group starts at 200, and the result is 2, 1.
        if (nRunning >= nBudget)
        {
            vecCounts.push_back(nCount);
            nRunning = nBinding;
            nCount = 1;
        }
        else
            ++nCount;
    }
    // The last group is still open when the loop ends. A packet without bindings gives a single
    // count of 0.
    vecCounts.push_back(nCount);
    return VL_OK;
}

} // namespace vlq
