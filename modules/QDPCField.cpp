// modules - module drivers
// QDPCField: CQDPCField, one field of a QDPC data area.
#include "QDPCField.h"

#include <new>

#include "QDException.h"
#include "QDPCFieldDefinition.h"
#include "QDPCFieldList.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCField";

struct SFieldTypeInfo
{
    const char* szName;
    QDPC_FIELD_TYPE eType;
    int32_t nDefaultSize; // -1: "size" required
    bool bFixedWidth;     // a "size" below the default is refused
};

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

const SFieldTypeInfo* FindType(QDPC_FIELD_TYPE eType)
{
    for (const SFieldTypeInfo& info : kTypes)
        if (info.eType == eType)
            return &info;
    return nullptr;
}
} // namespace

CQDPCField::CQDPCField() = default;

CQDPCField::~CQDPCField() { delete m_pFieldList; }

QDPC_FIELD_TYPE CQDPCField::TypeFromText(const CQDString& text)
{
    for (const SFieldTypeInfo& info : kTypes)
        if (text.CompareNoCase(info.szName) == 0)
            return info.eType;
    return QDPC_FIELD_UNKNOWN;
}

int32_t CQDPCField::DefaultSize(QDPC_FIELD_TYPE eType)
{
    const SFieldTypeInfo* info = FindType(eType);
    return info == nullptr ? 0 : info->nDefaultSize;
}

bool CQDPCField::HasRecords() const { return m_pFieldList != nullptr && !m_pFieldList->IsEmpty(); }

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
    m_nSize = size.GetLength() > 0 && size.IsNumeric() ? size.ToLong(-1) : nDefault;
    const SFieldTypeInfo* info = FindType(m_eType);
    if (m_nSize < 0 || (info != nullptr && info->bFixedWidth && m_nSize < info->nDefaultSize))
        QDPCThrowDefineError(kFile, __LINE__, pElement, "size");

    const CQDString offset = QDPCAttribute(pElement, "offset");
    m_nOffset = offset.GetLength() > 0 ? offset.ToLong(-1) : -1;
    m_strDefaultValue = QDPCAttribute(pElement, "defaultValue");
    const CQDString terminate = QDPCAttribute(pElement, "terminate");
    if (terminate.CompareNoCase("FF") == 0)
        m_eTerminate = kTerminateFF;
    else if (terminate.CompareNoCase("FFFF") == 0)
        m_eTerminate = kTerminateFFFF;
    else
        m_eTerminate = kTerminateNone;

    if (pElement->GetChildNodes()->GetLength() > 0)
    {
        m_pFieldList = new (std::nothrow) CQDPCFieldList();
        if (m_pFieldList == nullptr)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        m_pFieldList->Load(pElement);
    }
    QD_WRAP_END(kModule, kFile)
}
