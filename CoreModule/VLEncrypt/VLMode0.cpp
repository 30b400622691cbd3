// CoreModule - core communication library
// CVLMode0: the 16-bit word cipher "QDPCMode0": XOR with a mask and a rotation chosen by the mask.
#include "VLEncrypt/VLMode0.h"

#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

constexpr unsigned kWordBits = 16;
constexpr uint16_t kRotationIndexMask = 0x0007;
// Rotation counts by the low three bits of the mask; the devices use the same table.
constexpr unsigned kRotations[8] = {3, 7, 11, 5, 13, 9, 1, 15};

uint16_t RotateLeft(uint16_t nWord, unsigned nBits)
{
    nBits %= kWordBits;
    if (nBits == 0)
        return nWord;
    return static_cast<uint16_t>((nWord << nBits) | (nWord >> (kWordBits - nBits)));
}

} // namespace

uint32_t CVLMode0::Transform(uint16_t nMask, const std::string& strInput, std::string& strOutput,
                             bool bEncipher) const
{
    strOutput.clear();
    strOutput.reserve(strInput.size() + 1);
    const unsigned nShift = kRotations[nMask & kRotationIndexMask];
    for (size_t i = 0; i < strInput.size(); i += 2)
    {
        const uint16_t nHigh = static_cast<unsigned char>(strInput[i]);
        const uint16_t nLow = i + 1 < strInput.size() ? static_cast<unsigned char>(strInput[i + 1]) : 0;
        const uint16_t nWord = static_cast<uint16_t>((nHigh << 8) | nLow);
        const uint16_t nResult = bEncipher ? RotateLeft(static_cast<uint16_t>(nWord ^ nMask), nShift)
                                           : static_cast<uint16_t>(RotateLeft(nWord, kWordBits - nShift) ^ nMask);
        strOutput.push_back(static_cast<char>(nResult >> 8));
        strOutput.push_back(static_cast<char>(nResult & 0xFF));
    }
    return VL_OK;
}

} // namespace vlq
