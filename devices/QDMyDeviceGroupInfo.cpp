// QDDevices - device records
// QDMyDeviceGroupInfo: CQDMyDeviceGroupInfo, one My Devices group as the options store keeps it.
#include "QDMyDeviceGroupInfo.h"

CQDMyDeviceGroupInfo::CQDMyDeviceGroupInfo(const char* id, const char* name)
    : m_strName(name != nullptr ? name : ""), m_strID(id != nullptr ? id : "")
{
}

const CQDString& CQDMyDeviceGroupInfo::GetName() const { return m_strName; }
void CQDMyDeviceGroupInfo::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }
const CQDString& CQDMyDeviceGroupInfo::GetID() const { return m_strID; }
void CQDMyDeviceGroupInfo::SetID(const char* id) { m_strID = id != nullptr ? id : ""; }

CQDMyDeviceGroupInfo& CQDMyDeviceGroupInfo::operator=(const CQDMyDeviceGroupInfo& other)
{
    m_strName = other.m_strName;
    m_strID = other.m_strID;
    return *this;
}
