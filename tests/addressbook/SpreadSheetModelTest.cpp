// addressbook tests
// SpreadSheetModelTest: the grid operations of the spreadsheet model.
#include <gtest/gtest.h>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDCreatorInfoIF.h"
#include "QDSpreadSheet.h"
#include "QDSpreadSheetCellInfo.h"
#include "QDSpreadSheetFactory.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
// The lines' and the columns' numbers, in list order.
std::vector<int> LineNumbers(CQDSpreadSheet& sheet)
{
    std::vector<int> numbers;
    for (auto it = sheet.GetLineList()->Begin(); !it.IsEnd(); it.Next())
        numbers.push_back(it.Get()->GetNumber());
    return numbers;
}

std::vector<int> ColumnNumbers(CQDSpreadSheet& sheet)
{
    std::vector<int> numbers;
    for (auto it = sheet.GetColumnList()->Begin(); !it.IsEnd(); it.Next())
        numbers.push_back(it.Get()->GetNumber());
    return numbers;
}

// Gives 1 up to nCount, or nothing for a count below 1. Line and column numbers start at 1, so
// this is the numbering a grid must show after any change.
std::vector<int> Sequence(int nCount)
{
    std::vector<int> numbers;
    for (int i = 1; i <= nCount; ++i)
        numbers.push_back(i);
    return numbers;
}

// Every cell points to its own line and to the column at its position, and the numbers are the
// positions.
void ExpectConsistentGrid(CQDSpreadSheet& sheet)
{
    EXPECT_EQ(LineNumbers(sheet), Sequence(sheet.GetLineCount()));
    EXPECT_EQ(ColumnNumbers(sheet), Sequence(sheet.GetColumnCount()));
    for (auto line = sheet.GetLineList()->Begin(); !line.IsEnd(); line.Next())
    {
        // The column iterator below advances along with the cells, so a line with more cells than
        // columns would run it past its end. The assertion leaves this helper only; the calling
        // test goes on.
        ASSERT_EQ(line.Get()->GetCellList()->GetCount(), sheet.GetColumnCount());
        auto column = sheet.GetColumnList()->Begin();
        for (auto cell = line.Get()->GetCellList()->Begin(); !cell.IsEnd(); cell.Next(), column.Next())
        {
            // Compares the objects themselves, not their numbers, so a cell still tied to a
            // removed or moved column is noticed.
            EXPECT_EQ(cell.Get()->GetLine(), line.Get());
            EXPECT_EQ(cell.Get()->GetColumn(), column.Get());
        }
    }
}

// An empty name stands for nothing thrown, which lets a test expect success with a plain string
// comparison.
std::string Name(const TQDExceptionHolder& ex) { return ex ? TextOf(ex->GetName()) : std::string(); }

// The first column's texts, line by line.
std::vector<std::string> FirstColumn(CQDSpreadSheet& sheet)
{
    std::vector<std::string> texts;
    for (const auto& row : RowsOf(sheet))
        texts.push_back(row.empty() ? std::string() : row[0]);
    return texts;
}
} // namespace

TEST(SpreadSheetModelTest, CreateMakesAtLeastOneLineAndColumnOfNullCells)
{
    struct SCase
    {
        const char* szName;
        int nLines;
        int nColumns;
        int nWantLines;
        int nWantColumns;
    };
    // Each count is raised to 1 on its own: -3 lines and 2 columns give a 1x2 grid.
    const SCase cases[] = {{"zero", 0, 0, 1, 1}, {"negative lines", -3, 2, 1, 2}, {"three by four", 3, 4, 3, 4}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        // The larger grid and the property are there to be dropped, so the case shows that Create
        // starts afresh and does not resize what it finds.
        sheet.Create(7, 7);
        sheet.GetProperties()[CQDString("k")] = CQDString("v");
        sheet.Create(c.nLines, c.nColumns);
        EXPECT_EQ(sheet.GetLineCount(), c.nWantLines);
        EXPECT_EQ(sheet.GetColumnCount(), c.nWantColumns);
        EXPECT_TRUE(sheet.GetProperties().empty());
        ExpectConsistentGrid(sheet);
        for (const auto& row : RowsOf(sheet))
            for (const auto& cell : row)
                EXPECT_EQ(cell, kNullCell);
    }
}

