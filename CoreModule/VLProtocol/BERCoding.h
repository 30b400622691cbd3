// CoreModule - core communication library
// BERCoding: the subset of the Basic Encoding Rules that SNMPv1 uses: lengths, elements, integers, OIDs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlq
{

constexpr unsigned char kBERTagInteger = 0x02;
constexpr unsigned char kBERTagOctetString = 0x04;
constexpr unsigned char kBERTagNull = 0x05;
constexpr unsigned char kBERTagObjectIdentifier = 0x06;
constexpr unsigned char kBERTagSequence = 0x30;

// Appends tag, length and content.
void AppendBERElement(std::string& strOut, unsigned char cTag, const std::string& strContent);
// Appends the tag and length of an element whose content of that size the caller appends next.
void AppendBERHeader(std::string& strOut, unsigned char cTag, size_t nContentSize);
// The size of the element AppendBERElement would write for a content of that size.
size_t BERElementSize(size_t nContentSize);

// A bounded reader over a byte string; it never reads outside [begin, end).
class CBERReader
{
public:
    CBERReader(const std::string& strData, size_t nBegin, size_t nEnd) : m_strData(strData), m_nPos(nBegin), m_nEnd(nEnd) {}

    bool AtEnd() const { return m_nPos >= m_nEnd; }
    size_t Position() const { return m_nPos; }
    size_t Remaining() const { return m_nEnd - m_nPos; }
    // The next byte without taking it; false at the end.
    bool PeekTag(unsigned char& cTag) const;
    // Takes a tag byte and a length: 0x80003004 when bytes are missing, 0x80000006 for more than 8
    // significant length bytes, 0x80000004 for a length of 2^32 or more. The length is not checked
    // against the remaining bytes.
    uint32_t ReadHeader(unsigned char& cTag, uint64_t& nLength);
    // Takes the element with that tag: 0x80000003 for another tag, 0x80003004 when its content does
    // not fit in the remaining bytes.
    uint32_t ReadElement(unsigned char cTag, std::string& strContent);
    // As ReadElement, the content seen in the data it reads (valid while that data is).
    uint32_t ReadElementView(unsigned char cTag, std::string_view& strContent);
    // Takes the next nCount bytes, or as many as remain.
    std::string Take(uint64_t nCount) { return std::string(TakeView(nCount)); }
    // As Take, the bytes seen in the data.
    std::string_view TakeView(uint64_t nCount);

private:
    const std::string& m_strData;
    size_t m_nPos;
    size_t m_nEnd;
};

// Appends one OID arc (sub-identifier) in base 128, most significant group first.
void AppendBERArc(std::string& strOut, uint64_t nArc);
// Reads one base-128 arc from strData at nPos and moves nPos past it. A group that ends with the
// data (its last byte still has the top bit set) ends there: bCut is set. bTooLong is set when the
// arc needs more than 64 bits (nArc then holds its low 64 bits). Nothing is read at or past the end.
void ReadBERArc(std::string_view strData, size_t& nPos, uint64_t& nArc, bool& bCut, bool& bTooLong);

// Dotted decimal OID text to its arcs: empty pieces are skipped; each piece a decimal number
// consumed to its end, 0..4294967295; at least two arcs, the first 0..2, the second 0..39.
bool ParseOIDText(const std::string& strText, std::vector<uint32_t>& vecArcs);
// OID text to BER content: 0x80003003 for a text ParseOIDText refuses.
uint32_t EncodeOID(const std::string& strText, std::string& strContent);
// BER content to dotted text: 0x80003004 for an empty content, 0x80000004 for an arc beyond 64
// bits, 0x80000003 for a content that ends inside an arc.
uint32_t DecodeOID(std::string_view strContent, std::string& strText);

} // namespace vlq
