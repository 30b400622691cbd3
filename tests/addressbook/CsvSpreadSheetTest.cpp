// addressbook tests
// CsvSpreadSheetTest: CSV bytes into a sheet and back, the charset converter's place, the bounds.
#include <gtest/gtest.h>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDCsvSpreadSheetReader.h"
#include "QDFileStream.h"
#include "QDSpreadSheet.h"
#include "support/SpreadSheetTestSupport.h"

// Moves CSV bytes into sheets and back and compares the cells or the bytes with tables of expected
// values. LoadCsv and SaveCsv work on bytes in memory, while one test goes through real files.
// RowsOf turns a sheet into rows of text in which kNullCell stands for a null cell, so null and
// empty stay distinct when reading. The later tests fix where the charset converter is applied and
// what remains of a sheet when the input exceeds the limits. Each table case builds its own sheet,
// so the order of cases does not matter.
TEST(CsvSpreadSheetTest, ReadsBytesIntoCells)
{
    struct SCase
    {
        const char* szName;
        std::string bytes;
        TRows want;
    };
    // Lines are padded with null cells to the widest one. A quotation mark is special only at the
    // start of a field. A trailing comma opens another cell only when a line end follows: "a,\r\n"
    // gives two cells, but "a," at the end of the data gives one. CR LF is one line end, while LF
    // CR is two and leaves a blank line with one empty cell.
    const SCase cases[] = {
        {"two lines, the short one null-padded", "a,b\r\nc\r\n", {{"a", "b"}, {"c", kNullCell}}},
        {"a quoted comma", "a,\"b,c\"\r\n", {{"a", "b,c"}}},
        {"doubled quotation marks", "\"x\"\"y\"\r\n", {{"x\"y"}}},
        {"a quotation mark inside a bare field", "a\"b,c\r\n", {{"a\"b", "c"}}},
        {"CR LF inside quotes", "\"l1\r\nl2\",z\r\n", {{"l1\r\nl2", "z"}}},
        {"a last line without end", "a,b\r\nc", {{"a", "b"}, {"c", kNullCell}}},
        {"a trailing comma at the end of the data", "a,", {{"a"}}},
        {"a trailing comma before a line end", "a,\r\n", {{"a", ""}}},
        {"a blank line", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
        {"a lone CR", "a\rb\r", {{"a"}, {"b"}}},
        {"LF CR is two ends", "a\n\rb\n", {{"a"}, {""}, {"b"}}},
        {"text after the closing quotation mark", "\"ab\"c,d\r\n", {{"abc", "d"}}},
        {"a quoted empty field", "\"\",x\r\n", {{"", "x"}}},
        {"the data ends inside quotes", "a,\"b\r\nc", {{"a", "b\r\nc"}}},
        {"the data ends on a closing quotation mark", "\"a\"", {{"a"}}},
        {"spaces are data", " a , b \r\n", {{" a ", " b "}}},
        {"UTF-8 bytes pass unchanged", "M\xC3\xBCller,\xE6\x97\xA5\r\n", {{"M\xC3\xBCller", "\xE6\x97\xA5"}}},
        {"no bytes", "", {}},
        {"a field longer than the first buffer", std::string(1000, 'x') + "\r\n", {{std::string(1000, 'x')}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        // The sheet starts as a filled-out grid, so a match also shows that loading replaced it.
        // With no bytes, none of the five lines may remain.
        sheet.Create(5, 5);
        LoadCsv(sheet, c.bytes);
        EXPECT_EQ(RowsOf(sheet), c.want);
    }
}

TEST(CsvSpreadSheetTest, WritesEveryCellWithTheQuotingItNeeds)
{
    struct SCase
    {
        const char* szName;
        TRows rows;
        std::string want;
    };
    // Quoting is triggered by a comma, a quotation mark, CR or LF, but not by spaces. Three cells
    // without text need two commas, so the first case writes ",," for each line.
    const SCase cases[] = {
        {"empty and null cells", {{"", kNullCell, ""}, {kNullCell, kNullCell, kNullCell}}, ",,\r\n,,\r\n"},
        {"a quotation mark is doubled and quoted", {{"say \"hi\""}}, "\"say \"\"hi\"\"\"\r\n"},
        {"a comma is quoted", {{"a,b", "c"}}, "\"a,b\",c\r\n"},
        {"line ends are quoted", {{"a\r\nb", "c\rd", "e\nf"}}, "\"a\r\nb\",\"c\rd\",\"e\nf\"\r\n"},
        {"spaces stay bare", {{"   ", " a "}}, "   , a \r\n"},
        {"UTF-8 bytes pass unchanged", {{"\xE6\x97\xA5"}}, "\xE6\x97\xA5\r\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        FillSheet(sheet, c.rows);
        // The writer does not tell null from empty, nor look at the enabled flags.
        for (size_t nLine = 0; nLine < c.rows.size(); ++nLine)
            for (size_t nColumn = 0; nColumn < c.rows[nLine].size(); ++nColumn)
                if (c.rows[nLine][nColumn] == kNullCell)
                    sheet.GetLineList()->GetAt(static_cast<int>(nLine))->GetCellList()->GetAt(static_cast<int>(nColumn))->SetNull();
        sheet.GetLineList()->GetAt(0)->SetEnabled(false);
        sheet.GetColumnList()->GetAt(0)->SetEnabled(false);
        EXPECT_EQ(SaveCsv(sheet), c.want);
        // Only the size is compared after reading back, because a null cell is written like an
        // empty one and returns as empty.
        CQDSpreadSheet back;
        LoadCsv(back, c.want);
        EXPECT_EQ(back.GetLineCount(), sheet.GetLineCount());
        EXPECT_EQ(back.GetColumnCount(), sheet.GetColumnCount());
    }
    // A sheet with a column but no lines writes nothing, not even a line end.
    CQDSpreadSheet noLines;
    noLines.AddColumn();
    EXPECT_EQ(SaveCsv(noLines), "");
    CQDSpreadSheet created;
    created.Create(2, 3);
    EXPECT_EQ(SaveCsv(created), ",,\r\n,,\r\n");
}

TEST(CsvSpreadSheetTest, TheConverterSeesNonEmptyTextsReadAndEveryTextWritten)
{
    CMarkingConverter converter;
    CQDSpreadSheet sheet;
    LoadCsv(sheet, "a,,\"b,c\"\r\n", &converter);
    // On reading, the quotation marks are removed before conversion, and the empty cell is left
    // unmarked. On writing, even the empty text is converted, and quoting comes last, so the
    // quotation marks enclose the converter's marks. The extra parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(RowsOf(sheet), (TRows{{"[a]", "", "[b,c]"}}));
    EXPECT_EQ(SaveCsv(sheet, &converter), "<[a]>,<>,\"<[b,c]>\"\r\n");
}

TEST(CsvSpreadSheetTest, ReadsAndWritesFileStreams)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("book.csv");
    CQDSpreadSheet sheet;
    FillSheet(sheet, {{"name", "mail"}, {"Smith, J", "j@example.com"}});
    CQDFileStream out;
    out.SetPath(path.c_str());
    sheet.Save(&out, CQDString("CSV"), nullptr, nullptr, nullptr, true);
    // The stream was given only a path. Save opens it and leaves it closed, so the file is
    // complete before it is loaded below.
    EXPECT_FALSE(out.IsOpen());

    CQDFileStream in;
    in.SetPath(path.c_str());
    CQDSpreadSheet back;
    back.Load(&in, CQDString("CSV"), nullptr, true);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(RowsOf(back), RowsOf(sheet));

    CQDFileStream missing;
    missing.SetPath(folder.Join("missing.csv").c_str());
    EXPECT_EQ(ThrownName([&] { back.Load(&missing, CQDString("CSV"), nullptr, true); }), "EQDOpenException");
}

TEST(CsvSpreadSheetTest, AGridPastTheBoundsEndsTheReadWithAnEmptySheet)
{
    struct SCase
    {
        const char* szName;
        std::string bytes;
    };
    std::string lines;
    for (int i = 0; i < 70000; ++i)
        lines += "a\r\n";
    // The second case is just one line past the limit. The third has no line end at all, so it is
    // the number of cells in a single line that stops it.
    const SCase cases[] = {
        {"70,000 lines", lines},
        {"65,536 lines", std::string(CQDCsvSpreadSheetReader::kMaxLines + 1, '\n')},
        {"2,000,000 commas", std::string(2000000, ',')},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        // Starting from a 2 by 2 grid shows that a failed load drops the old content as well as
        // the part already read. The creator info is still there afterwards.
        sheet.Create(2, 2);
        TQDExceptionHolder ex = CatchFamily([&] { LoadCsv(sheet, c.bytes); });
        // This must be an ASSERT, since the next line dereferences the holder.
        ASSERT_TRUE(ex);
        EXPECT_EQ(TextOf(ex->GetMessage()), "EQDFileFormatNotSupportException: type=CSV, error=Too many cells.");
        EXPECT_EQ(sheet.GetLineCount(), 0);
        EXPECT_EQ(sheet.GetColumnCount(), 0);
        EXPECT_NE(sheet.GetCreatorInfo(), nullptr);
    }
    // Exactly kMaxLines blank lines still load, so the limit itself is allowed.
    CQDSpreadSheet full;
    LoadCsv(full, std::string(CQDCsvSpreadSheetReader::kMaxLines, '\n'));
    EXPECT_EQ(full.GetLineCount(), CQDCsvSpreadSheetReader::kMaxLines);
}
