// addressbook - address-book exchange
// QDSpreadSheetCellInfo: CQDSpreadSheetCellInfo, the standard cell of a spreadsheet.
#pragma once

#include "QDSpreadSheetCellInfoIF.h"

// CQDSpreadSheetCellInfo: starts null, enabled, with an empty UTF-8 text and no line or column.
class CQDSpreadSheetCellInfo : public IQDSpreadSheetCellInfo
{
public:
    CQDSpreadSheetCellInfo();

    bool IsNull() const override;
    CQDString& GetValue() override;
    void SetValue(const CQDString& strValue) override;
    void SetNull() override;
    bool IsEnabled() const override;
    void SetEnabled(bool bEnabled) override;
    IQDSpreadSheetLineInfo* GetLine() const override;
    void SetLine(IQDSpreadSheetLineInfo* pLine) override;
    IQDSpreadSheetColumnInfo* GetColumn() const override;
    void SetColumn(IQDSpreadSheetColumnInfo* pColumn) override;
    std::pair<int, int> GetPosition() const override;
    void Release() override;

protected:
    IQDSpreadSheetLineInfo* m_pLine;
    IQDSpreadSheetColumnInfo* m_pColumn;
    CQDString m_strValue;
    bool m_bNull;
    bool m_bEnabled;
};
