// addressbook - address-book exchange
// QDSpreadSheet: the standard spreadsheet's grid operations, loads and saves.
#include "QDSpreadSheet.h"

#include <algorithm>
#include <map>

#include "QDCreatorInfoIF.h"
#include "QDException.h"
#include "QDSpreadSheetFactory.h"
#include "QDSpreadSheetReader.h"
#include "QDSpreadSheetRelease.h"
#include "QDSpreadSheetWriter.h"
#include "QDStream.h"

namespace
{
// Keeps a grid whose lines hold one cell for each column, in column order, with lines and columns
// numbered from 1. Inserting or removing a line or column changes the lists in step and then
// renumbers from the changed place. Create, Join, Merge and the append methods build on those
// insertions, and lookups rely on a cell's place being its column number less one. Load and Save
// prepare the stream and leave the format to a reader or writer made by the sheet's factory.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSpreadSheet";

#define QD_SHEET_THROW(Class) QD_THROW(Class, kModule, kFile)

// The 0-based place of an insertion at a 1-based index: above the count appends, below 1 goes first.
int InsertPosition(int nIndex, int nCount) { return nIndex > nCount ? nCount : std::max(nIndex, 1) - 1; }

// The 0-based place of a removal at a 1-based index: outside 1 to the count it is the first.
int RemovePosition(int nIndex, int nCount) { return nIndex > nCount || nIndex < 1 ? 0 : nIndex - 1; }

template <class T>
T* Require(T* pObject)
{
    if (pObject == nullptr)
        QD_SHEET_THROW(EQDNullObjectException);
    return pObject;
}

// Opens the stream in the mode, or rewinds it when it is open, runs the work, and closes the
// stream when bClose is set, also when the work fails.
template <class TWork>
void RunOnStream(IQDStream* pStream, int nMode, bool bClose, TWork work)
{
    Require(pStream);
    try
    {
        // A stream that is already open keeps the mode it was opened in; nMode counts only for one
        // opened here.
        if (pStream->IsOpen())
            pStream->Seek(0);
        else
            pStream->Open(nMode);
        work();
    }
    catch (...)
    {
        if (bClose)
            pStream->Close();
        throw;
    }
    // Stands outside the try block, so that a failure of this Close does not lead to a second
    // Close in the handler.
    if (bClose)
        pStream->Close();
}

// The header texts of a first line mapped to the numbers of their columns; a text met twice
// raises EQDInvalidParamException.
std::map<CQDString, int> HeaderColumns(IQDSpreadSheetLineInfo* pHeader)
{
    std::map<CQDString, int> columns;
    CQDSpreadSheetCellInfoList* pCells = Require(pHeader)->GetCellList();
    for (CQDSpreadSheetCellInfoIterator it = pCells->Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetCellInfo* pCell = Require(it.Get());
        // A repeated header would leave Merge without a single column to map it to.
        if (!columns.emplace(pCell->GetValue(), Require(pCell->GetColumn())->GetNumber()).second)
            QD_SHEET_THROW(EQDInvalidParamException);
    }
    return columns;
}

// A line's cell iterator at the 0-based position (at the end when the line is shorter).
CQDSpreadSheetCellInfoIterator CellIteratorAt(IQDSpreadSheetLineInfo* pLine, int nIndex)
{
    CQDSpreadSheetCellInfoIterator it = pLine->GetCellList()->Begin();
    for (int i = 0; i < nIndex && !it.IsEnd(); ++i)
        it.Next();
    return it;
}

// The copy of AppendLines and AppendColumns: the target cell takes the source's text and flag,
// its column the flag and label of the source's column.
void CopyCell(IQDSpreadSheetCellInfo* pTarget, IQDSpreadSheetCellInfo* pSource)
{
    IQDSpreadSheetColumnInfo* pTargetColumn = Require(Require(pTarget)->GetColumn());
    IQDSpreadSheetColumnInfo* pSourceColumn = Require(Require(pSource)->GetColumn());
    // Runs for each copied cell, so after AppendLines the source's flags and labels have replaced
    // those of the columns already here; a source without lines carries none over.
    pTargetColumn->SetEnabled(pSourceColumn->IsEnabled());
    pTargetColumn->SetLabel(pSourceColumn->GetLabel());
    pTarget->SetValue(pSource->GetValue());
    pTarget->SetEnabled(pSource->IsEnabled());
}

// Calls visit for each of the first nCount lines of the list (a sheet that appends to itself
// visits the lines it had).
template <class TVisit>
void ForEachLine(CQDSpreadSheetLineInfoList* pLines, int nCount, TVisit visit)
{
    int nVisited = 0;
    // The count is taken before the first visit: a sheet of 3 lines appended to itself visits 3
    // and ends with 6, where an unbounded walk would keep meeting the lines it adds.
    for (CQDSpreadSheetLineInfoIterator it = pLines->Begin(); !it.IsEnd() && nVisited < nCount; it.Next(), ++nVisited)
        visit(Require(it.Get()));
}
} // namespace

