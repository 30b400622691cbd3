// modules - module drivers
// QDSNMPOIDInfo: _QDSNMP_OID_INFO and _QDSNMP_OID_PROPERTY_INFO, the var-binds of one SNMP exchange.
#pragma once

#include <vector>

#include "QDString.h"

class CQDProperty;
class CQDSNMPOID;

// One row property collected for a table Set.
struct _QDSNMP_OID_PROPERTY_INFO
{
    CQDString m_strPath;               // the OID text followed by the row path
    CQDProperty* m_pProperty = nullptr; // not owned
};

// One var-bind of an exchange, built by the PDU definition; the exchange owns the list.
struct _QDSNMP_OID_INFO
{
    CQDString m_strOID;              // dotted OID of the var-bind; a walk moves it forward
    CQDString m_strBaseOID;          // the dotted OID as first built: the subtree of a walk
    CQDSNMPOID* m_pOID = nullptr;    // the OID definition; not owned
    bool m_bTable = false;           // copy of the definition's table flag
    std::vector<_QDSNMP_OID_PROPERTY_INFO> m_PropertyInfoList;
};
