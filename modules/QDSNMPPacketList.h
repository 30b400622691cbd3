// modules - module drivers
// QDSNMPPacketList: CQDSNMPPacketList, one named SNMP job: its PDUs and its operations.
#pragma once

#include <list>

#include "QDString.h"

class CQDModuleParamCollection;
class CQDSNMPOperation;
class CQDSNMPPDU;
class IQDXmlNode;

// The PDU definitions that a module instance sends one after the other, and the operation
// definitions of the method "Operation", both in document order and owned. Read-only after loading.
class CQDSNMPPacketList
{
public:
    using PDUPosition = std::list<CQDSNMPPDU*>::const_iterator;
    using OperationPosition = std::list<CQDSNMPOperation*>::const_iterator;

    CQDSNMPPacketList();
    // Deletes every PDU definition, then every operation definition.
    virtual ~CQDSNMPPacketList();
    CQDSNMPPacketList(const CQDSNMPPacketList&) = delete;
    CQDSNMPPacketList& operator=(const CQDSNMPPacketList&) = delete;

    virtual const CQDString* GetName() const { return &m_strName; }
    virtual void SetName(const char* name);
    virtual const CQDString* GetCondition() const { return &m_strCondition; }
    // The PDUs go out in the secure SNMPv1 variant, inside a login session.
    virtual bool IsSNMPv1Security() const { return m_bSNMPv1Security; }
    // Reads a "PacketList" element: its "PDU" and "Operation" children in document order; an "OID"
    // child, or no "name": EQDDefineFormatException naming "name". A definition whose loader throws
    // is not kept; those read before it are.
    virtual void Load(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);
    // As Load, but the PDU definitions held so far are replaced and the operations appended.
    virtual void Reload(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);
    virtual PDUPosition BeginPDU() const { return m_PDUList.begin(); }
    virtual bool IsPDUPosition(PDUPosition position) const { return position != m_PDUList.end(); }
    virtual int GetPDUCount() const { return static_cast<int>(m_PDUList.size()); }
    virtual OperationPosition BeginOperation() const { return m_OperationList.begin(); }
    virtual bool IsOperationPosition(OperationPosition position) const { return position != m_OperationList.end(); }

private:
    void ReadElement(CQDModuleParamCollection* pParams, IQDXmlNode* pElement, bool bReplacePDUs);

    CQDString m_strName;
    CQDString m_strCondition;
    bool m_bSNMPv1Security = false;
    std::list<CQDSNMPPDU*> m_PDUList;
    std::list<CQDSNMPOperation*> m_OperationList;
};
