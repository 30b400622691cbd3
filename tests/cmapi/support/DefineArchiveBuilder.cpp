// cmapi tests
// DefineArchiveBuilder: hand-made definition archives, damaged ones included.
#include "DefineArchiveBuilder.h"

// Assembles archive bytes by hand, so that tests can also produce archives a proper writer would
// not. One builder appends header, records and raw bytes in call order; the other collects a
// string table and a token stream, whose joined payload can be handed to Record.
std::string UInt16Bytes(unsigned short value)
{
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The high half goes first: 0x00010002 becomes 00 01 00 02.
std::string UInt32Bytes(uint32_t value) { return UInt16Bytes(value >> 16) + UInt16Bytes(value & 0xFFFF); }

std::string Inverted(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return out;
}

CDefineArchiveBuilder::CDefineArchiveBuilder(unsigned char version, unsigned char reserved)
{
    m_strBytes = "QDCM";
    m_strBytes += static_cast<char>(version);
    m_strBytes += static_cast<char>(reserved);
    // Four bytes of signature, version and byte 5 make 6; 58 zeros fill the header up to 64.
    m_strBytes.append(58, '\0');
}

CDefineArchiveBuilder& CDefineArchiveBuilder::RecordHeader(unsigned char kind, uint32_t length)
{
    m_strBytes += static_cast<char>(kind);
    m_strBytes += UInt32Bytes(length);
    // Kind (1), length (4) and 11 zeros make a 16-byte record header.
    m_strBytes.append(11, '\0');
    return *this;
}

CDefineArchiveBuilder& CDefineArchiveBuilder::Record(unsigned char kind, const std::string& payload)
{
    RecordHeader(kind, static_cast<uint32_t>(payload.size()));
    m_strBytes += payload;
    return *this;
}

CDefineArchiveBuilder& CDefineArchiveBuilder::Raw(const std::string& bytes)
{
    m_strBytes += bytes;
    return *this;
}

CXmlRecordBuilder::CXmlRecordBuilder(const std::vector<std::string>& table)
{
    for (const std::string& text : table)
    {
        // The length takes one byte, so an entry should have 1 to 255 characters; a zero length is
        // the end mark written after the loop.
        m_strTable += static_cast<char>(text.size());
        m_strTable += text;
    }
    m_strTable += '\0';
}

CXmlRecordBuilder& CXmlRecordBuilder::Code(unsigned char code)
{
    m_strBody += static_cast<char>(code);
    return *this;
}

CXmlRecordBuilder& CXmlRecordBuilder::Id(unsigned short id)
{
    m_strBody += UInt16Bytes(id);
    return *this;
}

CXmlRecordBuilder& CXmlRecordBuilder::Inline(unsigned char code, const std::string& text)
{
    m_strBody += static_cast<char>(code);
    // Inline text has a two-byte length, unlike the table entries.
    m_strBody += UInt16Bytes(static_cast<unsigned short>(text.size()));
    m_strBody += text;
    return *this;
}

CXmlRecordBuilder& CXmlRecordBuilder::Raw(const std::string& bytes)
{
    m_strBody += bytes;
    return *this;
}
