// modules - module drivers
// QDSNMPPacketList: CQDSNMPPacketList, one named SNMP job: its PDUs and its operations.
#include "QDSNMPPacketList.h"

#include <memory>

#include "QDException.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOperation.h"
#include "QDSNMPPDU.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Builds the PDU and operation lists of one named job from its XML element and owns what they
// point to. Load and Reload share ReadElement and differ only in whether the PDUs held so far are
// deleted first.
constexpr const char* kFile = "QDSNMPPacketList";

void DeletePDUs(std::list<CQDSNMPPDU*>& pdus)
{
    for (CQDSNMPPDU* pPDU : pdus)
        delete pPDU;
    // Empties the list as well, because ReadElement fills the same list again after a reload.
    pdus.clear();
}

// Creates a definition, loads it from the child, and appends it only when its loader returned.
template <class T>
void AppendLoaded(std::list<T*>& list, CQDModuleParamCollection* pParams, IQDXmlNode* pChild)
{
    // Holds the definition until the list takes it over, so a loader that throws leaves neither a
    // leak nor a half-loaded entry.
    std::unique_ptr<T> pDefinition(QD_NEW(QDSNMP_MODULE, kFile, T));
    pDefinition->Load(pParams, pChild);
    list.push_back(pDefinition.release());
}
} // namespace

CQDSNMPPacketList::CQDSNMPPacketList() = default;

CQDSNMPPacketList::~CQDSNMPPacketList()
{
    DeletePDUs(m_PDUList);
    for (CQDSNMPOperation* pOperation : m_OperationList)
        delete pOperation;
}

void CQDSNMPPacketList::SetName(const char* name)
{
    QD_WRAP_BEGIN
    m_strName = name != nullptr ? name : "";
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPPacketList::Load(CQDModuleParamCollection* pParams, IQDXmlNode* pElement)
{
    QD_WRAP_BEGIN
    ReadElement(pParams, pElement, false);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPPacketList::Reload(CQDModuleParamCollection* pParams, IQDXmlNode* pElement)
{
    QD_WRAP_BEGIN
    ReadElement(pParams, pElement, true);
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

void CQDSNMPPacketList::ReadElement(CQDModuleParamCollection* pParams, IQDXmlNode* pNode, bool bReplacePDUs)
{
    CQDXmlElement* pElement = QDSNMPDefineElement(pParams, pNode, kFile);
    // The name has to be there but is not stored; m_strName changes through SetName only.
    if (pElement->GetAttribute("name").GetLength() == 0)
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "name");
    m_strCondition = pElement->GetAttribute("condition");
    m_bSNMPv1Security = pElement->GetAttributeBool("SNMPv1Security", false);
    // Comes after the name check, so an element without a name leaves the old PDUs in place.
    // Operations are not deleted: two held and two read again make four.
    if (bReplacePDUs)
        DeletePDUs(m_PDUList);

    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pChild = it.Get();
        if (pChild->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        const CQDString name = pChild->GetNodeName();
        // Names must match in case, and elements with other names are passed over without an
        // error.
        if (name.Compare("PDU") == 0)
            AppendLoaded(m_PDUList, pParams, pChild);
        else if (name.Compare("Operation") == 0)
            AppendLoaded(m_OperationList, pParams, pChild);
        else if (name.Compare("OID") == 0)
            QDSNMPThrowDefineError(static_cast<CQDXmlElement*>(pChild), kFile, __LINE__, "name");
    }
}
