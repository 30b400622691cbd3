// CoreModule - core communication library
// CKavroSLPBehavior: SLP version 2 attribute requests and replies: definitions, coding, reply matching.
#include "VLProtocol/KavroSLPBehavior.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "PXP_Parser.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFieldList.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Turns SLP attribute requests and replies into packets of named fields and back. ParseXMLElement
// must run first, as it fills the two maps the rest depends on: InitPacket builds a request from a
// named AttrRqst definition, and DecodePacket keeps those reply attributes whose tags have a
// defined type. EncodePacket joins the fields in wire order and works out the message length,
// which is not a field of the packet. IsReplyOf then pairs a request with its reply by function
// and XID, the XID coming from a counter that all instances share.
constexpr uint16_t kSLPDefaultPort = 427;
constexpr const char* kSLPProtocolName = "KavroSLP";
constexpr const char* kSLPTypeName = "UNKNOWN";
constexpr int64_t kSLPVersion = 2;
constexpr size_t kSLPLengthOffset = 2;
constexpr size_t kSLPLengthSize = 3;
// The sum of the fixed header parts: version 1, function 1, length 3, flags 2, next extension 3
// and XID 2 bytes make 12. A change of one width moves this offset and the literal offsets in
// DecodePacket.
constexpr size_t kSLPLanguageOffset = 12;
constexpr size_t kSLPStringLengthSize = 2;
constexpr size_t kSLPErrorCodeSize = 2;
constexpr size_t kSLPMaxString = 0xFFFF;
constexpr size_t kSLPMaxMessage = 0xFFFFFF;
// The limit GetFieldSize reports for text fields; the coding itself checks against kSLPMaxString
// instead.
constexpr uint32_t kSLPMaxStringField = 1400;
// Type codes with these four bits clear are fixed fields whose code is the width in bytes;
// kSLPTypeInteger and kSLPTypeString have the top bit set.
constexpr uint32_t kSLPKindMask = 0xF0000000u;
constexpr const char* kSLPScopeList = "DEFAULT";

const char* const kFieldVersion = "Version";
const char* const kFieldFunction = "Function-ID";
const char* const kFieldFlags = "Flags";
const char* const kFieldNextExtension = "Next Extension Offset";
const char* const kFieldXID = "XID";
const char* const kFieldLanguage = "Language Tag";
const char* const kFieldErrorCode = "Error Code";
const char* const kFieldAttrAuths = "AttrAuths";
// The order is the wire order of the request body. EncodePacket and DecodePacket both walk this
// array, so moving an entry changes the message format.
const char* const kRequestBodyFields[] = {"PRList", "URL", "scope-list", "tag-list", "SLP SPI"};

// The XID of the next request, shared by every instance; wraps after 0xFFFF.
std::atomic<uint16_t> g_nSLPTransactionId{0};

// Checks no bounds, so the caller must first make sure that nOffset + nSize lies within strData.
// At most four bytes fit the result; the bytes 00 01 2C give 300.
uint32_t ReadBigEndian(const std::string& strData, size_t nOffset, size_t nSize)
{
    uint32_t nValue = 0;
    for (size_t i = 0; i < nSize; ++i)
        nValue = (nValue << 8) | static_cast<unsigned char>(strData[nOffset + i]);
    return nValue;
}

// Writes the highest of the nSize bytes first and drops bits above them, so the caller checks the
// range. 300 in two bytes becomes 01 2C.
void AppendBigEndian(std::string& strOut, uint32_t nValue, size_t nSize)
{
    for (size_t i = nSize; i-- > 0;)
        strOut.push_back(static_cast<char>((nValue >> (8 * i)) & 0xFF));
}

// Takes a string (2-byte length, bytes) at nPos within [0, nEnd): 0x80003004 when it does not fit.
uint32_t ReadSLPString(const std::string& strData, size_t& nPos, size_t nEnd, std::string& strValue)
{
    // The order test comes first because the unsigned subtraction would wrap. It catches a message
    // length smaller than the header, for example nEnd 5 with nPos 12.
    if (nEnd < nPos || nEnd - nPos < kSLPStringLengthSize)
        return VL_E_DATA_TOO_SHORT;
    const size_t nLength = ReadBigEndian(strData, nPos, kSLPStringLengthSize);
    // Compares with the room left instead of adding to nPos. With nPos 12 and nEnd 20, a length of
    // up to 6 fits after the two length bytes.
    if (nEnd - nPos - kSLPStringLengthSize < nLength)
        return VL_E_DATA_TOO_SHORT;
    strValue = strData.substr(nPos + kSLPStringLengthSize, nLength);
    // Moves past the string just on success, so consecutive calls read consecutive strings.
    nPos += kSLPStringLengthSize + nLength;
    return VL_OK;
}

