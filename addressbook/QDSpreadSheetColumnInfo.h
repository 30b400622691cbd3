// addressbook - address-book exchange
// QDSpreadSheetColumnInfo: CQDSpreadSheetColumnInfo, the standard column of a spreadsheet.
#pragma once

#include "QDSpreadSheetColumnInfoIF.h"
#include "TQDSpreadSheetNumberedInfo.h"

// CQDSpreadSheetColumnInfo: starts with number 0, an empty UTF-8 label and enabled.
class CQDSpreadSheetColumnInfo : public TQDSpreadSheetNumberedInfo<IQDSpreadSheetColumnInfo>
{
};
