// addressbook - address-book exchange
// QDSpreadSheetCellInfoList: CQDSpreadSheetCellInfoList, a line's cells in column order, and its iterators.
#pragma once

#include "QDSpreadSheetCellInfoIF.h"
#include "TQDSpreadSheetList.h"

class CQDSpreadSheetCellInfoIterator : public TQDObjectListIterator<IQDSpreadSheetCellInfo>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDSpreadSheetCellInfoConstIterator : public TQDObjectListConstIterator<IQDSpreadSheetCellInfo>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDSpreadSheetCellInfoList: the cells of one line; new cells come from the factory's
// CreateCellInfo (no factory: EQDNullObjectException).
class CQDSpreadSheetCellInfoList
    : public TQDSpreadSheetList<IQDSpreadSheetCellInfo, CQDSpreadSheetCellInfoIterator,
                                CQDSpreadSheetCellInfoConstIterator>
{
public:
    explicit CQDSpreadSheetCellInfoList(bool bOwner = true);

    IQDSpreadSheetCellInfo* CreateObject() override;
    // The first cell whose column has the number; null when none.
    virtual IQDSpreadSheetCellInfo* FindByColumn(int nColumn) const;
};