uint32_t AppendSLPString(std::string& strOut, const std::string& strValue)
{
    // A longer string would lose the high bits of its size in the two-byte length and make the
    // message unreadable.
    if (strValue.size() > kSLPMaxString)
        return VL_E_INVALID_ARG;
    AppendBigEndian(strOut, static_cast<uint32_t>(strValue.size()), kSLPStringLengthSize);
    strOut += strValue;
    return VL_OK;
}

bool IsFixedType(int32_t eType)
{
    return (static_cast<uint32_t>(eType) & kSLPKindMask) == 0;
}

} // namespace

CKavroSLPBehavior::CKavroSLPBehavior() : TProtocolBehaviorBase(kSLPProtocolName, kSLPDefaultPort, true) {}

uint32_t CKavroSLPBehavior::ParseXMLElement(PXP_Parser& parser)
{
    // Points at the tag list of the open AttrRqst, or is null outside one. The list lives in a
    // std::map entry, which later insertions do not move, so the pointer stays valid.
    std::vector<std::string>* pCurrentTags = nullptr;
    return ReadDefinitionElement(
        parser,
        [&](const std::string& strName, int nDepth) -> uint32_t {
            if (nDepth == 1 && strName == "AttrRqst")
                return parseAttrRqst(parser, pCurrentTags);
            if (nDepth == 1 && strName == "AttrRply")
                return VL_OK;
            // With no request open the pointer is null, and a Tag falls through to the unknown
            // element result.
            if (nDepth == 2 && strName == "Tag" && pCurrentTags != nullptr)
                return parseTagElement(parser, *pCurrentTags);
            if (nDepth == 2 && strName == "Attribute")
                return parseAttributeElement(parser);
            return VL_E_DEFINITION;
        },
        [&](int nDepth) {
            // Without this reset, a Tag under a following AttrRply would join the list of the
            // request that has just closed.
            if (nDepth == 1)
                pCurrentTags = nullptr;
        });
}

// Collects the attributes into a local definition and stores it after the required ones are known
// to be there, so a refused element leaves the map unchanged. Flags are optional and stay 0 when
// absent.
uint32_t CKavroSLPBehavior::parseAttrRqst(PXP_Parser& parser, std::vector<std::string>*& pCurrentTags)
{
    std::string strName;
    AttrRqstDef request;
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        uint32_t nFlags = 0;
        if (strAttr == "name")
            strName = strValue;
        else if (strAttr == "language")
            request.m_strLanguage = strValue;
        else if (strAttr == "url")
            request.m_strURL = strValue;
        else if (strAttr == "flags" && ParseDefinitionNumber(strValue, 16, 0xFFFF, nFlags))
            request.m_nFlags = static_cast<uint16_t>(nFlags);
        else
            return false;
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parseAttrRqst", accept);
    if (nResult != VL_OK)
        return nResult;
    if (!RequireAttribute(!strName.empty(), "parseAttrRqst", "NO NAME REQUEST!") ||
        !RequireAttribute(!request.m_strLanguage.empty(), "parseAttrRqst", "NO LANGUAGE REQUEST!") ||
        !RequireAttribute(!request.m_strURL.empty(), "parseAttrRqst", "NO URL REQUEST!"))
        return VL_E_DEFINITION;
    // A repeated name keeps the earlier definition; the new element's tags join its list.
    pCurrentTags = &m_mapAttrRqsts.emplace(strName, std::move(request)).first->second.m_vecTags;
    return VL_OK;
}

uint32_t CKavroSLPBehavior::parseTagElement(PXP_Parser& parser, std::vector<std::string>& vecTags)
{
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        if (strAttr != "name")
            return false;
        // Document order and repeated names are kept, and InitPacket joins the tags in this order.
        vecTags.push_back(strValue);
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parseTagElement", accept);
    if (nResult == VL_OK && !RequireAttribute(!vecTags.empty(), "parseTagElement", "NO TAG REQUEST!"))
        nResult = VL_E_DEFINITION;
    return nResult;
}

