// CoreModule - core communication library
// CTFTPBehavior: TFTP (RFC 1350) write requests in "octet" mode: packets laid out by opcode, block numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehaviorBase.h"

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
// (65535 is followed by 1), so only one write runs at a time. InitPacket makes "WRQ" and "DATA";
// any other command gives 0x80000003.
class CTFTPBehavior : public TProtocolBehaviorBase<>
{
public:
    CTFTPBehavior();

    VL_PROTOCOL_CODEC_OVERRIDES

private:
    // Adds "Opcode" set to nOpcode and then the opcode's fields with their initial values.
    uint32_t AddOpcodeFields(uint16_t nOpcode, CPacket& packet);
};

// Registers "TFTP" with the behaviour factory: 0, or 0x80000003 when the name is taken.
uint32_t SupportTFTP();

} // namespace vlq
