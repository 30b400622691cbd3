// addressbook - address-book exchange
// QDSpreadSheetColumnInfoIF: IQDSpreadSheetColumnInfo, one column of a spreadsheet.
#pragma once

#include "QDString.h"

// IQDSpreadSheetColumnInfo: a numbered column; its cells live in the lines.
class IQDSpreadSheetColumnInfo
{
public:
    virtual ~IQDSpreadSheetColumnInfo() = default;

    // The 1-based position the sheet gave the column at its last structural change.
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int nNumber) = 0;
    virtual CQDString& GetLabel() = 0;
    virtual void SetLabel(const CQDString& strLabel) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    // Deletes the column.
    virtual void Release() = 0;
};
