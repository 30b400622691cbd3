// simulator - loopback device simulator
// CDevSimQDPCCoder: the device side of QDPC: the 14-byte header, the request's send fields and the
// reply's receive fields, laid out by the "QDPC" definition document's packet formats, and the
// password fields, which the device checks. Values travel as text by property path.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CQDXmlElement;

// One QDPC message: the header and the plain data area.
struct SDevSimQDPCMessage
{
    char m_cLetter = 0;
    uint8_t m_nDeviceType = 0;
    uint8_t m_nDeviceNumber = 0;
    uint16_t m_nFunction = 0;
    uint16_t m_nResult = 0;
    uint16_t m_nDataLength = 0;
    std::string m_strData;
};

// A request's decoded fields: value text by property path (fields without a path by name), and
// the raw bytes of a password field.
struct SDevSimQDPCFields
{
    std::map<std::string, std::string> m_mapValues;
    bool m_bHasPassword = false;
    std::string m_strPassword;
};

class CDevSimQDPCCoder
{
public:
    // The wire constants of the header.
    static constexpr size_t kHeaderSize = 14;
    static constexpr size_t kMaxMessage = 512;

    // Reads the packet formats of the "QDPC" document (null: none).
    explicit CDevSimQDPCCoder(CQDXmlElement* pQDPCRoot);

    // Takes a request datagram apart: false for a datagram shorter than the header, without the
    // magic, with a letter that is no request letter, longer than 512 bytes or whose data length
    // exceeds what came. With nMode0Mask set, the data area is deciphered first.
    static bool ParseRequest(const std::string& strDatagram, const uint16_t* pMode0Mask, SDevSimQDPCMessage& message);
    // The request's send fields; false when the data ends inside a field.
    bool DecodeFields(const SDevSimQDPCMessage& request, SDevSimQDPCFields& fields) const;
    // The reply: the request's header with the letter + 0x20, the device number and the result;
    // with bWithData the receive fields, each read through read(property path). Enciphered with
    // the mask when pMode0Mask is set.
    std::string EncodeReply(const SDevSimQDPCMessage& request, uint16_t nResult, uint8_t nDeviceNumber, bool bWithData,
                            const std::function<std::string(const std::string&)>& read,
                            const uint16_t* pMode0Mask) const;
    // Whether the definitions know the function at all.
    bool HasFunction(uint8_t nDeviceType, uint16_t nFunction) const;

    // Whether a password field carries the password, by the device's cipher type (2 MD5 hex, 1
    // Base64 with CR LF, 0xFFFF empty, otherwise plain) or, with bHashSupported, as the MD5 of the
    // password followed by the MAC address with colons.
    static bool PasswordMatches(const std::string& strField, const std::string& strPassword, uint16_t nCipherType,
                                bool bHashSupported, const std::string& strMAC);
    // The password a field carries in clear form (plain or Base64); false for a hashed form.
    static bool CarriedPassword(const std::string& strField, uint16_t nCipherType, std::string& strPassword);
    // The 32 lower-case hex digits of the MD5 digest.
    static std::string MD5Hex(const std::string& strText);
    // The six bytes of a MAC address text ("02:00:00:00:00:01", "-" or no separators); false
    // when it is none.
    static bool ParseMAC(const std::string& strText, unsigned char aMAC[6]);
    // "02:00:00:00:00:01" in the case given; without a separator ('\0') "020000000001".
    static std::string FormatMAC(const unsigned char aMAC[6], bool bUpper, char cSeparator = ':');

private:
    struct SField
    {
        std::string m_strName;
        std::string m_strType;
        std::string m_strPath;
        int m_nSize = 0;
    };
    using TFieldList = std::vector<SField>;
    static uint64_t Key(uint8_t nDeviceType, uint16_t nFunction, char cLetter);
    const TFieldList* Find(const std::map<uint64_t, TFieldList>& map, const SDevSimQDPCMessage& message, char cLetter) const;
    static void Encode(const SField& field, const std::string& strValue, std::string& strOut);
    // Reads one field at nPos; false when it does not fit.
    static bool Decode(const SField& field, const std::string& strData, size_t& nPos, std::string& strValue);

    std::map<uint64_t, TFieldList> m_mapSend;
    std::map<uint64_t, TFieldList> m_mapRecv;
    std::map<uint32_t, bool> m_mapFunctions;
};
