// modules - module drivers
// QDSNMPOIDFinder: IQDSNMPOIDFinder, the look-up of SNMP OID definitions by name.
#pragma once

class CQDSNMPOID;
class CQDString;

// Implemented by the SNMP module driver, which keeps the OID definitions by name; the definitions
// resolve their parent chains and "oidString" prefixes through it.
class IQDSNMPOIDFinder
{
public:
    virtual ~IQDSNMPOIDFinder() = default;
    // The definition of that name, or null.
    virtual CQDSNMPOID* FindOID(const CQDString& name) = 0;
};
