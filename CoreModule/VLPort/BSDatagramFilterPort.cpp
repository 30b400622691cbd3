// CoreModule - core communication library
// CBSDatagramFilterPort: frames each message with the 20-byte filter header that carries a port number.
#include "VLPort/BSDatagramFilterPort.h"

#include <cstring>

#include <Poco/NumberParser.h>

#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

// Header layout, numbers big-endian.
constexpr size_t kOffsetVersion = 0;
constexpr size_t kOffsetPort = 2;
constexpr size_t kOffsetPayloadLength = 6;
constexpr size_t kOffsetFlags = 8;
constexpr size_t kOffsetMagic = 12;
// Counts the header too: a 5-byte payload gives 25 here and 5 at kOffsetPayloadLength.
constexpr size_t kOffsetTotalLength = 18;
constexpr uint16_t kHeaderVersion = 0x0001;
constexpr unsigned char kFlagsReservedMask = 0xF0;
const char kMagic[] = "KAVRO";
// Without the literal's closing null: the five letters take bytes 12 to 16.
constexpr size_t kMagicSize = sizeof(kMagic) - 1;

void PutNumber(std::string& str, size_t nOffset, uint16_t nValue)
{
    str[nOffset] = static_cast<char>(nValue >> 8);
    str[nOffset + 1] = static_cast<char>(nValue & 0xFF);
}

uint16_t GetNumber(const std::string& str, size_t nOffset)
{
    // The casts stop a char above 0x7F from being sign-extended into the other byte; 0x12 0x34
    // gives 0x1234.
    return static_cast<uint16_t>((static_cast<unsigned char>(str[nOffset]) << 8) |
                                 static_cast<unsigned char>(str[nOffset + 1]));
}

uint16_t ParsePortNumber(const std::string& strText)
{
    unsigned int nValue = 0;
    // Text that is no number, or one too large, becomes port number 0 instead of an error. 70000
    // gives 0, not the 4464 that a bare cast would leave.
    if (!Poco::NumberParser::tryParseUnsigned(strText, nValue) || nValue > 0xFFFF)
        return 0;
    return static_cast<uint16_t>(nValue);
}

} // namespace

CBSDatagramFilterPort::CBSDatagramFilterPort(IVLPort& innerPort, const std::string& strPortNumber)
    : CFilterPort(innerPort), m_nPortNumber(ParsePortNumber(strPortNumber))
{
}

uint32_t CBSDatagramFilterPort::Write(const std::string& strPayload, uint32_t& nWritten)
{
    // The zero fill supplies the bytes not set below: 4 and 5, the flags from 8 to 11, and 17.
    // Read relies on it for the upper four flag bits.
    std::string strMessage(kVLFilterHeaderSize, '\0');
    PutNumber(strMessage, kOffsetVersion, kHeaderVersion);
    PutNumber(strMessage, kOffsetPort, m_nPortNumber);
    PutNumber(strMessage, kOffsetPayloadLength, static_cast<uint16_t>(strPayload.size() & 0xFFFF));
    strMessage.replace(kOffsetMagic, kMagicSize, kMagic, kMagicSize);
    PutNumber(strMessage, kOffsetTotalLength, static_cast<uint16_t>((kVLFilterHeaderSize + strPayload.size()) & 0xFFFF));
    strMessage += strPayload;

    uint32_t nInner = 0;
    const uint32_t nResult = m_innerPort.Write(strMessage, nInner);
    if (nResult != VL_OK)
        return nResult;
    // A message cut short counts as a failure, and nWritten keeps its old value.
    if (nInner != strMessage.size())
        return VL_E_PORT_IO;
    // Callers count payload only: 25 bytes sent are reported as 5.
    nWritten = nInner - static_cast<uint32_t>(kVLFilterHeaderSize);
    return VL_OK;
}

uint32_t CBSDatagramFilterPort::Read(std::string& strPayload, std::string* /*pstrFrom*/)
{
    // The string goes in at the full read size and comes back as long as what arrived; the length
    // checks below depend on that.
    std::string strMessage(kVLFilterReadSize, '\0');
    const uint32_t nResult = m_innerPort.Read(strMessage, nullptr);
    if (nResult != VL_OK)
        return nResult;
    // The inner port returns at its time-out with what came: nothing, or less than a header, is a
    // message that did not arrive in time, as one shorter than its total is.
    if (strMessage.size() < kVLFilterHeaderSize)
        return VL_E_TIMEOUT;
    const size_t nTotal = GetNumber(strMessage, kOffsetTotalLength);
    if (strMessage.size() < nTotal)
        return VL_E_TIMEOUT;
    // The first test guards the subtraction, which is unsigned and would wrap for a total below
    // 20. With a total of 25, a payload length up to 5 passes and 6 is refused.
    if (nTotal < kVLFilterHeaderSize || nTotal - kVLFilterHeaderSize < GetNumber(strMessage, kOffsetPayloadLength))
        return VL_E_PORT_IO;
    if (GetNumber(strMessage, kOffsetVersion) != kHeaderVersion || GetNumber(strMessage, kOffsetPort) != m_nPortNumber ||
        (static_cast<unsigned char>(strMessage[kOffsetFlags]) & kFlagsReservedMask) != 0 ||
        strMessage.compare(kOffsetMagic, kMagicSize, kMagic) != 0)
        return VL_E_PORT_IO;
    // The total, not the payload length field, decides how much is handed on; bytes after it are
    // dropped. strPayload changes only once all checks have passed.
    strPayload = strMessage.substr(kVLFilterHeaderSize, nTotal - kVLFilterHeaderSize);
    return VL_OK;
}

} // namespace vlq