uint32_t CKavroSLPBehavior::parseAttributeElement(PXP_Parser& parser)
{
    std::string strName;
    int32_t eType = 0;
    bool bHasType = false;
    const auto accept = [&](const std::string& strAttr, const std::string& strValue) -> bool {
        if (strAttr == "name")
            strName = strValue;
        else if (strAttr == "type")
        {
            // A type other than these two leaves bHasType false, so the element is then reported
            // as having no type, although the attribute itself was accepted.
            bHasType = strValue == "Integer" || strValue == "String";
            eType = strValue == "Integer" ? kSLPTypeInteger : kSLPTypeString;
        }
        else
            return false;
        return true;
    };
    uint32_t nResult = ForEachAttribute(parser, "parseAttributeElement", accept);
    if (nResult != VL_OK)
        return nResult;
    if (!RequireAttribute(!strName.empty(), "parseAttributeElement", "NO NAME ATTRIBUTE!") ||
        !RequireAttribute(bHasType, "parseAttributeElement", "NO TYPE ATTRIBUTE!"))
        return VL_E_DEFINITION;
    // emplace does not overwrite, so a second definition of a tag is an error here, unlike a
    // repeated request name.
    if (!m_mapAttributeTypes.emplace(strName, eType).second)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "parseAttributeElement", VL_E_DEFINITION, strName);
        return VL_E_DEFINITION;
    }
    return VL_OK;
}

// Used for building and for decoding, so both give a packet the same header layout. The numbers 1,
// 2 and 3 in the list are type codes that are also byte widths. The message length gets no field,
// since EncodePacket derives it from the finished bytes.
uint32_t CKavroSLPBehavior::SetHeaderFields(CPacket& packet, int64_t nFunction, int64_t nFlags,
                                            int64_t nNextExtension, int64_t nXID, const std::string& strLanguage)
{
    uint32_t nResult = AddFields(packet,
                                 {{kFieldVersion, 1}, {kFieldFunction, 1}, {kFieldFlags, 2}, {kFieldNextExtension, 3},
                                  {kFieldXID, 2}, {kFieldLanguage, kSLPTypeString}},
                                 kSLPTypeName);
    if (nResult == VL_OK)
        nResult = SetNumberFields(packet, {{kFieldVersion, kSLPVersion}, {kFieldFunction, nFunction}, {kFieldFlags, nFlags},
                                           {kFieldNextExtension, nNextExtension}, {kFieldXID, nXID}});
    if (nResult != VL_OK)
        return nResult;
    return packet.SetField(kFieldLanguage, strLanguage);
}

uint32_t CKavroSLPBehavior::InitPacket(const std::string& strCommandName, CPacket& packet)
{
    const auto it = m_mapAttrRqsts.find(strCommandName);
    if (it == m_mapAttrRqsts.end())
    {
        CVLLog::Error("%s:%x %s NOT EXISTS!", "InitPacket", VL_E_INVALID_ARG, strCommandName);
        return VL_E_INVALID_ARG;
    }
    const AttrRqstDef& request = it->second;
    const uint16_t nXID = g_nSLPTransactionId.load();
    uint32_t nResult = SetHeaderFields(packet, kSLPFunctionAttrRqst, request.m_nFlags, 0, nXID, request.m_strLanguage);
    if (nResult != VL_OK)
        return nResult;
    // The counter moves on after the header is set, so a failure up to there uses up no XID, while
    // a later one does. The cast takes 0xFFFF + 1 back to 0.
    g_nSLPTransactionId.store(static_cast<uint16_t>(nXID + 1));
    // All five body fields are added because EncodePacket fails on a missing one. PRList and SLP
    // SPI are given no value in this method.
    for (const char* szField : kRequestBodyFields)
        if ((nResult = packet.AddField(szField, kSLPTypeString, kSLPTypeName)) != VL_OK)
            return nResult;
    // The tags "x", "y" and "z" become "x,y,z"; a request without tags sets an empty tag-list.
    std::string strTags;
    for (const std::string& strTag : request.m_vecTags)
        strTags += (strTags.empty() ? "" : ",") + strTag;
    if ((nResult = packet.SetField("URL", request.m_strURL)) != VL_OK ||
        (nResult = packet.SetField("scope-list", kSLPScopeList)) != VL_OK)
        return nResult;
    return packet.SetField("tag-list", strTags);
}

