// QDDevices - device records
// QDMyDeviceGroupInfo: CQDMyDeviceGroupInfo, one My Devices group as the options store keeps it.
#pragma once

#include "QDString.h"

// CQDMyDeviceGroupInfo: a group's id (a GUID text) and display name.
class CQDMyDeviceGroupInfo
{
public:
    explicit CQDMyDeviceGroupInfo(const char* id = nullptr, const char* name = nullptr);
    CQDMyDeviceGroupInfo(const CQDMyDeviceGroupInfo&) = delete;
    virtual ~CQDMyDeviceGroupInfo() = default;
    virtual const CQDString& GetName() const;
    virtual void SetName(const char* name);
    virtual const CQDString& GetID() const;
    virtual void SetID(const char* id);
    // Copies both.
    virtual CQDMyDeviceGroupInfo& operator=(const CQDMyDeviceGroupInfo& other);

protected:
    CQDString m_strName;
    CQDString m_strID;
};
