// modules - module drivers
// QDSNMPPDU: CQDSNMPPDU, one PDU definition of an SNMP packet list or one step of an operation.
#include "QDSNMPPDU.h"

#include <array>
#include <string>

#include "QDException.h"
#include "QDProperty.h"
#include "QDSNMPDefine.h"
#include "QDSNMPOID.h"
#include "QDSNMPOIDFinder.h"
#include "QDSNMPOperation.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Turns a PDU definition into the var-binds of one request. The definition is filled either by
// Load from XML or by SetOperation for one operation step; both append OID names only.
// CreateOIDInfoList later resolves these names through the finder, takes missing OID texts from
// the target's properties and puts the device row index in through GetDeviceIndex. That index is
// cached in the target's property tree, which is the state shared between calls and is read and
// written under the target lock.
constexpr const char* kFile = "QDSNMPPDU";
constexpr int kResultBadOperationStep = 1001;
constexpr int kNotANumber = -1;
// Rows of the stored device table that are searched for the device-type OIDs.
constexpr int kDeviceTableRows = 5;
constexpr const char* kFirstIndex = "1";

// One device function: the variable type that names it, its cached index and the device-type OID
// that its row of the host-resources device table carries.
struct SDeviceFunction
{
    const char* m_pszVariableType;
    const char* m_pszCachePath;
    const char* m_pszDeviceTypeOID;
};

// The position in this table is also the position in the index array of GetDeviceIndex, and the
// size of that array follows from it.
constexpr std::array<SDeviceFunction, 4> kDeviceFunctions = {{
    {"Printer", "MIB.vhrDeviceIndex_Printer", "1.3.6.1.4.1.7319.1.2.1"},
    {"Scan", "MIB.vhrDeviceIndex_Scanner", "1.3.6.1.4.1.7319.1.4.1"},
    {"Fax", "MIB.vhrDeviceIndex_Fax", "1.3.6.1.4.1.7319.1.7.1"},
    {"Host", "MIB.vhrDeviceIndex_HostResources", "1.3.6.1.4.1.7319.1.8.1"},
}};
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
        // A job PDU goes out as a get-next request like a plain walk; only the flag tells the two
        // apart.
        m_nType = QDSNMP_PDU_GET_NEXT;
        m_bJobMIB = true;
    }
    else
        QDSNMPThrowDefineError(pElement, kFile, __LINE__, "type");

    // These five attributes are optional and taken as they are, without a check.
    m_strName = pElement->GetAttribute("name");
    m_strPremise = pElement->GetAttribute("premise");
    m_strCondition = pElement->GetAttribute("condition");
    m_strExistAddressPath = pElement->GetAttribute("existaddresspath");
    m_strMaxAddressSizePath = pElement->GetAttribute("maxaddresssizepath");

    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pChild = it.Get();
        // The element name must match in case, unlike the type texts above. The node type is
        // tested before the cast below, which holds for element nodes only.
        if (pChild->GetNodeType() != QD_XML_ELEMENT_NODE || pChild->GetNodeName().Compare("OID") != 0)
            continue;
        CQDXmlElement* pOID = static_cast<CQDXmlElement*>(pChild);
        const CQDString name = pOID->GetAttribute("name");
        if (name.GetLength() == 0)
            QDSNMPThrowDefineError(pOID, kFile, __LINE__, "name");
        // Only the name is kept. Whether a definition of that name exists is not known before
        // CreateOIDInfoList asks the finder.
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
        // The walk has yet to find the row, so the step carries no index value.
        m_nValue = QDSNMP_PDU_NO_VALUE;
        m_nData = 0;
        break;
    case QDSNMP_PDU_SET:
        m_strName = "OperationSet";
        m_OIDNameList.push_back(*pOperation->GetSettingOID());
        // The value is the row index of the setting column; what is written into that row is
        // m_nData, here 1.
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

