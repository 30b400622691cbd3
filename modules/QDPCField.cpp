// modules - module drivers
// QDPCField: CQDPCField, one field of a QDPC data area.
#include "QDPCField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "QDBase64.h"
#include "QDByteArray.h"
#include "QDException.h"
#include "QDHexDigit.h"
#include "QDMACAddress.h"
#include "QDMD5.h"
#include "QDPC.h"
#include "QDPCFieldDefinition.h"
#include "QDPCFieldList.h"
#include "QDPCFunction.h"
#include "QDPCPacket.h"
#include "QDProperty.h"
#include "QDPropertyCollection.h"
#include "QDSocketAddress.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Turns one described field into packet bytes and back. Load fills the definition from XML; Build
// finds the field's property, writes its value and then one group of nested fields per child;
// Parse goes the other way. Parse and Measure share ParseWith, and a measuring run moves the
// position without storing anything. The position passed by pointer is the state the fields of a
// packet share: a variable-length field shifts what follows it, so fields must run in packet order
// unless an offset places them.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCField";

// One row per field type. Load finds the type by name here, and the default size and width rule by
// type.
struct SFieldTypeInfo
{
    const char* szName;
    QDPC_FIELD_TYPE eType;
    int32_t nDefaultSize; // -1: "size" required
    bool bFixedWidth;     // a "size" below the default is refused
};

// For variable-length types the default is the bytes of an empty value: the prefix, or the closing
// zero. Types with 0 get their length while building. The default also matters in parsing, where a
// field that is passed over moves the position by its size.
constexpr SFieldTypeInfo kTypes[] = {
    {"Byte", QDPC_FIELD_BYTE, 1, true},
    {"ByteArray", QDPC_FIELD_BYTE_ARRAY, -1, false},
    {"NullByteArray", QDPC_FIELD_NULL_BYTE_ARRAY, 1, false},
    {"VarByteArray", QDPC_FIELD_VAR_BYTE_ARRAY, 2, false},
    {"VarByteArrayBytePrefix", QDPC_FIELD_VAR_BYTE_ARRAY_BYTE_PREFIX, 1, false},
    {"String", QDPC_FIELD_STRING, -1, false},
    {"NullString", QDPC_FIELD_NULL_STRING, 1, false},
    {"VarString", QDPC_FIELD_VAR_STRING, 2, false},
    {"VarStringBytePrefix", QDPC_FIELD_VAR_STRING_BYTE_PREFIX, 1, false},
    {"LengthString", QDPC_FIELD_LENGTH_STRING, 2, false},
    {"IPV4Address", QDPC_FIELD_IPV4_ADDRESS, 4, false},
    {"MACAddress", QDPC_FIELD_MAC_ADDRESS, 6, true},
    {"ULong", QDPC_FIELD_ULONG, 4, true},
    {"UShort", QDPC_FIELD_USHORT, 2, true},
    {"LEUShort", QDPC_FIELD_LE_USHORT, 2, true},
    {"Password", QDPC_FIELD_PASSWORD, 0, false},
    {"PasswordHash", QDPC_FIELD_PASSWORD_HASH, 0, false},
    {"CipherKey", QDPC_FIELD_CIPHER_KEY, 0, false},
    {"WEPKeyInfo", QDPC_FIELD_WEP_KEY_INFO, 0, false},
};

// Gives null for QDPC_FIELD_UNKNOWN, which has no row, so callers must test the result.
const SFieldTypeInfo* FindType(QDPC_FIELD_TYPE eType)
{
    for (const SFieldTypeInfo& info : kTypes)
        if (info.eType == eType)
            return &info;
    return nullptr;
}

// The exception is thrown as a pointer to a heap object, so a handler that catches by value or
// reference does not see it.
[[noreturn]] void ThrowInvalid(int line) { throw new EQDInvalidParamException(kModule, kFile, line); }

// Decides in ParseValue and StoreDefault whether a value is stored as text or as binary.
bool IsStringType(QDPC_FIELD_TYPE eType)
{
    return eType == QDPC_FIELD_STRING || eType == QDPC_FIELD_NULL_STRING || eType == QDPC_FIELD_VAR_STRING ||
           eType == QDPC_FIELD_VAR_STRING_BYTE_PREFIX || eType == QDPC_FIELD_LENGTH_STRING;
}

// StoreDefault reads the default text of these types as hexadecimal digits, which includes
// CipherKey.
bool IsByteArrayType(QDPC_FIELD_TYPE eType)
{
    return eType == QDPC_FIELD_BYTE_ARRAY || eType == QDPC_FIELD_NULL_BYTE_ARRAY ||
           eType == QDPC_FIELD_VAR_BYTE_ARRAY || eType == QDPC_FIELD_VAR_BYTE_ARRAY_BYTE_PREFIX ||
           eType == QDPC_FIELD_CIPHER_KEY;
}

// Overwrites the bytes of a text that held a secret.
void WipeText(CQDString& text)
{
    if (text.GetLength() > 0)
        std::memset(const_cast<char*>(text.GetBuffer()), 0, static_cast<size_t>(text.GetLength()));
}

