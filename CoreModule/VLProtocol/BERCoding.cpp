// CoreModule - core communication library
// BERCoding: the subset of the Basic Encoding Rules that SNMPv1 uses: lengths, elements, integers, OIDs.
#include "VLProtocol/BERCoding.h"

#include <charconv>
#include <memory>

#include "VLProtocol/IntegerCoding.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

namespace
{

constexpr unsigned char kBERLongLength = 0x80;
constexpr unsigned char kBERLengthCountMask = 0x7F;
constexpr unsigned char kBERArcContinue = 0x80;
constexpr unsigned char kBERArcBits = 0x7F;
constexpr size_t kBERMaxLengthBytes = 8;
constexpr uint64_t kBERMaxLength = 0xFFFFFFFFull;
constexpr uint32_t kOIDMaxFirstArc = 2;
constexpr uint32_t kOIDMaxSecondArc = 39;
constexpr uint32_t kOIDFirstArcFactor = 40;

void AppendLength(std::string& strOut, size_t nLength)
{
    if (nLength < kBERLongLength)
    {
        strOut.push_back(static_cast<char>(nLength));
        return;
    }
    std::string strBytes;
    for (size_t nRest = nLength; nRest != 0; nRest >>= 8)
        strBytes.insert(strBytes.begin(), static_cast<char>(nRest & 0xFF));
    strOut.push_back(static_cast<char>(kBERLongLength | strBytes.size()));
    strOut += strBytes;
}

} // namespace

namespace
{

// The most bytes one arc of 64 bits takes in base 128.
constexpr size_t kMaxArcBytes = 10;

// Writes one arc in base 128, most significant group first, at pOut (at most kMaxArcBytes);
// the end of what it wrote.
char* WriteBERArc(char* pOut, uint64_t nArc)
{
    char aGroups[kMaxArcBytes];
    size_t nCount = 0;
    do
    {
        aGroups[nCount++] = static_cast<char>(nArc & kBERArcBits);
        nArc >>= 7;
    } while (nArc != 0);
    while (nCount > 1)
        *pOut++ = static_cast<char>(aGroups[--nCount] | kBERArcContinue);
    *pOut++ = aGroups[0];
    return pOut;
}

} // namespace

void AppendBERArc(std::string& strOut, uint64_t nArc)
{
    char aBytes[kMaxArcBytes];
    strOut.append(aBytes, static_cast<size_t>(WriteBERArc(aBytes, nArc) - aBytes));
}

void ReadBERArc(std::string_view strData, size_t& nPos, uint64_t& nArc, bool& bCut, bool& bTooLong)
{
    nArc = 0;
    bCut = false;
    bTooLong = false;
    while (nPos < strData.size())
    {
        const unsigned char c = static_cast<unsigned char>(strData[nPos++]);
        if ((nArc >> 57) != 0)
            bTooLong = true;
        nArc = (nArc << 7) | (c & kBERArcBits);
        if ((c & kBERArcContinue) == 0)
            return;
    }
    bCut = true;
}

void AppendBERHeader(std::string& strOut, unsigned char cTag, size_t nContentSize)
{
    strOut.push_back(static_cast<char>(cTag));
    AppendLength(strOut, nContentSize);
}

void AppendBERElement(std::string& strOut, unsigned char cTag, const std::string& strContent)
{
    AppendBERHeader(strOut, cTag, strContent.size());
    strOut += strContent;
}

size_t BERElementSize(size_t nContentSize)
{
    size_t nLengthBytes = 1;
    if (nContentSize >= kBERLongLength)
        for (size_t nRest = nContentSize; nRest != 0; nRest >>= 8)
            ++nLengthBytes;
    return 1 + nLengthBytes + nContentSize;
}

bool CBERReader::PeekTag(unsigned char& cTag) const
{
    if (AtEnd())
        return false;
    cTag = static_cast<unsigned char>(m_strData[m_nPos]);
    return true;
}

uint32_t CBERReader::ReadHeader(unsigned char& cTag, uint64_t& nLength)
{
    if (Remaining() < 2)
        return VL_E_DATA_TOO_SHORT;
    cTag = static_cast<unsigned char>(m_strData[m_nPos]);
    const unsigned char cFirst = static_cast<unsigned char>(m_strData[m_nPos + 1]);
    if (cFirst < kBERLongLength)
    {
        nLength = cFirst;
        m_nPos += 2;
        return VL_OK;
    }
    const size_t nCount = cFirst & kBERLengthCountMask;
    if (Remaining() - 2 < nCount)
        return VL_E_DATA_TOO_SHORT;
    const std::string_view strBytes(m_strData.data() + m_nPos + 2, nCount);
    const size_t nSignificant = strBytes.find_first_not_of('\0');
    if (nSignificant != std::string_view::npos && strBytes.size() - nSignificant > kBERMaxLengthBytes)
        return VL_E_OUT_OF_RANGE;
    int64_t nValue = 0;
    if (nSignificant != std::string_view::npos &&
        BytesToInteger(strBytes.substr(nSignificant), nValue, false) != VL_OK)
        return VL_E_OUT_OF_RANGE;
    if (static_cast<uint64_t>(nValue) > kBERMaxLength)
        return VL_E_NOT_SUPPORTED;
    nLength = static_cast<uint64_t>(nValue);
    m_nPos += 2 + nCount;
    return VL_OK;
}

