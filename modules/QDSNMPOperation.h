// modules - module drivers
// QDSNMPOperation: CQDSNMPOperation, one device function started through SNMP.
#pragma once

#include "QDString.h"

class CQDModuleParamCollection;
class IQDXmlNode;

// The operation type of an operation whose row index comes from a property rather than a walk.
constexpr int QDSNMP_OPERATION_TYPE_INDEX_PATH = 9999;

// An operation definition: find the table row of the wanted function (a walk over the type column,
// or the integer of a property), write 1 to the setting column of that row, then follow the status
// column of that row. Read-only after loading.
class CQDSNMPOperation
{
public:
    CQDSNMPOperation();
    virtual ~CQDSNMPOperation();
    CQDSNMPOperation(const CQDSNMPOperation&) = delete;
    CQDSNMPOperation& operator=(const CQDSNMPOperation&) = delete;

    // The community of the definition: required by the format, never put on the wire (requests carry
    // their command definition's).
    virtual const CQDString* GetCommunity() const { return &m_strCommunity; }
    virtual const CQDString* GetTypeOID() const { return &m_strTypeOID; }
    virtual const CQDString* GetSettingOID() const { return &m_strSettingOID; }
    virtual const CQDString* GetStatusOID() const { return &m_strStatusOID; }
    virtual int GetOperationType() const { return m_nOperationType; }
    virtual CQDString GetIndexPath() const;
    virtual CQDString GetSettingTimeoutPath() const;
    // Reads an "Operation" element. Null arguments: EQDInvalidParamException; no "community", neither
    // "typeOID" nor "indexPath", or no "settingOID": EQDDefineFormatException naming the attribute.
    virtual void Load(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);

private:
    CQDString m_strCommunity;
    CQDString m_strTypeOID;
    CQDString m_strSettingOID;
    CQDString m_strStatusOID;
    int m_nOperationType = 0;
    CQDString m_strIndexPath;
    CQDString m_strSettingTimeoutPath;
};
