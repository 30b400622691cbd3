// CoreModule - core communication library
// CSNMPv1sBehavior: "KSNMPv1s", SNMPv1 whose PDU travels authenticated and enciphered in an envelope.
#include "VLProtocol/SNMPv1sBehavior.h"

#include <Poco/Net/NetworkInterface.h>

#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/EncryptFactory.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/SecureSNMPContext.h"
#include "VLProtocol/SecureSNMPSettings.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Carries an SNMPv1 PDU inside an octet string binding of another SNMPv1 message. EncodePacket
// lets the base class encode the packet, cuts out its PDU, wraps it in an envelope with engine ID,
// flags, authentication code, privacy bytes and status, and sends that in a default packet.
// DecodePacket goes the other way: it checks the envelope, recovers the PDU, builds a plain SNMPv1
// message around it and has the base class decode that. Both work on the caller's
// SecureSNMPContext, which supplies password, mode and flag and keeps the engine ID and privacy
// bytes from one call to the next.
const char* const kSNMPv1sProtocolName = "KSNMPv1s";
const char* const kSecureSNMPEnvelopeOID = "1.3.6.1.4.1.7319.1.1.3.1.30.2.1.0";

namespace
{

const char* const kDefaultPacketName = "SNMPv1.Default";
const char* const kFieldCommunity = "community";
const char* const kFieldErrorStatus = "error-status";
const char* const kTypeName = "UNKNOWN";
// The four prefix bytes plus the six bytes of a link-level address; EncodePacket replaces a
// context engine ID of another size.
constexpr size_t kEngineIDSize = 10;
constexpr size_t kMACSize = 6;
// A char array without a terminator, so sizeof gives exactly 4. The first byte is zero, so code
// that treats it as a C string would see an empty one.
const char kEngineIDPrefix[] = {'\x00', '\x01', '\x02', '\x03'};
constexpr size_t kAuthCodeSize = 12;
constexpr int64_t kEnvelopeStatusRefused = 101;

std::string MD5(const std::string& strData)
{
    // The digest function refuses an empty buffer; the digest of nothing is this constant.
    static const std::string kEmptyDigest("\xd4\x1d\x8c\xd9\x8f\x00\xb2\x04\xe9\x80\x09\x98\xec\xf8\x42\x7e",
                                          kMD5DigestSize);
    if (strData.empty())
        return kEmptyDigest;
    unsigned char aDigest[kMD5DigestSize] = {};
    MD5Digest(reinterpret_cast<const unsigned char*>(strData.data()), aDigest, static_cast<int>(strData.size()));
    return std::string(reinterpret_cast<char*>(aDigest), sizeof(aDigest));
}

// 00 01 02 03 and the link-level address of the first Ethernet interface (zeros without one).
std::string HostEngineID()
{
    std::string strMAC(kMACSize, '\0');
    try
    {
        // The two false arguments make Poco list interfaces without an IP address and those that
        // are down as well, so an unplugged Ethernet card can still supply the address.
        for (const Poco::Net::NetworkInterface& entry : Poco::Net::NetworkInterface::list(false, false))
        {
            const Poco::Net::NetworkInterface::MACAddress& mac = entry.macAddress();
            if (entry.type() == Poco::Net::NetworkInterface::NI_TYPE_ETHERNET_CSMACD && mac.size() == kMACSize)
            {
                strMAC.assign(mac.begin(), mac.end());
                break;
            }
        }
    }
    catch (const Poco::Exception&)
    {
        // No interface list: the zero address stands in.
    }
    return std::string(kEngineIDPrefix, sizeof(kEngineIDPrefix)) + strMAC;
}

// Reads one envelope item: any tag byte, a BER length, the content.
uint32_t ReadItem(CBERReader& reader, std::string& strContent, size_t* pnContentOffset = nullptr)
{
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    const uint32_t nResult = reader.ReadHeader(cTag, nLength);
    // An out-of-range length is reported as an unsupported format, apart from the other read
    // errors, which pass through unchanged.
    if (nResult == VL_E_OUT_OF_RANGE)
        return VL_E_NOT_SUPPORTED;
    if (nResult != VL_OK)
        return nResult;
    // The length comes from the received data, so it is compared with what is left before Take
    // uses it.
    if (nLength > reader.Remaining())
        return VL_E_DATA_TOO_SHORT;
    // The offset has to be noted before Take moves the reader past the content. DecodePacket needs
    // it to find the authentication code inside the envelope again.
    if (pnContentOffset != nullptr)
        *pnContentOffset = reader.Position();
    strContent = reader.Take(nLength);
    return VL_OK;
}

// The PDU item of an encoded SNMPv1 message: what follows its version and community.
uint32_t PDUOfMessage(const std::string& strMessage, std::string& strPDU)
{
    // The outer header is read just to step inside the sequence; version and community are then
    // skipped and the remainder, header included, is the PDU.
    CBERReader outer(strMessage, 0, strMessage.size());
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    uint32_t nResult = outer.ReadHeader(cTag, nLength);
    if (nResult != VL_OK)
        return nResult;
    std::string strSkipped;
    if ((nResult = outer.ReadElement(kBERTagInteger, strSkipped)) != VL_OK ||
        (nResult = outer.ReadElement(kBERTagOctetString, strSkipped)) != VL_OK)
        return nResult;
    strPDU = outer.Take(outer.Remaining());
    return VL_OK;
}

// A deciphered PDU cut to the size its own BER header gives; padding or a Mode0 fill byte goes.
bool CutToElement(std::string& strPDU)
{
    CBERReader reader(strPDU, 0, strPDU.size());
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    // On failure the string stays as it was, which lets DecipherPDU fall back to the padding rule.
    if (reader.ReadHeader(cTag, nLength) != VL_OK || nLength > reader.Remaining())
        return false;
    // Position is now the size of the header. With a 2-byte header and a length of 28, a 32-byte
    // deciphered block run is cut to 30 bytes.
    strPDU.resize(reader.Position() + static_cast<size_t>(nLength));
    return true;
}

unsigned char* Writable(std::string& str)
{
    // The pointer holds until the string is next resized or reassigned, so callers size the buffer
    // first.
    return reinterpret_cast<unsigned char*>(&str[0]);
}

const unsigned char* Readable(const std::string& str)
{
    return reinterpret_cast<const unsigned char*>(str.data());
}

// Creates a cipher by name and hands it over as its concrete type. A null result doesn't stop
// construction of the behavior: plain mode needs no cipher, and EncipherPDU and DecipherPDU answer
// VL_E_NO_CIPHER for the mode concerned.
template <class TCipher>
std::unique_ptr<TCipher> MakeCipher(const char* szName)
{
    IEncrypt* pCipher = nullptr;
    if (CEncryptFactory::GetInstance().Create(szName, pCipher) != VL_OK)
        return nullptr;
    // Ownership is taken before the type check, so an object of another type is deleted on the
    // early return.
    std::unique_ptr<IEncrypt> spCipher(pCipher);
    if (dynamic_cast<TCipher*>(spCipher.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<TCipher>(static_cast<TCipher*>(spCipher.release()));
}

} // namespace

CSNMPv1sBehavior::CSNMPv1sBehavior()
    : m_spMode0(MakeCipher<CVLMode0>(kVLCipherMode0)), m_spAES(MakeCipher<CVLOpenSSLWrapper>(kVLCipherOpenSSL))
{
}

CSNMPv1sBehavior::~CSNMPv1sBehavior() = default;

std::string CSNMPv1sBehavior::DeriveKey(const std::string& strPassword)
{
    // An empty password selects the configured default key; any other gives the 16 bytes of its
    // MD5 digest.
    return strPassword.empty() ? CSecureSNMPSettings::GetDefaultKey() : MD5(strPassword);
}

// Gathers the top bit of each of the first 16 key bytes into one number, byte 0 landing in bit 15
// and byte 15 in bit 0. A key starting FF 00 80 with zeros after it gives 0x8000 | 0x2000 =
// 0xA000. Missing bytes of a shorter key count as zero bits.
uint16_t CSNMPv1sBehavior::Mode0Mask(const std::string& strKey)
{
    uint16_t nMask = 0;
    for (size_t i = 0; i < strKey.size() && i < 16; ++i)
        if ((static_cast<unsigned char>(strKey[i]) & 0x80) != 0)
            nMask = static_cast<uint16_t>(nMask | (1u << (15 - i)));
    return nMask;
}

// Hashes the envelope, then the key followed by that digest, and keeps the first 12 of the 16
// bytes. Both directions must pass the envelope with zeros in place of the code, or the results
// differ.
std::string CSNMPv1sBehavior::AuthenticationCode(const std::string& strKey, const std::string& strEnvelope)
{
    return MD5(strKey + MD5(strEnvelope)).substr(0, kAuthCodeSize);
}

// On success the caller owns the packet and must delete it. If the community can't be read, the
// packet is deleted here and the pointer reset, so no caller frees it twice.
uint32_t CSNMPv1sBehavior::DefaultPacket(CPacket*& pPacket, std::string& strCommunity)
{
    uint32_t nResult = CPacketFormatRegistry::GetInstance().Create(kDefaultPacketName, pPacket);
    if (nResult != VL_OK)
        return nResult;
    if ((nResult = pPacket->GetField(kFieldCommunity, strCommunity)) != VL_OK)
    {
        delete pPacket;
        pPacket = nullptr;
    }
    return nResult;
}

uint32_t CSNMPv1sBehavior::EncipherPDU(const std::string& strKey, SecureSNMPContext& context,
                                       const std::string& strPDU, std::string& strOut)
{
    if (context.m_nMode == kSecureSNMPModeMode0)
    {
        if (!m_spMode0)
            return VL_E_NO_CIPHER;
        return m_spMode0->Transform(Mode0Mask(strKey), strPDU, strOut, true);
    }
    if (!m_spAES)
        return VL_E_NO_CIPHER;
    // The buffer gets its padded size first, a 30-byte PDU taking 32, because Pad and EncryptCBC
    // write through bare pointers. The encryption then runs in place on the padded copy.
    strOut.assign(CVLOpenSSLWrapper::GetPaddedLength(strPDU.size(), kVLAESBlockSize), '\0');
    uint32_t nResult = CVLOpenSSLWrapper::Pad(Readable(strPDU), strPDU.size(), Writable(strOut), strOut.size());
    if (nResult == VL_OK)
        nResult = m_spAES->EncryptCBC(Readable(strKey), Readable(strOut), Writable(strOut), strOut.size(),
                                      Readable(context.m_strPrivacy));
    return nResult;
}

uint32_t CSNMPv1sBehavior::DecipherPDU(const std::string& strKey, const SecureSNMPContext& context,
                                       const std::string& strIn, std::string& strPDU)
{
    if (context.m_nMode == kSecureSNMPModeMode0)
    {
        if (!m_spMode0)
            return VL_E_NO_CIPHER;
        const uint32_t nResult = m_spMode0->Transform(Mode0Mask(strKey), strIn, strPDU, false);
        // An odd PDU came back with a fill byte.
        CutToElement(strPDU);
        return nResult;
    }
    if (!m_spAES)
        return VL_E_NO_CIPHER;
    // While decoding, these bytes come from the received envelope and may have any length.
    // DecryptCBC gets them as a pointer without a size, so a value shorter than a block has to be
    // stopped here.
    if (context.m_strPrivacy.size() != kVLAESBlockSize)
        return VL_E_DEFINITION;
    strPDU = strIn;
    const uint32_t nResult = m_spAES->DecryptCBC(Readable(strKey), Readable(strPDU), Writable(strPDU), strPDU.size(),
                                                 Readable(context.m_strPrivacy));
    if (nResult != VL_OK)
        return nResult;
    // The PDU's own length decides what is padding; the padding rule alone would also strip
    // plaintext that happens to end like padding.
    if (!CutToElement(strPDU))
        strPDU.resize(CVLOpenSSLWrapper::GetUnpaddedLength(Readable(strPDU), strPDU.size(), kVLAESBlockSize));
    return VL_OK;
}

uint32_t CSNMPv1sBehavior::EncodePacket(CPacket& packet, std::string& strBinary, uint32_t nSecurityMode,
                                        SecureSNMPContext* pContext)
{
    if (pContext == nullptr)
        return VL_E_INVALID_ARG;
    SecureSNMPContext& context = *pContext;
    if (context.m_nMode > kSecureSNMPModeAES)
        return VL_E_NOT_SUPPORTED;
    CPacket* pDefault = nullptr;
    std::string strCommunity;
    uint32_t nResult = DefaultPacket(pDefault, strCommunity);
    if (nResult != VL_OK)
        return nResult;
    // From here on each return frees the default packet.
    std::unique_ptr<CPacket> spDefault(pDefault);

    std::string strMessage;
    std::string strPDU;
    // The base class call is qualified so that it yields an ordinary SNMPv1 message of the
    // caller's packet. Its version and community are dropped; DecodePacket puts new ones in front
    // of the PDU.
    if ((nResult = CSNMPv1Behavior::EncodePacket(packet, strMessage, 0, nullptr)) != VL_OK ||
        (nResult = PDUOfMessage(strMessage, strPDU)) != VL_OK)
        return nResult;

    // The engine ID is written back to the context, and DecodePacket later demands the same one in
    // the reply.
    if (context.m_strEngineID.size() != kEngineIDSize)
        context.m_strEngineID = HostEngineID();
    const std::string strKey = DeriveKey(context.m_strPassword);
    std::string strEnvelope;
    // DecodePacket reads the items by position, so their order here is part of the format: engine
    // ID, flag and mode, code, privacy bytes, status, PDU.
    AppendBERElement(strEnvelope, kBERTagOctetString, context.m_strEngineID);
    AppendBERElement(strEnvelope, kBERTagOctetString,
                     std::string{static_cast<char>(context.m_nFlag), static_cast<char>(context.m_nMode)});
    // Skips the tag and the one-byte length of the next element. The items so far take 12 and 4
    // bytes, so the code's 12 bytes start at offset 18.
    const size_t nAuthOffset = strEnvelope.size() + 2;
    AppendBERElement(strEnvelope, kBERTagOctetString, std::string(kAuthCodeSize, '\0'));
    // Fresh privacy bytes are made for each AES message. They must be in the context before
    // EncipherPDU uses them as the initial vector, and the same bytes go into the envelope for the
    // receiver.
    if (context.m_nMode == kSecureSNMPModeAES)
        context.m_strPrivacy = MD5(CSecureSNMPSettings::GetPrivacyDigits());
    AppendBERElement(strEnvelope, kBERTagOctetString,
                     context.m_nMode == kSecureSNMPModeAES ? context.m_strPrivacy : std::string());
    AppendBERElement(strEnvelope, kBERTagInteger, std::string(1, '\0'));
    // In plain mode the PDU follows with its own tag; otherwise the enciphered bytes are wrapped
    // in an octet string, and DecodePacket makes the same distinction.
    if (context.m_nMode == kSecureSNMPModePlain)
        strEnvelope += strPDU;
    else
    {
        std::string strEnciphered;
        if ((nResult = EncipherPDU(strKey, context, strPDU, strEnciphered)) != VL_OK)
            return nResult;
        AppendBERElement(strEnvelope, kBERTagOctetString, strEnciphered);
    }
    // This has to be the last change to the envelope, since the code covers all of it, PDU
    // included. The argument is computed before replace runs, so the hash still sees the zeros.
    strEnvelope.replace(nAuthOffset, kAuthCodeSize, AuthenticationCode(strKey, strEnvelope));

    if ((nResult = spDefault->AddFieldValue(kSecureSNMPEnvelopeOID, kSNMPTypeOctetString, kTypeName, strEnvelope)) !=
        VL_OK)
        return nResult;
    return spDefault->ToBinary(strBinary, nSecurityMode, nullptr);
}

uint32_t CSNMPv1sBehavior::DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t nSecurityMode,
                                        SecureSNMPContext* pContext)
{
    if (pContext == nullptr)
        return VL_E_INVALID_ARG;
    SecureSNMPContext& context = *pContext;
    if (context.m_nMode > kSecureSNMPModeAES)
        return VL_E_NOT_SUPPORTED;

    std::string strEnvelope;
    {
        // The outer message is decoded into a separate packet, because its binding holds the
        // envelope and not the values the caller asked for.
        CPacket outer(packet);
        uint32_t nResult = CSNMPv1Behavior::DecodePacket(strBinary, outer, nSecurityMode, nullptr);
        if (nResult != VL_OK)
            return nResult;
        int64_t nStatus = 0;
        if ((nResult = GetNumericField(outer, kFieldErrorStatus, nStatus)) != VL_OK)
            return nResult;
        // A nonzero error-status of the outer message ends decoding before the envelope is looked
        // up.
        if (nStatus != 0)
            return VL_E_REQUEST_REFUSED;
        if ((nResult = outer.GetField(kSecureSNMPEnvelopeOID, strEnvelope)) != VL_OK)
            return nResult;
    }

    CBERReader reader(strEnvelope, 0, strEnvelope.size());
    std::string strEngineID;
    std::string strFlags;
    std::string strCode;
    std::string strPrivacy;
    std::string strStatus;
    size_t nAuthOffset = 0;
    uint32_t nResult = ReadItem(reader, strEngineID);
    if (nResult == VL_OK)
        nResult = ReadItem(reader, strFlags);
    if (nResult == VL_OK)
        nResult = ReadItem(reader, strCode, &nAuthOffset);
    if (nResult == VL_OK)
        nResult = ReadItem(reader, strPrivacy);
    if (nResult == VL_OK)
        nResult = ReadItem(reader, strStatus);
    if (nResult != VL_OK)
        return nResult;
    const size_t nPDUOffset = reader.Position();

    // Nothing of the envelope reaches the context before its code is verified.
    if (!context.m_strEngineID.empty() && strEngineID != context.m_strEngineID)
        return VL_E_DEFINITION;
    // The casts matter where char is signed: a byte of 0x80 would otherwise compare as -128.
    if (strFlags.size() != 2 || static_cast<unsigned char>(strFlags[0]) != context.m_nFlag ||
        static_cast<unsigned char>(strFlags[1]) != context.m_nMode)
        return VL_E_DEFINITION;
    const std::string strKey = DeriveKey(context.m_strPassword);
    std::string strZeroed = strEnvelope;
    // Restores the state in which the sender computed the code, putting in as many zeros as were
    // taken out so the other items don't move. A code that isn't 12 bytes long fails the
    // comparison below.
    strZeroed.replace(nAuthOffset, strCode.size(), strCode.size(), '\0');
    if (AuthenticationCode(strKey, strZeroed) != strCode)
        return VL_E_DEFINITION;
    // The privacy bytes must be stored before DecipherPDU, which takes them from the context. Both
    // values stay there even if a later step fails.
    context.m_strEngineID = strEngineID;
    context.m_strPrivacy = strPrivacy;

    int64_t nStatus = 0;
    if ((nResult = BytesToInteger(strStatus, nStatus, true)) != VL_OK)
        return nResult;
    // The envelope has its own status besides the outer error-status: 101 means refused, any other
    // nonzero value is a general request error, and 0 goes on to the PDU.
    if (nStatus == kEnvelopeStatusRefused)
        return VL_E_REQUEST_REFUSED;
    if (nStatus != 0)
        return VL_E_REQUEST;

    std::string strPDU;
    if (context.m_nMode == kSecureSNMPModePlain)
        strPDU = strEnvelope.substr(nPDUOffset);
    else
    {
        std::string strEnciphered;
        if ((nResult = ReadItem(reader, strEnciphered)) != VL_OK ||
            (nResult = DecipherPDU(strKey, context, strEnciphered, strPDU)) != VL_OK)
            return nResult;
    }

    CPacket* pDefault = nullptr;
    std::string strCommunity;
    if ((nResult = DefaultPacket(pDefault, strCommunity)) != VL_OK)
        return nResult;
    // The default packet was needed just for its community, which has already been copied out.
    delete pDefault;
    std::string strContent;
    // Rebuilds the front of an SNMPv1 message, version 0 and the community, so the base class can
    // decode the bare PDU and fill the caller's packet.
    AppendBERElement(strContent, kBERTagInteger, std::string(1, '\0'));
    AppendBERElement(strContent, kBERTagOctetString, strCommunity);
    strContent += strPDU;
    std::string strMessage;
    AppendBERElement(strMessage, kBERTagSequence, strContent);
    return CSNMPv1Behavior::DecodePacket(strMessage, packet, nSecurityMode, pContext);
}

uint32_t SupportSNMPv1s()
{
    return RegisterBehavior<CSNMPv1sBehavior>(kSNMPv1sProtocolName);
}

} // namespace vlq
