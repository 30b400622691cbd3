// simulator - loopback device simulator
// CDevSimQDPCCoder: the device side of the QDPC header and field lists.
#include "DevSimQDPCCoder.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "DevSimXml.h"
#include "QDBase64.h"
#include "QDMemoryStream.h"
#include "QDXmlElement.h"
#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/VLMode0.h"

namespace
{
// Translates between QDPC datagrams and text values named by property path. The constructor turns
// the definition document into field lists for requests and replies, keyed by device type,
// function and letter; later calls only read them. A request goes through ParseRequest, which
// checks the header and deciphers the data area, and then DecodeFields, which walks the matching
// list with one shared read position. EncodeReply takes the same message, fetches each value
// through the caller's callback and appends it in list order. The password, digest and MAC helpers
// are static and need no definitions.
const char kMagic[] = "KAVRO";
constexpr size_t kMagicSize = 5;
// Added to an upper-case request letter, this gives the lower-case reply letter: 'S' (0x53)
// becomes 's' (0x73).
constexpr int kReplyLetterOffset = 0x20;
constexpr uint16_t kCipherMD5 = 2;
constexpr uint16_t kCipherBase64 = 1;
// With this type PasswordMatches accepts only an empty field, and CarriedPassword yields nothing.
constexpr uint16_t kCipherNone = 0xFFFF;
// Length of an MD5Hex result: two digits for each of the 16 digest bytes.
constexpr size_t kHashDigits = 32;

// Base 0 lets the text choose its base: "0x10" gives 16, "010" gives 8 and "10" gives 10. Text
// that starts with no number gives 0.
unsigned long Number(const std::string& strText) { return std::strtoul(strText.c_str(), nullptr, 0); }

// High byte first: 0x1234 appends 0x12, then 0x34. Bits above the low 16 are dropped without
// notice.
void Append16(std::string& strOut, unsigned nValue)
{
    strOut.push_back(static_cast<char>((nValue >> 8) & 0xFF));
    strOut.push_back(static_cast<char>(nValue & 0xFF));
}

// Unchecked: the caller must have made sure that nPos + 1 lies inside the data. The casts keep a
// byte such as 0x80 from being sign-extended into the high bits.
unsigned Read16(const std::string& strData, size_t nPos)
{
    return (static_cast<unsigned char>(strData[nPos]) << 8) | static_cast<unsigned char>(strData[nPos + 1]);
}

std::string Mode0(uint16_t nMask, const std::string& strIn, bool bEncipher)
{
    std::string strOut;
    vlq::CVLMode0().Transform(nMask, strIn, strOut, bEncipher);
    return strOut;
}

std::string Base64(const std::string& strText)
{
    CQDMemoryStream in;
    in.Open(2);
    if (!strText.empty())
        in.Write(strText.data(), static_cast<int>(strText.size()));
    in.Close();
    CQDMemoryStream out;
    QDBase64Encode(&in, &out);
    out.Open(0);
    std::string strOut(static_cast<size_t>(out.GetSize()), '\0');
    if (!strOut.empty())
        out.Read(&strOut[0], static_cast<int>(strOut.size()));
    return strOut;
}

// strOut is assigned only after the decoder has succeeded, so a failure leaves the caller's string
// as it was.
bool Unbase64(const std::string& strText, std::string& strOut)
{
    CQDMemoryStream in;
    in.Open(2);
    if (!strText.empty())
        in.Write(strText.data(), static_cast<int>(strText.size()));
    in.Close();
    CQDMemoryStream out;
    if (!QDBase64Decode(&in, &out))
        return false;
    out.Open(0);
    strOut.assign(static_cast<size_t>(out.GetSize()), '\0');
    if (!strOut.empty())
        out.Read(&strOut[0], static_cast<int>(strOut.size()));
    return true;
}
} // namespace