uint32_t CKavroSLPBehavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t /*nSecurityMode*/,
                                         SecureSNMPContext* /*pContext*/)
{
    // Cleared at once and filled by the swap at the end, so after a failure the caller finds an
    // empty string and not half a message.
    strBinary.clear();
    int64_t nVersion = 0;
    int64_t nFunction = 0;
    uint32_t nResult = GetNumericField(packet, kFieldVersion, nVersion);
    if (nResult == VL_OK)
        nResult = GetNumericField(packet, kFieldFunction, nFunction);
    if (nResult != VL_OK)
        return nResult;
    if (nFunction != kSLPFunctionAttrRqst && nFunction != kSLPFunctionAttrRply)
        return VL_E_INVALID_ARG;
    std::string strOut;
    strOut.push_back(static_cast<char>(nVersion & 0xFF));
    strOut.push_back(static_cast<char>(nFunction & 0xFF));
    // Holds the place of the length, which is known once all the strings have been appended.
    strOut.append(kSLPLengthSize, '\0');
    std::string strValue;
    // The stored bytes go out as they are, without padding. The language tag lands on offset 12
    // just when these fields hold exactly 2, 3 and 2 bytes, the widths SetNumericField pads to.
    for (const char* szField : {kFieldFlags, kFieldNextExtension, kFieldXID})
    {
        if ((nResult = packet.GetField(szField, strValue)) != VL_OK)
            return nResult;
        strOut += strValue;
    }
    if ((nResult = packet.GetField(kFieldLanguage, strValue)) != VL_OK ||
        (nResult = AppendSLPString(strOut, strValue)) != VL_OK)
        return nResult;
    if (nFunction == kSLPFunctionAttrRqst)
        for (const char* szField : kRequestBodyFields)
            if ((nResult = packet.GetField(szField, strValue)) != VL_OK ||
                (nResult = AppendSLPString(strOut, strValue)) != VL_OK)
                return nResult;
    if (strOut.size() > kSLPMaxMessage)
        return VL_E_INVALID_ARG;
    // The length counts the whole message, header included. A message of 300 bytes gets 00 01 2C
    // at offsets 2 to 4.
    for (size_t i = 0; i < kSLPLengthSize; ++i)
        strOut[kSLPLengthOffset + i] = static_cast<char>((strOut.size() >> (8 * (kSLPLengthSize - 1 - i))) & 0xFF);
    strBinary.swap(strOut);
    return VL_OK;
}

