// modules - module drivers
// QDPCFunction: CQDPCFunction, one QDPC protocol function of a packet list definition.
#pragma once

#include <map>

#include "QDString.h"

class CQDMDQDPC;
class CQDXmlElement;

// CQDPCFunction: the header values of a request (packet type, device type, function code,
// device number), the behaviour flags on errors, the condition script and the field-name map
// ("FieldName" children: name -> propertyPath). Read-only once loaded. The order of the virtual
// operations is fixed.
class CQDPCFunction
{
public:
    CQDPCFunction();
    virtual ~CQDPCFunction();
    CQDPCFunction(const CQDPCFunction&) = delete;
    CQDPCFunction& operator=(const CQDPCFunction&) = delete;

    // Reads a "Function" element. EQDDefineFormatException ("QDMDQDPC", "QDPCFunction") naming
    // "deviceType" (missing or not 2 characters), "function" (missing or not 4 characters) or
    // "packetType" (missing). The driver is not consulted.
    virtual void Load(CQDMDQDPC* pDriver, CQDXmlElement* pElement);
    // True when the map is empty or names the field.
    virtual bool IsFieldUsed(const char* name) const;
    // The mapped property path of the field, or empty text.
    virtual CQDString GetFieldPropertyPath(const char* name) const;
    // Device type text + function text ("00" and "0100" give "000100").
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetDeviceTypeText() const;
    virtual const CQDString& GetFunctionText() const;
    virtual unsigned char GetPacketType() const;
    virtual unsigned char GetDeviceType() const;
    // The two code bytes in written order.
    virtual const unsigned char* GetFunctionCode() const;
    virtual bool IsOnTimeout() const;
    virtual bool IsOnError() const;
    virtual bool IsOnErrorWithData() const;
    virtual bool IsErrorWithDataOK() const;
    virtual bool IsOnUnsupported() const;
    virtual bool IsForceSetup() const;
    virtual bool IsSaveDeviceNumber() const;
    virtual bool IsSendUnencryption() const;
    virtual const CQDString& GetCondition() const;
    virtual const CQDString& GetDeviceNumberText() const;
    // The mapped property path of the field, or null; no copy.
    const CQDString* FindFieldPropertyPath(const char* name) const;

private:
    CQDString m_strName;
    CQDString m_strDeviceType;
    CQDString m_strFunction;
    CQDString m_strCondition;
    CQDString m_strDeviceNumber;
    unsigned char m_byPacketType = 0;
    bool m_bOnTimeout = true;
    bool m_bOnError = true;
    bool m_bOnErrorWithData = true;
    bool m_bErrorWithDataOK = false;
    bool m_bOnUnsupported = true;
    bool m_bForceSetup = false;
    bool m_bSaveDeviceNumber = false;
    bool m_bSendUnencryption = false;
    unsigned char m_byDeviceType = 0;
    unsigned char m_byFunctionCode[2] = {0, 0};
    std::map<std::string, CQDString> m_FieldNames;
};
