// addressbook - address-book exchange
// QDSpreadSheetCellIndex: the cells of a sheet that a reader fills, by line and column.
#include "QDSpreadSheetCellIndex.h"

#include <algorithm>
#include <cstdint>

#include "QDException.h"
#include "QDSpreadSheetIF.h"

namespace
{
// Maps the line and column numbers of a growing sheet to cell pointers held in arrays. Attach has
// to run first, since it sets the sheet that growing and storing go through. Growing records only
// the new lines and the column count; cell pointers are collected later, when a store asks for a
// cell not yet held for its line.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSpreadSheetCellIndex";

} // namespace

CQDSpreadSheetCellIndex::CQDSpreadSheetCellIndex(int nMaxLines, int nMaxColumns, int nMaxCells)
    : m_pSheet(nullptr), m_nMaxLines(nMaxLines), m_nMaxColumns(nMaxColumns), m_nMaxCells(nMaxCells), m_nColumns(0)
{
}

void CQDSpreadSheetCellIndex::Attach(IQDSpreadSheet* pSheet)
{
    QD_WRAP_BEGIN
    if (pSheet == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    m_pSheet = pSheet;
    m_nColumns = pSheet->GetColumnCount();
    // Dropping the old entries lets the index be attached again, to the same sheet or another;
    // only line pointers are recorded here, no cells.
    m_Lines.clear();
    CQDSpreadSheetLineInfoList* pLines = pSheet->GetLineList();
    for (CQDSpreadSheetLineInfoIterator it = pLines->Begin(); !it.IsEnd(); it.Next())
    {
        m_Lines.emplace_back();
        m_Lines.back().pLine = it.Get();
    }
    QD_WRAP_END(kModule, kFile)
}

bool CQDSpreadSheetCellIndex::GrowSheet(int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    const int64_t nGridLines = std::max<int64_t>(nLines, static_cast<int64_t>(m_Lines.size()));
    const int64_t nGridColumns = std::max<int64_t>(nColumns, m_nColumns);
    // The check covers the grid as it would become: asking for 4 lines and 5 columns of a sheet
    // with 10 lines and 3 columns counts 10 * 5 = 50 cells. The 64-bit operands keep the product
    // from overflowing int.
    if (nGridLines > m_nMaxLines || nGridColumns > m_nMaxColumns || nGridLines * nGridColumns > m_nMaxCells)
        return false;
    while (static_cast<int64_t>(m_Lines.size()) < nLines)
    {
        IQDSpreadSheetLineInfo* pLine = m_pSheet->AddLine();
        m_Lines.emplace_back();
        m_Lines.back().pLine = pLine;
    }
    for (; m_nColumns < nColumns; ++m_nColumns)
        m_pSheet->AddColumn();
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheetCellIndex::TakeCells(SLine& line)
{
    if (line.pLine == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    CQDSpreadSheetCellInfoList* pCells = line.pLine->GetCellList();
    // The iterator stays at the last cell taken: the line may grow by cells appended after it.
    CQDSpreadSheetCellInfoIterator next = line.last;
    // With nothing taken yet, last is at no cell, so the walk has to start from the list's
    // beginning.
    if (line.cells.empty())
    {
        line.cells.reserve(static_cast<size_t>(pCells->GetCount()));
        next = pCells->Begin();
    }
    else
    {
        // With 3 cells taken and 5 in the line, this moves to the fourth and the loop adds two.
        next.Next();
    }
    for (; !next.IsEnd(); next.Next())
    {
        line.cells.push_back(next.Get());
        line.last = next;
    }
}

void CQDSpreadSheetCellIndex::SetValueTaking(int nLine, int nColumn, const CQDString& strText)
{
    QD_WRAP_BEGIN
    IQDSpreadSheetCellInfo* pCell = nullptr;
    if (nLine >= 1 && nLine <= static_cast<int>(m_Lines.size()) && nColumn >= 1)
    {
        SLine& line = m_Lines[static_cast<size_t>(nLine - 1)];
        TakeCells(line);
        if (nColumn <= static_cast<int>(line.cells.size()))
            pCell = line.cells[static_cast<size_t>(nColumn - 1)];
    }
    if (pCell != nullptr)
        pCell->SetValue(strText);
    else
        m_pSheet->SetCellValue(nLine, nColumn, strText);
    QD_WRAP_END(kModule, kFile)
}
