// cmapi - module engine
// QDSubnetInfoList: CQDSubnetInfoList, an ordered list of subnets, and its iterators.
#pragma once

#include "QDSubnetInfo.h"
#include "TQDObjectList.h"
#include "TQDObjectListIterator.h"

class CQDSubnetInfoIterator : public TQDObjectListIterator<CQDSubnetInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDSubnetInfoConstIterator : public TQDObjectListConstIterator<CQDSubnetInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDSubnetInfoList: owns its entries; copies are deep. No lock: whoever changes the
// controller's lists serialises with the searches that read them.
class CQDSubnetInfoList : public TQDObjectList<CQDSubnetInfo, CQDSubnetInfoIterator, CQDSubnetInfoConstIterator>
{
public:
    CQDSubnetInfoList();
    CQDSubnetInfoList(const CQDSubnetInfoList&) = delete;
    ~CQDSubnetInfoList() override;

    CQDSubnetInfo* CreateObject() override;
    void DeleteObject(CQDSubnetInfo* pInfo) override;
    // Replaces every entry by copies of the other list's, in order.
    virtual CQDSubnetInfoList& operator=(const CQDSubnetInfoList& other);
};