void PutWord(unsigned char* out, unsigned int value)
{
    // High byte first: 0x1234 becomes 12 34. Bits above the low 16 are dropped, so callers check
    // the range beforehand.
    out[0] = static_cast<unsigned char>(value >> 8);
    out[1] = static_cast<unsigned char>(value);
}

unsigned int GetWord(const unsigned char* in) { return (static_cast<unsigned int>(in[0]) << 8) | in[1]; }

// Writes n bytes at pos and zeros up to width (width below n writes the first width bytes).
void WritePadded(CQDPCPacket* pPacket, int pos, const unsigned char* data, int n, int width)
{
    // As large as a whole packet, so that any permitted padding is a single Write.
    static const unsigned char kZeros[CQDPCPacket::kCapacity] = {};
    const int used = std::min(n, width);
    // Keeps the padding from reading past kZeros, and comes before the first Write so that a
    // refused width leaves the packet untouched.
    if (width > CQDPCPacket::kCapacity)
        ThrowInvalid(__LINE__);
    // With width 8, three bytes are followed by five zeros, while ten bytes are cut to the first
    // eight.
    if (used > 0)
        pPacket->Write(pos, data, used);
    if (width > used)
        pPacket->Write(pos + used, kZeros, width - used);
}

// A prefixed value: the length in prefixBytes (1 or 2) bytes, then the bytes. A length that the
// prefix cannot hold refuses the build.
int WritePrefixed(CQDPCPacket* pPacket, int pos, const unsigned char* data, int n, int prefixBytes, int lengthBias)
{
    // The bias lets the stored length count more than the data. LengthString uses 2, so "abc" is
    // written as 00 05 and three characters; with bias 0 the prefix would be 00 03.
    const unsigned int word = static_cast<unsigned int>(n + lengthBias);
    // The test for a negative n is separate because a bias could lift it back into range: -1 with
    // bias 2 gives 1. A one-byte prefix takes 255 and refuses 256.
    if (n < 0 || word > (prefixBytes == 1 ? 0xFFu : 0xFFFFu))
        ThrowInvalid(__LINE__);
    unsigned char prefix[2];
    if (prefixBytes == 1)
        prefix[0] = static_cast<unsigned char>(word);
    else
        PutWord(prefix, word);
    pPacket->Write(pos, prefix, prefixBytes);
    if (n > 0)
        pPacket->Write(pos + prefixBytes, data, n);
    // Counts the bytes written, without the bias, because the caller adds this to its position.
    return n + prefixBytes;
}

// The bytes of a hexadecimal default text ("0x" prefix allowed, an odd count gets a leading 0);
// the reading ends at the first character that is no digit.
CQDByteArray HexDefault(const CQDString& text)
{
    const char* p = text.GetBuffer();
    int n = text.GetLength();
    if (n >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        p += 2;
        n -= 2;
    }
    // The digits are counted first, since an odd count changes how they are paired from the first
    // one on.
    int digits = 0;
    while (digits < n && QDHexDigitValue(static_cast<unsigned char>(p[digits])) >= 0)
        ++digits;
    CQDByteArray bytes;
    // The extra byte covers the leading half pair of an odd count (three digits need two bytes)
    // and keeps the request above zero for an empty text.
    bytes.Allocate(digits / 2 + 1);
    int i = 0;
    // "0xABC" gives 0A BC, and "12G4" gives just 12.
    if (digits % 2 != 0)
    {
        const unsigned char first = static_cast<unsigned char>(QDHexDigitValue(static_cast<unsigned char>(p[0])));
        bytes.Append(&first, 1);
        i = 1;
    }
    for (; i + 1 < digits; i += 2)
    {
        const unsigned char byte = static_cast<unsigned char>(
            (QDHexDigitValue(static_cast<unsigned char>(p[i])) << 4) | QDHexDigitValue(static_cast<unsigned char>(p[i + 1])));
        bytes.Append(&byte, 1);
    }
    return bytes;
}

