// CoreModule - core communication library
// CTFTPBehavior: TFTP (RFC 1350) write requests in "octet" mode: packets laid out by opcode, block numbers.
#include "VLProtocol/TFTPBehavior.h"

#include <atomic>

#include "VLLog/VLLog.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Builds, serialises, parses and pairs TFTP packets around one table, FieldsOf, which gives an
// opcode's fields in wire order. InitPacket and DecodePacket both lay a packet out through
// AddOpcodeFields before setting values; EncodePacket then needs no opcode logic and joins the
// values in the order they were added. Values are held as wire bytes, which the numeric field
// methods turn into integers and back. A transfer's WRQ packet has to be made before its DATA
// packets, because making it restarts the block counter they share.
const char* const kTFTPProtocolName = "TFTP";
const char* const kTFTPFieldOpcode = "Opcode";
const char* const kTFTPFieldFilename = "Filename";
const char* const kTFTPFieldMode = "Mode";
const char* const kTFTPFieldBlock = "Block#";
const char* const kTFTPFieldData = "Data";
const char* const kTFTPFieldErrorCode = "ErrorCode";
const char* const kTFTPFieldErrMsg = "ErrMsg";

namespace
{

constexpr uint16_t kTFTPDefaultPort = 69;
constexpr uint32_t kTFTPNumberSize = 2;
constexpr size_t kTFTPHeaderSize = 4;
const char* const kTFTPTypeName = "UNKNOWN";
const char* const kTFTPModeOctet = "octet";
const char* const kTFTPCommandWRQ = "WRQ";
const char* const kTFTPCommandDATA = "DATA";
constexpr uint16_t kTFTPFirstBlock = 1;

// The block number of the next DATA packet, shared by the whole process.
std::atomic<uint16_t> g_nTFTPBlock{kTFTPFirstBlock};

struct SFieldDef
{
    const char* m_szName;
    int32_t m_eType;
};

// The fields after "Opcode" of each opcode, in wire order; empty for an opcode that is not TFTP's.
std::vector<SFieldDef> FieldsOf(uint16_t nOpcode)
{
    switch (nOpcode)
    {
    case kTFTPOpcodeRRQ:
    case kTFTPOpcodeWRQ:
        return {{kTFTPFieldFilename, kTFTPTypeString}, {kTFTPFieldMode, kTFTPTypeString}};
    case kTFTPOpcodeDATA:
        return {{kTFTPFieldBlock, kTFTPTypeNumber}, {kTFTPFieldData, kTFTPTypeString}};
    case kTFTPOpcodeACK:
        return {{kTFTPFieldBlock, kTFTPTypeNumber}};
    case kTFTPOpcodeERROR:
        return {{kTFTPFieldErrorCode, kTFTPTypeNumber}, {kTFTPFieldErrMsg, kTFTPTypeString}};
    default:
        // AddOpcodeFields takes the empty list as its sign of an unknown opcode, so an opcode
        // added here needs at least one field.
        return {};
    }
}

// "Data" is not in this list: it may hold 00 bytes itself, and its end is the end of the packet.
bool IsTerminatedField(const std::string& strName)
{
    return strName == kTFTPFieldFilename || strName == kTFTPFieldMode || strName == kTFTPFieldErrMsg;
}

// Reads two bytes, high byte first: 01 02 gives 258. The unsigned casts stop a byte such as FF
// from being sign-extended into the other half. The caller must make sure that nOffset + 1 is
// inside the string.
uint16_t ReadNumber(const std::string& strBinary, size_t nOffset)
{
    return static_cast<uint16_t>((static_cast<unsigned char>(strBinary[nOffset]) << 8) |
                                 static_cast<unsigned char>(strBinary[nOffset + 1]));
}

// Splits strBinary from nBegin into texts each ended by one 00 byte; the bytes must end exactly
// after the last terminator.
bool SplitTerminated(const std::string& strBinary, size_t nBegin, size_t nCount, std::vector<std::string>& vecTexts)
{
    size_t nPos = nBegin;
    for (size_t i = 0; i < nCount; ++i)
    {
        // A search that starts at the very end finds nothing, so a missing text fails here, while
        // two terminators in a row give an empty text. For "a", 00, "octet", 00 the two passes
        // leave nPos at 2 and then at 8, the size.
        const size_t nEnd = strBinary.find('\0', nPos);
        if (nEnd == std::string::npos)
            return false;
        vecTexts.push_back(strBinary.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
    return nPos == strBinary.size();
}

// Skips 0 when the number wraps, because block 0 is what IsReplyOf expects in the ACK of a WRQ; no
// DATA packet made here can be confused with that answer.
uint16_t NextBlock(uint16_t nBlock)
{
    return nBlock == 0xFFFF ? kTFTPFirstBlock : static_cast<uint16_t>(nBlock + 1);
}

} // namespace

CTFTPBehavior::CTFTPBehavior() : TProtocolBehaviorBase(kTFTPProtocolName, kTFTPDefaultPort, true) {}

uint32_t CTFTPBehavior::ParseXMLElement(PXP_Parser& parser)
{
    // The packets are defined in code: any child element is a definition error.
    return ReadDefinitionElement(
        parser, [](const std::string&, int) -> uint32_t { return VL_E_DEFINITION; }, [](int) {});
}

// "Opcode" goes in first because EncodePacket writes fields in insertion order. It is also added
// and set before the opcode is checked, so a refused opcode leaves that one field in the packet.
uint32_t CTFTPBehavior::AddOpcodeFields(uint16_t nOpcode, CPacket& packet)
{
    uint32_t nResult = packet.AddField(kTFTPFieldOpcode, kTFTPTypeNumber, kTFTPTypeName);
    if (nResult == VL_OK)
        nResult = packet.setField(kTFTPFieldOpcode, nOpcode);
    if (nResult != VL_OK)
        return nResult;
    const std::vector<SFieldDef> vecFields = FieldsOf(nOpcode);
    if (vecFields.empty())
        return VL_E_INVALID_ARG;
    for (const SFieldDef& field : vecFields)
        if ((nResult = packet.AddField(field.m_szName, field.m_eType, kTFTPTypeName)) != VL_OK)
            return nResult;
    return VL_OK;
}

uint32_t CTFTPBehavior::InitPacket(const std::string& strCommandName, CPacket& packet)
{
    // Stays the result for an unknown command, and the packet is then left untouched.
    uint32_t nResult = VL_E_INVALID_ARG;
    if (strCommandName == kTFTPCommandWRQ)
    {
        nResult = AddOpcodeFields(kTFTPOpcodeWRQ, packet);
        // Only the mode is filled in; "Filename" keeps its initial empty value until the caller
        // sets it.
        if (nResult == VL_OK)
            nResult = packet.SetField(kTFTPFieldMode, kTFTPModeOctet);
        if (nResult == VL_OK)
            g_nTFTPBlock.store(kTFTPFirstBlock);
    }
    else if (strCommandName == kTFTPCommandDATA)
    {
        nResult = AddOpcodeFields(kTFTPOpcodeDATA, packet);
        const uint16_t nBlock = g_nTFTPBlock.load();
        if (nResult == VL_OK)
            nResult = packet.setField(kTFTPFieldBlock, nBlock);
        // The counter moves on only once the packet holds the number, so a failed call uses none
        // up. After a WRQ the first DATA packet carries 1 and leaves 2 behind. The number is taken
        // when the packet is made, not when it is sent, so a repeat transmission has to reuse the
        // same packet.
        if (nResult == VL_OK)
            g_nTFTPBlock.store(NextBlock(nBlock));
    }
    return nResult;
}

uint32_t CTFTPBehavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t /*nSecurityMode*/,
                                     SecureSNMPContext* /*pContext*/)
{
    strBinary.clear();
    std::vector<std::string> vecNames;
    uint32_t nResult = packet.EnumFields(vecNames);
    if (nResult != VL_OK)
        return nResult;
    for (const std::string& strName : vecNames)
    {
        std::string strValue;
        if ((nResult = packet.GetField(strName, strValue)) != VL_OK)
            return nResult;
        // Numbers are already stored as two wire bytes and need no conversion. A WRQ for "a.bin"
        // becomes 00 02, the name and 00, "octet" and 00: 2 + 6 + 6 = 14 bytes.
        strBinary += strValue;
        if (IsTerminatedField(strName))
            strBinary.push_back('\0');
    }
    return VL_OK;
}

uint32_t CTFTPBehavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t /*nSecurityMode*/,
                                     SecureSNMPContext* /*pContext*/)
{
    if (strBinary.size() < kTFTPNumberSize)
        return VL_E_DATA_TOO_SHORT;
    const uint16_t nOpcode = ReadNumber(strBinary, 0);
    // The fields are added before the rest of the bytes are checked, so after a later failure the
    // packet still holds them, partly with initial values.
    uint32_t nResult = AddOpcodeFields(nOpcode, packet);
    if (nResult != VL_OK)
        return nResult;
    // Four bytes is the least that any of the five layouts takes: an ACK is exactly that long, and
    // a request with two empty texts is 00 01 00 00. The check also keeps the block reads and the
    // size subtraction below within bounds.
    if (strBinary.size() < kTFTPHeaderSize)
        return VL_E_INVALID_ARG;
    std::vector<std::string> vecTexts;
    switch (nOpcode)
    {
    case kTFTPOpcodeRRQ:
    case kTFTPOpcodeWRQ:
        // Both texts must use up the packet exactly, so a request with options appended after the
        // mode is refused.
        if (!SplitTerminated(strBinary, kTFTPNumberSize, 2, vecTexts))
            return VL_E_INVALID_ARG;
        nResult = packet.SetField(kTFTPFieldFilename, vecTexts[0]);
        if (nResult == VL_OK)
            nResult = packet.SetField(kTFTPFieldMode, vecTexts[1]);
        return nResult;
    case kTFTPOpcodeDATA:
        // The largest packet accepted is 4 + 512 = 516 bytes. A packet of just 4 bytes is valid
        // and gives empty data, which is how TFTP ends a file whose length is a multiple of 512.
        if (strBinary.size() - kTFTPHeaderSize > kTFTPBlockSize)
            return VL_E_INVALID_ARG;
        nResult = packet.SetField(kTFTPFieldData, strBinary.substr(kTFTPHeaderSize));
        if (nResult == VL_OK)
            nResult = packet.setField(kTFTPFieldBlock, ReadNumber(strBinary, kTFTPNumberSize));
        return nResult;
    case kTFTPOpcodeACK:
        return packet.setField(kTFTPFieldBlock, ReadNumber(strBinary, kTFTPNumberSize));
    default:  // ERROR; AddOpcodeFields refused every other opcode
        nResult = packet.setField(kTFTPFieldErrorCode, ReadNumber(strBinary, kTFTPNumberSize));
        if (nResult != VL_OK)
            return nResult;
        // The message may be empty but its terminator may not be missing: a 4-byte ERROR packet
        // fails here, after its code has been stored.
        if (!SplitTerminated(strBinary, kTFTPHeaderSize, 1, vecTexts))
            return VL_E_INVALID_ARG;
        return packet.SetField(kTFTPFieldErrMsg, vecTexts[0]);
    }
}

