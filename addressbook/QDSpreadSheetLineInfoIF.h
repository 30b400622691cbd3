// addressbook - address-book exchange
// QDSpreadSheetLineInfoIF: IQDSpreadSheetLineInfo, one line (row) of a spreadsheet.
#pragma once

#include "QDString.h"

class CQDSpreadSheetCellInfoList;
class IQDSpreadSheetFactory;

// IQDSpreadSheetLineInfo: a numbered line that owns its cells, one per column in column order.
class IQDSpreadSheetLineInfo
{
public:
    virtual ~IQDSpreadSheetLineInfo() = default;

    // The 1-based position the sheet gave the line at its last structural change.
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int nNumber) = 0;
    virtual CQDString& GetLabel() = 0;
    virtual void SetLabel(const CQDString& strLabel) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    virtual CQDSpreadSheetCellInfoList* GetCellList() = 0;
    // Hands the factory to the cell list, which makes the line's new cells with it.
    virtual void SetFactory(IQDSpreadSheetFactory* pFactory) = 0;
    // Deletes the line with its cells.
    virtual void Release() = 0;
};