uint32_t CKavroSLPBehavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t /*nSecurityMode*/,
                                         SecureSNMPContext* /*pContext*/)
{
    if (strBinary.empty())
        return VL_E_DATA_TOO_SHORT;
    // Version and function are judged before the size of the rest, so a short buffer of another
    // version answers VL_E_INVALID_ARG and not VL_E_DATA_TOO_SHORT.
    if (strBinary[0] != kSLPVersion)
        return VL_E_INVALID_ARG;
    if (strBinary.size() < 2)
        return VL_E_DATA_TOO_SHORT;
    const int64_t nFunction = static_cast<unsigned char>(strBinary[1]);
    if (nFunction != kSLPFunctionAttrRqst && nFunction != kSLPFunctionAttrRply)
        return VL_E_INVALID_ARG;
    if (strBinary.size() < kSLPLengthOffset + kSLPLengthSize)
        return VL_E_DATA_TOO_SHORT;
    const size_t nLength = ReadBigEndian(strBinary, kSLPLengthOffset, kSLPLengthSize);
    // The buffer may be longer than the message; bytes after nLength are not read as part of it.
    // The second test covers a small nLength, as the header reads below need 12 bytes whatever it
    // says.
    if (strBinary.size() < nLength || strBinary.size() < kSLPLanguageOffset)
        return VL_E_DATA_TOO_SHORT;
    // The message ends at Length; a Length that ends inside the header or the language tag is too short.
    size_t nPos = kSLPLanguageOffset;
    std::string strLanguage;
    // Read before a field is added, so a message cut off in the language tag leaves the packet
    // untouched.
    uint32_t nResult = ReadSLPString(strBinary, nPos, nLength, strLanguage);
    if (nResult != VL_OK)
        return nResult;
    nResult = SetHeaderFields(packet, nFunction, ReadBigEndian(strBinary, 5, 2), ReadBigEndian(strBinary, 7, 3),
                              ReadBigEndian(strBinary, 10, 2), strLanguage);
    if (nResult != VL_OK)
        return nResult;

    if (nFunction == kSLPFunctionAttrRqst)
    {
        // Fields are added while reading, so a failure part way leaves the earlier ones in the
        // packet. Bytes between the last string and nLength are ignored.
        for (const char* szField : kRequestBodyFields)
        {
            std::string strValue;
            if ((nResult = ReadSLPString(strBinary, nPos, nLength, strValue)) != VL_OK ||
                (nResult = packet.AddField(szField, kSLPTypeString, kSLPTypeName)) != VL_OK ||
                (nResult = packet.SetField(szField, strValue)) != VL_OK)
                return nResult;
        }
        return VL_OK;
    }

    // Cannot wrap, because a successful ReadSLPString leaves nPos at or below nLength.
    if (nLength - nPos < kSLPErrorCodeSize)
        return VL_E_DATA_TOO_SHORT;
    // The code is stored for the caller to inspect; a value other than 0 does not stop the
    // decoding.
    if ((nResult = packet.AddField(kFieldErrorCode, 2, kSLPTypeName)) != VL_OK ||
        (nResult = packet.setField(kFieldErrorCode, static_cast<uint16_t>(ReadBigEndian(strBinary, nPos, 2)))) != VL_OK)
        return nResult;
    nPos += kSLPErrorCodeSize;
    std::string strList;
    if ((nResult = ReadSLPString(strBinary, nPos, nLength, strList)) != VL_OK ||
        (nResult = ParseAttributeList(strList, packet)) != VL_OK)
        return nResult;
    // What follows the attribute list is kept as raw bytes in one field, and the field does not
    // exist when nothing follows.
    if (nPos < nLength)
    {
        if ((nResult = packet.AddField(kFieldAttrAuths, kSLPTypeString, kSLPTypeName)) != VL_OK ||
            (nResult = packet.SetField(kFieldAttrAuths, strBinary.substr(nPos, nLength - nPos))) != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t CKavroSLPBehavior::ParseAttributeList(const std::string& strList, CPacket& packet)
{
    // Items are separated by commas outside parentheses, so a multi-valued attribute (tag=v1,v2)
    // stays one item; a keyword attribute is a tag without parentheses. Empty items are passed over.
    std::vector<std::string> vecItems(1);
    // Tells whether the scan is between parentheses, where commas belong to the value. "(a=1,2),b"
    // splits into "(a=1,2)" and "b".
    bool bInside = false;
    for (const char c : strList)
    {
        if (c == '(')
        {
            // A parenthesis may open just at the start of an item, so nested ones and forms such
            // as "a(b=1)" are refused.
            if (bInside || !vecItems.back().empty())
                return VL_E_INVALID_ARG;
            bInside = true;
        }
        else if (c == ')')
        {
            if (!bInside)
                return VL_E_INVALID_ARG;
            bInside = false;
        }
        else if (c == ',' && !bInside)
        {
            vecItems.emplace_back();
            continue;
        }
        else if (!bInside && !vecItems.back().empty() && vecItems.back().front() == '(')
            return VL_E_INVALID_ARG;  // text after the closing parenthesis
        vecItems.back().push_back(c);
    }
    // An opening parenthesis was never closed. The whole list passes these bracket checks before
    // the loop below adds a field.
    if (bInside)
        return VL_E_INVALID_ARG;

    for (const std::string& strItem : vecItems)
    {
        if (strItem.empty())
            continue;
        std::string strTag;
        std::string strValue;
        if (strItem.front() == '(')
        {
            // The first equals sign divides tag and value, so a value may contain others:
            // "(x=1=2)" gives the tag x and the value "1=2".
            const size_t nEqual = strItem.find('=');
            if (nEqual == std::string::npos)
                return VL_E_INVALID_ARG;
            strTag = strItem.substr(1, nEqual - 1);
            // Leaves out the closing parenthesis. For "(a=1,2)" the size is 7 and nEqual is 2, so
            // three characters from index 3 give "1,2". The item ends with the parenthesis, so the
            // count cannot go below 0.
            strValue = strItem.substr(nEqual + 1, strItem.size() - nEqual - 2);
        }
        else if (strItem.find('=') != std::string::npos)
            return VL_E_INVALID_ARG;
        else
            strTag = strItem;
        const auto it = m_mapAttributeTypes.find(strTag);
        // A tag without a definition is no error and gets no field, though a malformed item fails
        // whether or not its tag is known.
        if (it == m_mapAttributeTypes.end())
            continue;
        // The value is handed over as text for both types; for an Integer field GetNumericField
        // converts it when it is read.
        uint32_t nResult = packet.AddField(strTag, it->second, kSLPTypeName);
        if (nResult == VL_OK)
            nResult = packet.SetField(strTag, strValue);
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

// Works in both directions, so the caller need not know which packet is the request. When a field
// cannot be read the error is returned and bReply keeps its earlier value.
uint32_t CKavroSLPBehavior::IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply)
{
    int64_t nSent = 0;
    int64_t nReceived = 0;
    int64_t nXIDA = 0;
    int64_t nXIDB = 0;
    uint32_t nResult = VL_OK;
    if ((nResult = packetA.getField(kFieldFunction, nSent)) != VL_OK ||
        (nResult = packetB.getField(kFieldFunction, nReceived)) != VL_OK)
        return nResult;
    nSent &= 0xFF;
    nReceived &= 0xFF;
    const bool bPair = (nSent == kSLPFunctionAttrRqst && nReceived == kSLPFunctionAttrRply) ||
                       (nSent == kSLPFunctionAttrRply && nReceived == kSLPFunctionAttrRqst);
    // Two requests with the same XID are not a pair; that is a normal answer, and the XIDs are not
    // looked at.
    if (!bPair)
    {
        bReply = false;
        return VL_OK;
    }
    if ((nResult = packetA.getField(kFieldXID, nXIDA)) != VL_OK ||
        (nResult = packetB.getField(kFieldXID, nXIDB)) != VL_OK)
        return nResult;
    bReply = nXIDA == nXIDB;
    return VL_OK;
}

uint32_t CKavroSLPBehavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    // A fixed field starts with as many zero bytes as its code says, so type 3 gives three and
    // already has its wire width.
    if (eType >= 1 && eType <= 3)
        strValue.assign(static_cast<size_t>(eType), '\0');
    else if (eType == kSLPTypeInteger || eType == kSLPTypeString)
        strValue.clear();
    else
    {
        CVLLog::Error("%s:%x %x IS'NT SUPPORTED!", "GetInitialValue", VL_E_NOT_SUPPORTED, static_cast<uint32_t>(eType));
        return VL_E_NOT_SUPPORTED;
    }
    return VL_OK;
}

uint32_t CKavroSLPBehavior::GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue)
{
    int32_t eType = 0;
    std::string strValue;
    uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult == VL_OK)
        nResult = packet.GetField(strName, strValue);
    if (nResult != VL_OK)
        return nResult;
    // Read as unsigned, so the bytes FF FF give 65535 and not -1.
    if (eType >= 1 && eType <= 3)
        return BytesToInteger(strValue, nValue, false);
    if (eType == kSLPTypeInteger)
    {
        errno = 0;
        char* pEnd = nullptr;
        const long long nRead = std::strtoll(strValue.c_str(), &pEnd, 10);
        // Catches text without a leading number, an empty value included, and numbers beyond 64
        // bits. Text after the digits is accepted: "12ab" reads 12.
        if (pEnd == strValue.c_str() || errno == ERANGE)
            return VL_E_INVALID_ARG;
        nValue = nRead;
        return VL_OK;
    }
    CVLLog::Error("%s:%x %x IS'NT INTEGER COMPATIBLE!", "GetNumericField", VL_E_NOT_SUPPORTED,
                  static_cast<uint32_t>(eType));
    return VL_E_NOT_SUPPORTED;
}

uint32_t CKavroSLPBehavior::SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    // Stored as decimal text, the form GetNumericField reads back for this type.
    if (eType == kSLPTypeInteger)
        return packet.SetField(strName, std::to_string(nValue));
    if (eType >= 1 && eType <= 3)
    {
        std::string strBytes;
        IntegerToBytes(nValue, strBytes, false);
        // Must come before the padding, where the unsigned subtraction would wrap for a value that
        // is too wide. 300 needs two bytes, so it is refused for type 1.
        if (strBytes.size() > static_cast<size_t>(eType))
            return VL_E_OUT_OF_RANGE;
        // Zeros go in front to keep the big-endian value: 300 in a field of type 3 becomes 00 01
        // 2C.
        strBytes.insert(0, static_cast<size_t>(eType) - strBytes.size(), '\0');
        return packet.SetField(strName, strBytes);
    }
    CVLLog::Error("%s:%x %x IS'NT INTEGER COMPATIBLE!", "SetNumericField", VL_E_NOT_SUPPORTED,
                  static_cast<uint32_t>(eType));
    return VL_E_NOT_SUPPORTED;
}

uint32_t CKavroSLPBehavior::GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                         bool& bExact)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    // For a fixed field the length is the required one; for Integer and String fields it is an
    // upper limit.
    bExact = IsFixedType(eType);
    nMaxLength = bExact ? FieldTypeWidth(eType) : kSLPMaxStringField;
    return VL_OK;
}

} // namespace vlq