// Accepts the two packets in either order: it first finds out which is the request, then compares
// opcodes and block numbers. A pair that does not match is not an error; it returns VL_OK with
// bReply false.
uint32_t CTFTPBehavior::IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply)
{
    bReply = false;
    uint16_t nOpcodeA = 0;
    uint16_t nOpcodeB = 0;
    uint32_t nResult = packetA.getField(kTFTPFieldOpcode, nOpcodeA);
    if (nResult == VL_OK)
        nResult = packetB.getField(kTFTPFieldOpcode, nOpcodeB);
    if (nResult != VL_OK)
        return nResult;
    // DATA has two roles: it answers an RRQ, but is itself answered by an ACK or an ERROR. It
    // therefore counts as a request only beside one of those two; with DATA and RRQ, the RRQ is
    // the request whichever comes first.
    auto isRequest = [](uint16_t nOpcode, uint16_t nOther) {
        return nOpcode == kTFTPOpcodeRRQ || nOpcode == kTFTPOpcodeWRQ ||
               (nOpcode == kTFTPOpcodeDATA && (nOther == kTFTPOpcodeACK || nOther == kTFTPOpcodeERROR));
    };
    const IVLPacket* pRequest = nullptr;
    const IVLPacket* pReply = nullptr;
    if (isRequest(nOpcodeA, nOpcodeB))
    {
        pRequest = &packetA;
        pReply = &packetB;
    }
    else if (isRequest(nOpcodeB, nOpcodeA))
    {
        pRequest = &packetB;
        pReply = &packetA;
        // Keeps the opcodes in step with the pointers, so that from here on nOpcodeA belongs to
        // the request and nOpcodeB to the answer.
        std::swap(nOpcodeA, nOpcodeB);
    }
    else
        return VL_OK;
    const uint16_t nRequest = nOpcodeA;
    const uint16_t nAnswer = nOpcodeB;
    // Settled before any block number is read, since an ERROR packet has no "Block#" field and
    // ends the exchange whatever was asked.
    if (nAnswer == kTFTPOpcodeERROR)
    {
        bReply = true;
        return VL_OK;
    }
    if (nAnswer != kTFTPOpcodeDATA && nAnswer != kTFTPOpcodeACK)
        return VL_OK;
    uint16_t nReplyBlock = 0;
    if ((nResult = pReply->getField(kTFTPFieldBlock, nReplyBlock)) != VL_OK)
        return nResult;
    // A read is answered by its first block, 1, and a write by an ACK of block 0. After that an
    // ACK repeats the number of the DATA packet it confirms, so ACK 7 answers DATA 7 but not DATA
    // 8. Other pairs, such as RRQ with ACK, leave bReply false.
    if (nRequest == kTFTPOpcodeRRQ && nAnswer == kTFTPOpcodeDATA)
        bReply = nReplyBlock == 1;
    else if (nRequest == kTFTPOpcodeWRQ && nAnswer == kTFTPOpcodeACK)
        bReply = nReplyBlock == 0;
    else if (nRequest == kTFTPOpcodeDATA && nAnswer == kTFTPOpcodeACK)
    {
        uint16_t nRequestBlock = 0;
        if ((nResult = pRequest->getField(kTFTPFieldBlock, nRequestBlock)) != VL_OK)
            return nResult;
        bReply = nReplyBlock == nRequestBlock;
    }
    return VL_OK;
}

