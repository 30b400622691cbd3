// CoreModule tests
// CEchoBehavior: a request/reply protocol with an identifier, for the port and operator tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VLProtocol/ProtocolBehavior.h"

namespace vlqtest
{

// Registered and loaded under this name; its commands are "Request" and "Reply".
extern const char* const kEchoProtocol;
// Definitions that load the echo protocol.
extern const char* const kEchoDefinitions;

// Wire form: "EC", the kind ('Q' request, 'R' reply, 'E' encodes to nothing), the 4-byte big-endian
// identifier, then the data. A reply answers the request with the same identifier.
constexpr char kEchoRequestKind = 'Q';
constexpr char kEchoReplyKind = 'R';
constexpr char kEchoEmptyKind = 'E';

std::string EchoBytes(char cKind, uint32_t nId, const std::string& strData = std::string());
// Parses wire bytes; false for anything else.
bool ParseEcho(const std::string& strBytes, char& cKind, uint32_t& nId, std::string& strData);
// Registers the behaviour with the factory (once per process).
void RegisterEchoBehavior();

class CEchoBehavior : public vlq::IProtocolBehavior
{
public:
    uint32_t GetDefaultPort(uint16_t& nPort) override;
    uint32_t GetSupportIPv4(bool& bSupport) override;
    uint32_t GetSupportIPv6(bool& bSupport) override;
    uint32_t ParseXMLElement(PXP_Parser& parser) override;
    uint32_t DecodePacket(const std::string& strBinary, vlq::CPacket& packet, uint32_t nSecurityMode,
                          vlq::SecureSNMPContext* pContext) override;
    uint32_t GetKeyName(const std::string& strKeyName, std::string& strCommandName) override;
    uint32_t GetProtocolName(std::string& strName) override;
    uint32_t InitPacket(const std::string& strCommandName, vlq::CPacket& packet) override;
    uint32_t EncodePacket(vlq::CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                          vlq::SecureSNMPContext* pContext) override;
    uint32_t IsReplyOf(const vlq::IVLPacket& packetA, const vlq::IVLPacket& packetB, bool& bReply) override;
    uint32_t GetInitialValue(int32_t eType, std::string& strValue) override;
    uint32_t GetNumericField(const vlq::CPacket& packet, const std::string& strName, int64_t& nValue) override;
    uint32_t SetNumericField(int64_t nValue, const std::string& strName, vlq::CPacket& packet) override;
    uint32_t GetFieldSize(const vlq::CPacket& packet, const std::string& strName, uint32_t& nMaxLength,
                          bool& bExact) override;
    uint32_t SplitVariableBindings(const vlq::CPacket& packet, std::vector<uint32_t>& vecCounts,
                                   uint32_t nReserve) override;
};

} // namespace vlqtest
