// cmapi - module engine
// QDCallbackInfoList: CQDCallbackInfoList, an owning queue of callback records, and its iterators.
#pragma once

#include "QDCallbackInfo.h"
#include "TQDObjectList.h"
#include "TQDObjectListIterator.h"

class CQDCallbackInfoIterator : public TQDObjectListIterator<CQDCallbackInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDCallbackInfoConstIterator : public TQDObjectListConstIterator<CQDCallbackInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDCallbackInfoList: records oldest first, owned. No lock: its owner guards it.
class CQDCallbackInfoList : public TQDObjectList<CQDCallbackInfo, CQDCallbackInfoIterator, CQDCallbackInfoConstIterator>
{
public:
    CQDCallbackInfoList();
    CQDCallbackInfoList(const CQDCallbackInfoList&) = delete;
    ~CQDCallbackInfoList() override;

    CQDCallbackInfo* CreateObject() override;
    void DeleteObject(CQDCallbackInfo* pRecord) override;
    // Deletes every record of the instance, the target or the parameter (non-null ones only),
    // keeping the order of the rest.
    virtual void RemoveMatching(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam);
    // Appends the record, which the list then owns.
    virtual void PushBack(CQDCallbackInfo* pRecord);
    // Unlinks and returns the oldest record (the caller owns it); null when empty.
    virtual CQDCallbackInfo* PopFront();
    virtual CQDCallbackInfoList& operator=(const CQDCallbackInfoList& other);
};
