// dui - dialog framework
// DUICommonNameString: the common-name ordering.
#include "DUICommonNameString.h"

#include <cstring>

namespace
{
// Units are at most this long (16-bit charsets); longer ones compare by their first bytes.
constexpr int kMaxUnit = 4;
// A number after a dot larger than this compares as this: the digits then decide.
constexpr int64_t kMaxNumber = 0x7FFFFFFF;

int Sign(int64_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// A unit whose only non-zero byte is its first or last byte is that byte; letters a to z are
// compared as capitals.
void FoldUnit(const unsigned char* pUnit, int nUnit, unsigned char* pOut)
{
    std::memcpy(pOut, pUnit, static_cast<size_t>(nUnit));
    int nNonZero = 0;
    int nAt = -1;
    for (int i = 0; i < nUnit; ++i)
        if (pUnit[i] != 0)
        {
            ++nNonZero;
            nAt = i;
        }
    if (nNonZero == 1 && (nAt == 0 || nAt == nUnit - 1) && pOut[nAt] >= 'a' && pOut[nAt] <= 'z')
        pOut[nAt] = static_cast<unsigned char>(pOut[nAt] - 'a' + 'A');
}

// The number of the bytes from pos up to the next "." or the end; -1 when the run is empty or
// holds anything but ASCII digits.
int64_t ReadDotNumber(const unsigned char* pText, int nLength, int nPos)
{
    int64_t nValue = 0;
    int nDigits = 0;
    for (int i = nPos; i < nLength && pText[i] != '.'; ++i, ++nDigits)
    {
        if (pText[i] < '0' || pText[i] > '9')
            return -1;
        nValue = nValue * 10 + (pText[i] - '0');
        if (nValue > kMaxNumber)
            nValue = kMaxNumber;
    }
    return nDigits == 0 ? -1 : nValue;
}
} // namespace

CDUICommonNameString::CDUICommonNameString(const CQDString& other) : CQDString(other) {}
CDUICommonNameString::CDUICommonNameString(char ch, int charset) : CQDString(ch, charset) {}
CDUICommonNameString::CDUICommonNameString(const void* data, int bytes, int charset) : CQDString(data, bytes, charset)
{
}
CDUICommonNameString::CDUICommonNameString(const char* text, int charset) : CQDString(text, charset) {}
CDUICommonNameString::CDUICommonNameString(int charset) : CQDString(charset) {}

int CDUICommonNameString::CompareCommonName(const CDUICommonNameString& other) const
{
    const auto* pA = reinterpret_cast<const unsigned char*>(GetBuffer());
    const auto* pB = reinterpret_cast<const unsigned char*>(other.GetBuffer());
    const int nA = pA != nullptr ? GetLength() : 0;
    const int nB = pB != nullptr ? other.GetLength() : 0;
    if (nB == 0)
        return nA == 0 ? 0 : 1;
    if (nA == 0)
        return -1;
    int nUnit = GetCharSize();
    if (nUnit < 1)
        nUnit = 1;
    if (nUnit > kMaxUnit)
        nUnit = kMaxUnit;
    int nPosA = 0;
    int nPosB = 0;
    while (nA - nPosA >= nUnit && nB - nPosB >= nUnit)
    {
        unsigned char unitA[kMaxUnit];
        unsigned char unitB[kMaxUnit];
        FoldUnit(pA + nPosA, nUnit, unitA);
        FoldUnit(pB + nPosB, nUnit, unitB);
        const bool bDotA = unitA[0] == '.';
        const bool bDotB = unitB[0] == '.';
        if (bDotB && !bDotA)
            return 1;
        if (bDotA && !bDotB)
            return -1;
        if (!bDotA)
        {
            const int nDiff = std::memcmp(unitA, unitB, static_cast<size_t>(nUnit));
            if (nDiff != 0)
                return Sign(nDiff);
            nPosA += nUnit;
            nPosB += nUnit;
            continue;
        }
        // Two dots: the numbers after them decide; equal numbers leave it to their digits.
        nPosA += nUnit;
        nPosB += nUnit;
        const int64_t nNumberA = ReadDotNumber(pA, nA, nPosA);
        const int64_t nNumberB = ReadDotNumber(pB, nB, nPosB);
        if (nNumberA != nNumberB)
            return Sign(nNumberA - nNumberB);
    }
    return Sign(int64_t{nA - nPosA} - (nB - nPosB));
}

int CDUICommonNameString::CompareCommonName(const CQDString& other) const
{
    return CompareCommonName(CDUICommonNameString(other));
}

int CDUICommonNameString::CompareCommonName(const char* text) const
{
    return CompareCommonName(CDUICommonNameString(text != nullptr ? text : "", GetCharset()));
}

int CDUICommonNameString::CompareCommonName(const unsigned short* text) const
{
    CDUICommonNameString other(GetCharset());
    if (text != nullptr)
        other.CQDString::operator=(text);
    other.SetCharset(GetCharset());
    return CompareCommonName(other);
}