uint32_t CBERReader::ReadElement(unsigned char cTag, std::string& strContent)
{
    std::string_view content;
    const uint32_t nResult = ReadElementView(cTag, content);
    if (nResult == VL_OK)
        strContent.assign(content.data(), content.size());
    return nResult;
}

uint32_t CBERReader::ReadElementView(unsigned char cTag, std::string_view& strContent)
{
    unsigned char cFound = 0;
    if (!PeekTag(cFound))
        return VL_E_DATA_TOO_SHORT;
    if (cFound != cTag)
        return VL_E_INVALID_ARG;
    uint64_t nLength = 0;
    const uint32_t nResult = ReadHeader(cFound, nLength);
    if (nResult != VL_OK)
        return nResult;
    if (nLength > Remaining())
        return VL_E_DATA_TOO_SHORT;
    strContent = TakeView(nLength);
    return VL_OK;
}

std::string_view CBERReader::TakeView(uint64_t nCount)
{
    const size_t nTaken = nCount < Remaining() ? static_cast<size_t>(nCount) : Remaining();
    const std::string_view bytes(m_strData.data() + m_nPos, nTaken);
    m_nPos += nTaken;
    return bytes;
}

namespace
{

// Calls arc(n) for each arc of dotted decimal OID text in order: empty pieces are skipped; each
// piece a decimal number 0..4294967295. False (arc calls may have been made) for a piece that is
// not, for fewer than two arcs, a first arc above 2 or a second above 39.
template <class TArc>
bool ForEachOIDArc(const std::string& strText, TArc arc)
{
    size_t nArcs = 0;
    uint64_t nArc = 0;
    bool bDigits = false;
    for (size_t i = 0; i <= strText.size(); ++i)
    {
        const char c = i < strText.size() ? strText[i] : '.';
        if (c == '.')
        {
            if (!bDigits)
                continue;
            if ((nArcs == 0 && nArc > kOIDMaxFirstArc) || (nArcs == 1 && nArc > kOIDMaxSecondArc))
                return false;
            arc(static_cast<uint32_t>(nArc));
            ++nArcs;
            nArc = 0;
            bDigits = false;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        nArc = nArc * 10 + static_cast<uint64_t>(c - '0');
        if (nArc > 0xFFFFFFFFull)
            return false;
        bDigits = true;
    }
    return nArcs >= 2;
}

} // namespace

bool ParseOIDText(const std::string& strText, std::vector<uint32_t>& vecArcs)
{
    vecArcs.clear();
    return ForEachOIDArc(strText, [&vecArcs](uint32_t nArc) { vecArcs.push_back(nArc); });
}

uint32_t EncodeOID(const std::string& strText, std::string& strContent)
{
    // The arcs are written as they are read; the first two make one byte. A text of n characters
    // has at most n / 2 + 1 arcs of at most 32 bits (5 bytes each): the content is written into a
    // buffer of that size, on the stack for the usual identifiers, and copied once.
    constexpr size_t kStackContent = 256;
    const size_t nMost = 5 * (strText.size() / 2 + 1);
    char aStack[kStackContent];
    std::unique_ptr<char[]> heap(nMost > kStackContent ? new char[nMost] : nullptr);
    char* const pBegin = heap ? heap.get() : aStack;
    char* p = pBegin;
    uint32_t nFirst = 0;
    size_t nArcs = 0;
    const bool bValid = ForEachOIDArc(strText, [&](uint32_t nArc) {
        if (nArcs == 0)
            nFirst = nArc;
        else if (nArcs == 1)
            *p++ = static_cast<char>(nFirst * kOIDFirstArcFactor + nArc);
        else
            p = WriteBERArc(p, nArc);
        ++nArcs;
    });
    if (!bValid)
        return VL_E_DEFINITION;
    strContent.assign(pBegin, static_cast<size_t>(p - pBegin));
    return VL_OK;
}

uint32_t DecodeOID(std::string_view strContent, std::string& strText)
{
    if (strContent.empty())
        return VL_E_DATA_TOO_SHORT;
    const unsigned char cFirst = static_cast<unsigned char>(strContent[0]);
    // Each content byte adds at most three digits and a dot (the first byte: "6.39"): the text is
    // written into a buffer of that size, on the stack for the usual identifiers, and copied once.
    constexpr size_t kStackText = 256;
    const size_t nMost = 4 * strContent.size() + 4;
    char aStack[kStackText];
    std::unique_ptr<char[]> heap(nMost > kStackText ? new char[nMost] : nullptr);
    char* const pBegin = heap ? heap.get() : aStack;
    char* const pLimit = pBegin + nMost;
    char* p = pBegin;
    p = std::to_chars(p, pLimit, cFirst / kOIDFirstArcFactor).ptr;
    *p++ = '.';
    p = std::to_chars(p, pLimit, cFirst % kOIDFirstArcFactor).ptr;
    size_t nPos = 1;
    while (nPos < strContent.size())
    {
        uint64_t nArc = 0;
        bool bCut = false;
        bool bTooLong = false;
        ReadBERArc(strContent, nPos, nArc, bCut, bTooLong);
        if (bTooLong)
            return VL_E_NOT_SUPPORTED;
        if (bCut)
            return VL_E_INVALID_ARG;
        *p++ = '.';
        p = std::to_chars(p, pLimit, nArc).ptr;
    }
    strText.assign(pBegin, static_cast<size_t>(p - pBegin));
    return VL_OK;
}

} // namespace vlq