CDevSimQDPCCoder::CDevSimQDPCCoder(CQDXmlElement* pQDPCRoot)
{
    for (CQDXmlElement* pFormat : DevSimChildren(pQDPCRoot, "PacketFormat"))
    {
        // Both attributes are read as hexadecimal, with or without "0x"; the casts keep the low 8
        // and 16 bits.
        const uint8_t nDeviceType = static_cast<uint8_t>(std::strtoul(DevSimAttribute(pFormat, "deviceType").c_str(), nullptr, 16));
        const uint16_t nFunction = static_cast<uint16_t>(std::strtoul(DevSimAttribute(pFormat, "function").c_str(), nullptr, 16));
        // Recorded even when the format holds no data lists, so HasFunction can tell a known
        // function without fields from an unknown one. Type 0x01 and function 0x0020 give the key
        // 0x00010020.
        m_mapFunctions[(static_cast<uint32_t>(nDeviceType) << 16) | nFunction] = true;
        for (const char* szTag : {"SendDataFormat", "RecvDataFormat"})
        {
            for (CQDXmlElement* pData : DevSimChildren(pFormat, szTag))
            {
                const std::string strLetter = DevSimAttribute(pData, "packetType");
                TFieldList fields;
                for (CQDXmlElement* pField : DevSimChildren(pData, "Field"))
                {
                    SField field;
                    field.m_strName = DevSimAttribute(pField, "name");
                    field.m_strType = DevSimAttribute(pField, "type");
                    field.m_strPath = DevSimAttribute(pField, "propertyPath");
                    // Text without a number gives 0. Only the String and ByteArray types use the
                    // size.
                    field.m_nSize = std::atoi(DevSimAttribute(pField, "size").c_str());
                    fields.push_back(field);
                }
                auto& map = std::strcmp(szTag, "SendDataFormat") == 0 ? m_mapSend : m_mapRecv;
                // A list without a packetType is stored under letter 0, where Find looks when a
                // letter has no list of its own. A second list with the same key replaces the
                // first.
                map[Key(nDeviceType, nFunction, strLetter.empty() ? 0 : strLetter[0])] = fields;
            }
        }
    }
}

// The parts occupy separate bit ranges, so different triples cannot share a key: type 0x01,
// function 0x0020 and letter 'G' (0x47) give 0x01002047.
uint64_t CDevSimQDPCCoder::Key(uint8_t nDeviceType, uint16_t nFunction, char cLetter)
{
    return (static_cast<uint64_t>(nDeviceType) << 24) | (static_cast<uint64_t>(nFunction) << 8) |
           static_cast<unsigned char>(cLetter);
}

// Tries the exact letter first, then the list stored without one. Null means there is no list,
// which both callers treat as a list without fields. The pointer refers into the member map and
// lives no longer than the coder.
const CDevSimQDPCCoder::TFieldList* CDevSimQDPCCoder::Find(const std::map<uint64_t, TFieldList>& map,
                                                          const SDevSimQDPCMessage& message, char cLetter) const
{
    auto it = map.find(Key(message.m_nDeviceType, message.m_nFunction, cLetter));
    if (it == map.end())
        it = map.find(Key(message.m_nDeviceType, message.m_nFunction, 0));
    return it != map.end() ? &it->second : nullptr;
}

// The packing must stay the same as in the constructor, or no function is found.
bool CDevSimQDPCCoder::HasFunction(uint8_t nDeviceType, uint16_t nFunction) const
{
    return m_mapFunctions.count((static_cast<uint32_t>(nDeviceType) << 16) | nFunction) != 0;
}

// Fills message step by step, so after false it may hold parts of a rejected datagram and must not
// be used.
bool CDevSimQDPCCoder::ParseRequest(const std::string& strDatagram, const uint16_t* pMode0Mask, SDevSimQDPCMessage& message)
{
    // The size test comes first because the fixed positions read below rely on a full header being
    // there.
    if (strDatagram.size() < kHeaderSize || strDatagram.size() > kMaxMessage ||
        strDatagram.compare(0, kMagicSize, kMagic) != 0)
        return false;
    message.m_cLetter = strDatagram[5];
    // Reply letters are lower case, so a reply that arrives here is refused.
    if (!std::isupper(static_cast<unsigned char>(message.m_cLetter)))
        return false;
    message.m_nDeviceType = static_cast<uint8_t>(strDatagram[6]);
    message.m_nDeviceNumber = static_cast<uint8_t>(strDatagram[7]);
    message.m_nFunction = static_cast<uint16_t>(Read16(strDatagram, 8));
    message.m_nResult = static_cast<uint16_t>(Read16(strDatagram, 10));
    message.m_nDataLength = static_cast<uint16_t>(Read16(strDatagram, 12));
    const std::string strRaw = strDatagram.substr(kHeaderSize);
    if (message.m_nDataLength > strRaw.size())
        return false;
    // The whole remainder is deciphered before it is cut: with 10 bytes after the header and a
    // data length of 8, all 10 go through the transform and the result is then shortened to 8.
    message.m_strData = pMode0Mask != nullptr && !strRaw.empty() ? Mode0(*pMode0Mask, strRaw, false) : strRaw;
    message.m_strData.resize(message.m_nDataLength);
    return true;
}

