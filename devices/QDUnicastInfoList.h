// QDDevices - device records
// QDUnicastInfoList: CQDUnicastInfoList, the unicast search list keyed by address text.
#pragma once

#include "QDUnicastInfo.h"
#include "TQDStringKeyCollection.h"

class CQDUnicastInfoIterator : public TQDObjectListIterator<CQDUnicastInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDUnicastInfoConstIterator : public TQDObjectListConstIterator<CQDUnicastInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDUnicastInfoList: owns its entries, in insertion order, keyed by the exact address text; the
// filler sets each entry's address itself. Copies are deep.
class CQDUnicastInfoList
    : public TQDStringKeyCollection<CQDUnicastInfo, CQDUnicastInfoIterator, CQDUnicastInfoConstIterator>
{
public:
    CQDUnicastInfoList() = default;
    CQDUnicastInfoList(const CQDUnicastInfoList&) = delete;
    ~CQDUnicastInfoList() override;
    // An empty entry; the key is not copied into it (EQDMemoryAllocException, "QDCMWrapper").
    CQDUnicastInfo* CreateObject(const char* name) override;
    void DeleteObject(CQDUnicastInfo* pInfo) override;
    // The whole list.
    CQDUnicastInfoList& operator=(const CQDUnicastInfoList& other);
};
