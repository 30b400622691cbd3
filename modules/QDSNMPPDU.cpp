// modules - module drivers
// QDSNMPPDU: CQDSNMPPDU, one PDU definition of an SNMP packet list or one step of an operation.
#include "QDSNMPPDU.h"

#include "QDException.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOperation.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
constexpr const char* kFile = "QDSNMPPDU";
constexpr int kResultBadOperationStep = 1001;
constexpr int kNotANumber = -1;
} // namespace

CQDSNMPPDU::CQDSNMPPDU() = default;

CQDSNMPPDU::~CQDSNMPPDU() = default;

int CQDSNMPPDU::GetNonRepeaters() const
{
    QD_WRAP_BEGIN
    return m_strNonRepeaters.ToLong(kNotANumber);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

int CQDSNMPPDU::GetMaxRepetitions() const
{
    QD_WRAP_BEGIN
    return m_strMaxRepetitions.ToLong(kNotANumber);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPPDU::Load(CQDModuleParamCollection* pParams, IQDXmlNode* pNode)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pElement = QDSNMPDefineElement(pParams, pNode, kFile);

    m_strCommunity = pElement->GetAttribute("community");
    if (m_strCommunity.GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "community");

    const CQDString type = pElement->GetAttribute("type");
    m_bJobMIB = false;
    if (type.CompareNoCase("GetRequest") == 0)
        m_nType = QDSNMP_PDU_GET;
    else if (type.CompareNoCase("GetNextRequest") == 0)
        m_nType = QDSNMP_PDU_GET_NEXT;
    else if (type.CompareNoCase("SetRequest") == 0)
        m_nType = QDSNMP_PDU_SET;
    else if (type.CompareNoCase("JOBMIB") == 0)
    {
        m_nType = QDSNMP_PDU_GET_NEXT;
        m_bJobMIB = true;
    }
    else
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "type");

    m_strName = pElement->GetAttribute("name");
    m_strPremise = pElement->GetAttribute("premise");
    m_strCondition = pElement->GetAttribute("condition");
    m_strExistAddressPath = pElement->GetAttribute("existaddresspath");
    m_strMaxAddressSizePath = pElement->GetAttribute("maxaddresssizepath");

    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pChild = it.Get();
        if (pChild->GetNodeType() != QD_XML_ELEMENT_NODE || pChild->GetNodeName().Compare("OID") != 0)
            continue;
        CQDXmlElement* pOID = static_cast<CQDXmlElement*>(pChild);
        const CQDString name = pOID->GetAttribute("name");
        if (name.GetLength() == 0)
            QDSNMPThrowDefineError(pOID, kFile, __LINE__, "name");
        m_OIDNameList.push_back(name);
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPPDU::SetOperation(CQDModuleController* pController, CQDSNMPOperation* pOperation, int nType, int nValue)
{
    QD_WRAP_BEGIN
    if (pController == nullptr || pOperation == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    m_strCommunity = *pOperation->GetCommunity();
    m_nType = nType;
    switch (nType)
    {
    case QDSNMP_PDU_GET_NEXT:
        m_strName = "OperationWalk";
        m_OIDNameList.push_back(*pOperation->GetTypeOID());
        m_nValue = QDSNMP_PDU_NO_VALUE;
        m_nData = 0;
        break;
    case QDSNMP_PDU_SET:
        m_strName = "OperationSet";
        m_OIDNameList.push_back(*pOperation->GetSettingOID());
        m_nValue = nValue;
        m_nData = 1;
        break;
    case QDSNMP_PDU_GET:
        m_strName = "OperationGet";
        m_OIDNameList.push_back(pOperation->GetStatusOID()->GetLength() != 0 ? *pOperation->GetStatusOID()
                                                                             : *pOperation->GetSettingOID());
        m_nValue = nValue;
        m_nData = 0;
        break;
    default:
        QD_THROW_ARGS(EQDErrorResultException, QDSNMP_MODULE, kFile, "SNMP", kResultBadOperationStep);
    }
    m_nOperationType = pOperation->GetOperationType();
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}
