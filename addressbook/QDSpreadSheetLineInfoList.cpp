// addressbook - address-book exchange
// QDSpreadSheetLineInfoList: a sheet's lines, made by the sheet's factory.
#include "QDSpreadSheetLineInfoList.h"

#include "QDSpreadSheetFactoryIF.h"

// Makes a sheet's lines with the list's factory and looks them up by the number each line carries.
CQDSpreadSheetLineInfoList::CQDSpreadSheetLineInfoList(bool bOwner) : TQDSpreadSheetList(bOwner, "QDSpreadSheetLineInfoList") {}

IQDSpreadSheetLineInfo* CQDSpreadSheetLineInfoList::CreateObject()
{
    IQDSpreadSheetLineInfo* pLine = RequireFactory()->CreateLineInfo();
    // A null line from the factory is returned as it is; a real one needs the factory before its
    // cell list can make cells.
    if (pLine != nullptr)
        pLine->SetFactory(m_pFactory);
    return pLine;
}

IQDSpreadSheetLineInfo* CQDSpreadSheetLineInfoList::FindByNumber(int nNumber) const
{
    return FindFirst([nNumber](IQDSpreadSheetLineInfo* pLine) { return pLine->GetNumber() == nNumber; });
}
