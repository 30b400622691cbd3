// addressbook - address-book exchange
// QDSpreadSheetColumnInfoList: CQDSpreadSheetColumnInfoList, a sheet's columns in order, and its iterators.
#pragma once

#include "QDSpreadSheetColumnInfoIF.h"
#include "TQDSpreadSheetList.h"

class CQDSpreadSheetColumnInfoIterator : public TQDObjectListIterator<IQDSpreadSheetColumnInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDSpreadSheetColumnInfoConstIterator : public TQDObjectListConstIterator<IQDSpreadSheetColumnInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDSpreadSheetColumnInfoList: the columns of a sheet; new columns come from the factory's
// CreateColumnInfo (no factory: EQDNullObjectException).
class CQDSpreadSheetColumnInfoList
    : public TQDSpreadSheetList<IQDSpreadSheetColumnInfo, CQDSpreadSheetColumnInfoIterator,
                                CQDSpreadSheetColumnInfoConstIterator>
{
public:
    explicit CQDSpreadSheetColumnInfoList(bool bOwner = true);

    IQDSpreadSheetColumnInfo* CreateObject() override;
    // The first column with the number; null when none.
    virtual IQDSpreadSheetColumnInfo* FindByNumber(int nNumber) const;
};
