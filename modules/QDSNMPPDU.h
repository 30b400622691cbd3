// modules - module drivers
// QDSNMPPDU: CQDSNMPPDU, one PDU definition of an SNMP packet list or one step of an operation.
#pragma once

#include <vector>

#include "QDSNMPOIDInfo.h"
#include "QDString.h"

class CQDModuleController;
class CQDModuleParamCollection;
class CQDSNMPOID;
class CQDSNMPOperation;
class CQDTarget;
class IQDSNMPOIDFinder;
class IQDXmlNode;

// PDU type numbers of the "type" attribute.
constexpr int QDSNMP_PDU_GET = 0;
constexpr int QDSNMP_PDU_GET_NEXT = 1;
constexpr int QDSNMP_PDU_SET = 3;
// The index value of a PDU that carries none.
constexpr int QDSNMP_PDU_NO_VALUE = -100;

// Which request to send, which OID definitions it carries (by name) and under which condition it
// runs. Loaded PDUs are read-only and shared by every module instance.
class CQDSNMPPDU
{
public:
    CQDSNMPPDU();
    virtual ~CQDSNMPPDU();
    CQDSNMPPDU(const CQDSNMPPDU&) = delete;
    CQDSNMPPDU& operator=(const CQDSNMPPDU&) = delete;

    // The community of the definition: required by the format, never put on the wire (requests carry
    // their command definition's).
    virtual const CQDString* GetCommunity() const { return &m_strCommunity; }
    virtual const CQDString* GetExistAddressPath() const { return &m_strExistAddressPath; }
    virtual const CQDString* GetMaxAddressSizePath() const { return &m_strMaxAddressSizePath; }
    virtual int GetType() const { return m_nType; }
    virtual const CQDString* GetName() const { return &m_strName; }
    virtual const CQDString* GetPremise() const { return &m_strPremise; }
    virtual const CQDString* GetCondition() const { return &m_strCondition; }
    // Both always -1: SNMPv1 has no bulk requests.
    virtual int GetNonRepeaters() const;
    virtual int GetMaxRepetitions() const;
    // Reads a "PDU" element and the names of its "OID" children. Null arguments:
    // EQDInvalidParamException; no "community", no or an unknown "type", an "OID" child without
    // "name": EQDDefineFormatException naming the attribute.
    virtual void Load(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);
    // Appends one var-bind per OID name whose definition exists and whose OID text is not empty:
    // the full OID, or (without an "oid" part) the text of the property at the OID path, read
    // under the target lock; every "x" of a variable definition replaced by GetDeviceIndex. Null
    // driver or target: EQDInvalidParamException.
    virtual void CreateOIDInfoList(IQDSNMPOIDFinder* pDriver, std::vector<_QDSNMP_OID_INFO>& list,
                                   CQDTarget* pTarget) const;

    // Makes this new PDU one step of an operation: type 1 walks the type column, 3 writes 1 to the
    // setting column's row, 0 reads the status column's row (the setting column without one).
    // Null arguments: EQDInvalidParamException; another type: EQDErrorResultException ("SNMP", 1001)
    // after community and type are stored.
    void SetOperation(CQDModuleController* pController, CQDSNMPOperation* pOperation, int nType, int nValue);
    // The host-resources index of the definition's device function ("Printer", "Scan", "Fax",
    // "Host", any case): its cached "MIB.vhrDeviceIndex_*" property when there is one, else found
    // in the first five rows of the stored device table (hrDeviceID / hrDeviceIndex), which then
    // fills all four caches. "1" when nothing matches. Holds the target lock throughout. Null
    // arguments: EQDInvalidParamException.
    static CQDString GetDeviceIndex(const CQDSNMPOID* pOID, CQDTarget* pTarget);

    const std::vector<CQDString>& GetOIDNames() const { return m_OIDNameList; }
    int GetOperationType() const { return m_nOperationType; }
    void SetOperationType(int nOperationType) { m_nOperationType = nOperationType; }
    int GetValue() const { return m_nValue; }
    void SetValue(int nValue) { m_nValue = nValue; }
    int GetData() const { return m_nData; }
    void SetData(int nData) { m_nData = nData; }
    bool IsJobMIB() const { return m_bJobMIB; }
    void SetJobMIB(bool bJobMIB) { m_bJobMIB = bJobMIB; }

private:
    CQDString m_strCommunity;
    int m_nType = QDSNMP_PDU_GET;
    CQDString m_strName;
    CQDString m_strPremise;
    CQDString m_strCondition;
    CQDString m_strExistAddressPath;
    CQDString m_strMaxAddressSizePath;
    CQDString m_strNonRepeaters;
    CQDString m_strMaxRepetitions;
    std::vector<CQDString> m_OIDNameList;
    int m_nOperationType = 0;
    int m_nValue = QDSNMP_PDU_NO_VALUE;
    int m_nData = 0;
    bool m_bJobMIB = false;
};
