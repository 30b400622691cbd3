// cmapi tests
// DefineArchiveBuilder: hand-made definition archives, damaged ones included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bytes of an archive built piece by piece; every number big-endian.
class CDefineArchiveBuilder
{
public:
    // The 64-byte header with that version byte and byte 5.
    explicit CDefineArchiveBuilder(unsigned char version = 1, unsigned char reserved = 0);
    // A record header (kind, length) followed by the payload.
    CDefineArchiveBuilder& Record(unsigned char kind, const std::string& payload);
    // A record whose length field says length, whatever follows.
    CDefineArchiveBuilder& RecordHeader(unsigned char kind, uint32_t length);
    CDefineArchiveBuilder& Raw(const std::string& bytes);
    const std::string& Bytes() const { return m_strBytes; }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(m_strBytes.data()); }
    int Size() const { return static_cast<int>(m_strBytes.size()); }

private:
    std::string m_strBytes;
};

// The payload of an XML record: a string table, then a token stream.
class CXmlRecordBuilder
{
public:
    explicit CXmlRecordBuilder(const std::vector<std::string>& table);
    CXmlRecordBuilder& Code(unsigned char code);
    CXmlRecordBuilder& Id(unsigned short id);
    CXmlRecordBuilder& Inline(unsigned char code, const std::string& text);
    CXmlRecordBuilder& Raw(const std::string& bytes);
    CXmlRecordBuilder& Start(unsigned short id) { return Code(16).Id(id); }
    CXmlRecordBuilder& End(unsigned short id) { return Code(17).Id(id); }
    CXmlRecordBuilder& Attr(unsigned short name, unsigned short value) { return Code(32).Id(name).Id(value); }
    std::string Payload() const { return m_strTable + m_strBody; }

private:
    std::string m_strTable;
    std::string m_strBody;
};

std::string UInt16Bytes(unsigned short value);
std::string UInt32Bytes(uint32_t value);
// Every byte inverted, as attribute values are stored.
std::string Inverted(const std::string& text);
