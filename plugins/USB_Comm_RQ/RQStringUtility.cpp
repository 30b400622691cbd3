// USB_Comm_RQ - USB I/O plug-in
// RQStringUtility: UTF-8 bytes compare in the order of their code points.
#include "RQStringUtility.h"

#include <cstring>
#include <string_view>

namespace
{
// Compares and cuts UTF-8 texts byte by byte. The comparison folds only A to Z, so the bytes of
// multi-byte characters pass unchanged, and a text that ends first orders first because its NUL is
// the smallest byte.
unsigned char Folded(unsigned char c, bool bCaseInsensitive)
{
    return bCaseInsensitive && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

int SafeCFStringCompare(const char* szLeft, const char* szRight, uint32_t nOptions)
{
    // Tested first, so two NULL texts give -1 and not 0.
    if (szLeft == nullptr)
        return -1;
    if (szRight == nullptr)
        return 1;
    const bool bCaseInsensitive = (nOptions & RQ_COMPARE_CASE_INSENSITIVE) != 0;
    // As signed values, bytes from 0x80 would order before ASCII.
    const auto* pLeft = reinterpret_cast<const unsigned char*>(szLeft);
    const auto* pRight = reinterpret_cast<const unsigned char*>(szRight);
    for (;; ++pLeft, ++pRight)
    {
        const unsigned char cLeft = Folded(*pLeft, bCaseInsensitive);
        const unsigned char cRight = Folded(*pRight, bCaseInsensitive);
        if (cLeft != cRight)
            return cLeft < cRight ? -1 : 1;
        if (cLeft == '\0')
            return 0;
    }
}

int SafeCFStrCmp(const char* szLeft, const char* szRight)
{
    return SafeCFStringCompare(szLeft, szRight, RQ_COMPARE_ANCHORED);
}

RQ_RANGE DeliminateSubstring(const char* szText, const char* szDelimiter, RQ_RANGE range)
{
    if (szText == nullptr || szDelimiter == nullptr || *szDelimiter == '\0')
        return range;
    const std::string_view text(szText);
    // Subtracting avoids the overflow that nLocation + nLength could have.
    if (range.nLocation > text.size() || range.nLength > text.size() - range.nLocation)
        return range;
    const size_t nFound = text.substr(range.nLocation, range.nLength).find(szDelimiter);
    if (nFound == std::string_view::npos)
        return range;
    // nFound counts from nLocation: in "x=ab:c" the range {2, 4} cut at ":" gives {2, 2}.
    return {range.nLocation, nFound};
}
