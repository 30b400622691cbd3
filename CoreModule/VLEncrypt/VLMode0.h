// CoreModule - core communication library
// CVLMode0: the 16-bit word cipher "QDPCMode0": XOR with a mask and a rotation chosen by the mask.
#pragma once

#include <cstdint>
#include <string>

#include "VLEncrypt/Encrypt.h"

namespace vlq
{

// This cipher is obfuscation only: its mask is derived from data the peer sees, so nothing it
// carries counts as confidential.
class CVLMode0 : public IEncrypt
{
public:
    // Enciphers or deciphers the input as big-endian 16-bit words (an odd last byte gets a zero low
    // byte); the output is replaced and always of even length. 0.
    uint32_t Transform(uint16_t nMask, const std::string& strInput, std::string& strOutput, bool bEncipher) const;
};

} // namespace vlq