uint32_t CTFTPBehavior::GetInitialValue(int32_t eType, std::string& strValue)
{
    if (eType == kTFTPTypeNumber)
    {
        // Two zero bytes rather than an empty string, because GetFieldSize gives numbers an exact
        // width.
        strValue.assign(kTFTPNumberSize, '\0');
        return VL_OK;
    }
    if (eType == kTFTPTypeString)
    {
        strValue.clear();
        return VL_OK;
    }
    CVLLog::Error("%s:%x %x IS'NT SUPPORTED!", "GetInitialValue", VL_E_NOT_SUPPORTED, static_cast<uint32_t>(eType));
    return VL_E_NOT_SUPPORTED;
}

uint32_t CTFTPBehavior::GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue)
{
    std::string strValue;
    const uint32_t nResult = packet.GetField(strName, strValue);
    if (nResult != VL_OK)
        return nResult;
    // Passes the same false flag as SetNumericField does, so that reading and writing follow one
    // integer convention.
    return BytesToInteger(strValue, nValue, false);
}

uint32_t CTFTPBehavior::SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet)
{
    std::string strBytes;
    uint32_t nResult = IntegerToBytes(nValue, strBytes, false);
    uint32_t nMaxLength = 0;
    bool bExact = false;
    if (nResult == VL_OK)
        nResult = GetFieldSize(packet, strName, nMaxLength, bExact);
    if (nResult != VL_OK)
        return nResult;
    // Has to come before the padding, whose length is an unsigned subtraction that would wrap for
    // a value too long for the field.
    if (strBytes.size() > nMaxLength)
        return VL_E_OUT_OF_RANGE;
    // Zeros go in front because the high byte comes first on the wire: a single byte 05 is stored
    // as 00 05.
    if (bExact)
        strBytes.insert(0, nMaxLength - strBytes.size(), '\0');
    return packet.SetField(strName, strBytes);
}

uint32_t CTFTPBehavior::GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                                     bool& bExact)
{
    int32_t eType = 0;
    const uint32_t nResult = packet.GetFieldType(strName, eType);
    if (nResult != VL_OK)
        return nResult;
    // Numbers are exactly 2 bytes. The other types share the 512-byte limit of a data block, so it
    // bounds file names, modes and error messages as well.
    bExact = eType == kTFTPTypeNumber;
    nMaxLength = bExact ? kTFTPNumberSize : kTFTPBlockSize;
    return VL_OK;
}

uint32_t SupportTFTP()
{
    // Uses the same name constant as the constructor, so the registered name and the behaviour's
    // own name stay equal.
    return RegisterBehavior<CTFTPBehavior>(kTFTPProtocolName);
}

} // namespace vlq
