// CoreModule - core communication library
// CSNMPv1sBehavior: "KSNMPv1s", SNMPv1 whose PDU travels authenticated and enciphered in an envelope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLProtocol/SNMPv1Behavior.h"

namespace vlq
{

struct SecureSNMPContext;

extern const char* const kSNMPv1sProtocolName;
// The binding whose OCTET STRING value carries the envelope.
extern const char* const kSecureSNMPEnvelopeOID;

// The envelope: the BER items kvEngineID, kvSecurityFlags (flag byte, mode), kvAuthParameter (12
// bytes), kvPrivParameter and kvErrorStatus, then the PDU item, plain (mode 0) or enciphered as
// an OCTET STRING (mode 1 Mode0, mode 2 AES-128-CBC). The authentication code is the first 12 bytes
// of MD5(K + MD5(envelope with a zero code)); K is MD5(password), or the default key setting for
// an empty password. The outer message is an "SNMPv1.Default" GetRequest.
class CSNMPv1sBehavior : public CSNMPv1Behavior
{
public:
    CSNMPv1sBehavior();
    ~CSNMPv1sBehavior() override;

    // 0x80000003 without a context; 0x80000004 for a mode other than 0, 1 and 2; 0x80003005 when
    // the mode's cipher is missing; the cipher's failure (0x80000003 without the crypto library).
    uint32_t EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;
    // Verifies the envelope before anything of it reaches the context: 0x80003003 for another
    // engine, other security flags or a wrong code; 0x80003004 for a truncated item; 0x80004007
    // for an outer error status or an envelope status of 101, 0x80004000 for another status.
    uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,
                          SecureSNMPContext* pContext) override;

    // The 16-byte key of a password, and the Mode0 mask taken from a key.
    static std::string DeriveKey(const std::string& strPassword);
    static uint16_t Mode0Mask(const std::string& strKey);
    // The first 12 bytes of MD5(key + MD5(envelope)).
    static std::string AuthenticationCode(const std::string& strKey, const std::string& strEnvelope);

private:
    // The community of "SNMPv1.Default", the packet the envelope travels in.
    uint32_t DefaultPacket(CPacket*& pPacket, std::string& strCommunity);
    uint32_t EncipherPDU(const std::string& strKey, SecureSNMPContext& context, const std::string& strPDU,
                         std::string& strOut);
    uint32_t DecipherPDU(const std::string& strKey, const SecureSNMPContext& context, const std::string& strIn,
                         std::string& strPDU);

    std::unique_ptr<CVLMode0> m_spMode0;
    std::unique_ptr<CVLOpenSSLWrapper> m_spAES;
};

// Registers "KSNMPv1s" with the behaviour factory: 0, or 0x80000003 when the name is taken.
uint32_t SupportSNMPv1s();

} // namespace vlq