CQDSpreadSheet::CQDSpreadSheet() : CQDSpreadSheet(&CQDSpreadSheetFactory::GetDefault()) {}

CQDSpreadSheet::CQDSpreadSheet(IQDSpreadSheetFactory* pFactory)
    : m_pCreatorInfo(nullptr), m_LineList(true), m_ColumnList(true), m_pFactory(pFactory)
{
    // Each list has its own factory setting, so a change must reach the sheet and both lists, as
    // in SetFactory.
    m_LineList.SetFactory(pFactory);
    m_ColumnList.SetFactory(pFactory);
}

// The factory is not released here; whoever passes one in must keep it alive for as long as the
// sheet uses it.
CQDSpreadSheet::~CQDSpreadSheet() { ReleaseCreatorInfo(); }

void CQDSpreadSheet::ReleaseCreatorInfo()
{
    if (m_pCreatorInfo != nullptr)
        m_pCreatorInfo->Release();
    // Load releases the old record before it asks for a new one; if that fails, the null left here
    // keeps the destructor from releasing the old record twice.
    m_pCreatorInfo = nullptr;
}

IQDCreatorInfo* CQDSpreadSheet::GetCreatorInfo() { return m_pCreatorInfo; }

void CQDSpreadSheet::Create(int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    Clear();
    // Lines come first, while there are no columns, and so start without cells; each AddColumn
    // then puts one cell into every line. Create(3, 2) makes 3 bare lines and then 2 cells in
    // each, and Create(0, 0) still gives one line with one cell.
    for (int i = std::max(nLines, 1); i > 0; --i)
        AddLine();
    for (int i = std::max(nColumns, 1); i > 0; --i)
        AddColumn();
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::Load(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter, bool bClose)
{
    QD_WRAP_BEGIN
    RunOnStream(pStream, QD_STREAM_MODE_READ, bClose, [&] {
        // Checked before the old creator record is released, so a sheet without a factory keeps
        // that record when Load fails.
        Require(m_pFactory);
        ReleaseCreatorInfo();
        // The new record is in place before Read runs, so a reader can reach it through the sheet
        // it is given. The grid is not cleared here; what becomes of earlier lines is up to the
        // reader.
        m_pCreatorInfo = Require(m_pFactory->CreateCreatorInfo(strFormat));
        TQDReleasedPtr<IQDSpreadSheetReader> reader(Require(m_pFactory->CreateReader(strFormat)));
        reader->Read(pStream, this, pConverter);
    });
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::Save(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter,
                          CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns, bool bClose)
{
    QD_WRAP_BEGIN
    RunOnStream(pStream, QD_STREAM_MODE_WRITE, bClose, [&] {
        TQDReleasedPtr<IQDSpreadSheetWriter> writer(Require(Require(m_pFactory)->CreateWriter(strFormat)));
        writer->Write(pStream, this, pConverter, pLines, pColumns);
    });
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::Clear()
{
    QD_WRAP_BEGIN
    m_Properties.clear();
    // Lines go before columns because their cells point at the column objects. The creator record
    // and the factory stay as they are.
    m_LineList.RemoveAll();
    m_ColumnList.RemoveAll();
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::Join(IQDSpreadSheet* pOther, bool bBelow)
{
    QD_WRAP_BEGIN
    if (bBelow)
        AppendLines(pOther);
    else
        AppendColumns(pOther);
    // Numbers both lists again from their first element, whichever way the other sheet was joined.
    m_LineList.RenumberFrom(0);
    m_ColumnList.RenumberFrom(0);
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::Merge(IQDSpreadSheet* pOther, bool bAddColumns)
{
    QD_WRAP_BEGIN
    Require(pOther);
    // Without lines or columns the other sheet has no headers to match, so this sheet is left
    // untouched, without even the header line added below.
    if (pOther->GetLineCount() == 0 || pOther->GetColumnCount() == 0)
        return;
    if (m_LineList.GetCount() == 0 && AddLine() == nullptr)
        QD_SHEET_THROW(EQDMemoryAllocException);
    const std::map<CQDString, int> ownHeaders = HeaderColumns(m_LineList.GetAt(0));
    const std::map<CQDString, int> otherHeaders = HeaderColumns(pOther->GetLineList()->GetAt(0));

    // The other's column number -> this sheet's, or -1 where the header goes nowhere. The map
    // walks the headers in ascending order, so new columns are appended in that order.
    std::map<int, int> targets;
    for (const auto& [strHeader, nOtherColumn] : otherHeaders)
    {
        // With own headers Name and City and other headers City and Mail, City maps to 2; Mail
        // maps to a new column 3 when bAddColumns is set and to -1 otherwise.
        int nTarget = -1;
        const auto found = ownHeaders.find(strHeader);
        if (found != ownHeaders.end())
        {
            nTarget = found->second;
        }
        else if (bAddColumns)
        {
            IQDSpreadSheetColumnInfo* pColumn = AddColumn();
            if (pColumn == nullptr)
                QD_SHEET_THROW(EQDMemoryAllocException);
            // New columns are appended at the end, so the numbers already held in ownHeaders and
            // targets stay valid.
            nTarget = pColumn->GetNumber();
            SetCellValue(1, nTarget, strHeader);
        }
        targets[nOtherColumn] = nTarget;
    }

    ForEachLine(pOther->GetLineList(), pOther->GetLineCount(), [&](IQDSpreadSheetLineInfo* pSource) {
        if (pSource->GetNumber() == 1)
            return;
        // Lines are not matched with existing ones: each source line after the header becomes a
        // new line, even when none of its columns has a target.
        IQDSpreadSheetLineInfo* pTarget = AddLine();
        if (pTarget == nullptr)
            QD_SHEET_THROW(EQDMemoryAllocException);
        CQDSpreadSheetCellInfoList* pCells = pSource->GetCellList();
        for (CQDSpreadSheetCellInfoIterator it = pCells->Begin(); !it.IsEnd(); it.Next())
        {
            IQDSpreadSheetCellInfo* pCell = Require(it.Get());
            const auto target = targets.find(Require(pCell->GetColumn())->GetNumber());
            // The map holds numbers from 1 and CellAt takes a place from 0, hence the subtraction.
            // Only the text is taken over, not the flags and labels that CopyCell also carries.
            if (target != targets.end() && target->second != -1)
                CellAt(pTarget, target->second - 1)->SetValue(pCell->GetValue());
        }
    });
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetCellInfo* CQDSpreadSheet::CellAt(IQDSpreadSheetLineInfo* pLine, int nIndex)
{
    return Require(Require(pLine)->GetCellList()->GetAt(nIndex));
}

// The line is looked up by its number and the cell by its place, so column 3 is place 2; this
// holds only while each line has its cells in column order.
IQDSpreadSheetCellInfo* CQDSpreadSheet::FindCell(int nLine, int nColumn)
{
    return CellAt(Require(m_LineList.FindByNumber(nLine)), nColumn - 1);
}

// The result refers to the cell's own text: writing to it changes the cell, and it must not be
// used after the cell is removed.
CQDString& CQDSpreadSheet::GetCellValue(int nLine, int nColumn)
{
    QD_WRAP_BEGIN
    return FindCell(nLine, nColumn)->GetValue();
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::SetCellValue(int nLine, int nColumn, const CQDString& strValue)
{
    QD_WRAP_BEGIN
    FindCell(nLine, nColumn)->SetValue(strValue);
    QD_WRAP_END(kModule, kFile)
}

int CQDSpreadSheet::GetLineCount() { return m_LineList.GetCount(); }

CQDSpreadSheetLineInfoList* CQDSpreadSheet::GetLineList() { return &m_LineList; }

// One above the count makes InsertPosition append: with 3 lines, index 4 becomes place 3.
IQDSpreadSheetLineInfo* CQDSpreadSheet::AddLine()
{
    QD_WRAP_BEGIN
    return InsertLine(GetLineCount() + 1);
    QD_WRAP_END(kModule, kFile)
}

// Expects a line without cells and walks the column list, so that the cells come out in column
// order, each tied to its line and column.
void CQDSpreadSheet::FillLine(IQDSpreadSheetLineInfo* pLine)
{
    CQDSpreadSheetCellInfoList* pCells = pLine->GetCellList();
    for (CQDSpreadSheetColumnInfoIterator it = m_ColumnList.Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetCellInfo* pCell = pCells->AddNew();
        pCell->SetLine(pLine);
        pCell->SetColumn(it.Get());
    }
}

IQDSpreadSheetLineInfo* CQDSpreadSheet::InsertLine(int nIndex)
{
    QD_WRAP_BEGIN
    const int nPosition = InsertPosition(nIndex, m_LineList.GetCount());
    IQDSpreadSheetLineInfo* pLine = m_LineList.InsertNewAt(nPosition);
    try
    {
        FillLine(pLine);
    }
    catch (...)
    {
        // A line without its cells would break the grid.
        m_LineList.RemoveAt(nPosition);
        throw;
    }
    // Lines before the insertion keep their numbers, so numbering starts at the new line.
    m_LineList.RenumberFrom(nPosition);
    return pLine;
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::RemoveLine(int nIndex)
{
    QD_WRAP_BEGIN
    const int nCount = m_LineList.GetCount();
    if (nCount == 0)
        return;
    const int nPosition = RemovePosition(nIndex, nCount);
    m_LineList.RemoveAt(nPosition);
    // The place now belongs to the line that followed the removed one, the first whose number has
    // changed.
    m_LineList.RenumberFrom(nPosition);
    QD_WRAP_END(kModule, kFile)
}

int CQDSpreadSheet::GetColumnCount() { return m_ColumnList.GetCount(); }

CQDSpreadSheetColumnInfoList* CQDSpreadSheet::GetColumnList() { return &m_ColumnList; }

IQDSpreadSheetColumnInfo* CQDSpreadSheet::AddColumn()
{
    QD_WRAP_BEGIN
    return InsertColumn(GetColumnCount() + 1);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetColumnInfo* CQDSpreadSheet::InsertColumn(int nIndex)
{
    QD_WRAP_BEGIN
    const int nPosition = InsertPosition(nIndex, m_ColumnList.GetCount());
    IQDSpreadSheetColumnInfo* pColumn = m_ColumnList.InsertNewAt(nPosition);
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        IQDSpreadSheetLineInfo* pLine = Require(it.Get());
        // The cell takes the same place in its line as the column has in the column list;
        // otherwise lookups by column number would return a neighbour's cell.
        IQDSpreadSheetCellInfo* pCell = pLine->GetCellList()->InsertNewAt(nPosition);
        pCell->SetLine(pLine);
        pCell->SetColumn(pColumn);
    }
    m_ColumnList.RenumberFrom(nPosition);
    return pColumn;
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::RemoveColumn(int nIndex)
{
    QD_WRAP_BEGIN
    const int nPosition = RemovePosition(nIndex, m_ColumnList.GetCount());
    // The cells are removed before their column, so that none is left pointing at a column already
    // gone.
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
        Require(it.Get())->GetCellList()->RemoveAt(nPosition);
    m_ColumnList.RemoveAt(nPosition);
    m_ColumnList.RenumberFrom(nPosition);
    QD_WRAP_END(kModule, kFile)
}

TQDSpreadSheetPropertyMap& CQDSpreadSheet::GetProperties() { return m_Properties; }

IQDSpreadSheetFactory* CQDSpreadSheet::GetFactory() { return m_pFactory; }

void CQDSpreadSheet::SetFactory(IQDSpreadSheetFactory* pFactory)
{
    // Null is ignored, so the sheet and its lists keep the factory they had.
    if (pFactory == nullptr)
        return;
    m_pFactory = pFactory;
    m_LineList.SetFactory(pFactory);
    m_ColumnList.SetFactory(pFactory);
}

int CQDSpreadSheet::FindLine(const char* szText, int nColumn)
{
    QD_WRAP_BEGIN
    const int nColumns = m_ColumnList.GetCount();
    // A column out of range searches the first one: with 4 columns, both 0 and 7 become place 0.
    const int nIndex = nColumn > nColumns || nColumn < 1 ? 0 : nColumn - 1;
    for (CQDSpreadSheetLineInfoIterator it = m_LineList.Begin(); !it.IsEnd(); it.Next())
    {
        // The first match in list order wins, ignoring case; the header line and disabled lines
        // are searched as well.
        if (CellAt(it.Get(), nIndex)->GetValue().CompareNoCase(szText) == 0)
            return it.Get()->GetNumber();
    }
    return -1;
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::AppendLines(IQDSpreadSheet* pOther)
{
    QD_WRAP_BEGIN
    Require(pOther);
    // Columns are added before any line, so that each AddLine below makes its full set of cells. A
    // sheet of 2 columns taking one of 4 gains 2; a wider sheet keeps its extra columns, whose new
    // cells get no copy.
    while (GetColumnCount() < pOther->GetColumnCount())
        AddColumn();
    ForEachLine(pOther->GetLineList(), pOther->GetLineCount(), [&](IQDSpreadSheetLineInfo* pSource) {
        IQDSpreadSheetLineInfo* pTarget = Require(AddLine());
        pTarget->SetEnabled(pSource->IsEnabled());
        pTarget->SetLabel(pSource->GetLabel());
        CQDSpreadSheetCellInfoIterator source = pSource->GetCellList()->Begin();
        // Past the end of a shorter source line the new cells stay null.
        for (CQDSpreadSheetCellInfoIterator target = pTarget->GetCellList()->Begin(); !target.IsEnd() && !source.IsEnd();
             target.Next(), source.Next())
            CopyCell(target.Get(), source.Get());
    });
    QD_WRAP_END(kModule, kFile)
}

void CQDSpreadSheet::AppendColumns(IQDSpreadSheet* pOther)
{
    QD_WRAP_BEGIN
    Require(pOther);
    // Both counts are read before any column is added: the first is the place of the first new
    // cell, and the second would keep growing in the loop if a sheet were appended to itself. With
    // 3 columns here and 2 there, the copies go to places 3 and 4.
    const int nEarlier = GetColumnCount();
    const int nAdded = pOther->GetColumnCount();
    for (int i = 0; i < nAdded; ++i)
        AddColumn();
    ForEachLine(pOther->GetLineList(), pOther->GetLineCount(), [&](IQDSpreadSheetLineInfo* pSource) {
        // Lines are paired by number and none is added, so this sheet needs a line for every line
        // number of the other; a null lookup raises EQDNullObjectException.
        IQDSpreadSheetLineInfo* pTarget = Require(m_LineList.FindByNumber(pSource->GetNumber()));
        pTarget->SetEnabled(pSource->IsEnabled());
        pTarget->SetLabel(pSource->GetLabel());
        CQDSpreadSheetCellInfoIterator target = CellIteratorAt(pTarget, nEarlier);
        CQDSpreadSheetCellInfoIterator source = pSource->GetCellList()->Begin();
        for (int i = 0; i < nAdded; ++i, target.Next(), source.Next())
        {
            // A position outside either line, as the list's own lookup refuses it.
            if (target.IsEnd() || source.IsEnd())
                QD_SHEET_THROW(EQDInvalidParamException);
            CopyCell(target.Get(), source.Get());
        }
    });
    QD_WRAP_END(kModule, kFile)
}
