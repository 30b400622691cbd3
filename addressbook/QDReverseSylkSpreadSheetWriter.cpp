// addressbook - address-book exchange
// QDReverseSylkSpreadSheetWriter: a sheet as SYLK records, column by column.
#include "QDReverseSylkSpreadSheetWriter.h"

#include <vector>

#include "QDException.h"
#include "QDRequireObject.h"
#include "QDSpreadSheetIF.h"
#include "QDStreamBlockWriter.h"

namespace
{
// Writes a sheet transposed by replacing the direction-dependent steps of the inherited writer.
// Write goes through WriteReverseBody into WriteBody, which comes back to the bounds and cell
// steps here. The cell step collects the cells of the enabled lines once, then walks the columns
// outside and the lines inside, committing its output after each enabled column.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDReverseSylkSpreadSheetWriter";

template <class T>
T* Require(T* pObject)
{
    return QDRequire(pObject, kFile);
}

// The cells of the enabled lines of the list, each line's in column order: the list is linked,
// so a cell taken by position from each line for every column would walk the lines again and again.
std::vector<std::vector<IQDSpreadSheetCellInfo*>> EnabledLineCells(CQDSpreadSheetLineInfoList* pLines)
{
    std::vector<std::vector<IQDSpreadSheetCellInfo*>> lines;
    for (CQDSpreadSheetLineInfoIterator line = pLines->Begin(); !line.IsEnd(); line.Next())
    {
        if (!Require(line.Get())->IsEnabled())
            continue;
        // An entry is made only for an enabled line, so places in the result count enabled lines
        // and are not line numbers.
        lines.emplace_back();
        CQDSpreadSheetCellInfoList* pCells = line.Get()->GetCellList();
        // Disabled cells are kept, because a cell's place in its line must stay the column number
        // less one; WriteCellRecords skips them later.
        for (CQDSpreadSheetCellInfoIterator cell = pCells->Begin(); !cell.IsEnd(); cell.Next())
            lines.back().push_back(cell.Get());
    }
    return lines;
}
} // namespace

void CQDReverseSylkSpreadSheetWriter::Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                            CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    WriteReverseBody(pStream, pSheet, pConverter, pLines, pColumns);
    QD_WRAP_END(kModule, kFile)
}

void CQDReverseSylkSpreadSheetWriter::WriteReverseBody(IQDStream* pStream, IQDSpreadSheet* pSheet,
                                                       IQDCharsetConverter* pConverter, CQDSpreadSheetLineInfoList* pLines,
                                                       CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    // The body's steps call this class's bounds and cell records.
    WriteBody(pStream, pSheet, pConverter, pLines, pColumns);
    QD_WRAP_END(kModule, kFile)
}

// Passes the two counts on in exchanged order: 3 lines and 5 columns give B;Y5;X3.
void CQDReverseSylkSpreadSheetWriter::WriteBoundsRecord(IQDStream* pStream, int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    WriteBounds(pStream, nColumns, nLines);
    QD_WRAP_END(kModule, kFile)
}

void CQDReverseSylkSpreadSheetWriter::WriteCellRecords(IQDStream* pStream, IQDSpreadSheet* pSheet,
                                                       IQDCharsetConverter* pConverter, CQDSpreadSheetLineInfoList* pLines,
                                                       CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    CQDStreamBlockWriter output(Require(pStream));
    CQDSpreadSheetColumnInfoList* pColumnList = pColumns != nullptr ? pColumns : Require(pSheet)->GetColumnList();
    CQDSpreadSheetLineInfoList* pLineList = pLines != nullptr ? pLines : Require(pSheet)->GetLineList();
    // Made at the first enabled column.
    std::vector<std::vector<IQDSpreadSheetCellInfo*>> lines;
    // A flag is needed because an empty vector is also the result for a list without enabled
    // lines.
    bool bLinesRead = false;
    int nColumnOrdinal = 0;
    for (CQDSpreadSheetColumnInfoIterator column = pColumnList->Begin(); !column.IsEnd(); column.Next())
    {
        if (!Require(column.Get())->IsEnabled())
            continue;
        if (!bLinesRead)
        {
            lines = EnabledLineCells(pLineList);
            bLinesRead = true;
        }
        ++nColumnOrdinal;
        // The number picks the cell, the ordinal numbers the output: a given list of columns 3 and
        // 1 reads places 2 and 0 but writes them as 1 and 2.
        const int nIndex = column.Get()->GetNumber() - 1;
        int nCellOrdinal = 0;
        for (const auto& cells : lines)
        {
            if (nIndex < 0 || nIndex >= static_cast<int>(cells.size()))
                QD_THROW(EQDInvalidParamException, kModule, kFile);
            IQDSpreadSheetCellInfo* pCell = Require(cells[static_cast<size_t>(nIndex)]);
            // The ordinal rises only for an enabled cell, so with the second of three cells
            // disabled, the third is written as 2.
            if (pCell->IsEnabled())
                AppendCellRecord(output.Pending(), nColumnOrdinal, ++nCellOrdinal, pCell->GetValue(), pConverter);
        }
        output.Commit();
    }
    output.Finish();
    QD_WRAP_END(kModule, kFile)
}
