// QDDevices - device records
// QDUnicastInfo: CQDUnicastInfo, one address of the unicast search list.
#include "QDUnicastInfo.h"

// Holds one search entry as plain fields. The text setters store null as an empty string, and a
// new entry starts with empty texts and the flag off.
CQDUnicastInfo::CQDUnicastInfo() : m_bFlag(false) {}

const CQDString& CQDUnicastInfo::GetAddress() const { return m_strAddress; }
void CQDUnicastInfo::SetAddress(const char* address) { m_strAddress = address != nullptr ? address : ""; }
const CQDString& CQDUnicastInfo::GetGroupID() const { return m_strGroupID; }
void CQDUnicastInfo::SetGroupID(const char* groupID) { m_strGroupID = groupID != nullptr ? groupID : ""; }
bool CQDUnicastInfo::GetFlag() const { return m_bFlag; }
void CQDUnicastInfo::SetFlag(bool bFlag) { m_bFlag = bFlag; }

CQDUnicastInfo& CQDUnicastInfo::operator=(const CQDUnicastInfo& other)
{
    // The address is the entry's key in the list, so assignment takes over the source's key along
    // with its group and flag.
    m_strAddress = other.m_strAddress;
    m_strGroupID = other.m_strGroupID;
    m_bFlag = other.m_bFlag;
    return *this;
}
