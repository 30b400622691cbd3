// cmapi - module engine
// QDSubnetInfoList: CQDSubnetInfoList.
#include "QDSubnetInfoList.h"

#include "QDException.h"

// Gives the list its entry creation and deletion, and copies through Assign.
CQDSubnetInfoList::CQDSubnetInfoList() = default;

// Removal happens here, while virtual calls still reach this class's DeleteObject.
CQDSubnetInfoList::~CQDSubnetInfoList() { RemoveAll(); }

CQDSubnetInfo* CQDSubnetInfoList::CreateObject() { return QD_NEW("QDCMApi", "QDSubnetInfoList", CQDSubnetInfo); }

void CQDSubnetInfoList::DeleteObject(CQDSubnetInfo* pInfo) { delete pInfo; }

CQDSubnetInfoList& CQDSubnetInfoList::operator=(const CQDSubnetInfoList& other)
{
    Assign(other);
    return *this;
}
