// QDDevices - device records
// QDUnicastInfoList: CQDUnicastInfoList, the unicast search list keyed by address text.
#include "QDUnicastInfoList.h"

CQDUnicastInfoList::~CQDUnicastInfoList() { RemoveAll(); }

CQDUnicastInfo* CQDUnicastInfoList::CreateObject(const char* /*name*/)
{
    return QD_NEW("QDCMWrapper", "QDUnicastInfoList", CQDUnicastInfo);
}

void CQDUnicastInfoList::DeleteObject(CQDUnicastInfo* pInfo) { delete pInfo; }

CQDUnicastInfoList& CQDUnicastInfoList::operator=(const CQDUnicastInfoList& other)
{
    Assign(other);
    return *this;
}
