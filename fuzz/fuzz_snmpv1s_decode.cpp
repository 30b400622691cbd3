// fuzz - fuzz targets
// Secure SNMPv1 decoder with a session context, in the plain, Mode0 and AES-CBC modes. The first
// byte picks the mode, the password and the form: the rest is either a whole received message, or
// the PDU (or its enciphered bytes) that this target seals into an envelope with a valid code, so
// that deciphering and the inner decoding are reached too. Both go through the behaviour and
// through the registry, as the secure session decodes replies.
#include <cstring>

#include "BehaviorFuzzing.h"
#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/SNMPv1Behavior.h"
#include "VLProtocol/SNMPv1sBehavior.h"
#include "VLProtocol/SecureSNMPContext.h"
#include "VLProtocol/SecureSNMPSettings.h"

namespace
{

const std::string kEngineID("AGENTENG01");
constexpr unsigned char kTagOctetString = 0x04;
constexpr unsigned char kTagInteger = 0x02;
constexpr size_t kAuthCodeSize = 12;

std::string MD5(const std::string& str)
{
    unsigned char aDigest[vlq::kMD5DigestSize] = {};
    vlq::MD5Digest(reinterpret_cast<const unsigned char*>(str.data()), aDigest, static_cast<int>(str.size()));
    return std::string(reinterpret_cast<char*>(aDigest), sizeof aDigest);
}

// The device's side: the envelope around the PDU bytes with the code the key gives it, in the
// outer "SNMPv1.Default" message. Mode 1 and 2 encipher the bytes unless bAsCiphertext.
std::string Seal(const vlq::SecureSNMPContext& context, const std::string& strBytes, bool bAsCiphertext)
{
    const std::string strKey = vlq::CSNMPv1sBehavior::DeriveKey(context.m_strPassword);
    std::string strBody = strBytes;
    if (context.m_nMode == vlq::kSecureSNMPModeMode0 && !bAsCiphertext)
    {
        static const vlq::CVLMode0 s_mode0;
        s_mode0.Transform(vlq::CSNMPv1sBehavior::Mode0Mask(strKey), strBytes, strBody, true);
    }
    else if (context.m_nMode == vlq::kSecureSNMPModeAES && !bAsCiphertext)
    {
        static const vlq::CVLOpenSSLWrapper s_aes;
        strBody.assign(vlq::CVLOpenSSLWrapper::GetPaddedLength(strBytes.size(), vlq::kVLAESBlockSize), '\0');
        vlq::CVLOpenSSLWrapper::Pad(reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size(),
                                    reinterpret_cast<unsigned char*>(&strBody[0]), strBody.size());
        s_aes.EncryptCBC(reinterpret_cast<const unsigned char*>(strKey.data()),
                         reinterpret_cast<const unsigned char*>(strBody.data()),
                         reinterpret_cast<unsigned char*>(&strBody[0]), strBody.size(),
                         reinterpret_cast<const unsigned char*>(context.m_strPrivacy.data()));
    }
    std::string strEnvelope;
    vlq::AppendBERElement(strEnvelope, kTagOctetString, kEngineID);
    vlq::AppendBERElement(strEnvelope, kTagOctetString,
                          std::string{static_cast<char>(context.m_nFlag), static_cast<char>(context.m_nMode)});
    const size_t nAuthOffset = strEnvelope.size() + 2;
    vlq::AppendBERElement(strEnvelope, kTagOctetString, std::string(kAuthCodeSize, '\0'));
    vlq::AppendBERElement(strEnvelope, kTagOctetString, context.m_strPrivacy);
    vlq::AppendBERElement(strEnvelope, kTagInteger, std::string(1, '\0'));
    if (context.m_nMode == vlq::kSecureSNMPModePlain)
        strEnvelope += strBody;
    else
        vlq::AppendBERElement(strEnvelope, kTagOctetString, strBody);
    strEnvelope.replace(nAuthOffset, kAuthCodeSize, vlq::CSNMPv1sBehavior::AuthenticationCode(strKey, strEnvelope));

    vlq::CPacket* pOuter = nullptr;
    if (vlq::CPacketFormatRegistry::GetInstance().Create("SNMPv1.Default", pOuter) != 0)
        __builtin_trap();
    std::unique_ptr<vlq::CPacket> spOuter(pOuter);
    spOuter->AddFieldValue(vlq::kSecureSNMPEnvelopeOID, vlq::kSNMPTypeOctetString, "UNKNOWN", strEnvelope);
    std::string strMessage;
    spOuter->ToBinary(strMessage, 0, nullptr);
    return strMessage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static Poco::SharedPtr<vlq::IProtocolBehavior> spBehavior = [] {
        vlq::CVLOpenSSLWrapper::Load();
        qdfuzz::LoadRegistry(R"(<PacketFormat><SNMPv1><RequestPDU name="Default" type="0" community="fuzz"/></SNMPv1>
          <KSNMPv1s><RequestPDU name="Login" type="3" community="fuzz">
            <Object oid="1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0" type="OCTET STRING"/>
            <Object oid="1.3.6.1.4.1.7319.1.1.3.1.30.2.3.0" type="INTEGER"/></RequestPDU></KSNMPv1s></PacketFormat>)");
        return qdfuzz::MakeBehavior<vlq::CSNMPv1sBehavior>(
            R"(<KSNMPv1s><RequestPDU name="Login" type="3" community="fuzz"/></KSNMPv1s>)");
    }();
    static const vlq::VLPacketList listRequests{qdfuzz::MakeRequest("KSNMPv1s.Login", {})};
    if (nSize == 0)
        return 0;
    const uint8_t nChoice = pData[0];
    vlq::SecureSNMPContext context;
    context.m_nMode = static_cast<uint8_t>(nChoice % 3);
    context.m_nFlag = (nChoice & 0x40) != 0 ? 1 : 0;
    context.m_strPassword = (nChoice & 0x10) != 0 ? "device password" : "";
    context.m_strEngineID = (nChoice & 0x20) != 0 ? kEngineID : "";
    if (context.m_nMode == vlq::kSecureSNMPModeAES)
        context.m_strPrivacy = MD5(vlq::CSecureSNMPSettings::GetPrivacyDigits());
    const std::string strRest(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    const std::string strMessage = (nChoice & 0x08) != 0 ? strRest : Seal(context, strRest, (nChoice & 0x04) != 0);

    vlq::SecureSNMPContext forBehavior = context;
    vlq::CPacket packet(spBehavior);
    if (spBehavior->DecodePacket(strMessage, packet, 0, &forBehavior) == 0)
    {
        std::string strBinary;
        vlq::SecureSNMPContext forEncoding = forBehavior;
        spBehavior->EncodePacket(packet, strBinary, 0, &forEncoding);
    }
    vlq::SecureSNMPContext forRegistry = context;
    qdfuzz::DecodeThroughRegistry(reinterpret_cast<const uint8_t*>(strMessage.data()), strMessage.size(), listRequests,
                                  0, &forRegistry);
    return 0;
}
