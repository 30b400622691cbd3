// addressbook tests
// ReverseSylkSpreadSheetTest: SYLK with lines and columns exchanged, against the plain layout.
#include <gtest/gtest.h>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDReverseSylkSpreadSheetReader.h"
#include "support/ReverseSylkFactory.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
// Runs the SYLK format through a factory whose reader and writer exchange the axes, so Y carries
// the sheet's column and X its line. The tests compare the exact bytes written, then feed one
// layout's bytes to the other's reader and expect the transposed grid, and last check that the
// position bounds follow the sheet's axes and not the letters. The constant holds the ID and
// creator records that Fill's settings lead to.
constexpr const char* kHead = "ID\r\nP;P\"KAVRO-SYLK:FileInfo:Common-Address:1.1\"\r\n";

// Takes the width from the first row, so no row may be longer than that one. No rows give no rows;
// a 3x2 input gives 2x3, with rows[2][1] landing in out[1][2].
TRows Transposed(const TRows& rows)
{
    TRows out(rows.empty() ? 0 : rows[0].size(), std::vector<std::string>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            out[j][i] = rows[i][j];
    return out;
}

// A sheet of the rows with a creator record, on the given factory.
void Fill(CCreatorSheet& sheet, const TRows& rows)
{
    FillSheet(sheet, rows);
    sheet.SetSylkCreator("Common-Address", "1.1");
}
} // namespace

TEST(ReverseSylkSpreadSheetTest, WritesColumnsAsRows)
{
    CReverseSylkFactory factory;
    CCreatorSheet sheet(&factory);
    Fill(sheet, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    EXPECT_EQ(SaveFormat(sheet, "SYLK"), std::string(kHead) +
                                             "B;Y2;X3\r\n"
                                             "C;Y1;X1;K\"a\"\r\nC;Y1;X2;K\"c\"\r\nC;Y1;X3;K\"e\"\r\n"
                                             "C;Y2;X1;K\"b\"\r\nC;Y2;X2;K\"d\"\r\nC;Y2;X3;K\"f\"\r\n"
                                             "E\r\n");

    // A disabled column writes nothing and the next takes its Y; disabled lines and cells close up.
    Fill(sheet, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    // What stays is b and h in column 2 and i in column 3, as c is the disabled cell. The bounds
    // still count the disabled parts and remain Y3;X3.
    sheet.GetColumnList()->FindByNumber(1)->SetEnabled(false);
    sheet.GetLineList()->FindByNumber(2)->SetEnabled(false);
    sheet.GetLineList()->FindByNumber(1)->GetCellList()->GetAt(2)->SetEnabled(false);
    EXPECT_EQ(SaveFormat(sheet, "SYLK"), std::string(kHead) + "B;Y3;X3\r\nC;Y1;X1;K\"b\"\r\nC;Y1;X2;K\"h\"\r\nC;Y2;X1;K\"i\"\r\nE\r\n");

    // A given column list chooses the sheet's columns by their numbers, in its order.
    sheet.GetColumnList()->FindByNumber(1)->SetEnabled(true);
    CQDSpreadSheetColumnInfoList columns(false);
    columns.Add(sheet.GetColumnList()->FindByNumber(3));
    columns.Add(sheet.GetColumnList()->FindByNumber(1));
    EXPECT_EQ(SaveFormat(sheet, "SYLK", nullptr, nullptr, &columns),
              std::string(kHead) + "B;Y2;X3\r\nC;Y1;X1;K\"i\"\r\nC;Y2;X1;K\"a\"\r\nC;Y2;X2;K\"g\"\r\nE\r\n");
}

TEST(ReverseSylkSpreadSheetTest, EachLayoutReadsTheOtherTransposed)
{
    const TRows rows = {{"a", "b"}, {"c", "d"}, {"e", "f;\r\n"}};
    // The CR LF in the last text comes back as a single LF, so the expected rows differ from the
    // written ones there.
    const TRows readBack = {{"a", "b"}, {"c", "d"}, {"e", "f;\n"}};
    CReverseSylkFactory reverseFactory;
    CCreatorSheet reverse(&reverseFactory);
    CCreatorSheet plain;

    Fill(reverse, rows);
    const std::string reverseBytes = SaveFormat(reverse, "SYLK");
    CQDSpreadSheet reverseBack(&reverseFactory);
    LoadFormat(reverseBack, reverseBytes, "SYLK");
    EXPECT_EQ(RowsOf(reverseBack), readBack);
    LoadFormat(plain, reverseBytes, "SYLK");
    EXPECT_EQ(RowsOf(plain), Transposed(readBack));

    Fill(plain, rows);
    // The plain writer puts lines in Y, which this reader takes as columns; the creator record has
    // no axes and arrives unchanged.
    LoadFormat(reverseBack, SaveFormat(plain, "SYLK"), "SYLK");
    EXPECT_EQ(RowsOf(reverseBack), Transposed(readBack));
    EXPECT_EQ(reverseBack.GetCreatorInfo()->GetProperties(),
              (TQDSpreadSheetPropertyMap{{CQDString("Common-Address"), CQDString("1.1")}}));
}

TEST(ReverseSylkSpreadSheetTest, TheBoundsHoldForTheSheetsLinesAndColumns)
{
    CReverseSylkFactory factory;
    CQDSpreadSheet sheet(&factory);
    // X is the sheet's line here: 2,000 lines are in bounds, 1,025 columns are not.
    LoadFormat(sheet, "ID\r\nC;Y1;X2000;K\"a\"\r\nE\r\n", "SYLK");
    EXPECT_EQ(sheet.GetLineCount(), 2000);
    EXPECT_EQ(sheet.GetColumnCount(), 1);
    TQDExceptionHolder ex = CatchFamily([&] { LoadFormat(sheet, "ID\r\nC;Y1025;X1;K\"a\"\r\nE\r\n", "SYLK"); });
    ASSERT_TRUE(ex);
    EXPECT_EQ(TextOf(ex->GetMessage()),
              "EQDFileFormatNotSupportException: type=SYLK, error=FTD error (cell position out of range). [line=2, column=0]");
    // The failed load also drops the 2,000 lines of the load before it.
    EXPECT_EQ(sheet.GetLineCount(), 0);
}
