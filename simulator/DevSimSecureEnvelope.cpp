// simulator - loopback device simulator
// CDevSimSecureEnvelope: the agent's side of the secure SNMPv1 envelope.
#include "DevSimSecureEnvelope.h"

#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;

// Dotted text without a leading dot. OpenRequest compares it character by character with the text
// DecodeOID yields, and SecureReply encodes the same constant for the reply binding, so both
// directions change together.
const char* const CDevSimSecureEnvelope::kEnvelopeOID = "1.3.6.1.4.1.7319.1.1.3.1.30.2.1.0";

namespace
{
// The code is an MD5 digest cut from 16 to 12 bytes. ParseEnvelope accepts no other size, which
// lets Code and SecureReply overwrite the field without shifting the items after it.
constexpr size_t kCodeSize = 12;
constexpr size_t kKeySize = 16;
constexpr size_t kAESBlock = 16;
constexpr uint8_t kModePlain = 0;
// The mode is the second byte of the flags item. Cipher treats each value other than this one as
// AES-CBC; the plain mode is handled by its callers and must not reach it.
constexpr uint8_t kModeMode0 = 1;
} // namespace

// Returns the 16 raw digest bytes, not hex text, so the result may contain zero bytes and must be
// handled by size.
std::string CDevSimSecureEnvelope::MD5(const std::string& str)
{
    unsigned char aDigest[kMD5DigestSize];
    MD5Digest(reinterpret_cast<const unsigned char*>(str.data()), aDigest, static_cast<int>(str.size()));
    return std::string(reinterpret_cast<char*>(aDigest), kMD5DigestSize);
}

std::string CDevSimSecureEnvelope::Element(unsigned char cTag, const std::string& strContent)
{
    std::string str;
    AppendBERElement(str, cTag, strContent);
    return str;
}

// Bindings are appended and fields are filled as they are read, so pass a fresh message and ignore
// its contents after false. The version, the PDU tag and m_bWhole are only reported here; judging
// them is left to the caller.
bool CDevSimSecureEnvelope::ParseMessage(const std::string& strBytes, SDevSimSNMPMessage& message)
{
    CBERReader outer(strBytes, 0, strBytes.size());
    std::string strContent;
    if (outer.ReadElement(kBERTagSequence, strContent) != VL_OK)
        return false;
    CBERReader body(strContent, 0, strContent.size());
    std::string strVersion;
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    // The PDU tag varies with the request type, so it is peeked and the header read by itself
    // instead of asking for one expected tag. PeekTag has to come first, because ReadHeader moves
    // past the tag.
    if (body.ReadElement(kBERTagInteger, strVersion) != VL_OK || BytesToInteger(strVersion, message.m_nVersion, true) != VL_OK ||
        body.ReadElement(kBERTagOctetString, message.m_strCommunity) != VL_OK || !body.PeekTag(message.m_cPduTag) ||
        body.ReadHeader(cTag, nLength) != VL_OK)
        return false;
    // Has to be worked out right after the PDU header, while Remaining still counts the entire PDU
    // content; the reads below shrink it.
    message.m_bWhole = outer.AtEnd() && nLength == body.Remaining();
    std::string strStatus;
    std::string strIndex;
    std::string strList;
    // Error status and index are read only to get past them to the binding list. The request-id
    // stays as raw INTEGER content, so a reply can repeat it byte for byte.
    if (body.ReadElement(kBERTagInteger, message.m_strRequestId) != VL_OK ||
        body.ReadElement(kBERTagInteger, strStatus) != VL_OK || body.ReadElement(kBERTagInteger, strIndex) != VL_OK ||
        body.ReadElement(kBERTagSequence, strList) != VL_OK)
        return false;
    CBERReader list(strList, 0, strList.size());
    while (!list.AtEnd())
    {
        std::string strBinding;
        if (list.ReadElement(kBERTagSequence, strBinding) != VL_OK)
            return false;
        CBERReader binding(strBinding, 0, strBinding.size());
        std::string strOID;
        std::string strText;
        if (binding.ReadElement(kBERTagObjectIdentifier, strOID) != VL_OK || DecodeOID(strOID, strText) != VL_OK)
            return false;
        // What is left after the OID is the complete value element, tag and length included.
        // BuildPDU appends it unchanged, which is how bindings can be echoed without knowing their
        // types.
        message.m_vecBindings.emplace_back(strText, binding.Take(binding.Remaining()));
    }
    return true;
}