// Decode moves nPos, so each field starts where the one before it ended. Without a list the
// request counts as having no fields and the result is true; bytes after the last field are
// ignored. After false, fields still holds the values decoded before the failure.
bool CDevSimQDPCCoder::DecodeFields(const SDevSimQDPCMessage& request, SDevSimQDPCFields& fields) const
{
    const TFieldList* pFields = Find(m_mapSend, request, request.m_cLetter);
    size_t nPos = 0;
    for (const SField& field : pFields != nullptr ? *pFields : TFieldList())
    {
        std::string strValue;
        if (!Decode(field, request.m_strData, nPos, strValue))
            return false;
        // Password fields stay out of the value map, since their bytes have a meaning only
        // together with the device's cipher type. A later password field overwrites an earlier
        // one.
        if (field.m_strType == "Password" || field.m_strType == "PasswordHash")
        {
            fields.m_bHasPassword = true;
            fields.m_strPassword = strValue;
        }
        else
            fields.m_mapValues[field.m_strPath.empty() ? field.m_strName : field.m_strPath] = strValue;
    }
    return true;
}

// Builds the data area first, because its final size has to go into the header in front of it. Of
// the request only the letter, device type and function are used.
std::string CDevSimQDPCCoder::EncodeReply(const SDevSimQDPCMessage& request, uint16_t nResult, uint8_t nDeviceNumber,
                                          bool bWithData, const std::function<std::string(const std::string&)>& read,
                                          const uint16_t* pMode0Mask) const
{
    std::string strData;
    const char cReply = static_cast<char>(request.m_cLetter + kReplyLetterOffset);
    // The list is looked up under the reply letter, so the definitions must give a receive
    // format's packetType in lower case or leave it out.
    const TFieldList* pFields = bWithData ? Find(m_mapRecv, request, cReply) : nullptr;
    // A field without a property path is read by its name (the MAC address a read's reply begins with).
    for (const SField& field : pFields != nullptr ? *pFields : TFieldList())
        Encode(field, read(field.m_strPath.empty() ? field.m_strName : field.m_strPath), strData);
    // Leaves at most 512 - 14 - 1 = 497 data bytes, so the whole message stays below 512. The cut
    // may fall inside a field.
    if (strData.size() > kMaxMessage - kHeaderSize - 1)
        strData.resize(kMaxMessage - kHeaderSize - 1);
    std::string strOut(kMagic, kMagicSize);
    strOut.push_back(cReply);
    strOut.push_back(static_cast<char>(request.m_nDeviceType));
    strOut.push_back(static_cast<char>(nDeviceNumber));
    Append16(strOut, request.m_nFunction);
    Append16(strOut, nResult);
    // The length is that of the plain data, and the header itself is not enciphered.
    Append16(strOut, static_cast<unsigned>(strData.size()));
    strOut += pMode0Mask != nullptr && !strData.empty() ? Mode0(*pMode0Mask, strData, true) : strData;
    return strOut;
}