// 32 lower-case hexadecimal digits of the MD5 digest of the bytes.
void MD5Hex(const void* data, int length, char out[2 * CQDMD5::kDigestSize])
{
    static const char kDigits[] = "0123456789abcdef";
    CQDMD5 md5;
    md5.Compute(data, length);
    const unsigned char* digest = md5.GetDigest();
    for (int i = 0; i < CQDMD5::kDigestSize; ++i)
    {
        // The high half comes first, so the byte A5 becomes "a5". No closing zero is written:
        // callers must use the array size as the length.
        out[2 * i] = kDigits[digest[i] >> 4];
        out[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
}
} // namespace

CQDPCField::CQDPCField() = default;

// The field owns the nested list that Load creates. A field without child elements holds null,
// which delete accepts.
CQDPCField::~CQDPCField() { delete m_pFieldList; }

// The comparison ignores case. An unknown name is no error here: such a field becomes a gap of its
// declared size, which BuildValue leaves unwritten and ParseValue passes over.
QDPC_FIELD_TYPE CQDPCField::TypeFromText(const CQDString& text)
{
    for (const SFieldTypeInfo& info : kTypes)
        if (text.CompareNoCase(info.szName) == 0)
            return info.eType;
    return QDPC_FIELD_UNKNOWN;
}

// The -1 of ByteArray and String makes Load refuse a definition without a usable size. An unknown
// type gets 0.
int32_t CQDPCField::DefaultSize(QDPC_FIELD_TYPE eType)
{
    const SFieldTypeInfo* info = FindType(eType);
    return info == nullptr ? 0 : info->nDefaultSize;
}

// Child elements alone are not enough: if the loaded list came out empty, the field is treated as
// a plain value.
bool CQDPCField::HasRecords() const { return m_pFieldList != nullptr && !m_pFieldList->IsEmpty(); }

// Reads the definition and must run before building or parsing. A missing name or an unacceptable
// size raises an exception that refers to the XML element.
void CQDPCField::Load(const CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_strName = QDPCAttribute(pElement, "name");
    if (m_strName.GetLength() == 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "name");
    m_strPropertyPath = QDPCAttribute(pElement, "propertyPath");

    m_eType = TypeFromText(QDPCAttribute(pElement, "type"));
    const int32_t nDefault = DefaultSize(m_eType);
    const CQDString size = QDPCAttribute(pElement, "size");
    // A size that is not numeric falls back to the type's default: UShort then gets 2, while
    // String gets -1 and is refused below.
    m_nSize = size.GetLength() > 0 && size.IsNumeric() ? size.ToLong(-1) : nDefault;
    const SFieldTypeInfo* info = FindType(m_eType);
    // Fixed-width types may be wider than natural but not narrower: a ULong of size 6 is four
    // bytes and two zeros, one of size 2 is refused. ParseValue relies on this when it moves on by
    // the declared size.
    if (m_nSize < 0 || (info != nullptr && info->bFixedWidth && m_nSize < info->nDefaultSize))
        QDPCThrowDefineError(kFile, __LINE__, pElement, "size");

    const CQDString offset = QDPCAttribute(pElement, "offset");
    // -1 means that the field follows its predecessor. Building and parsing jump only for an
    // offset above 0, so 0 has the same effect as no offset.
    m_nOffset = offset.GetLength() > 0 ? offset.ToLong(-1) : -1;
    m_strDefaultValue = QDPCAttribute(pElement, "defaultValue");
    const CQDString terminate = QDPCAttribute(pElement, "terminate");
    // Any other text, including none, selects records that are counted by the field's value
    // instead of closed by a marker.
    if (terminate.CompareNoCase("FF") == 0)
        m_eTerminate = kTerminateFF;
    else if (terminate.CompareNoCase("FFFF") == 0)
        m_eTerminate = kTerminateFFFF;
    else
        m_eTerminate = kTerminateNone;

    if (pElement->GetChildNodes()->GetLength() > 0)
    {
        // The non-throwing new lets a failed allocation be reported as the module's own exception.
        m_pFieldList = new (std::nothrow) CQDPCFieldList();
        if (m_pFieldList == nullptr)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        // The member is already set at this point, so the destructor frees the list even when
        // loading a nested field fails.
        m_pFieldList->Load(pElement);
    }
    QD_WRAP_END(kModule, kFile)
}

// ---- building ---------------------------------------------------------------------------------

const CQDString& CQDPCField::PathFor(const CQDPCFunction* pFunction) const
{
    // A path that the function maps for this field name wins over the one in the definition, and
    // an empty mapping counts as none. The result is a reference into one of the two, so it must
    // not outlive them.
    const CQDString* mapped = pFunction != nullptr ? pFunction->FindFieldPropertyPath(m_strName.GetBuffer()) : nullptr;
    return mapped != nullptr && mapped->GetLength() > 0 ? *mapped : m_strPropertyPath;
}

// Writes the field at *pPos, moves *pPos behind it and returns whether its property or one of its
// records is marked as modified. The flag is just reported; unmodified fields are written too.
bool CQDPCField::Build(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                       CQDProperty* pParent, int* pPos) const
{
    QD_WRAP_BEGIN
    if (pPacket == nullptr || pPos == nullptr)
        ThrowInvalid(__LINE__);
    // Offsets count from the start of the data area, so the header size is added. The jump may go
    // backwards.
    if (m_nOffset > 0)
        *pPos = CQDPCPacket::kHeaderSize + m_nOffset;
    if (*pPos < 0 || *pPos > CQDPCPacket::kCapacity)
        ThrowInvalid(__LINE__);
    bool bModified = false;
    CQDProperty* property = nullptr;
    if (pTarget != nullptr)
    {
        const CQDString& path = PathFor(pFunction);
        // Inside a record the path starts at the record's property, otherwise at the target's
        // root. This lets one nested definition serve every record.
        CQDProperty* base = pParent != nullptr ? pParent : pTarget->GetRootProperty();
        if (path.GetLength() > 0 && base != nullptr)
            property = base->FindProperty(path.GetBuffer(), false);
        if (property != nullptr)
            bModified = property->IsModifyTree();
    }

    // The value goes first because for a field with records it is their count. A missing property
    // still takes its place, built from an empty value.
    const int length = BuildValue(pProtocol, pPacket, pTarget, property, *pPos);
    *pPos += length;
    // The size only grows, so a field placed backwards by its offset does not cut off what was
    // written behind it.
    if (*pPos > pPacket->GetSize())
        pPacket->SetSize(*pPos);

    if (HasRecords() && property != nullptr)
    {
        // Both the value and the children limit the records: a value of 3 with five children
        // writes the first three, and with two children it writes two.
        unsigned long remaining = property->ToULong(0);
        for (CQDPropertyIterator it = property->GetChildIterator(); remaining > 0 && !it.IsEnd(); it.Next(), --remaining)
            if (m_pFieldList->Build(pProtocol, pFunction, pPacket, pTarget, it.Get(), pPos))
                bModified = true;
    }
    // The marker is written even when the property is missing, because ParseRecords looks for it
    // to recognise an empty list.
    if (HasRecords() && m_eTerminate != kTerminateNone)
    {
        static const unsigned char kTerminator[2] = {0xFF, 0xFF};
        const int n = m_eTerminate == kTerminateFF ? 1 : 2;
        pPacket->Write(*pPos, kTerminator, n);
        *pPos += n;
    }
    return bModified;
    QD_WRAP_END(kModule, kFile)
}

// Returns the number of bytes the value occupies and leaves the position to Build. Padded types
// return their declared size, prefixed and zero-ended ones their actual length.
int CQDPCField::BuildValue(CQDPC* pProtocol, CQDPCPacket* pPacket, CQDTarget* pTarget, const CQDProperty* pProperty,
                           int pos) const
{
    // Stands in for a missing property, so that the conversions below yield their defaults and
    // need no null checks.
    const CQDVariant empty;
    const CQDVariant& value = pProperty != nullptr ? static_cast<const CQDVariant&>(*pProperty) : empty;
    unsigned char word[4];
    switch (m_eType)
    {
    case QDPC_FIELD_BYTE:
        word[0] = value.ToByte(0);
        WritePadded(pPacket, pos, word, 1, m_nSize);
        return m_nSize;
    case QDPC_FIELD_BYTE_ARRAY:
    {
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        WritePadded(pPacket, pos, bytes.GetData(), bytes.GetSize(), m_nSize);
        return m_nSize;
    }
    case QDPC_FIELD_NULL_BYTE_ARRAY:
    {
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        // The width is one above the data, so the padding supplies the closing zero: three bytes
        // take four.
        WritePadded(pPacket, pos, bytes.GetData(), bytes.GetSize(), bytes.GetSize() + 1);
        return bytes.GetSize() + 1;
    }
    case QDPC_FIELD_VAR_BYTE_ARRAY:
    case QDPC_FIELD_CIPHER_KEY:
    {
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        return WritePrefixed(pPacket, pos, bytes.GetData(), bytes.GetSize(), 2, 0);
    }
    case QDPC_FIELD_VAR_BYTE_ARRAY_BYTE_PREFIX:
    {
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        return WritePrefixed(pPacket, pos, bytes.GetData(), bytes.GetSize(), 1, 0);
    }
    case QDPC_FIELD_STRING:
    case QDPC_FIELD_NULL_STRING:
    case QDPC_FIELD_VAR_STRING:
    case QDPC_FIELD_VAR_STRING_BYTE_PREFIX:
    case QDPC_FIELD_LENGTH_STRING:
    {
        const CQDString text = value.ToString(nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.GetBuffer());
        const int n = text.GetLength();
        switch (m_eType)
        {
        // A text as long as the field or longer fills it without a closing zero, which ParseValue
        // accepts.
        case QDPC_FIELD_STRING: WritePadded(pPacket, pos, bytes, n, m_nSize); return m_nSize;
        case QDPC_FIELD_NULL_STRING: WritePadded(pPacket, pos, bytes, n, n + 1); return n + 1;
        case QDPC_FIELD_VAR_STRING: return WritePrefixed(pPacket, pos, bytes, n, 2, 0);
        case QDPC_FIELD_LENGTH_STRING: return WritePrefixed(pPacket, pos, bytes, n, 2, 2);
        default: return WritePrefixed(pPacket, pos, bytes, n, 1, 0);
        }
    }
    case QDPC_FIELD_IPV4_ADDRESS:
    {
        // An address that is no IPv4 one still occupies its place, as zeros.
        CQDSocketAddress address = value.ToSocketAddress("0.0.0.0");
        // At most four bytes are used here, even when the definition declares a larger size.
        const int width = std::min(m_nSize, 4);
        const unsigned char* raw = address.GetRawAddress();
        // The length test keeps out longer raw addresses, such as the 16 bytes of an IPv6 one,
        // whose first four bytes would look like a valid address.
        const int n = raw != nullptr && address.GetRawAddressLength() == 4 ? 4 : 0;
        WritePadded(pPacket, pos, raw, n, width);
        return width;
    }
    case QDPC_FIELD_MAC_ADDRESS:
    {
        CQDMACAddress mac;
        // The property may hold six binary bytes or text, and ReadMACAddress handles both.
        if (pProperty != nullptr)
            CQDPC::ReadMACAddress(*pProperty, mac);
        WritePadded(pPacket, pos, mac.GetBytes(), 6, m_nSize);
        return m_nSize;
    }
    case QDPC_FIELD_ULONG:
    {
        const uint32_t number = value.ToULong(0);
        // Shifting gives the high byte first on any host: 0x01020304 becomes 01 02 03 04.
        word[0] = static_cast<unsigned char>(number >> 24);
        word[1] = static_cast<unsigned char>(number >> 16);
        word[2] = static_cast<unsigned char>(number >> 8);
        word[3] = static_cast<unsigned char>(number);
        WritePadded(pPacket, pos, word, 4, m_nSize);
        return m_nSize;
    }
    case QDPC_FIELD_USHORT:
        PutWord(word, value.ToUShort(0));
        WritePadded(pPacket, pos, word, 2, m_nSize);
        return m_nSize;
    case QDPC_FIELD_LE_USHORT:
    {
        const unsigned short number = value.ToUShort(0);
        // The low byte goes first here, unlike UShort: 0x1234 becomes 34 12.
        word[0] = static_cast<unsigned char>(number);
        word[1] = static_cast<unsigned char>(number >> 8);
        WritePadded(pPacket, pos, word, 2, m_nSize);
        return m_nSize;
    }
    case QDPC_FIELD_PASSWORD:
    case QDPC_FIELD_PASSWORD_HASH: return BuildPassword(pProtocol, pPacket, pTarget, pos);
    case QDPC_FIELD_WEP_KEY_INFO: return BuildWEPKeys(pPacket, const_cast<CQDProperty*>(pProperty), pos);
    default: return m_nSize;
    }
}

// Writes the password with a two-byte length in one of two forms. PasswordHash uses a digest if
// the target has a root and a password and its authentication type is 1; every other case goes
// through EncodePassword.
int CQDPCField::BuildPassword(CQDPC* pProtocol, CQDPCPacket* pPacket, CQDTarget* pTarget, int pos) const
{
    static const char kEmpty[] = "";
    const CQDString& password = pTarget != nullptr ? pTarget->GetPassword() : CQDString(kEmpty);
    CQDProperty* root = pTarget != nullptr ? pTarget->GetRootProperty() : nullptr;
    if (m_eType == QDPC_FIELD_PASSWORD_HASH && root != nullptr && password.GetLength() > 0)
    {
        const CQDProperty* auth = root->FindProperty("QDPC.00_0100.SupportPasswordAuthType", false);
        if (auth != nullptr && auth->ToUShort(0) == 1)
        {
            // The digest covers the password followed directly by the MAC address with colons.
            // Order and separator are part of the result, so changing either gives a different
            // digest. Without a MAC property the password stands alone.
            CQDString text(password);
            if (const CQDProperty* macProperty = root->FindProperty("MACAddress", false))
            {
                CQDMACAddress mac;
                CQDPC::ReadMACAddress(*macProperty, mac);
                text += mac.ToString(":", true);
            }
            char hex[2 * CQDMD5::kDigestSize];
            MD5Hex(text.GetBuffer(), text.GetLength(), hex);
            WipeText(text);
            // The 32 digits follow the prefix 00 20, so the field takes 34 bytes.
            const int n = WritePrefixed(pPacket, pos, reinterpret_cast<const unsigned char*>(hex), sizeof hex, 2, 0);
            std::memset(hex, 0, sizeof hex);
            return n;
        }
    }
    CQDByteArray coded;
    // Matches the capacity that EncodePassword demands of its output.
    coded.Allocate(CQDPCPacket::kCapacity);
    int n = 0;
    try
    {
        EncodePassword(pProtocol, pTarget, password.GetBuffer(), &coded);
        n = WritePrefixed(pPacket, pos, coded.GetData(), coded.GetSize(), 2, 0);
    }
    catch (...)
    {
        // Clears the encoded password on the failure path too, before the exception travels on.
        coded.Clear();
        throw;
    }
    coded.Clear();
    return n;
}

// Replaces the content of pOut with the password in the form that the "CipherType" key property
// selects. The property is read from the target, so the caller must hold the target's lock.
void CQDPCField::EncodePassword(CQDPC* pProtocol, CQDTarget* pTarget, const char* szPassword, CQDByteArray* pOut) const
{
    QD_WRAP_BEGIN
    if (pOut == nullptr)
        ThrowInvalid(__LINE__);
    if (pOut->GetCapacity() != CQDPCPacket::kCapacity)
        pOut->Allocate(CQDPCPacket::kCapacity);
    pOut->Clear();
    const char* password = szPassword != nullptr ? szPassword : "";
    const int length = static_cast<int>(std::strlen(password));
    // Stays 0, which selects the unchanged password, when there is no protocol object or no such
    // property.
    unsigned short cipherType = 0;
    if (pProtocol != nullptr)
        if (const CQDProperty* type = pProtocol->GetKeyProperty(pTarget, "CipherType", false))
            cipherType = type->ToUShort(0);
    switch (cipherType)
    {
    case 2:
    {
        char hex[2 * CQDMD5::kDigestSize];
        MD5Hex(password, length, hex);
        pOut->Write(0, hex, sizeof hex);
        std::memset(hex, 0, sizeof hex);
        break;
    }
    // Writes nothing, so BuildPassword sends a length of zero.
    case 0xFFFF: break;
    case 1:
    {
        CQDStringStream in;
        CQDStringStream out;
        in.GetString() = CQDString(static_cast<const void*>(password), length);
        try
        {
            QDBase64Encode(&in, &out);
            // The encoded text is checked, not the password, because Base64 makes four characters
            // out of three bytes.
            if (out.GetString().GetLength() > CQDPCPacket::kCapacity)
                ThrowInvalid(__LINE__);
            pOut->Write(0, out.GetString().GetBuffer(), out.GetString().GetLength());
        }
        catch (...)
        {
            // Both streams hold the password in readable or reversible form, so they are wiped on
            // failure as well as on success.
            WipeText(in.GetString());
            WipeText(out.GetString());
            throw;
        }
        WipeText(in.GetString());
        WipeText(out.GetString());
        break;
    }
    // Takes every type without a case of its own, not just 0, and copies the password as it is. A
    // new type therefore needs its own case above.
    default:
        if (length > CQDPCPacket::kCapacity)
            ThrowInvalid(__LINE__);
        if (length > 0)
            pOut->Write(0, password, length);
        break;
    }
    QD_WRAP_END(kModule, kFile)
}

// Writes a four-byte head (slot mask, key count, key length) and then the keys in slots of equal
// width. Two five-byte keys with indexes 0 and 1 give the head 00 03 02 05 and a total of 14
// bytes.
int CQDPCField::BuildWEPKeys(CQDPCPacket* pPacket, CQDProperty* pProperty, int pos) const
{
    unsigned int mask = 0;
    int count = 0;
    int keyLength = 0;
    // Leaves room for the head, which is written last because its values are known only after all
    // keys have been visited.
    int slot = pos + 4;
    const auto addKey = [&](const CQDByteArray& key, unsigned long index) {
        const int n = key.GetSize();
        // An empty key takes no slot and is left out of both mask and count.
        if (n <= 0)
            return;
        // The first key that is not empty sets the slot width for all; the mask fits it into the
        // single length byte. Longer keys are cut to this width.
        if (keyLength == 0)
            keyLength = n & 0xFF;
        WritePadded(pPacket, slot, key.GetData(), std::min(n, keyLength), std::min(n, keyLength));
        slot += keyLength;
        // The remainder keeps the shift within 32 bits, and the mask keeps the 16 bits that the
        // head has room for.
        mask |= (1u << (index % 32)) & 0xFFFFu;
        ++count;
    };
    if (pProperty != nullptr)
    {
        for (CQDPropertyIterator it = pProperty->GetChildIterator(); !it.IsEnd(); it.Next())
        {
            CQDProperty* child = it.Get();
            // Two shapes are accepted: a child with children of its own groups keys named by their
            // index, while a string or binary child is itself a key and takes the number of keys
            // so far as its index.
            if (child->GetChildCount() > 0)
            {
                for (CQDPropertyIterator key = child->GetChildIterator(); !key.IsEnd(); key.Next())
                {
                    const CQDString& name = key.Get()->GetName();
                    // A name that is not numeric counts as index 0.
                    const unsigned long index = name.IsNumeric() ? static_cast<unsigned long>(name.ToLong(0)) : 0;
                    addKey(key.Get()->ToBinary(nullptr, 0), index);
                }
            }
            else if (child->GetValueType() == QD_VT_STRING || child->GetValueType() == QD_VT_BINARY)
                addKey(child->ToBinary(nullptr, 0), static_cast<unsigned long>(count));
        }
    }
    unsigned char head[4];
    PutWord(head, mask);
    head[2] = static_cast<unsigned char>(count);
    head[3] = static_cast<unsigned char>(keyLength);
    pPacket->Write(pos, head, 4);
    return keyLength * count + 4;
}

// ---- parsing ----------------------------------------------------------------------------------

void CQDPCField::Parse(CQDPC* /*pProtocol*/, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                       CQDProperty* pParent, int* pPos) const
{
    QD_WRAP_BEGIN
    ParseWith(pFunction, pPacket, pTarget, pParent, pPos, false);
    QD_WRAP_END(kModule, kFile)
}

// Walks the same path as Parse but without a target, so the caller learns where the field ends and
// no property changes.
void CQDPCField::Measure(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, int* pPos) const
{
    QD_WRAP_BEGIN
    ParseWith(pFunction, pPacket, nullptr, nullptr, pPos, true);
    QD_WRAP_END(kModule, kFile)
}

void CQDPCField::ParseWith(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                           CQDProperty* pParent, int* pPos, bool bMeasure) const
{
    if (pPacket == nullptr || pPos == nullptr)
        ThrowInvalid(__LINE__);
    if (m_nOffset > 0)
        *pPos = CQDPCPacket::kHeaderSize + m_nOffset;
    // A field that the function does not use is passed over by its declared size without reading
    // the packet. The test also applies when measuring, which keeps both kinds of run at the same
    // positions.
    if ((!bMeasure && pTarget == nullptr) ||
        (pFunction != nullptr && !pFunction->IsFieldUsed(m_strName.GetBuffer())))
    {
        *pPos += m_nSize;
        return;
    }
    CQDProperty* property = nullptr;
    if (!bMeasure)
    {
        const CQDString& path = PathFor(pFunction);
        CQDProperty* base = pParent != nullptr ? pParent : pTarget->GetRootProperty();
        // Looked up before the check for the end of the data, since a field beyond it may still
        // need its default stored.
        if (path.GetLength() > 0 && base != nullptr)
            property = base->FindProperty(path.GetBuffer(), true);
    }
    // Data that ends before the field is no error: the default is stored, if there is one, and the
    // position stays. With 20 bytes received, a field at position 20 is treated as absent.
    if (*pPos < 0 || pPacket->GetSize() <= *pPos)
    {
        if (property != nullptr && m_strDefaultValue.GetLength() > 0)
            StoreDefault(property);
        return;
    }
    int length = m_nSize;
    // The position must pass the value before the records are read, because they start right
    // behind it.
    const unsigned long count = ParseValue(pPacket, property, pPos, &length);
    *pPos += length;
    if (HasRecords())
        ParseRecords(pFunction, pPacket, pTarget, property, pPos, count, bMeasure);
}

// Reads the nested fields once per record, until the marker or the count is reached. When
// measuring, pProperty is null and just the position moves.
void CQDPCField::ParseRecords(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                              CQDProperty* pProperty, int* pPos, unsigned long count, bool bMeasure) const
{
    // Drops the records of an earlier reply, which would otherwise stay in front of the new ones.
    if (pProperty != nullptr)
        pProperty->RemoveAllChildren();
    const bool bTerminated = m_eTerminate != kTerminateNone;
    if (!bTerminated)
    {
        // A count never exceeds the records that the bytes left could hold.
        const long left = static_cast<long>(pPacket->GetSize()) - *pPos;
        // An announced count of 65535 with ten bytes left becomes 10.
        count = std::min<unsigned long>(count, left > 0 ? static_cast<unsigned long>(left) : 0);
    }
    // kMaxRecords bounds the loop for both kinds of list; reaching it ends the reading without an
    // error.
    for (int records = 0; records < kMaxRecords; ++records)
    {
        if (bTerminated)
        {
            const int n = m_eTerminate == kTerminateFF ? 1 : 2;
            const unsigned char* mark = pPacket->GetPointer(*pPos, n);
            // Tested before each record, so an empty list is the marker alone. The two-byte marker
            // needs both bytes: a record that starts with FF 01 is read as data.
            if (mark[0] == 0xFF && (n == 1 || mark[1] == 0xFF))
            {
                *pPos += n;
                return;
            }
        }
        else if (static_cast<unsigned long>(records) >= count)
            return;
        // Each record gets a new child, which becomes the parent for the paths of its nested
        // fields.
        CQDProperty* record = pProperty != nullptr ? pProperty->AddChild(nullptr) : nullptr;
        const int before = *pPos;
        // Calls ParseWith on the fields directly so that the measuring flag reaches them. A nested
        // field may have records itself, which makes this recursive.
        for (const CQDPCField* field : m_pFieldList->GetFields())
            field->ParseWith(pFunction, pPacket, pTarget, record, pPos, bMeasure);
        // A record that occupies no byte would repeat for ever.
        if (*pPos == before)
            return;
    }
}

// Stores the value if there is a property, sets *pLength to the bytes used and returns the record
// count. It leaves *pPos alone; ParseWith adds the length.
unsigned long CQDPCField::ParseValue(CQDPCPacket* pPacket, CQDProperty* pProperty, int* pPos, int* pLength) const
{
    QD_WRAP_BEGIN
    if (pPacket == nullptr || pPos == nullptr || pLength == nullptr)
        ThrowInvalid(__LINE__);
    const int pos = *pPos;
    if (pos < 0 || pos > pPacket->GetSize())
        ThrowInvalid(__LINE__);
    *pLength = m_nSize;
    unsigned long number = 0;
    bool bNumeric = false;
    // The field's bytes, range-checked against the received data.
    const auto at = [&](int offset, int n) { return pPacket->GetPointer(pos + offset, n); };
    const auto storeText = [&](const unsigned char* text, int n) {
        if (pProperty != nullptr)
            pProperty->SetString(CQDString(static_cast<const void*>(text), n, QD_CHARSET_UTF8));
    };
    const auto storeBytes = [&](const unsigned char* bytes, int n) {
        if (pProperty != nullptr)
            pProperty->SetBinary(bytes, n);
    };
    // Requests the larger of the natural and the declared width, so the value bytes and the
    // padding behind them must both have been received.
    const auto fixed = [&](int natural) { return at(0, std::max(natural, m_nSize)); };
    switch (m_eType)
    {
    case QDPC_FIELD_BYTE:
    {
        const unsigned char* p = fixed(1);
        number = p[0];
        bNumeric = true;
        if (pProperty != nullptr)
            pProperty->SetByte(p[0]);
        break;
    }
    case QDPC_FIELD_BYTE_ARRAY: storeBytes(at(0, m_nSize), m_nSize); break;
    case QDPC_FIELD_NULL_BYTE_ARRAY:
    case QDPC_FIELD_NULL_STRING:
    {
        const int n = pPacket->GetStringLength(pos);
        if (m_eType == QDPC_FIELD_NULL_STRING)
            storeText(at(0, n), n);
        else
            storeBytes(at(0, n), n);
        *pLength = n + 1;
        break;
    }
    case QDPC_FIELD_VAR_BYTE_ARRAY:
    case QDPC_FIELD_CIPHER_KEY:
    case QDPC_FIELD_VAR_STRING:
    case QDPC_FIELD_LENGTH_STRING:
    {
        int n = static_cast<int>(GetWord(at(0, 2)));
        // This length includes its own two bytes: 00 05 means three characters. Values up to 2
        // mean an empty text, which avoids a negative length.
        if (m_eType == QDPC_FIELD_LENGTH_STRING)
            n = n <= 2 ? 0 : n - 2;
        // The length comes from the packet, so the range is checked here, before anything is
        // stored.
        const unsigned char* p = at(2, n);
        if (IsStringType(m_eType))
            storeText(p, n);
        else
            storeBytes(p, n);
        *pLength = n + 2;
        break;
    }
    case QDPC_FIELD_VAR_BYTE_ARRAY_BYTE_PREFIX:
    case QDPC_FIELD_VAR_STRING_BYTE_PREFIX:
    {
        const int n = *at(0, 1);
        const unsigned char* p = at(1, n);
        if (m_eType == QDPC_FIELD_VAR_STRING_BYTE_PREFIX)
            storeText(p, n);
        else
            storeBytes(p, n);
        *pLength = n + 1;
        break;
    }
    case QDPC_FIELD_STRING:
    {
        const unsigned char* p = at(0, m_nSize);
        // The text ends at the first zero, but the field keeps its full width: "ab" in a field of
        // four bytes still moves the position by 4.
        const void* zero = std::memchr(p, 0, static_cast<size_t>(m_nSize));
        storeText(p, zero != nullptr ? static_cast<int>(static_cast<const unsigned char*>(zero) - p) : m_nSize);
        break;
    }
    case QDPC_FIELD_IPV4_ADDRESS:
    {
        const unsigned char* p = fixed(4);
        if (pProperty != nullptr)
        {
            char host[16];
            std::snprintf(host, sizeof host, "%u.%u.%u.%u", p[0], p[1], p[2], p[3]);
            pProperty->SetSocketAddress(CQDSocketAddress(QD_SOCKADDR_PROTOCOL_UDP, host, 0, false));
        }
        break;
    }
    case QDPC_FIELD_MAC_ADDRESS:
    {
        const unsigned char* p = fixed(6);
        // Stored as text, which ReadMACAddress can turn back into bytes when the property is built
        // into a packet again.
        if (pProperty != nullptr)
            pProperty->SetString(CQDMACAddress(p).ToString(nullptr, true));
        break;
    }
    case QDPC_FIELD_ULONG:
    {
        const unsigned char* p = fixed(4);
        // The bytes are widened before the shift, because a first byte of 0x80 or more would
        // otherwise reach the sign bit of an int.
        number = (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
                 (static_cast<unsigned long>(p[2]) << 8) | p[3];
        bNumeric = true;
        if (pProperty != nullptr)
            pProperty->SetULong(static_cast<uint32_t>(number));
        break;
    }
    case QDPC_FIELD_USHORT:
    case QDPC_FIELD_LE_USHORT:
    {
        const unsigned char* p = fixed(2);
        // The bytes 12 34 give 0x1234 as UShort and 0x3412 as LEUShort.
        number = m_eType == QDPC_FIELD_USHORT ? GetWord(p) : (static_cast<unsigned int>(p[1]) << 8) | p[0];
        bNumeric = true;
        if (pProperty != nullptr)
            pProperty->SetUShort(static_cast<unsigned short>(number));
        break;
    }
    // Passwords, WEP keys and unknown types are not read back: nothing is stored and the position
    // moves by the declared size.
    default: break;
    }
    // Only the number types can announce records. For other types the count is 0, which matters
    // just for lists without a marker.
    return bNumeric && HasRecords() ? number : 0;
    QD_WRAP_END(kModule, kFile)
}

// Converts the default text to the kind of value that ParseValue would have stored. Types without
// a branch, such as MACAddress and the passwords, leave the property as it is.
void CQDPCField::StoreDefault(CQDProperty* pProperty) const
{
    // Lends its conversions to the number and address types.
    CQDVariant text;
    text.SetString(m_strDefaultValue);
    if (IsStringType(m_eType))
        pProperty->SetString(m_strDefaultValue);
    else if (IsByteArrayType(m_eType))
        pProperty->SetBinary(HexDefault(m_strDefaultValue));
    else if (m_eType == QDPC_FIELD_BYTE)
        pProperty->SetByte(text.ToByte(0));
    else if (m_eType == QDPC_FIELD_IPV4_ADDRESS)
        pProperty->SetSocketAddress(text.ToSocketAddress(nullptr));
    else if (m_eType == QDPC_FIELD_ULONG)
        pProperty->SetULong(text.ToULong(0));
    else if (m_eType == QDPC_FIELD_USHORT || m_eType == QDPC_FIELD_LE_USHORT)
        pProperty->SetUShort(text.ToUShort(0));
}
