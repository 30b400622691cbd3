// addressbook - address-book exchange
// QDSpreadSheetLineInfo: CQDSpreadSheetLineInfo, the standard line of a spreadsheet.
#pragma once

#include "QDSpreadSheetCellInfoList.h"
#include "QDSpreadSheetLineInfoIF.h"
#include "TQDSpreadSheetNumberedInfo.h"

// CQDSpreadSheetLineInfo: starts with number 0, an empty UTF-8 label, enabled, and an owning
// cell list without factory; its cells go with it.
class CQDSpreadSheetLineInfo : public TQDSpreadSheetNumberedInfo<IQDSpreadSheetLineInfo>
{
public:
    CQDSpreadSheetLineInfo();
    CQDSpreadSheetLineInfo(const CQDSpreadSheetLineInfo&) = delete;

    CQDSpreadSheetCellInfoList* GetCellList() override;
    void SetFactory(IQDSpreadSheetFactory* pFactory) override;

protected:
    CQDSpreadSheetCellInfoList m_CellList;
};
