// CoreModule - core communication library
// CTFTPBehavior: TFTP (RFC 1350) write requests in "octet" mode: packets laid out by opcode, block numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehavior.h"

namespace vlq
{

extern const char* const kTFTPProtocolName;

// Opcodes and field names of TFTP packets.
constexpr uint16_t kTFTPOpcodeRRQ = 1;
constexpr uint16_t kTFTPOpcodeWRQ = 2;
constexpr uint16_t kTFTPOpcodeDATA = 3;
constexpr uint16_t kTFTPOpcodeACK = 4;
constexpr uint16_t kTFTPOpcodeERROR = 5;
// Largest "Data" of one DATA packet.
constexpr uint32_t kTFTPBlockSize = 512;

extern const char* const kTFTPFieldOpcode;
extern const char* const kTFTPFieldFilename;
extern const char* const kTFTPFieldMode;
extern const char* const kTFTPFieldBlock;
extern const char* const kTFTPFieldData;
extern const char* const kTFTPFieldErrorCode;
extern const char* const kTFTPFieldErrMsg;

// Field type codes: a 2-byte unsigned number, and a byte string of at most 512 bytes.
constexpr int32_t kTFTPTypeNumber = 2;
constexpr int32_t kTFTPTypeString = static_cast<int32_t>(0x80000004u);

// The packets are defined in code; the definition element "TFTP" is empty. One process-wide block
// counter numbers the DATA packets: a WRQ sets it to 1, each DATA takes it and advances it
// (65535 is followed by 1), so only one write runs at a time.
class CTFTPBehavior : public IProtocolBehavior
{
public:
    uint32_t GetDefaultPort(uint16_t& nPort) override;
    uint32_t GetSupportIPv4(bool& bSupport) override;
    uint32_t GetSupportIPv6(bool& bSupport) override;
    uint32_t ParseXMLElement(PXP_Parser& parser) override;
    uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;
    uint32_t GetProtocolName(std::string& strName) override;
    // "WRQ" or "DATA"; any other command 0x80000003.
    uint32_t InitPacket(const std::string& strCommandName, CPacket& packet) override;
    uint32_t EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;
    uint32_t IsReplyOf(const IVLPacket& packetA, const IVLPacket& packetB, bool& bReply) override;
    uint32_t GetInitialValue(int32_t eType, std::string& strValue) override;
    uint32_t GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue) override;
    uint32_t SetNumericField(int64_t nValue, const std::string& strName, CPacket& packet) override;
    uint32_t GetFieldSize(const CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                          bool& bExact) override;
    uint32_t SplitVariableBindings(const CPacket& packet, std::vector<uint32_t>& vecCounts,
                                   uint32_t nReserve) override;

private:
    // Adds "Opcode" set to nOpcode and then the opcode's fields with their initial values.
    uint32_t AddOpcodeFields(uint16_t nOpcode, CPacket& packet);
};

// Registers "TFTP" with the behaviour factory: 0, or 0x80000003 when the name is taken.
uint32_t SupportTFTP();

} // namespace vlq