TEST(SpreadSheetModelTest, InsertLinePlacesAndRenumbers)
{
    struct SCase
    {
        const char* szName;
        int nIndex;
        std::vector<std::string> want;
    };
    const SCase cases[] = {{"zero goes first", 0, {"", "a", "b", "c"}},
                           {"negative goes first", -5, {"", "a", "b", "c"}},
                           {"inside goes before", 2, {"a", "", "b", "c"}},
                           {"the count goes before the last", 3, {"a", "b", "", "c"}},
                           {"above the count appends", 99, {"a", "b", "c", ""}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        FillSheet(sheet, {{"a", "x"}, {"b", "y"}, {"c", "z"}});
        IQDSpreadSheetLineInfo* pLine = sheet.InsertLine(c.nIndex);
        ASSERT_NE(pLine, nullptr);
        // A new line's cells are null, which RowsOf shows as kNullCell. Setting an empty text here
        // lets the table above use "", and the second cell stays untouched for the null check
        // below.
        pLine->GetCellList()->GetAt(0)->SetValue(CQDString(""));
        EXPECT_EQ(FirstColumn(sheet), c.want);
        ExpectConsistentGrid(sheet);
        EXPECT_TRUE(pLine->GetCellList()->GetAt(1)->IsNull());
    }
}

TEST(SpreadSheetModelTest, RemoveLineTakesLineOneForAnOutOfRangeNumber)
{
    struct SCase
    {
        const char* szName;
        int nIndex;
        std::vector<std::string> want;
    };
    const SCase cases[] = {{"above the count", 99, {"b", "c"}},
                           {"zero", 0, {"b", "c"}},
                           {"the middle", 2, {"a", "c"}},
                           {"the last", 3, {"a", "b"}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        FillSheet(sheet, {{"a"}, {"b"}, {"c"}});
        sheet.RemoveLine(c.nIndex);
        EXPECT_EQ(FirstColumn(sheet), c.want);
        ExpectConsistentGrid(sheet);
    }
    CQDSpreadSheet empty;
    empty.RemoveLine(1);
    EXPECT_EQ(empty.GetLineCount(), 0);
}

TEST(SpreadSheetModelTest, InsertAndRemoveColumnKeepEveryLineInStep)
{
    struct SCase
    {
        const char* szName;
        bool bInsert;
        int nIndex;
        TRows want;
    };
    // Columns follow the line rules: 0 inserts first, 99 appends, and a removal outside the range
    // takes column 1. The change has to reach the cell list of every line, or cells and columns no
    // longer match by position.
    const SCase cases[] = {
        {"insert first", true, 0, {{kNullCell, "a", "b"}, {kNullCell, "c", "d"}}},
        {"insert between", true, 2, {{"a", kNullCell, "b"}, {"c", kNullCell, "d"}}},
        {"insert above the count appends", true, 99, {{"a", "b", kNullCell}, {"c", "d", kNullCell}}},
        {"remove the second", false, 2, {{"a"}, {"c"}}},
        {"remove above the count takes the first", false, 99, {{"b"}, {"d"}}},
        {"remove zero takes the first", false, 0, {{"b"}, {"d"}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        FillSheet(sheet, {{"a", "b"}, {"c", "d"}});
        if (c.bInsert)
            EXPECT_NE(sheet.InsertColumn(c.nIndex), nullptr);
        else
            sheet.RemoveColumn(c.nIndex);
        EXPECT_EQ(RowsOf(sheet), c.want);
        ExpectConsistentGrid(sheet);
    }
}

// Unlike RemoveLine on an empty sheet, this raises. The column count decides it: a sheet with one
// line but no columns fails the same way and keeps that line.
TEST(SpreadSheetModelTest, RemoveColumnOfASheetWithoutColumnsRaises)
{
    CQDSpreadSheet sheet;
    EXPECT_EQ(ThrownName([&] { sheet.RemoveColumn(1); }), "EQDInvalidParamException");
    sheet.AddLine();
    EXPECT_EQ(ThrownName([&] { sheet.RemoveColumn(1); }), "EQDInvalidParamException");
    EXPECT_EQ(sheet.GetLineCount(), 1);
}

TEST(SpreadSheetModelTest, CellAccessOutsideTheGridRaises)
{
    struct SCase
    {
        const char* szName;
        int nLine;
        int nColumn;
        const char* szWant;
    };
    const SCase cases[] = {{"line above the count", 5, 1, "EQDNullObjectException"},
                           {"line zero", 0, 1, "EQDNullObjectException"},
                           {"column zero", 1, 0, "EQDInvalidParamException"},
                           {"column above the count", 1, 3, "EQDInvalidParamException"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        sheet.Create(3, 2);
        EXPECT_EQ(ThrownName([&] { sheet.SetCellValue(c.nLine, c.nColumn, CQDString("x")); }), c.szWant);
        // Reading checks the position as strictly as writing; it does not return an empty text for
        // a cell that is not there.
        EXPECT_EQ(ThrownName([&] { sheet.GetCellValue(c.nLine, c.nColumn); }), c.szWant);
    }
}

TEST(SpreadSheetModelTest, AnEmptyValueIsNotNullUntilSetNull)
{
    CQDSpreadSheet sheet;
    sheet.Create(1, 1);
    // GetAt counts from 0 while the sheet's own calls count from 1, so this pointer and position
    // 1, 1 below mean the same cell.
    IQDSpreadSheetCellInfo* pCell = sheet.GetLineList()->GetAt(0)->GetCellList()->GetAt(0);
    EXPECT_TRUE(pCell->IsNull());
    sheet.SetCellValue(1, 1, CQDString(""));
    EXPECT_FALSE(pCell->IsNull());
    sheet.SetCellValue(1, 1, CQDString("text"));
    EXPECT_EQ(TextOf(sheet.GetCellValue(1, 1)), "text");
    pCell->SetNull();
    EXPECT_TRUE(pCell->IsNull());
    // A null cell reads as an empty text, so callers who need the difference must ask IsNull.
    EXPECT_EQ(TextOf(sheet.GetCellValue(1, 1)), "");
    EXPECT_EQ(pCell->GetPosition(), std::make_pair(1, 1));
}

TEST(SpreadSheetModelTest, FindLineComparesWithoutAsciiCaseInOneColumn)
{
    CQDSpreadSheet sheet;
    FillSheet(sheet, {{"name", "mail"}, {"Smith", "SMITH@EXAMPLE.COM"}, {"smith", "other"}});
    struct SCase
    {
        const char* szName;
        const char* szText;
        int nColumn;
        int nWant;
    };
    const SCase cases[] = {{"small letters find capitals", "smith@example.com", 2, 2},
                           {"column zero searches the first", "SMITH", 0, 2},
                           {"column above the count searches the first", "smith", 9, 2},
                           {"a text only in another column", "mail", 1, -1},
                           {"no such text", "jones", 1, -1}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(sheet.FindLine(c.szText, c.nColumn), c.nWant);
    }
}

// The first line of both sheets serves as the header and is matched by text, and the other's
// remaining lines are appended under the matching columns.
TEST(SpreadSheetModelTest, MergeMatchesColumnsByHeaderText)
{
    struct SCase
    {
        const char* szName;
        TRows mine;
        TRows other;
        bool bAddColumns;
        TRows want;
    };
    // In the first case zip and city are new and are added as city, zip whatever their order in
    // the other sheet; the line a gets null cells there, and b takes X and 1 from its own columns.
    // Unlike FindLine, the match respects letter case, so Name and name end up as two columns.
    const SCase cases[] = {
        {"new headers are appended in ascending order",
         {{"name"}, {"a"}},
         {{"zip", "name", "city"}, {"1", "b", "X"}},
         true,
         {{"name", "city", "zip"}, {"a", kNullCell, kNullCell}, {"b", "X", "1"}}},
        {"without adding, unknown headers are dropped",
         {{"name", "zip"}, {"a", "9"}},
         {{"city", "name"}, {"X", "b"}},
         false,
         {{"name", "zip"}, {"a", "9"}, {"b", kNullCell}}},
        {"headers differ by letter case",
         {{"Name"}},
         {{"name"}, {"b"}},
         true,
         {{"Name", "name"}, {kNullCell, "b"}}},
        {"a sheet without lines gets a header line",
         {},
         {{"name"}, {"b"}},
         true,
         {{"name"}, {"b"}}},
        {"an empty other sheet changes nothing", {{"name"}, {"a"}}, {}, true, {{"name"}, {"a"}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        CQDSpreadSheet other;
        FillSheet(sheet, c.mine);
        FillSheet(other, c.other);
        sheet.Merge(&other, c.bAddColumns);
        EXPECT_EQ(RowsOf(sheet), c.want);
        ExpectConsistentGrid(sheet);
    }
}

// A repeated header leaves no single column to match. It is refused in either sheet, and both
// grids compared here are as they were, so the check has to come before the first column or line
// is added.
TEST(SpreadSheetModelTest, MergeRefusesARepeatedHeaderBeforeChangingAnything)
{
    CQDSpreadSheet sheet;
    CQDSpreadSheet other;
    FillSheet(sheet, {{"name", "name"}, {"a", "b"}});
    FillSheet(other, {{"name"}, {"c"}});
    EXPECT_EQ(ThrownName([&] { sheet.Merge(&other, true); }), "EQDInvalidParamException");
    EXPECT_EQ(RowsOf(sheet), (TRows{{"name", "name"}, {"a", "b"}}));

    FillSheet(sheet, {{"name"}, {"a"}});
    // Here the repeated header exists only in the other sheet and would be new to this one; that
    // is enough to refuse the merge.
    FillSheet(other, {{"zip", "zip"}, {"1", "2"}});
    EXPECT_EQ(ThrownName([&] { sheet.Merge(&other, true); }), "EQDInvalidParamException");
    EXPECT_EQ(RowsOf(sheet), (TRows{{"name"}, {"a"}}));
}

TEST(SpreadSheetModelTest, AppendLinesCopiesTextsFlagsAndLabels)
{
    CQDSpreadSheet sheet;
    CQDSpreadSheet other;
    FillSheet(sheet, {{"a"}});
    FillSheet(other, {{"b", "c"}, {"d", "e"}});
    // One flag or label is changed per kind of part, so that each copy can be told from a default
    // value.
    other.GetLineList()->GetAt(1)->SetEnabled(false);
    other.GetLineList()->GetAt(1)->SetLabel(CQDString("second"));
    other.GetColumnList()->GetAt(1)->SetEnabled(false);
    other.GetColumnList()->GetAt(1)->SetLabel(CQDString("C2"));
    other.GetLineList()->GetAt(0)->GetCellList()->GetAt(0)->SetEnabled(false);

    sheet.AppendLines(&other);
    // The sheet grows from one column to two to hold the wider lines, and its own line gets a null
    // cell in the new one.
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a", kNullCell}, {"b", "c"}, {"d", "e"}}));
    ExpectConsistentGrid(sheet);
    // The other sheet's second line is third here, behind the sheet's own one.
    EXPECT_FALSE(sheet.GetLineList()->GetAt(2)->IsEnabled());
    EXPECT_EQ(TextOf(sheet.GetLineList()->GetAt(2)->GetLabel()), "second");
    // Column 2 did not exist here before, so it takes the flag and the label of the other's column
    // 2.
    EXPECT_FALSE(sheet.GetColumnList()->GetAt(1)->IsEnabled());
    EXPECT_EQ(TextOf(sheet.GetColumnList()->GetAt(1)->GetLabel()), "C2");
    EXPECT_FALSE(sheet.GetLineList()->GetAt(1)->GetCellList()->GetAt(0)->IsEnabled());
    // The disabled cell was in the other's first line, so the same place in the next line must
    // remain enabled.
    EXPECT_TRUE(sheet.GetLineList()->GetAt(2)->GetCellList()->GetAt(0)->IsEnabled());
}

TEST(SpreadSheetModelTest, AppendLinesLeavesTheSurplusCellsOfAWiderSheetNull)
{
    CQDSpreadSheet sheet;
    CQDSpreadSheet other;
    FillSheet(sheet, {{"a", "b", "c"}});
    FillSheet(other, {{"d"}, {""}});
    sheet.AppendLines(&other);
    // An empty text is copied as a text, while the cells beyond the other's single column remain
    // null.
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a", "b", "c"}, {"d", kNullCell, kNullCell}, {"", kNullCell, kNullCell}}));
    ExpectConsistentGrid(sheet);
}

TEST(SpreadSheetModelTest, AppendColumnsFillsTheNewColumnsLineByLine)
{
    CQDSpreadSheet sheet;
    CQDSpreadSheet other;
    FillSheet(sheet, {{"a", "b", "c"}, {"d", "e", "f"}});
    FillSheet(other, {{"1", "2"}, {"3", "4"}});
    sheet.AppendColumns(&other);
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a", "b", "c", "1", "2"}, {"d", "e", "f", "3", "4"}}));
    ExpectConsistentGrid(sheet);

    // A line of the other that this sheet lacks ends the copy; the columns stay.
    CQDSpreadSheet shorter;
    FillSheet(shorter, {{"a"}});
    EXPECT_EQ(ThrownName([&] { shorter.AppendColumns(&other); }), "EQDNullObjectException");
    EXPECT_EQ(RowsOf(shorter), (TRows{{"a", "1", "2"}}));
}

TEST(SpreadSheetModelTest, JoinAppendsBelowOrBesideAndAppendingItselfEnds)
{
    CQDSpreadSheet sheet;
    CQDSpreadSheet other;
    FillSheet(sheet, {{"a"}, {"b"}});
    FillSheet(other, {{"c"}, {"d"}});
    sheet.Join(&other, true);
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a"}, {"b"}, {"c"}, {"d"}}));
    sheet.Join(&other, false);
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a", "c"}, {"b", "d"}, {"c", kNullCell}, {"d", kNullCell}}));
    ExpectConsistentGrid(sheet);

    FillSheet(other, {{"x", "y"}});
    // The source grows while it is being copied, so the copy must end at the size it had at the
    // start: one line becomes two, then two columns become four.
    other.Join(&other, true);
    EXPECT_EQ(RowsOf(other), (TRows{{"x", "y"}, {"x", "y"}}));
    other.Join(&other, false);
    EXPECT_EQ(RowsOf(other), (TRows{{"x", "y", "x", "y"}, {"x", "y", "x", "y"}}));
}

TEST(SpreadSheetModelTest, ClearKeepsTheCreatorRecordAndTheFactory)
{
    CQDSpreadSheet sheet;
    // The load is what gives the sheet a creator record; Clear empties grid and properties and
    // leaves that record in place.
    LoadCsv(sheet, "a,b\r\n");
    ASSERT_NE(sheet.GetCreatorInfo(), nullptr);
    sheet.GetProperties()[CQDString("k")] = CQDString("v");
    sheet.Clear();
    EXPECT_EQ(sheet.GetLineCount(), 0);
    EXPECT_EQ(sheet.GetColumnCount(), 0);
    EXPECT_TRUE(sheet.GetProperties().empty());
    EXPECT_NE(sheet.GetCreatorInfo(), nullptr);
    EXPECT_EQ(sheet.GetFactory(), &CQDSpreadSheetFactory::GetDefault());
}

namespace
{
// A factory whose cells it counts, as a derived sheet's own factory would make its own cells.
class CCountingFactory : public CQDSpreadSheetFactory
{
public:
    // Counts the call and leaves the making to the base class, so the sheet works with ordinary
    // cells.
    IQDSpreadSheetCellInfo* CreateCellInfo() override
    {
        ++m_nCells;
        return CQDSpreadSheetFactory::CreateCellInfo();
    }
    int m_nCells = 0;
};
} // namespace

TEST(SpreadSheetModelTest, TheSheetsFactoryMakesItsPartsAndKeepsThoseOfOlderLines)
{
    CCountingFactory factory;
    CQDSpreadSheet sheet(&factory);
    sheet.Create(2, 3);
    // Two lines of three columns take six cells.
    EXPECT_EQ(factory.m_nCells, 6);

    CCountingFactory later;
    // A null factory is ignored and the present one stays; the constructor, as shown at the end of
    // this test, does accept null.
    sheet.SetFactory(nullptr);
    EXPECT_EQ(sheet.GetFactory(), &factory);
    sheet.SetFactory(&later);
    sheet.AddColumn();
    // The two lines made before take their new cells from the factory their cell lists have.
    EXPECT_EQ(factory.m_nCells, 8);
    sheet.AddLine();
    // The sheet has four columns by now, so one new line takes four cells, all from the later
    // factory.
    EXPECT_EQ(later.m_nCells, 4);

    // A sheet built without a factory can exist, but adding a line or loading into it raises.
    CQDSpreadSheet orphan(nullptr);
    EXPECT_EQ(ThrownName([&] { orphan.AddLine(); }), "EQDNullObjectException");
    EXPECT_EQ(ThrownName([&] { LoadCsv(orphan, "a\r\n"); }), "EQDNullObjectException");
}

TEST(SpreadSheetModelTest, AnUnknownFormatKeepsTheGridAndLeavesNoCreatorRecord)
{
    for (const char* szFormat : {"Xls", "csv", ""})
    {
        SCOPED_TRACE(szFormat);
        CQDSpreadSheet sheet;
        LoadCsv(sheet, "a,b\r\n");
        auto stream = MemoryStreamOf("c\r\n");
        // The last argument asks for the stream to be closed, which must happen on the error path
        // too.
        TQDExceptionHolder ex = CatchFamily([&] { sheet.Load(stream.get(), CQDString(szFormat), nullptr, true); });
        ASSERT_TRUE(ex);
        EXPECT_EQ(TextOf(ex->GetMessage()),
                  std::string("EQDFileFormatNotSupportException: type=") + szFormat + ", error=Not supported format.");
        EXPECT_EQ(RowsOf(sheet), (TRows{{"a", "b"}}));
        // The record from the CSV load is gone although the grid was kept: the old record is given
        // up before the format name is found to be unknown.
        EXPECT_EQ(sheet.GetCreatorInfo(), nullptr);
        EXPECT_FALSE(stream->IsOpen());
        // CSV can be written without a creator record, so the sheet is still usable after the
        // failed load.
        EXPECT_EQ(Name(CatchFamily([&] { SaveCsv(sheet); })), "");
        CQDMemoryStream out;
        EXPECT_EQ(Name(CatchFamily([&] { sheet.Save(&out, CQDString(szFormat), nullptr, nullptr, nullptr, true); })),
                  "EQDFileFormatNotSupportException");
    }
}

namespace
{
// Hands out what it holds on the first read and fails on the next.
class CFailingStream : public CQDMemoryStream
{
public:
    // The base class does the reading, so the first call returns real data; a reader that asks
    // again meets the exception in the middle of its work.
    int Read(void* pBuffer, int nLength) override
    {
        if (m_bRead)
            QD_THROW_ARGS(EQDIOException, "QDStd", "CFailingStream", "Memory", 5);
        m_bRead = true;
        return CQDMemoryStream::Read(pBuffer, nLength);
    }

private:
    bool m_bRead = false;
};
} // namespace

TEST(SpreadSheetModelTest, LoadReplacesTheCreatorRecordAndHandlesTheStream)
{
    CQDSpreadSheet sheet;
    LoadCsv(sheet, "a\r\n");
    IQDCreatorInfo* pFirst = sheet.GetCreatorInfo();
    ASSERT_NE(pFirst, nullptr);
    // The name marks this record. After the next load an empty name shows that a new record has
    // taken its place.
    pFirst->SetName(CQDString("first"));

    // An open stream is rewound and, without close, stays open.
    auto stream = MemoryStreamOf("x,y\r\n");
    stream->Open(QD_STREAM_MODE_READ);
    char skipped[2];
    // Moves the position past "x,", so without a rewind the load would find just the y.
    ASSERT_EQ(stream->Read(skipped, 2), 2);
    sheet.Load(stream.get(), CQDString("CSV"), nullptr, false);
    EXPECT_TRUE(stream->IsOpen());
    EXPECT_EQ(RowsOf(sheet), (TRows{{"x", "y"}}));
    ASSERT_NE(sheet.GetCreatorInfo(), nullptr);
    EXPECT_EQ(TextOf(sheet.GetCreatorInfo()->GetName()), "");
    EXPECT_EQ(TextOf(sheet.GetCreatorInfo()->GetText()), "");

    // A read that fails on the way leaves an empty grid behind the new record, and the stream closed.
    CFailingStream failing;
    failing.Open(QD_STREAM_MODE_WRITE);
    // The six bytes hold one full record and the start of a second, so the reader has data in hand
    // when the next read fails.
    failing.Write("p,q\r\nr", 6);
    failing.Close();
    EXPECT_EQ(ThrownName([&] { sheet.Load(&failing, CQDString("CSV"), nullptr, true); }), "EQDIOException");
    // The p and q already read must not stay behind as half a sheet.
    EXPECT_EQ(sheet.GetLineCount(), 0);
    EXPECT_EQ(sheet.GetColumnCount(), 0);
    EXPECT_NE(sheet.GetCreatorInfo(), nullptr);
    EXPECT_FALSE(failing.IsOpen());
}
