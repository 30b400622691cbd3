// addressbook - address-book exchange
// QDSpreadSheetCellIndex: CQDSpreadSheetCellIndex, where a reader stores the cells of the sheet it fills.
#pragma once

#include <vector>

#include "QDSpreadSheetCellInfoList.h"

class CQDString;
class IQDSpreadSheet;
class IQDSpreadSheetLineInfo;

// CQDSpreadSheetCellIndex: the cells of the sheet being read, by line and column, kept beside the
// sheet's own lists while a reader grows it. The lists are linked, so finding a cell through them
// walks from the front; the index takes each line's cells into an array the first time a store
// reaches them, so every store is one step whatever order the file gives its cells in, and growing
// the sheet costs what the new cells cost. Only a reader that grows the sheet through the index
// may change it while the index is attached.
// Limits bound the grid that Grow may build; a file asking for more is refused by the reader
// before anything is allocated.
class CQDSpreadSheetCellIndex
{
public:
    CQDSpreadSheetCellIndex(int nMaxLines, int nMaxColumns, int nMaxCells);
    CQDSpreadSheetCellIndex(const CQDSpreadSheetCellIndex&) = delete;
    CQDSpreadSheetCellIndex& operator=(const CQDSpreadSheetCellIndex&) = delete;

    // Indexes the sheet's lines and cells as they are (the sheet is not owned).
    void Attach(IQDSpreadSheet* pSheet);
    // Adds lines with AddLine, then columns with AddColumn, until the sheet has at least nLines
    // and nColumns. False, with nothing added, when that grid would pass one of the limits.
    bool Grow(int nLines, int nColumns)
    {
        return (nLines <= static_cast<int>(m_Lines.size()) && nColumns <= m_nColumns) || GrowSheet(nLines, nColumns);
    }
    // Sets the cell's text; a cell the index does not hold (a line or column number outside the
    // sheet) goes to the sheet's SetCellValue, which raises the model's error for it.
    void SetValue(int nLine, int nColumn, const CQDString& strText)
    {
        if (nLine >= 1 && nLine <= static_cast<int>(m_Lines.size()) && nColumn >= 1)
        {
            const SLine& line = m_Lines[static_cast<size_t>(nLine - 1)];
            if (nColumn <= static_cast<int>(line.cells.size()) && line.cells[static_cast<size_t>(nColumn - 1)] != nullptr)
            {
                line.cells[static_cast<size_t>(nColumn - 1)]->SetValue(strText);
                return;
            }
        }
        SetValueTaking(nLine, nColumn, strText);
    }

private:
    // A line and those of its cells, from the first, that the index has taken so far.
    struct SLine
    {
        IQDSpreadSheetLineInfo* pLine = nullptr;
        std::vector<IQDSpreadSheetCellInfo*> cells;
        // At the last cell taken, when there is one.
        CQDSpreadSheetCellInfoIterator last;
    };
    bool GrowSheet(int nLines, int nColumns);
    // SetValue for a cell not taken yet: the line's cells are taken first.
    void SetValueTaking(int nLine, int nColumn, const CQDString& strText);
    // Takes the cells that the line holds beyond those taken.
    static void TakeCells(SLine& line);

    IQDSpreadSheet* m_pSheet;
    int m_nMaxLines;
    int m_nMaxColumns;
    int m_nMaxCells;
    int m_nColumns;
    std::vector<SLine> m_Lines;
};
