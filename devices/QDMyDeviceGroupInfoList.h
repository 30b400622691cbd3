// QDDevices - device records
// QDMyDeviceGroupInfoList: CQDMyDeviceGroupInfoList, the My Devices groups in menu order.
#pragma once

#include "QDMyDeviceGroupInfo.h"
#include "TQDObjectList.h"

class CQDMyDeviceGroupInfoIterator : public TQDObjectListIterator<CQDMyDeviceGroupInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDMyDeviceGroupInfoConstIterator : public TQDObjectListConstIterator<CQDMyDeviceGroupInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDMyDeviceGroupInfoList: owns its infos; copies are deep.
class CQDMyDeviceGroupInfoList
    : public TQDObjectList<CQDMyDeviceGroupInfo, CQDMyDeviceGroupInfoIterator, CQDMyDeviceGroupInfoConstIterator>
{
public:
    CQDMyDeviceGroupInfoList() = default;
    CQDMyDeviceGroupInfoList(const CQDMyDeviceGroupInfoList&) = delete;
    ~CQDMyDeviceGroupInfoList() override;
    // An empty info (EQDMemoryAllocException, "QDCMWrapper").
    CQDMyDeviceGroupInfo* CreateObject() override;
    void DeleteObject(CQDMyDeviceGroupInfo* pInfo) override;
};
