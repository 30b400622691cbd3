// modules - module drivers
// QDSNMPOperation: CQDSNMPOperation, one device function started through SNMP.
#include "QDSNMPOperation.h"

#include "QDException.h"
#include "QDSNMPDefine.h"
#include "QDXmlElement.h"

namespace
{
// Reads one operation definition from its XML element and keeps the texts for the steps that
// SetOperation of the PDU class builds from it. Load checks the required attributes in a fixed
// order, so the first one missing decides which name the error carries.
constexpr const char* kFile = "QDSNMPOperation";
} // namespace

CQDSNMPOperation::CQDSNMPOperation() = default;

CQDSNMPOperation::~CQDSNMPOperation() = default;

CQDString CQDSNMPOperation::GetIndexPath() const
{
    QD_WRAP_BEGIN
    return m_strIndexPath;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

CQDString CQDSNMPOperation::GetSettingTimeoutPath() const
{
    QD_WRAP_BEGIN
    return m_strSettingTimeoutPath;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPOperation::Load(CQDModuleParamCollection* pParams, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pElement = QDSNMPDefineElement(pParams, pNode, kFile);

    m_strCommunity = pElement->GetAttribute("community");
    if (m_strCommunity.GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "community");

    m_strTypeOID = pElement->GetAttribute("typeOID");
    // With a typeOID the indexPath attribute is not read and stays empty, so a definition that has
    // both works by the type column.
    if (m_strTypeOID.GetLength() != 0)
    {
        m_nOperationType = pElement->GetAttribute("operationType").ToLong(0);
    }
    else
    {
        m_strIndexPath = pElement->GetAttribute("indexPath");
        if (m_strIndexPath.GetLength() == 0)
            QDSNMPThrowDefineError(pElement, kFile, __LINE__, "typeOID");
        m_nOperationType = QDSNMP_OPERATION_TYPE_INDEX_PATH;
    }

    m_strSettingOID = pElement->GetAttribute("settingOID");
    if (m_strSettingOID.GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "settingOID");

    // Not checked: without a statusOID the status step reads the setting column instead, as
    // SetOperation of the PDU decides.
    m_strStatusOID = pElement->GetAttribute("statusOID");
    m_strSettingTimeoutPath = pElement->GetAttribute("settingTimeoutPath");
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}