// Appends one field in its wire form, numbers high byte first except for LEUShort. A type not
// listed here, which includes the password types that Decode knows, appends nothing.
void CDevSimQDPCCoder::Encode(const SField& field, const std::string& strValue, std::string& strOut)
{
    const std::string& type = field.m_strType;
    if (type == "Byte")
        strOut.push_back(static_cast<char>(Number(strValue) & 0xFF));
    else if (type == "UShort")
        Append16(strOut, static_cast<unsigned>(Number(strValue) & 0xFFFF));
    else if (type == "LEUShort")
    {
        const unsigned n = static_cast<unsigned>(Number(strValue) & 0xFFFF);
        strOut.push_back(static_cast<char>(n & 0xFF));
        strOut.push_back(static_cast<char>(n >> 8));
    }
    else if (type == "ULong")
    {
        const unsigned long n = Number(strValue);
        Append16(strOut, static_cast<unsigned>((n >> 16) & 0xFFFF));
        Append16(strOut, static_cast<unsigned>(n & 0xFFFF));
    }
    else if (type == "IPV4Address")
    {
        // Four bytes are appended whether or not the text parses, so the fields behind keep their
        // places. inet_pton delivers network order, so the bytes are copied as they are.
        in_addr address{};
        inet_pton(AF_INET, strValue.c_str(), &address);
        strOut.append(reinterpret_cast<const char*>(&address), 4);
    }
    else if (type == "MACAddress")
    {
        // ParseMAC leaves the array alone when it fails, so a text that is no MAC address goes out
        // as six zero bytes.
        unsigned char aMAC[6] = {};
        ParseMAC(strValue, aMAC);
        strOut.append(reinterpret_cast<const char*>(aMAC), 6);
    }
    else if (type == "NullString" || type == "NullByteArray")
    {
        // A NUL ends the field on the wire, so the value must not carry one of its own; without
        // one, find gives npos and the whole value is taken.
        strOut += strValue.substr(0, strValue.find('\0'));
        strOut.push_back('\0');
    }
    else if (type == "String" || type == "ByteArray")
    {
        // Cut or padded to the defined size: with size 4, "abcdef" becomes "abcd" and "ab" gets
        // two NULs.
        std::string strField = strValue.substr(0, static_cast<size_t>(field.m_nSize));
        strField.resize(static_cast<size_t>(field.m_nSize), '\0');
        strOut += strField;
    }
    else if (type == "VarString" || type == "VarByteArray" || type == "LengthString")
    {
        // The limit leaves room for the 2 that LengthString adds, so the prefix fits 16 bits.
        // LengthString counts its own prefix: "abc" gets 5, where VarString gets 3.
        const std::string strField = strValue.substr(0, 0xFFF0);
        Append16(strOut, static_cast<unsigned>(strField.size() + (type == "LengthString" ? 2 : 0)));
        strOut += strField;
    }
    else if (type == "VarStringBytePrefix" || type == "VarByteArrayBytePrefix")
    {
        // One length byte can express at most 255.
        const std::string strField = strValue.substr(0, 0xFF);
        strOut.push_back(static_cast<char>(strField.size()));
        strOut += strField;
    }
}

// nPos moves only when the field was read in full. An unlisted type counts as read: it takes no
// bytes and leaves strValue as passed in.
bool CDevSimQDPCCoder::Decode(const SField& field, const std::string& strData, size_t& nPos, std::string& strValue)
{
    const std::string& type = field.m_strType;
    // Guards the unsigned subtraction, which would wrap for a position beyond the end.
    const size_t nLeft = nPos <= strData.size() ? strData.size() - nPos : 0;
    auto fixed = [&](size_t n) {
        if (nLeft < n)
            return false;
        strValue = strData.substr(nPos, n);
        nPos += n;
        return true;
    };
    if (type == "Byte")
    {
        if (!fixed(1))
            return false;
        strValue = std::to_string(static_cast<unsigned char>(strValue[0]));
    }
    else if (type == "UShort" || type == "LEUShort")
    {
        if (!fixed(2))
            return false;
        // The bytes 0x12 0x34 read as 4660 for UShort and as 13330 for LEUShort.
        const unsigned n = type == "UShort" ? Read16(strValue, 0)
                                            : (static_cast<unsigned char>(strValue[1]) << 8) | static_cast<unsigned char>(strValue[0]);
        strValue = std::to_string(n);
    }
    else if (type == "ULong")
    {
        if (!fixed(4))
            return false;
        strValue = std::to_string((static_cast<unsigned long>(Read16(strValue, 0)) << 16) | Read16(strValue, 2));
    }
    else if (type == "IPV4Address")
    {
        if (!fixed(4))
            return false;
        char aText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, strValue.data(), aText, sizeof aText);
        strValue = aText;
    }
    else if (type == "MACAddress")
    {
        if (!fixed(6))
            return false;
        strValue = FormatMAC(reinterpret_cast<const unsigned char*>(strValue.data()), false);
    }
    else if (type == "NullString" || type == "NullByteArray")
    {
        // A missing NUL is accepted, and the field then runs to the end of the data. At least one
        // byte must be left, so an empty string needs its NUL.
        const size_t nEnd = strData.find('\0', nPos);
        if (nLeft == 0)
            return false;
        strValue = strData.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
        nPos = nEnd == std::string::npos ? strData.size() : nEnd + 1;
    }
    else if (type == "String" || type == "ByteArray")
    {
        if (!fixed(static_cast<size_t>(field.m_nSize)))
            return false;
        // nPos has already passed the whole field; only the value loses its padding.
        strValue = strValue.substr(0, strValue.find('\0'));
    }
    else if (type == "VarString" || type == "VarByteArray" || type == "LengthString" || type == "Password" ||
             type == "PasswordHash" || type == "CipherKey")
    {
        if (nLeft < 2)
            return false;
        size_t n = Read16(strData, nPos);
        // The prefix counts its own two bytes, so 5 means three bytes of text. A prefix below 2 is
        // taken as empty, since the subtraction would wrap.
        if (type == "LengthString")
            n = n >= 2 ? n - 2 : 0;
        // Compared by subtraction, which cannot wrap here because two bytes are known to be left.
        if (nLeft - 2 < n)
            return false;
        strValue = strData.substr(nPos + 2, n);
        nPos += 2 + n;
    }
    else if (type == "VarStringBytePrefix" || type == "VarByteArrayBytePrefix")
    {
        if (nLeft < 1)
            return false;
        const size_t n = static_cast<unsigned char>(strData[nPos]);
        if (nLeft - 1 < n)
            return false;
        strValue = strData.substr(nPos + 1, n);
        nPos += 1 + n;
    }
    return true;
}

