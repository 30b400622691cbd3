// modules - module drivers
// QDPCPacketFormat: CQDPCPacketFormat, the data layouts of one QDPC device type and function.
#include "QDPCPacketFormat.h"

#include <memory>
#include <new>

#include "QDException.h"
#include "QDMDQDPC.h"
#include "QDPCCompareVersion.h"
#include "QDPCFieldDefinition.h"
#include "QDPCPacketDataFormat.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Groups the send and receive layouts that belong to one device type and function, and picks the
// one to use for a message. Load fills both lists from the child elements, and the two Find
// wrappers narrow FindDataFormat to one direction. The layouts belong to this object, so a pointer
// returned by a search is valid only as long as the object lives.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCPacketFormat";
} // namespace

CQDPCPacketFormat::CQDPCPacketFormat() = default;

CQDPCPacketFormat::~CQDPCPacketFormat()
{
    for (CQDPCPacketDataFormat* format : m_SendFormats)
        delete format;
    for (CQDPCPacketDataFormat* format : m_RecvFormats)
        delete format;
}

void CQDPCPacketFormat::Load(CQDMDQDPC* pDriver, const CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pDriver == nullptr || pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_strDeviceType = QDPCAttribute(pElement, "deviceType");
    if (m_strDeviceType.GetLength() == 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "deviceType");
    m_strFunction = QDPCAttribute(pElement, "function");
    if (m_strFunction.GetLength() == 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "function");
    // Device type "00" and function "0100" give "000100", the same form that
    // CQDPCFunction::GetName returns.
    m_strName = m_strDeviceType;
    m_strName += m_strFunction;
    m_strPropertyPath = QDPCAttribute(pElement, "propertyPath");
    const CQDString version = QDPCAttribute(pElement, "version");
    if (version.GetLength() > 0)
        m_nVersion = pDriver->VersionTextToNumber(version);
    m_bForceEncrypts = const_cast<CQDXmlElement*>(pElement)->GetAttributeBool("forceEncrypts", false);

    // Children with other names are skipped. If a layout fails to load, the error ends the loop,
    // and the layouts already stored remain owned here and are freed by the destructor.
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        if (const CQDXmlElement* send = QDPCChildElement(it.Get(), "SendDataFormat"))
            m_SendFormats.push_back(CreateDataFormat(pDriver, send));
        else if (const CQDXmlElement* recv = QDPCChildElement(it.Get(), "RecvDataFormat"))
            m_RecvFormats.push_back(CreateDataFormat(pDriver, recv));
    }
    QD_WRAP_END(kModule, kFile)
}

CQDPCPacketDataFormat* CQDPCPacketFormat::CreateDataFormat(CQDMDQDPC* pDriver, const CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    std::unique_ptr<CQDPCPacketDataFormat> format(new (std::nothrow) CQDPCPacketDataFormat());
    if (!format)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    format->Load(pDriver, pElement);
    return format.release();
    QD_WRAP_END(kModule, kFile)
}

const CQDString& CQDPCPacketFormat::GetName() const { return m_strName; }
const CQDString& CQDPCPacketFormat::GetDeviceTypeText() const { return m_strDeviceType; }
const CQDString& CQDPCPacketFormat::GetFunctionText() const { return m_strFunction; }
const CQDString& CQDPCPacketFormat::GetPropertyPath() const { return m_strPropertyPath; }
bool CQDPCPacketFormat::IsForceEncrypts() const { return m_bForceEncrypts; }
int CQDPCPacketFormat::GetSendDataFormatCount() const { return static_cast<int>(m_SendFormats.size()); }
int CQDPCPacketFormat::GetVersion() const { return m_nVersion; }

const CQDPCPacketDataFormat* CQDPCPacketFormat::FindDataFormat(const CQDMDQDPC* pDriver, bool bReceive, int nVersion,
                                                               const unsigned char* result, unsigned char letter) const
{
    // The format's own m_nVersion plays no part in this search; only the versions of the layouts
    // are compared.
    const CQDPCPacketDataFormat* kept = nullptr;
    for (const CQDPCPacketDataFormat* format : bReceive ? m_RecvFormats : m_SendFormats)
    {
        if (!format->Matches(pDriver, nVersion, result, letter))
            continue;
        // Using >= lets a later layout replace an earlier one of equal version. If the second and
        // third layouts share a version above the first's and all three match, the third is
        // returned. For a device older than that shared version, Matches drops both and the first
        // is kept.
        if (kept == nullptr || QDPCCompareVersion(format->GetVersion(), kept->GetVersion()) >= 0)
            kept = format;
    }
    return kept;
}

const CQDPCPacketDataFormat* CQDPCPacketFormat::FindSendDataFormat(const CQDMDQDPC* pDriver, int nVersion,
                                                                   unsigned char letter) const
{
    // The null result switches off the result test in Matches, so a "result" given on a send
    // layout does not affect the choice.
    return FindDataFormat(pDriver, false, nVersion, nullptr, letter);
}

const CQDPCPacketDataFormat* CQDPCPacketFormat::FindRecvDataFormat(const CQDMDQDPC* pDriver, int nVersion,
                                                                   const unsigned char* result,
                                                                   unsigned char letter) const
{
    return FindDataFormat(pDriver, true, nVersion, result, letter);
}