void CQDSNMPPDU::CreateOIDInfoList(IQDSNMPOIDFinder* pDriver, std::vector<_QDSNMP_OID_INFO>& list,
                                   CQDTarget* pTarget) const
{
    QD_WRAP_BEGIN
    if (pDriver == nullptr || pTarget == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    // The list keeps the order of the names but leaves unresolved ones out, so positions may
    // shift: with names A, B, C and no definition for B, an empty list ends with C at position 1.
    for (const CQDString& name : m_OIDNameList)
    {
        CQDSNMPOID* pOID = pDriver->FindOID(name);
        if (pOID == nullptr)
            continue;
        CQDString oid;
        if (pOID->GetOID()->GetLength() != 0)
            oid = *pOID->GetFullOID();
        else
        {
            // The lock covers just this property read; GetDeviceIndex further down takes it again
            // for itself.
            CQDTargetLock lock(pTarget);
            const CQDProperty* pProperty = pTarget->GetRootProperty()->FindProperty(pOID->GetOIDPath()->GetBuffer(), false);
            if (pProperty != nullptr)
                oid = pProperty->ToString("");
        }
        if (oid.GetLength() == 0)
            continue;
        // An OID text ending in ".5.1.x" with the device index 2 becomes ".5.1.2".
        if (pOID->IsVariable())
            oid.Replace("x", GetDeviceIndex(pOID, pTarget).GetBuffer());
        _QDSNMP_OID_INFO info;
        info.m_strOID = oid;
        info.m_strBaseOID = oid;
        info.m_pOID = pOID;
        info.m_bTable = pOID->IsTable();
        list.push_back(info);
    }
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}

CQDString CQDSNMPPDU::GetDeviceIndex(const CQDSNMPOID* pOID, CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
    if (pOID == nullptr || pTarget == nullptr)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, kFile);
    // Held from the cache look-up to the writing of the caches, so no other holder of this lock
    // can change the table rows in between.
    CQDTargetLock lock(pTarget);
    CQDProperty* pRoot = pTarget->GetRootProperty();
    const CQDString variableType = pOID->GetVariableType();
    // Stays null for an unknown variable type. Then no cache is asked, the table is searched, the
    // caches are filled and the result is still "1".
    const SDeviceFunction* pWanted = nullptr;
    for (const SDeviceFunction& function : kDeviceFunctions)
        if (variableType.CompareNoCase(function.m_pszVariableType) == 0)
            pWanted = &function;
    // A cached "1" that came from an unsuccessful search counts as well: the table is not searched
    // again while the cache property exists.
    if (pWanted != nullptr)
    {
        const CQDProperty* pCached = pRoot->FindProperty(pWanted->m_pszCachePath, false);
        if (pCached != nullptr)
            return pCached->ToString("");
    }

    std::array<CQDString, kDeviceFunctions.size()> indexes;
    // A function found in no row keeps "1", and that value goes into its cache too.
    indexes.fill(CQDString(kFirstIndex));
    for (int nRow = 1; nRow <= kDeviceTableRows; ++nRow)
    {
        const std::string row = std::to_string(nRow);
        const CQDProperty* pID = pRoot->FindProperty(("MIB.hrDeviceID." + row + ".Field").c_str(), false);
        const CQDProperty* pIndex = pRoot->FindProperty(("MIB.hrDeviceIndex." + row + ".Field").c_str(), false);
        // The rows have to follow each other from 1: when row 3 is missing, the search ends after
        // rows 1 and 2 even if row 4 is stored.
        if (pID == nullptr || pIndex == nullptr)
            break;
        const CQDString deviceType = CQDSNMPOID::OIDBytesToText(pID->ToBinary(nullptr, 0));
        for (size_t i = 0; i < kDeviceFunctions.size(); ++i)
        {
            if (deviceType.Find(kDeviceFunctions[i].m_pszDeviceTypeOID) >= 0)
            {
                // A row counts for the first function that matches it, and a later row of the same
                // function replaces an earlier one. With Printer in row 1 (index 1) and Scan in
                // row 2 (index 5) the array ends as 1, 5, 1, 1.
                indexes[i] = pIndex->ToString("");
                break;
            }
        }
    }
    CQDString result(kFirstIndex);
    for (size_t i = 0; i < kDeviceFunctions.size(); ++i)
    {
        // All four caches are written whichever function was asked for, so the next call for
        // another function needs no search.
        pRoot->FindProperty(kDeviceFunctions[i].m_pszCachePath, true)->SetString(indexes[i]);
        if (pWanted == &kDeviceFunctions[i])
            result = indexes[i];
    }
    return result;
    QD_WRAP_END(QDSNMP_MODULE, kFile)
}
