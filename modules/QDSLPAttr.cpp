// modules - module drivers
// QDSLPAttr: CQDSLPAttr, one reply attribute of the SLP definitions and the conversion of its text.
#include "QDSLPAttr.h"

#include "QDByteOrder.h"
#include "QDException.h"
#include "QDHexDigit.h"
#include "QDSLPDefine.h"
#include "QDVariant.h"
#include "QDXmlElement.h"

namespace
{
// Reads one attribute definition from XML and turns reply text into a typed value. Load translates
// the type name into a code through a table, and Convert picks the decoder by that code. The
// escape decoders build their result in a local string and swap it out at the end, so a failed
// decode leaves the caller's output as it was.
constexpr const char* kFile = "QDSLPAttr";
constexpr char kEscape = '\\';
constexpr unsigned char kOpaqueMarker = 0xFF;
constexpr int kHexUInt32Bytes = 4;

struct SType
{
    const char* szName;
    int nCode;
};
// A new type needs a row here and a case in Convert. Without the row its name loads as Boolean;
// without the case its conversion returns false.
constexpr SType kTypes[] = {
    {"Boolean", QDSLP_TYPE_BOOLEAN}, {"Integer", QDSLP_TYPE_INTEGER},         {"String", QDSLP_TYPE_STRING},
    {"Opaque", QDSLP_TYPE_OPAQUE},   {"HexUInt32LE", QDSLP_TYPE_HEXUINT32LE}, {"HexUInt32BE", QDSLP_TYPE_HEXUINT32BE},
};

// The byte of the escape at text[pos] ("\XX"); false when it is not one.
bool ReadEscape(const std::string& text, size_t pos, unsigned char& byte)
{
    // The position must lie inside the text. An escape takes three characters, so a "\4" at the
    // very end is refused.
    if (text[pos] != kEscape || text.size() - pos < 3)
        return false;
    const int hi = QDHexDigitValue(static_cast<unsigned char>(text[pos + 1]));
    const int lo = QDHexDigitValue(static_cast<unsigned char>(text[pos + 2]));
    if (hi < 0 || lo < 0)
        return false;
    // For "\2C" the digits are 2 and 12, giving 2 * 16 + 12 = 44, a comma.
    byte = static_cast<unsigned char>((hi << 4) | lo);
    return true;
}

std::string Bytes(const CQDString& text) { return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength())); }
} // namespace

CQDSLPAttr::CQDSLPAttr() : m_nType(QDSLP_TYPE_BOOLEAN) {}

CQDSLPAttr::~CQDSLPAttr() = default;

void CQDSLPAttr::Load(CQDModuleController* /*pController*/, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pElement = QDSLPDefineElement(pNode, kFile);
    m_strName = QDSLPRequireAttribute(pElement, "name", kFile, __LINE__);
    m_strPropertyPath = QDSLPRequireAttribute(pElement, "propertyPath", kFile, __LINE__);
    const CQDString type = QDSLPRequireAttribute(pElement, "type", kFile, __LINE__);
    m_nType = QDSLP_TYPE_BOOLEAN;
    for (const SType& entry : kTypes)
        if (type.Compare(entry.szName) == 0)
            m_nType = entry.nCode;
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

const CQDString& CQDSLPAttr::GetName() const { return m_strName; }

const CQDString& CQDSLPAttr::GetPropertyPath() const { return m_strPropertyPath; }

int CQDSLPAttr::GetType() const { return m_nType; }

bool CQDSLPAttr::Convert(const CQDString& text, CQDVariant& value) const { return Convert(m_nType, text, value); }

bool CQDSLPAttr::Convert(int type, const CQDString& text, CQDVariant& value)
{
    QD_WRAP_BEGIN
    std::string bytes;
    uint32_t number = 0;
    switch (type)
    {
    case QDSLP_TYPE_BOOLEAN:
        // Any text other than "true", the empty one included, is stored as false; this case never
        // reports a failure.
        value.SetBool(text.CompareNoCase("true") == 0);
        return true;
    case QDSLP_TYPE_INTEGER:
        value.SetLong(text.ToLong(0));
        return true;
    case QDSLP_TYPE_STRING:
        if (!DecodeEscapes(Bytes(text), bytes))
            return false;
        // The escapes are decoded before the bytes are read as UTF-8, since one character can span
        // several of them: "\C3\A9" is a single letter.
        value.SetString(CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8));
        return true;
    case QDSLP_TYPE_OPAQUE:
        if (!DecodeOpaque(Bytes(text), bytes))
            return false;
        value.SetBinary(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    case QDSLP_TYPE_HEXUINT32LE:
    case QDSLP_TYPE_HEXUINT32BE:
        if (!DecodeHexUInt32(text, type == QDSLP_TYPE_HEXUINT32LE ? QD_BYTEORDER_LITTLE_ENDIAN : QD_BYTEORDER_BIG_ENDIAN,
                             number))
            return false;
        value.SetULong(number);
        return true;
    default:
        // Reached only through the static overload, because Load stores nothing but known codes.
        return false;
    }
    QD_WRAP_END(QDSLP_MODULE, kFile)
}

bool CQDSLPAttr::DecodeEscapes(const std::string& text, std::string& bytes)
{
    std::string out;
    for (size_t pos = 0; pos < text.size();)
    {
        if (text[pos] != kEscape)
        {
            out.push_back(text[pos++]);
            continue;
        }
        unsigned char byte = 0;
        if (!ReadEscape(text, pos, byte))
            return false;
        // A zero byte is dropped but its escape is still consumed: "ab\00" gives "ab".
        if (byte != 0)
            out.push_back(static_cast<char>(byte));
        pos += 3;
    }
    bytes.swap(out);
    return true;
}

bool CQDSLPAttr::DecodeOpaque(const std::string& text, std::string& bytes)
{
    unsigned char byte = 0;
    if (text.empty() || !ReadEscape(text, 0, byte) || byte != kOpaqueMarker)
        return false;
    std::string out;
    // Starts behind the marker. Zero bytes are kept here, unlike in DecodeEscapes: "\FF\00\1B"
    // gives the two bytes 00 and 1B, and "\FF" alone succeeds with none. An unescaped character
    // anywhere fails the whole text.
    for (size_t pos = 3; pos < text.size(); pos += 3)
    {
        if (!ReadEscape(text, pos, byte))
            return false;
        out.push_back(static_cast<char>(byte));
    }
    bytes.swap(out);
    return true;
}

bool CQDSLPAttr::DecodeHexUInt32(const CQDString& text, int order, uint32_t& value)
{
    unsigned char bytes[kHexUInt32Bytes] = {0, 0, 0, 0};
    if (text.HexStringToBinary(bytes, kHexUInt32Bytes) == 0)
        return false;
    // For "01020304" big-endian gives 0x01020304 and little-endian 0x04030201. Short text is
    // padded at the end: "1" becomes 01 00 00 00, which is 1 little-endian but 0x01000000
    // big-endian.
    value = CQDByteOrder::GetUInt32(order, bytes);
    return true;
}
