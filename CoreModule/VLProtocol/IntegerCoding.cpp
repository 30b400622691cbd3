// CoreModule - core communication library
// IntegerCoding: big-endian two's-complement coding of field bytes as 64-bit integers, shortest form.
#include "VLProtocol/IntegerCoding.h"

#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

constexpr unsigned char kSignBit = 0x80;
constexpr unsigned char kNegativePad = 0xFF;
constexpr unsigned char kPositivePad = 0x00;
constexpr size_t kMaxIntegerBytes = 8;

bool HasSignBit(char c)
{
    return (static_cast<unsigned char>(c) & kSignBit) != 0;
}

} // namespace

uint32_t BytesToInteger(std::string_view strBytes, int64_t& nValue, bool bSigned)
{
    if (strBytes.empty())
    {
        nValue = 0;
        return VL_OK;
    }
    const bool bNegative = bSigned && HasSignBit(strBytes[0]);
    const char cPad = static_cast<char>(bNegative ? kNegativePad : kPositivePad);

    size_t nStart = strBytes.find_first_not_of(cPad);
    if (nStart == std::string_view::npos)
        nStart = strBytes.size() - 1;
    // A signed reading keeps one pad byte in front of a byte that would show the wrong sign.
    if (bSigned && nStart > 0 && HasSignBit(strBytes[nStart]) != bNegative)
        --nStart;
    if (strBytes.size() - nStart > kMaxIntegerBytes)
        return VL_E_OUT_OF_RANGE;

    uint64_t nBits = bNegative ? ~uint64_t(0) : 0;
    for (size_t i = nStart; i < strBytes.size(); ++i)
        nBits = (nBits << 8) | static_cast<unsigned char>(strBytes[i]);
    nValue = static_cast<int64_t>(nBits);
    return VL_OK;
}

uint32_t IntegerToBytes(int64_t nValue, std::string& strBytes, bool bSigned)
{
    // Written from the end: the low byte last, a sign byte possibly in front.
    char aCoded[kMaxIntegerBytes + 1];
    char* pFirst = aCoded + sizeof aCoded;
    int64_t nRest = nValue;
    while (nRest < -256 || nRest > 255)
    {
        *--pFirst = static_cast<char>(nRest & 0xFF);
        nRest >>= 8;
    }
    *--pFirst = static_cast<char>(nRest & 0xFF);

    if (bSigned && HasSignBit(*pFirst) != (nValue < 0))
        *--pFirst = static_cast<char>(nValue < 0 ? kNegativePad : kPositivePad);
    strBytes.assign(pFirst, static_cast<size_t>(aCoded + sizeof aCoded - pFirst));
    return VL_OK;
}

} // namespace vlq
