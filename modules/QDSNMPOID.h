// modules - module drivers
// QDSNMPOID: CQDSNMPOID, one OID definition of the SNMP module, and the coding of OIDs.
#pragma once

#include <vector>

#include "QDByteArray.h"
#include "QDString.h"

class CQDModuleParamCollection;
class IQDSNMPOIDFinder;
class IQDXmlNode;

// Value-type codes of the "type" attribute: the BER tags of the SNMPv1 types, and the system's own
// code for an OBJECT IDENTIFIER whose tail carries a text.
constexpr unsigned char QDSNMP_TYPE_NONE = 0;
constexpr unsigned char QDSNMP_TYPE_INTEGER = 0x02;
constexpr unsigned char QDSNMP_TYPE_OCTET_STRING = 0x04;
constexpr unsigned char QDSNMP_TYPE_OID = 0x06;
constexpr unsigned char QDSNMP_TYPE_IP_ADDRESS = 0x40;
constexpr unsigned char QDSNMP_TYPE_COUNTER = 0x41;
constexpr unsigned char QDSNMP_TYPE_GAUGE = 0x42;
constexpr unsigned char QDSNMP_TYPE_TIME_TICKS = 0x43;
constexpr unsigned char QDSNMP_TYPE_OID_STRING = 0xCF;

// A named MIB object: the OID under which the device knows it, its value type and the property
// that keeps its value. Filled by Load, completed by the two resolution passes once the whole
// "SNMP" document is read, then read-only and shared by every module instance.
class CQDSNMPOID
{
public:
    CQDSNMPOID();
    virtual ~CQDSNMPOID();
    CQDSNMPOID(const CQDSNMPOID&) = delete;
    CQDSNMPOID& operator=(const CQDSNMPOID&) = delete;

    // The text an OBJECT IDENTIFIER value carries after the first of the resolved "oidString"
    // prefixes that starts it: a length byte L, then exactly L bytes. Empty when no prefix starts
    // the value or the length does not fit; never reads past the value.
    virtual CQDString GetStringFromOIDValue(const CQDByteArray& value) const;

    virtual const CQDString* GetName() const { return &m_strName; }
    virtual const CQDString* GetParentName() const { return &m_strParentName; }
    virtual const CQDString* GetOID() const { return &m_strOID; }
    virtual const CQDString* GetOIDPath() const { return &m_strOIDPath; }
    virtual const CQDString* GetFullOID() const { return &m_strFullOID; }
    virtual unsigned char GetType() const { return m_nType; }
    virtual bool IsTable() const { return m_bTable; }
    virtual const CQDString* GetPropertyPath() const { return &m_strPropertyPath; }
    virtual const CQDString* GetParentPropertyPath() const { return &m_strParentPropertyPath; }
    virtual const CQDString* GetTimeStumpPath() const { return &m_strTimeStumpPath; }

    // Reads the attributes of an "OID" element. Null arguments: EQDInvalidParamException; an empty
    // "name", neither "oid" nor "oidPath" (with bRequireOID), or an unknown "type":
    // EQDDefineFormatException naming the attribute. Attributes read before the refusal stay.
    virtual void Load(CQDModuleParamCollection* pParams, IQDXmlNode* pElement, bool bRequireOID);
    // The whole dotted OID: the "oid" parts of the parent chain, root first. An unknown parent ends
    // the chain; a parent loop is a definition error naming "parentName".
    virtual void ResolveFullOID(IQDSNMPOIDFinder* pDriver);
    // One byte string per "oidStringPrefix" entry: the full OID of the definition it names, or
    // empty (never matches) for a name that no definition has. Needs every ResolveFullOID done.
    virtual void ResolveStringPrefixes(IQDSNMPOIDFinder* pDriver);
    virtual bool IsVariable() const { return m_bVariable; }
    virtual CQDString GetVariableType() const { return m_strVariableType; }

    const std::vector<CQDString>& GetStringPrefixNames() const { return m_StringPrefixNameList; }
    const std::vector<CQDByteArray>& GetStringPrefixes() const { return m_StringPrefixList; }

    // Replaces out with the base-128 coding of one sub-identifier (a negative value: its low 7 bits).
    static void EncodeSubIdentifier(long value, CQDByteArray& out);
    // Replaces out with the BER content bytes of a dotted OID (X.690). Pieces are read leniently: an
    // empty or non-numeric piece counts as 0, a single number a codes as 40 * a. An empty text:
    // EQDErrorResultException, protocol "SNMP", code 3003.
    static void OIDTextToBytes(const char* text, CQDByteArray& out);
    // The dotted text of BER content bytes (X.690, numbers kept to 32 bits); a group cut by the end
    // of the data ends there. Empty data gives an empty text.
    static CQDString OIDBytesToText(const CQDByteArray& value);

private:
    CQDString m_strName;
    CQDString m_strParentName;
    CQDString m_strOID;
    CQDString m_strOIDPath;
    CQDString m_strFullOID;
    unsigned char m_nType = QDSNMP_TYPE_NONE;
    bool m_bTable = false;
    CQDString m_strPropertyPath;
    CQDString m_strParentPropertyPath;
    CQDString m_strTimeStumpPath;
    std::vector<CQDString> m_StringPrefixNameList;
    std::vector<CQDByteArray> m_StringPrefixList;
    bool m_bVariable = false;
    CQDString m_strVariableType;
};
