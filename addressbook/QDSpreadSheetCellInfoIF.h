// addressbook - address-book exchange
// QDSpreadSheetCellInfoIF: IQDSpreadSheetCellInfo, one cell of a spreadsheet.
#pragma once

#include <utility>

#include "QDString.h"

class IQDSpreadSheetColumnInfo;
class IQDSpreadSheetLineInfo;

// IQDSpreadSheetCellInfo: a text cell that knows its line and its column (neither owned). A cell
// is null until a value is set, also an empty one; SetNull empties it again.
class IQDSpreadSheetCellInfo
{
public:
    virtual ~IQDSpreadSheetCellInfo() = default;

    virtual bool IsNull() const = 0;
    virtual CQDString& GetValue() = 0;
    // Stores the text and clears the null flag.
    virtual void SetValue(const CQDString& strValue) = 0;
    // Empties the text and sets the null flag.
    virtual void SetNull() = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    virtual IQDSpreadSheetLineInfo* GetLine() const = 0;
    virtual void SetLine(IQDSpreadSheetLineInfo* pLine) = 0;
    virtual IQDSpreadSheetColumnInfo* GetColumn() const = 0;
    virtual void SetColumn(IQDSpreadSheetColumnInfo* pColumn) = 0;
    // (line number, column number), read from the cell's line and column (0 for a missing one).
    virtual std::pair<int, int> GetPosition() const = 0;
    // Deletes the cell.
    virtual void Release() = 0;
};
