// addressbook - address-book exchange
// QDSpreadSheetLineInfoList: CQDSpreadSheetLineInfoList, a sheet's lines in order, and its iterators.
#pragma once

#include "QDSpreadSheetLineInfoIF.h"
#include "TQDSpreadSheetList.h"

class CQDSpreadSheetLineInfoIterator : public TQDObjectListIterator<IQDSpreadSheetLineInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDSpreadSheetLineInfoConstIterator : public TQDObjectListConstIterator<IQDSpreadSheetLineInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDSpreadSheetLineInfoList: the lines of a sheet; a new line comes from the factory's
// CreateLineInfo and gets the list's factory for its cells (no factory: EQDNullObjectException).
class CQDSpreadSheetLineInfoList
    : public TQDSpreadSheetList<IQDSpreadSheetLineInfo, CQDSpreadSheetLineInfoIterator,
                                CQDSpreadSheetLineInfoConstIterator>
{
public:
    explicit CQDSpreadSheetLineInfoList(bool bOwner = true);

    IQDSpreadSheetLineInfo* CreateObject() override;
    // The first line with the number; null when none.
    virtual IQDSpreadSheetLineInfo* FindByNumber(int nNumber) const;
};
