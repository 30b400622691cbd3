// modules - module drivers
// QDPCFunction: CQDPCFunction, one QDPC protocol function of a packet list definition.
#include "QDPCFunction.h"

#include "QDException.h"
#include "QDPCFieldDefinition.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Loads one protocol function from its XML element and then answers queries about it. Load checks
// the two hex codes and the packet type first, joins the code texts into the name, reads the
// option flags, and finally fills a map from field name to property path. That map has two uses:
// it selects which fields of a layout take part, and it supplies the path for each. Call Load
// before the getters, since they just return what it stored.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCFunction";
} // namespace

CQDPCFunction::CQDPCFunction() = default;

CQDPCFunction::~CQDPCFunction() = default;

void CQDPCFunction::Load(CQDMDQDPC* /*pDriver*/, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);

    m_strDeviceType = pElement->GetAttribute("deviceType");
    // The length test comes first so that exactly one byte is decoded; the function code below
    // likewise needs four digits for its two bytes.
    if (m_strDeviceType.GetLength() != 2 || !m_strDeviceType.HexStringToByte(&m_byDeviceType))
        QDPCThrowDefineError(kFile, __LINE__, pElement, "deviceType");

    m_strFunction = pElement->GetAttribute("function");
    if (m_strFunction.GetLength() != 4 || m_strFunction.HexStringToBinary(m_byFunctionCode, 2) != 2)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "function");

    const CQDString packetType = pElement->GetAttribute("packetType");
    if (packetType.GetLength() == 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "packetType");
    // Just the first character counts: "Info" would be stored as 'I', 0x49.
    m_byPacketType = static_cast<unsigned char>(packetType.GetBuffer()[0]);

    m_strDeviceNumber = pElement->GetAttribute("deviceNumber");
    // Device type "01" with function "0203" gives the name "010203", always six characters.
    m_strName = m_strDeviceType;
    m_strName += m_strFunction;

    m_bOnTimeout = pElement->GetAttributeBool("onTimeout", true);
    m_bOnError = pElement->GetAttributeBool("onError", true);
    m_bOnErrorWithData = pElement->GetAttributeBool("onErrorWithData", true);
    m_bErrorWithDataOK = pElement->GetAttributeBool("errorWithDataOK", false);
    m_bOnUnsupported = pElement->GetAttributeBool("onUnsupported", true);
    m_bForceSetup = pElement->GetAttributeBool("forceSetup", false);
    m_bSaveDeviceNumber = pElement->GetAttributeBool("saveDeviceNumber", false);
    m_bSendUnencryption = pElement->GetAttributeBool("sendUnencryption", false);
    m_strCondition = pElement->GetAttribute("condition");

    // Cleared so that a second Load does not keep old names. A throw above leaves the old map
    // beside members already overwritten.
    m_FieldNames.clear();
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = QDPCChildElement(it.Get(), "FieldName");
        if (child == nullptr)
            continue;
        const CQDString name = child->GetAttribute("name");
        if (name.GetLength() > 0)
            m_FieldNames[name.GetBuffer()] = child->GetAttribute("propertyPath");
    }
    QD_WRAP_END(kModule, kFile)
}

bool CQDPCFunction::IsFieldUsed(const char* name) const
{
    // An empty map means no restriction, so even a null name counts as used; otherwise the name
    // must be listed.
    return m_FieldNames.empty() || (name != nullptr && m_FieldNames.count(name) != 0);
}

CQDString CQDPCFunction::GetFieldPropertyPath(const char* name) const
{
    const CQDString* path = FindFieldPropertyPath(name);
    // Returns an empty string both for an unlisted name and for one listed with an empty path;
    // FindFieldPropertyPath tells them apart by returning null for the first.
    return path != nullptr ? *path : CQDString();
}

const CQDString* CQDPCFunction::FindFieldPropertyPath(const char* name) const
{
    if (name == nullptr || m_FieldNames.empty())
        return nullptr;
    const auto it = m_FieldNames.find(name);
    // The pointer refers into the map, so it is valid until the next Load or the end of this
    // object.
    return it == m_FieldNames.end() ? nullptr : &it->second;
}

const CQDString& CQDPCFunction::GetName() const { return m_strName; }
const CQDString& CQDPCFunction::GetDeviceTypeText() const { return m_strDeviceType; }
const CQDString& CQDPCFunction::GetFunctionText() const { return m_strFunction; }
unsigned char CQDPCFunction::GetPacketType() const { return m_byPacketType; }
unsigned char CQDPCFunction::GetDeviceType() const { return m_byDeviceType; }
// Points at the two raw bytes inside this object, with no terminator, so it must not be treated as
// a string.
const unsigned char* CQDPCFunction::GetFunctionCode() const { return m_byFunctionCode; }
bool CQDPCFunction::IsOnTimeout() const { return m_bOnTimeout; }
bool CQDPCFunction::IsOnError() const { return m_bOnError; }
bool CQDPCFunction::IsOnErrorWithData() const { return m_bOnErrorWithData; }
bool CQDPCFunction::IsErrorWithDataOK() const { return m_bErrorWithDataOK; }
bool CQDPCFunction::IsOnUnsupported() const { return m_bOnUnsupported; }
bool CQDPCFunction::IsForceSetup() const { return m_bForceSetup; }
bool CQDPCFunction::IsSaveDeviceNumber() const { return m_bSaveDeviceNumber; }
bool CQDPCFunction::IsSendUnencryption() const { return m_bSendUnencryption; }
const CQDString& CQDPCFunction::GetCondition() const { return m_strCondition; }
const CQDString& CQDPCFunction::GetDeviceNumberText() const { return m_strDeviceNumber; }
