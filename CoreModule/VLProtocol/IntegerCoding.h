// CoreModule - core communication library
// IntegerCoding: big-endian two's-complement coding of field bytes as 64-bit integers, shortest form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlq
{

// Reads bytes as a big-endian integer, signed or unsigned. An empty string reads 0. More than eight
// significant bytes answer 0x80000006 and leave nValue unchanged; otherwise 0.
uint32_t BytesToInteger(std::string_view strBytes, int64_t& nValue, bool bSigned);

// Replaces strBytes by the shortest big-endian coding of nValue (1 to 8 bytes; a sign byte is
// added in front only when bSigned is set and the first byte would show the wrong sign). 0.
uint32_t IntegerToBytes(int64_t nValue, std::string& strBytes, bool bSigned);

} // namespace vlq
