// addressbook - address-book exchange
// QDSpreadSheet: CQDSpreadSheet, the standard spreadsheet model.
#pragma once

#include "QDSpreadSheetIF.h"

class IQDSpreadSheetCellInfo;

// CQDSpreadSheet: the grid of IQDSpreadSheet over owning line and column lists, whose parts come
// from the sheet's factory (not owned; the process-wide default one when none is given). The
// creator record is owned and open to derived classes, which set it before a save. Lines and
// columns carry their 1-based positions as numbers after every change of the grid.
class CQDSpreadSheet : public IQDSpreadSheet
{
public:
    // Takes CQDSpreadSheetFactory::GetDefault().
    CQDSpreadSheet();
    explicit CQDSpreadSheet(IQDSpreadSheetFactory* pFactory);
    CQDSpreadSheet(const CQDSpreadSheet&) = delete;
    CQDSpreadSheet& operator=(const CQDSpreadSheet&) = delete;
    // Releases the creator record, then deletes columns, lines and cells.
    ~CQDSpreadSheet() override;

    IQDCreatorInfo* GetCreatorInfo() override;
    void Create(int nLines, int nColumns) override;
    void Load(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter, bool bClose) override;
    void Save(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter,
              CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns, bool bClose) override;
    void Clear() override;
    void Join(IQDSpreadSheet* pOther, bool bBelow) override;
    // Columns new to this sheet are appended (bAddColumns) in the ascending order of their header
    // texts; a header text met twice in either sheet raises EQDInvalidParamException.
    void Merge(IQDSpreadSheet* pOther, bool bAddColumns) override;
    CQDString& GetCellValue(int nLine, int nColumn) override;
    void SetCellValue(int nLine, int nColumn, const CQDString& strValue) override;
    int GetLineCount() override;
    CQDSpreadSheetLineInfoList* GetLineList() override;
    IQDSpreadSheetLineInfo* AddLine() override;
    IQDSpreadSheetLineInfo* InsertLine(int nIndex) override;
    void RemoveLine(int nIndex) override;
    int GetColumnCount() override;
    CQDSpreadSheetColumnInfoList* GetColumnList() override;
    IQDSpreadSheetColumnInfo* AddColumn() override;
    IQDSpreadSheetColumnInfo* InsertColumn(int nIndex) override;
    void RemoveColumn(int nIndex) override;
    TQDSpreadSheetPropertyMap& GetProperties() override;
    IQDSpreadSheetFactory* GetFactory() override;
    void SetFactory(IQDSpreadSheetFactory* pFactory) override;
    int FindLine(const char* szText, int nColumn) override;
    // When this sheet has more columns than the other, the surplus cells of each new line stay null.
    void AppendLines(IQDSpreadSheet* pOther) override;
    // A line number of the other that this sheet lacks raises EQDNullObjectException; the columns
    // appended before stay.
    void AppendColumns(IQDSpreadSheet* pOther) override;

protected:
    // Releases the creator record and leaves none.
    void ReleaseCreatorInfo();

    IQDCreatorInfo* m_pCreatorInfo;
    TQDSpreadSheetPropertyMap m_Properties;
    CQDSpreadSheetLineInfoList m_LineList;
    CQDSpreadSheetColumnInfoList m_ColumnList;
    IQDSpreadSheetFactory* m_pFactory;

private:
    // The cell of a line by its 0-based position; EQDNullObjectException for a null cell.
    static IQDSpreadSheetCellInfo* CellAt(IQDSpreadSheetLineInfo* pLine, int nIndex);
    // The cell (line number, column number) as GetCellValue finds it.
    IQDSpreadSheetCellInfo* FindCell(int nLine, int nColumn);
    // Gives a new line its cells, one per column in column order.
    void FillLine(IQDSpreadSheetLineInfo* pLine);
};
