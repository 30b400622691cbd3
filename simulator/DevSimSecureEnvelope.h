// simulator - loopback device simulator
// CDevSimSecureEnvelope: the agent's side of secure SNMPv1, written from the wire description and
// not from the core library's "KSNMPv1s" behaviour, so that the two meet on the wire: SNMPv1
// messages taken apart and built, the envelope (kvEngineID, kvSecurityFlags, kvAuthParameter,
// kvPrivParameter, kvErrorStatus, then the PDU, plain or enciphered) opened and verified, and a
// reply envelope built, with options that make it wrong on purpose for the refusal tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One SNMPv1 message as the agent sees it.
struct SDevSimSNMPMessage
{
    int64_t m_nVersion = -1;     // 0 for SNMPv1
    bool m_bWhole = false;       // nothing follows the message, nor the PDU inside it
    std::string m_strCommunity;
    unsigned char m_cPduTag = 0;
    std::string m_strRequestId;  // INTEGER content
    std::vector<std::pair<std::string, std::string>> m_vecBindings;  // OID text, value element
};

// The items of a request's envelope.
struct SDevSimEnvelope
{
    std::string m_strEngineID;
    std::string m_strFlags;
    std::string m_strCode;
    std::string m_strPrivacy;
    std::string m_strStatus;
    std::string m_strRest;  // what follows the status item
    size_t m_nCodeOffset = 0;
};

// How a reply envelope differs from a right one.
struct SDevSimSecureReplyOptions
{
    std::string m_strEngineID;  // empty: the request's
    int m_nEnvelopeStatus = 0;
    int m_nOuterStatus = 0;
    bool m_bTamperCode = false;
    int m_nFlagsMode = -1;  // -1: echo the request's
};

class CDevSimSecureEnvelope
{
public:
    // The binding whose OCTET STRING value carries the envelope.
    static const char* const kEnvelopeOID;
    static constexpr unsigned char kGetResponse = 0xA2;

    static bool ParseMessage(const std::string& strBytes, SDevSimSNMPMessage& message);
    static std::string BuildPDU(unsigned char cTag, const std::string& strRequestId, int nStatus,
                                const std::vector<std::pair<std::string, std::string>>& vecBindings);
    static std::string BuildMessage(const std::string& strCommunity, const std::string& strPDU);
    static std::string Element(unsigned char cTag, const std::string& strContent);
    static std::string MD5(const std::string& strText);

    static bool ParseEnvelope(const std::string& strEnvelope, SDevSimEnvelope& envelope);
    // The first 12 bytes of MD5(key + MD5(envelope with a zero code at nOffset)).
    static std::string Code(const std::string& strKey, std::string strEnvelope, size_t nOffset);
    // The Mode0 mask of a key: bit 15 - i set where key byte i has its top bit.
    static uint16_t Mask(const std::string& strKey);
    // Enciphers or deciphers a PDU for a mode (1 Mode0, 2 AES-128-CBC with the privacy item as IV).
    static std::string Cipher(uint8_t nMode, const std::string& strKey, const std::string& strIV, const std::string& strIn,
                              bool bEncipher);
    // Takes the envelope and the inner PDU out of a secure request; false when the agent refuses it
    // (no envelope, a truncated item, a wrong code).
    static bool OpenRequest(const std::string& strBytes, const std::string& strKey, SDevSimSNMPMessage& outer,
                            SDevSimEnvelope& envelope, std::string& strInnerPDU);
    // The GetResponse that echoes a request PDU's request-id and bindings.
    static std::string EchoResponse(const std::string& strInnerPDU);
    // The reply envelope around the reply PDU, in an outer GetResponse with the community.
    static std::string SecureReply(const std::string& strKey, const SDevSimEnvelope& request, const std::string& strReplyPDU,
                                   const std::string& strOuterRequestId, const std::string& strCommunity,
                                   const SDevSimSecureReplyOptions& options);
};
