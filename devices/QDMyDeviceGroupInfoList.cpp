// QDDevices - device records
// QDMyDeviceGroupInfoList: CQDMyDeviceGroupInfoList, the My Devices groups in menu order.
#include "QDMyDeviceGroupInfoList.h"

CQDMyDeviceGroupInfoList::~CQDMyDeviceGroupInfoList() { RemoveAll(); }

CQDMyDeviceGroupInfo* CQDMyDeviceGroupInfoList::CreateObject()
{
    return QD_NEW("QDCMWrapper", "QDMyDeviceGroupInfoList", CQDMyDeviceGroupInfo);
}

void CQDMyDeviceGroupInfoList::DeleteObject(CQDMyDeviceGroupInfo* pInfo) { delete pInfo; }