std::string CDevSimQDPCCoder::MD5Hex(const std::string& strText)
{
    unsigned char aDigest[vlq::kMD5DigestSize] = {};
    vlq::MD5Digest(reinterpret_cast<const unsigned char*>(strText.data()), aDigest, static_cast<int>(strText.size()));
    static const char kDigits[] = "0123456789abcdef";
    std::string strOut;
    // High half first, with leading zeros kept: the byte 0x0A becomes "0a".
    for (unsigned char c : aDigest)
    {
        strOut.push_back(kDigits[c >> 4]);
        strOut.push_back(kDigits[c & 0x0F]);
    }
    return strOut;
}

// Separators are skipped wherever they stand; what counts is that exactly twelve hexadecimal
// digits remain. aMAC is written only after both checks, and callers rely on it staying unchanged
// on failure.
bool CDevSimQDPCCoder::ParseMAC(const std::string& strText, unsigned char aMAC[6])
{
    std::string strDigits;
    for (char c : strText)
    {
        if (c == ':' || c == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        strDigits.push_back(c);
    }
    if (strDigits.size() != 12)
        return false;
    for (int i = 0; i < 6; ++i)
        aMAC[i] = static_cast<unsigned char>(std::strtoul(strDigits.substr(static_cast<size_t>(i) * 2, 2).c_str(), nullptr, 16));
    return true;
}

std::string CDevSimQDPCCoder::FormatMAC(const unsigned char aMAC[6], bool bUpper, char cSeparator)
{
    const char* kDigits = bUpper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string strOut;
    for (int i = 0; i < 6; ++i)
    {
        if (i > 0 && cSeparator != '\0')
            strOut.push_back(cSeparator);
        strOut.push_back(kDigits[aMAC[i] >> 4]);
        strOut.push_back(kDigits[aMAC[i] & 0x0F]);
    }
    return strOut;
}

bool CDevSimQDPCCoder::PasswordMatches(const std::string& strField, const std::string& strPassword, uint16_t nCipherType,
                                       bool bHashSupported, const std::string& strMAC)
{
    unsigned char aMAC[6] = {};
    // The hashed text is the password directly followed by the address, as in
    // "secret02:00:00:00:00:01". Going through the bytes makes the spelling of strMAC irrelevant,
    // while the hash depends on upper case. Once this form applies its answer is final, and the
    // cipher type is not tried.
    if (bHashSupported && !strPassword.empty() && strField.size() == kHashDigits && ParseMAC(strMAC, aMAC))
        return strField == MD5Hex(strPassword + FormatMAC(aMAC, true));
    switch (nCipherType)
    {
    case kCipherMD5:
        return strField == MD5Hex(strPassword);
    case kCipherBase64:
        return strField == Base64(strPassword);
    case kCipherNone:
        return strField.empty();
    default:
        return strField == strPassword;
    }
}

// MD5 cannot be turned back and kCipherNone has nothing to carry, so both leave strPassword
// untouched. Types not named here count as plain text, as in PasswordMatches.
bool CDevSimQDPCCoder::CarriedPassword(const std::string& strField, uint16_t nCipherType, std::string& strPassword)
{
    if (nCipherType == kCipherBase64)
        return Unbase64(strField, strPassword);
    if (nCipherType == kCipherMD5 || nCipherType == kCipherNone)
        return false;
    strPassword = strField;
    return true;
}
