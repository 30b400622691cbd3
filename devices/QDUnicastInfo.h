// QDDevices - device records
// QDUnicastInfo: CQDUnicastInfo, one address of the unicast search list.
#pragma once

#include "QDString.h"

// CQDUnicastInfo: an address asked directly by the search (the normalised address text, the key),
// the My Devices group a device found there joins (empty for none), and a flag that lives only in
// memory.
class CQDUnicastInfo
{
public:
    CQDUnicastInfo();
    CQDUnicastInfo(const CQDUnicastInfo&) = delete;
    virtual ~CQDUnicastInfo() = default;
    virtual const CQDString& GetAddress() const;
    virtual void SetAddress(const char* address);
    virtual const CQDString& GetGroupID() const;
    virtual void SetGroupID(const char* groupID);
    virtual bool GetFlag() const;
    virtual void SetFlag(bool bFlag);
    // Copies all three fields.
    virtual CQDUnicastInfo& operator=(const CQDUnicastInfo& other);

protected:
    CQDString m_strAddress;
    CQDString m_strGroupID;
    bool m_bFlag;
};
