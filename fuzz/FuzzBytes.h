// fuzz - fuzz targets
// SFuzzBytes: reads an input as small fields, byte by byte; bytes past its end read as 0.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SFuzzBytes
{
    const uint8_t* pData;
    size_t nSize;
    size_t nPos = 0;

    bool AtEnd() const { return nPos >= nSize; }
    uint8_t Byte() { return nPos < nSize ? pData[nPos++] : 0; }
    // Little-endian.
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Long() { return static_cast<uint32_t>(Word() | static_cast<uint32_t>(Word()) << 16); }
    // A length byte and as many of the bytes after it as there are.
    std::vector<uint8_t> Bytes()
    {
        const size_t nLength = std::min<size_t>(Byte(), nSize - nPos);
        std::vector<uint8_t> vec(pData + nPos, pData + nPos + nLength);
        nPos += nLength;
        return vec;
    }
    std::string Text()
    {
        const std::vector<uint8_t> vec = Bytes();
        return std::string(vec.begin(), vec.end());
    }
};
