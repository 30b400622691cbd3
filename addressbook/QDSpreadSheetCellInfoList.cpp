// addressbook - address-book exchange
// QDSpreadSheetCellInfoList: a line's cells, made by the sheet's factory.
#include "QDSpreadSheetCellInfoList.h"

#include "QDSpreadSheetColumnInfoIF.h"
#include "QDSpreadSheetFactoryIF.h"

// Creates a line's cells through the factory and finds one by the number of its column, searching
// the list rather than relying on the cell's position.
CQDSpreadSheetCellInfoList::CQDSpreadSheetCellInfoList(bool bOwner) : TQDSpreadSheetList(bOwner, "QDSpreadSheetCellInfoList") {}

IQDSpreadSheetCellInfo* CQDSpreadSheetCellInfoList::CreateObject() { return RequireFactory()->CreateCellInfo(); }

IQDSpreadSheetCellInfo* CQDSpreadSheetCellInfoList::FindByColumn(int nColumn) const
{
    return FindFirst([nColumn](IQDSpreadSheetCellInfo* pCell) {
        // A cell with no column is passed over, whatever number is sought.
        return pCell->GetColumn() != nullptr && pCell->GetColumn()->GetNumber() == nColumn;
    });
}