// Each binding's second part must already be an encoded element. The status is written as a single
// content byte, so it has to stay within 0 to 127, and the error index is always 0.
std::string CDevSimSecureEnvelope::BuildPDU(unsigned char cTag, const std::string& strRequestId, int nStatus,
                                            const std::vector<std::pair<std::string, std::string>>& vecBindings)
{
    std::string strList;
    for (const auto& binding : vecBindings)
    {
        std::string strOID;
        EncodeOID(binding.first, strOID);
        strList += Element(kBERTagSequence, Element(kBERTagObjectIdentifier, strOID) + binding.second);
    }
    return Element(cTag, Element(kBERTagInteger, strRequestId) + Element(kBERTagInteger, std::string(1, static_cast<char>(nStatus))) +
                             Element(kBERTagInteger, std::string(1, '\0')) + Element(kBERTagSequence, strList));
}

std::string CDevSimSecureEnvelope::BuildMessage(const std::string& strCommunity, const std::string& strPDU)
{
    return Element(kBERTagSequence, Element(kBERTagInteger, std::string(1, '\0')) + Element(kBERTagOctetString, strCommunity) + strPDU);
}

// The five items are told apart by their order, and the rest is kept undivided because its form
// depends on the mode.
bool CDevSimSecureEnvelope::ParseEnvelope(const std::string& strEnvelope, SDevSimEnvelope& envelope)
{
    CBERReader reader(strEnvelope, 0, strEnvelope.size());
    std::string* aItems[] = {&envelope.m_strEngineID, &envelope.m_strFlags, &envelope.m_strCode, &envelope.m_strPrivacy,
                             &envelope.m_strStatus};
    for (std::string* pItem : aItems)
    {
        unsigned char cTag = 0;
        uint64_t nLength = 0;
        if (reader.ReadHeader(cTag, nLength) != VL_OK || nLength > reader.Remaining())
            return false;
        // Position is taken after the header, so it points at the code's content. With a 5-byte
        // engine ID and 2-byte flags: 7 + 4 + 2 header bytes = 13.
        if (pItem == &envelope.m_strCode)
            envelope.m_nCodeOffset = reader.Position();
        *pItem = reader.Take(nLength);
    }
    envelope.m_strRest = reader.Take(reader.Remaining());
    // Later code relies on both sizes: Code blanks exactly 12 bytes at the offset, and OpenRequest
    // and SecureReply index flags byte 1.
    return envelope.m_strCode.size() == kCodeSize && envelope.m_strFlags.size() >= 2;
}

// The code can't cover itself, so both sides compute it with its field zeroed. The envelope is
// taken by value, which leaves the caller's bytes intact; nOffset must lie inside it.
std::string CDevSimSecureEnvelope::Code(const std::string& strKey, std::string strEnvelope, size_t nOffset)
{
    strEnvelope.replace(nOffset, kCodeSize, kCodeSize, '\0');
    return MD5(strKey + MD5(strEnvelope)).substr(0, kCodeSize);
}

// Example: if only key bytes 0 and 2 are 0x80 or above, the mask is 0x8000 | 0x2000 = 0xA000. A
// key shorter than 16 bytes leaves the low bits clear.
uint16_t CDevSimSecureEnvelope::Mask(const std::string& strKey)
{
    uint16_t n = 0;
    for (size_t i = 0; i < kKeySize && i < strKey.size(); ++i)
        if (static_cast<unsigned char>(strKey[i]) & 0x80)
            n = static_cast<uint16_t>(n | (1u << (15 - i)));
    return n;
}

// An empty result means failure in the AES branch. Mode0 uses neither the IV nor padding.
std::string CDevSimSecureEnvelope::Cipher(uint8_t nMode, const std::string& strKey, const std::string& strIV,
                                          const std::string& strIn, bool bEncipher)
{
    if (nMode == kModeMode0)
    {
        std::string strOut;
        CVLMode0().Transform(Mask(strKey), strIn, strOut, bEncipher);
        return strOut;
    }
    std::string strData = strIn;
    if (bEncipher)
    {
        // A 30-byte PDU gets two bytes of value 2; a 32-byte one gets none, unlike PKCS#7, which
        // would add a full block. Deciphering therefore can't strip padding by its last byte and
        // leaves it on; the PDU's own BER length marks its end.
        const size_t nPad = kAESBlock - strData.size() % kAESBlock;
        if (nPad != kAESBlock)
            strData.append(nPad, static_cast<char>(nPad));
    }
    // EncryptCBC and DecryptCBC get bare pointers for key and IV, so their sizes are checked here.
    // OpenSSL is loaded on first use.
    if (strKey.size() < kKeySize || strIV.size() < kAESBlock || strData.empty() || strData.size() % kAESBlock != 0 ||
        (!CVLOpenSSLWrapper::IsLoaded() && !CVLOpenSSLWrapper::Load()))
        return std::string();
    auto* p = reinterpret_cast<unsigned char*>(&strData[0]);
    const auto* pKey = reinterpret_cast<const unsigned char*>(strKey.data());
    const auto* pIV = reinterpret_cast<const unsigned char*>(strIV.data());
    CVLOpenSSLWrapper aes;
    const uint32_t nResult = bEncipher ? aes.EncryptCBC(pKey, p, p, strData.size(), pIV) : aes.DecryptCBC(pKey, p, p, strData.size(), pIV);
    return nResult == VL_OK ? strData : std::string();
}

