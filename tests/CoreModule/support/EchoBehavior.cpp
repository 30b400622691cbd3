// CoreModule tests
// CEchoBehavior: a request/reply protocol with an identifier, for the port and operator tests.
#include "EchoBehavior.h"

#include "PXP_Parser.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlqtest
{

// A small request/reply protocol whose packets hold a kind, an identifier and data as byte fields.
// Packets get their fields either from a command name or from decoded wire bytes, and encoding
// joins those fields again behind the magic. The free functions build and parse the same wire form
// without a packet, so a test can play the other end. Register the behaviour before the factory is
// asked for it by name.
const char* const kEchoProtocol = "ECHO";
const char* const kEchoDefinitions = "<?xml version=\"1.0\"?><PacketFormat><ECHO/></PacketFormat>";

namespace
{

const char kMagic[] = "EC";
constexpr size_t kMagicSize = 2;
// 2 + 1 + 4 = 7 bytes, so data starts at offset 7 and a message of exactly 7 bytes is valid with
// empty data.
constexpr size_t kHeaderSize = kMagicSize + 1 + 4;
constexpr int32_t kDataType = 0x10000000;
// The limit GetFieldSize gives for a field without a fixed width, and so the one SetNumericField
// checks against.
constexpr uint32_t kDataMax = 1400;

const char* const kKindField = "Kind";
const char* const kIdField = "Id";
const char* const kDataField = "Data";

std::string IdBytes(uint32_t nId)
{
    std::string str(4, '\0');
    // The highest byte goes first: 0x01020304 becomes 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        str[i] = static_cast<char>((nId >> (8 * (3 - i))) & 0xFF);
    return str;
}

// Stops at the first failure and returns its result; fields added before it stay in the packet.
uint32_t AddFields(vlq::CPacket& packet, char cKind, const std::string& strId, const std::string& strData)
{
    uint32_t nResult = packet.AddFieldValue(kKindField, 1, "Bytes", std::string(1, cKind));
    if (nResult == 0)
        nResult = packet.AddFieldValue(kIdField, 4, "Bytes", strId);
    if (nResult == 0)
        nResult = packet.AddFieldValue(kDataField, kDataType, "Bytes", strData);
    return nResult;
}

} // namespace

std::string EchoBytes(char cKind, uint32_t nId, const std::string& strData)
{
    return std::string(kMagic, kMagicSize) + cKind + IdBytes(nId) + strData;
}

bool ParseEcho(const std::string& strBytes, char& cKind, uint32_t& nId, std::string& strData)
{
    // The size test comes first, so the fixed offsets read below are always inside the string.
    if (strBytes.size() < kHeaderSize || strBytes.compare(0, kMagicSize, kMagic) != 0)
        return false;
    cKind = strBytes[kMagicSize];
    // The kind 'E' is refused here, so it exists only on the encoding side. On this refusal cKind
    // is already overwritten, while nId and strData are untouched.
    if (cKind != kEchoRequestKind && cKind != kEchoReplyKind)
        return false;
    nId = 0;
    // The unsigned cast keeps bytes of 0x80 and above from setting the higher bits of the
    // identifier through sign extension.
    for (size_t i = 0; i < 4; ++i)
        nId = (nId << 8) | static_cast<unsigned char>(strBytes[kMagicSize + 1 + i]);
    strData = strBytes.substr(kHeaderSize);
    return true;
}

void RegisterEchoBehavior()
{
    // The initialiser of a local static runs once, so repeated calls do not register again.
    static const uint32_t s_nResult = vlq::RegisterBehavior<CEchoBehavior>(kEchoProtocol);
    (void)s_nResult;
}

uint32_t CEchoBehavior::GetDefaultPort(uint16_t& nPort)
{
    nPort = 4343;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::GetSupportIPv4(bool& bSupport)
{
    bSupport = true;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::GetSupportIPv6(bool& bSupport)
{
    bSupport = true;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::ParseXMLElement(PXP_Parser& parser)
{
    // Depth is relative to the element being read. A child raises it to 1 and its end tag brings
    // it back to 0, so the first end tag without a start tag seen here takes it to -1 and ends the
    // element. Reading on would consume what belongs to the caller.
    int nDepth = 0;
    for (;;)
    {
        switch (parser.Next())
        {
        case PXP_EVENT_ERROR:
            return vlq::VL_E_DEFINITION_XML;
        case PXP_EVENT_END_DOCUMENT:
            return vlq::VL_E_DEFINITION;
        case PXP_EVENT_START_TAG:
            ++nDepth;
            break;
        case PXP_EVENT_END_TAG:
            if (--nDepth < 0)
                return vlq::VL_OK;
            break;
        default:
            break;
        }
    }
}

uint32_t CEchoBehavior::DecodePacket(const std::string& strBinary, vlq::CPacket& packet, uint32_t,
                                     vlq::SecureSNMPContext*)
{
    char cKind = 0;
    uint32_t nId = 0;
    std::string strData;
    // A wrong magic or kind gets this same result as a message that is really short.
    if (!ParseEcho(strBinary, cKind, nId, strData))
        return vlq::VL_E_DATA_TOO_SHORT;
    return AddFields(packet, cKind, IdBytes(nId), strData);
}

uint32_t CEchoBehavior::GetKeyName(const std::string&, std::string&)
{
    return vlq::VL_E_INVALID_ARG;
}

uint32_t CEchoBehavior::GetProtocolName(std::string& strName)
{
    strName = kEchoProtocol;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::InitPacket(const std::string& strCommandName, vlq::CPacket& packet)
{
    // New packets start with identifier 0 and no data; the caller sets both as needed.
    if (strCommandName == "Request")
        return AddFields(packet, kEchoRequestKind, IdBytes(0), std::string());
    if (strCommandName == "Reply")
        return AddFields(packet, kEchoReplyKind, IdBytes(0), std::string());
    return vlq::VL_E_INVALID_ARG;
}

uint32_t CEchoBehavior::EncodePacket(vlq::CPacket& packet, std::string& strBinary, uint32_t, vlq::SecureSNMPContext*)
{
    std::string strKind;
    std::string strId;
    std::string strData;
    uint32_t nResult = packet.GetField(kKindField, strKind);
    if (nResult == 0)
        nResult = packet.GetField(kIdField, strId);
    if (nResult == 0)
        nResult = packet.GetField(kDataField, strData);
    if (nResult != 0)
        return nResult;
    // An empty message is returned with success here, which lets a test meet a packet that encodes
    // to nothing.
    if (strKind == std::string(1, kEchoEmptyKind))
        strBinary.clear();
    else
        strBinary = std::string(kMagic, kMagicSize) + strKind + strId + strData;
    return vlq::VL_OK;
}

// The test is one-sided: packetB must be of the reply kind, while the kind of packetA is not
// looked at. Request 5 and reply 5 match, but two requests with identifier 5 do not. When a field
// cannot be read, bReply is left as it was.
uint32_t CEchoBehavior::IsReplyOf(const vlq::IVLPacket& packetA, const vlq::IVLPacket& packetB, bool& bReply)
{
    std::string strKindB;
    std::string strIdA;
    std::string strIdB;
    uint32_t nResult = packetA.GetField(kIdField, strIdA);
    if (nResult == 0)
        nResult = packetB.GetField(kIdField, strIdB);
    if (nResult == 0)
        nResult = packetB.GetField(kKindField, strKindB);
    if (nResult != 0)
        return nResult;
    bReply = strKindB == std::string(1, kEchoReplyKind) && strIdA == strIdB;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    // A type without a fixed width starts as an empty string, the others as zero bytes of their
    // full width.
    strValue.assign(vlq::IsFixedWidthType(eType) ? vlq::FieldTypeWidth(eType) : 0, '\0');
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::GetNumericField(const vlq::CPacket& packet, const std::string& strName, int64_t& nValue)
{
    std::string strValue;
    const uint32_t nResult = packet.GetField(strName, strValue);
    return nResult != 0 ? nResult : vlq::BytesToInteger(strValue, nValue, false);
}

uint32_t CEchoBehavior::SetNumericField(int64_t nValue, const std::string& strName, vlq::CPacket& packet)
{
    uint32_t nMax = 0;
    bool bExact = false;
    uint32_t nResult = GetFieldSize(packet, strName, nMax, bExact);
    if (nResult != 0)
        return nResult;
    std::string strBytes;
    nResult = vlq::IntegerToBytes(nValue, strBytes, false);
    if (nResult != 0)
        return nResult;
    // Besides refusing values that are too large, this keeps the unsigned subtraction below from
    // wrapping.
    if (strBytes.size() > nMax)
        return vlq::VL_E_OUT_OF_RANGE;
    // Zeros go in front because the number is big-endian: 07 in a 4-byte field becomes 00 00 00
    // 07.
    if (bExact)
        strBytes.insert(0, nMax - strBytes.size(), '\0');
    return packet.SetField(strName, strBytes);
}

uint32_t CEchoBehavior::GetFieldSize(const vlq::CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                     bool& bExact)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != 0)
        return nResult;
    bExact = vlq::IsFixedWidthType(eType);
    nMaxLength = bExact ? vlq::FieldTypeWidth(eType) : kDataMax;
    return vlq::VL_OK;
}

uint32_t CEchoBehavior::SplitVariableBindings(const vlq::CPacket&, std::vector<uint32_t>&, uint32_t)
{
    // The protocol has no variable bindings to split.
    return vlq::VL_E_PROTOCOL_OPERATION;
}

} // namespace vlqtest
