// addressbook - address-book exchange
// QDSpreadSheetColumnInfoList: a sheet's columns, made by the sheet's factory.
#include "QDSpreadSheetColumnInfoList.h"

#include "QDSpreadSheetFactoryIF.h"

CQDSpreadSheetColumnInfoList::CQDSpreadSheetColumnInfoList(bool bOwner) : TQDSpreadSheetList(bOwner, "QDSpreadSheetColumnInfoList") {}

IQDSpreadSheetColumnInfo* CQDSpreadSheetColumnInfoList::CreateObject() { return RequireFactory()->CreateColumnInfo(); }

IQDSpreadSheetColumnInfo* CQDSpreadSheetColumnInfoList::FindByNumber(int nNumber) const
{
    return FindFirst([nNumber](IQDSpreadSheetColumnInfo* pColumn) { return pColumn->GetNumber() == nNumber; });
}