bool CDevSimSecureEnvelope::OpenRequest(const std::string& strBytes, const std::string& strKey, SDevSimSNMPMessage& outer,
                                        SDevSimEnvelope& envelope, std::string& strInnerPDU)
{
    if (!ParseMessage(strBytes, outer) || outer.m_vecBindings.size() != 1 || outer.m_vecBindings[0].first != kEnvelopeOID)
        return false;
    CBERReader value(outer.m_vecBindings[0].second, 0, outer.m_vecBindings[0].second.size());
    std::string strEnvelope;
    if (value.ReadElement(kBERTagOctetString, strEnvelope) != VL_OK || !ParseEnvelope(strEnvelope, envelope))
        return false;
    // Checked over the envelope as received, still enciphered, so nothing is deciphered under a
    // wrong key or from altered bytes.
    if (Code(strKey, strEnvelope, envelope.m_nCodeOffset) != envelope.m_strCode)
        return false;
    const uint8_t nMode = static_cast<uint8_t>(envelope.m_strFlags[1]);
    if (nMode == kModePlain)
    {
        // In plain mode the PDU follows the status item directly; in the other modes it is wrapped
        // in an OCTET STRING.
        strInnerPDU = envelope.m_strRest;
        return true;
    }
    CBERReader rest(envelope.m_strRest, 0, envelope.m_strRest.size());
    std::string strEnciphered;
    if (rest.ReadElement(kBERTagOctetString, strEnciphered) != VL_OK)
        return false;
    strInnerPDU = Cipher(nMode, strKey, envelope.m_strPrivacy, strEnciphered, false);
    return !strInnerPDU.empty();
}

// Padding left behind by Cipher does no harm here: ParseMessage stops reading at the end of the
// binding list, and m_bWhole isn't consulted.
std::string CDevSimSecureEnvelope::EchoResponse(const std::string& strInnerPDU)
{
    SDevSimSNMPMessage inner;
    // The inner PDU's request-id and bindings, from a message made around it.
    ParseMessage(BuildMessage(std::string(), strInnerPDU), inner);
    return BuildPDU(kGetResponse, inner.m_strRequestId, 0, inner.m_vecBindings);
}

std::string CDevSimSecureEnvelope::SecureReply(const std::string& strKey, const SDevSimEnvelope& request,
                                               const std::string& strReplyPDU, const std::string& strOuterRequestId,
                                               const std::string& strCommunity, const SDevSimSecureReplyOptions& options)
{
    std::string strFlags = request.m_strFlags;
    if (options.m_nFlagsMode >= 0)
        strFlags[1] = static_cast<char>(options.m_nFlagsMode);
    // Taken from the request, not from strFlags, so m_nFlagsMode changes only what the reply
    // claims while the body keeps the request's mode.
    const uint8_t nMode = static_cast<uint8_t>(request.m_strFlags[1]);
    const std::string strEngineID = options.m_strEngineID.empty() ? request.m_strEngineID : options.m_strEngineID;
    std::string strEnvelope = Element(kBERTagOctetString, strEngineID) + Element(kBERTagOctetString, strFlags);
    // The 2 is the code's tag and its one length byte, as 12 fits BER's short form.
    const size_t nCodeOffset = strEnvelope.size() + 2;
    strEnvelope += Element(kBERTagOctetString, std::string(kCodeSize, '\0')) + Element(kBERTagOctetString, request.m_strPrivacy) +
                   Element(kBERTagInteger, std::string(1, static_cast<char>(options.m_nEnvelopeStatus)));
    strEnvelope += nMode == kModePlain ? strReplyPDU
                                       : Element(kBERTagOctetString, Cipher(nMode, strKey, request.m_strPrivacy, strReplyPDU, true));
    // Must follow the last append, since the code covers the enciphered PDU and the status too;
    // the field is still zero at this point.
    std::string strCode = Code(strKey, strEnvelope, nCodeOffset);
    // Flipping one bit guarantees a code that differs from the right one.
    if (options.m_bTamperCode)
        strCode[3] = static_cast<char>(strCode[3] ^ 0x01);
    strEnvelope.replace(nCodeOffset, kCodeSize, strCode);
    return BuildMessage(strCommunity, BuildPDU(kGetResponse, strOuterRequestId, options.m_nOuterStatus,
                                               {{kEnvelopeOID, Element(kBERTagOctetString, strEnvelope)}}));
}
