// addressbook tests
// SylkSpreadSheetTest: SYLK records into a sheet and back, the creator record, the errors and bounds.
#include <gtest/gtest.h>

#include <functional>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDFileStream.h"
#include "QDSylkSpreadSheetReader.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
constexpr const char* kCreatorRecord = "P;P\"KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1\"\r\n";

// A file of the records between ID and E.
std::string Sylk(const std::string& body) { return "ID;PWXL;N;E\r\n" + body + "E\r\n"; }

// What the writer gives for the sheet of the address-book kind above.
std::string Written(const std::string& bounds, const std::string& cells)
{
    return std::string("ID\r\n") + kCreatorRecord + bounds + cells + "E\r\n";
}

void LoadSylk(IQDSpreadSheet& sheet, const std::string& bytes, IQDCharsetConverter* pConverter = nullptr)
{
    LoadFormat(sheet, bytes, "SYLK", pConverter);
}
} // namespace

TEST(SylkSpreadSheetTest, FormatErrorsNameTheRecordAndTheByte)
{
    struct SCase
    {
        const char* szName;
        std::string bytes;
        std::string error;
    };
    // Lines count from 1 with ID as the first. For a wrong first record the column is its length
    // with the line end, 12 + 2 = 14; for a missing E it is the byte after the last one, so "C;Y1"
    // gives 5. Field and position errors report column 0.
    const SCase cases[] = {
        {"a first record of 12 bytes that is not ID", "C;Y1;X1;K\"a\"\r\nE\r\n", "RTD error (first record is not ID). [line=1, column=14]"},
        {"an empty first line", "\r\nID\r\nE\r\n", "RTD error (first record is not ID). [line=1, column=2]"},
        {"no bytes", "", "RTD error (E record not found). [line=1, column=1]"},
        {"the data ends after record 2", "ID\r\nC;Y1;X1;K\"a\"\r\n", "RTD error (E record not found). [line=3, column=1]"},
        {"an E record without line end", "ID\r\nE", "RTD error (E record not found). [line=2, column=2]"},
        {"the data ends inside a record", "ID\r\nC;Y1", "RTD error (E record not found). [line=2, column=5]"},
        {"data before the first field letter", Sylk("CY1\r\n"), "FTD error (field type not found). [line=2, column=0]"},
        {"a record ending in a single ;", Sylk("C;K\"a\"\r\nC;Y1;\r\n"), "FTD error (field type not found). [line=3, column=0]"},
        {"a ;; before the first field letter", Sylk("C;;\r\n"), "FTD error (field type not found). [line=2, column=0]"},
        {"fields of an ID record", "IDX\r\nE\r\n", "FTD error (field type not found). [line=1, column=0]"},
        {"a line past 65,535", Sylk("C;Y65536;X1;K\"a\"\r\n"), "FTD error (cell position out of range). [line=2, column=0]"},
        {"a column past 1,024", Sylk("C;Y1;X1025;K\"a\"\r\n"), "FTD error (cell position out of range). [line=2, column=0]"},
        {"a line number past 32 bits", Sylk("C;Y99999999999999999999;X1;K\"a\"\r\n"), "FTD error (cell position out of range). [line=2, column=0]"},
        {"a position carried from an F record", Sylk("F;X4294967297\r\nC;K\"a\"\r\n"), "FTD error (cell position out of range). [line=3, column=0]"},
        {"a grid past 1,000,000 cells", Sylk("C;Y1000;X1;K\"\"\r\nC;Y1;X1001;K\"\"\r\n"),
         "FTD error (cell position out of range). [line=3, column=0]"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        // A grid is there beforehand, so the zero counts below show that a failed load clears the
        // old contents.
        sheet.Create(3, 3);
        TQDExceptionHolder ex = CatchFamily([&] { LoadSylk(sheet, c.bytes); });
        ASSERT_TRUE(ex);
        EXPECT_EQ(TextOf(ex->GetMessage()), "EQDFileFormatNotSupportException: type=SYLK, error=" + c.error);
        EXPECT_EQ(TextOf(ex->GetModule()), "QDStd");
        EXPECT_EQ(TextOf(ex->GetFile()), "QDSylkSpreadSheetReader");
        EXPECT_EQ(sheet.GetLineCount(), 0);
        EXPECT_EQ(sheet.GetColumnCount(), 0);
    }
}

// Zero passes the reader's upper bounds and is met by the sheet's own checks, so the exceptions
// are those of cell access and carry no record position.
TEST(SylkSpreadSheetTest, ACellAtLineOrColumnZeroFailsInTheModel)
{
    CQDSpreadSheet sheet;
    EXPECT_EQ(ThrownName([&] { LoadSylk(sheet, Sylk("C;Y0;X1;K\"a\"\r\n")); }), "EQDNullObjectException");
    EXPECT_EQ(ThrownName([&] { LoadSylk(sheet, Sylk("C;Y1;X0;K\"a\"\r\n")); }), "EQDInvalidParamException");
    EXPECT_EQ(sheet.GetLineCount(), 0);
}

TEST(SylkSpreadSheetTest, ReadsRecordsIntoCells)
{
    struct SCase
    {
        const char* szName;
        std::string bytes;
        TRows want;
    };
    // A short name keeps the expected grids below readable; cells that no record stored stay null.
    const std::string n = kNullCell;
    const SCase cases[] = {
        {"a C record without X and Y takes the last ones", Sylk("C;Y2;X3;K\"x\"\r\nC;K\"y\"\r\n"), {{n, n, n}, {n, n, "y"}}},
        {"an F record moves the next cell", Sylk("C;Y2;X3;K\"x\"\r\nF;X5\r\nC;K\"y\"\r\n"), {{n, n, n, n, n}, {n, n, "x", n, "y"}}},
        {"a C record without K moves without storing", Sylk("C;Y2;X2\r\nC;K\"z\"\r\n"), {{n, n}, {n, "z"}}},
        {"the position starts at 1, 1", Sylk("C;K\"a\"\r\n"), {{"a"}}},
        {"white space and a sign before the digits", Sylk("C;Y 2;X+2abc;K\"a\"\r\n"), {{n, n}, {n, "a"}}},
        {";; in K is one ;", Sylk("C;K\"a;;b;;;;c\"\r\n"), {{"a;b;;c"}}},
        {"0B 20 3A in K is a line break", Sylk("C;K\"a\x0B\x20\x3A" "b\"\r\n"), {{"a\nb"}}},
        {"a single ; ends K", Sylk("C;K\"a;b\"\r\n"), {{"\"a"}}},
        {"a bare K", Sylk("C;Y1;X1;Kabc\r\n"), {{"abc"}}},
        {"a K of one quotation mark", Sylk("C;K\"\r\n"), {{""}}},
        {"an empty K", Sylk("C;K\r\n"), {{""}}},
        {"quotation marks inside K stay", Sylk("C;K\"say \"hi\"\"\r\n"), {{"say \"hi\""}}},
        {"a letter met twice keeps its first value", Sylk("C;K\"a\";K\"b\"\r\n"), {{"a"}}},
        {"UTF-8 bytes pass unchanged", Sylk("C;K\"\xE6\x97\xA5\"\r\n"), {{"\xE6\x97\xA5"}}},
        {"other records are parsed and not used",
         Sylk("B;Y9;X9\r\nW;N1;A1 1\r\nNE;Fx\r\nNN;Nname\r\nNU;Lx\r\nIX;;;\r\nZ\r\n\r\nID;Px\r\nC;K\"a\"\r\n"), {{"a"}}},
        {"LF and a lone CR end records", "ID\nC;K\"a\"\rC;X2;K\"b\"\nE\n", {{"a", "b"}}},
        {"nothing after E is looked at", "ID\r\nC;K\"a\"\r\nE\r\nC;;\r\nno end", {{"a"}}},
        {"an E record ended by CR at the end of the data", "ID\r\nE\r", {}},
        {"an E record with fields", "ID\r\nE;X1\r\n", {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSpreadSheet sheet;
        // The 4x4 grid must vanish even when the data holds no cells, as in the cases that expect
        // no rows.
        sheet.Create(4, 4);
        LoadSylk(sheet, c.bytes);
        EXPECT_EQ(RowsOf(sheet), c.want);
    }
}

TEST(SylkSpreadSheetTest, CreatorRecordsFillThePropertyMapFirstVersionFirst)
{
    CQDSpreadSheet sheet;
    // Three of the nine records count as new properties. The second Common-Address loses to the
    // first, 1.1; the others lack a kind or a version, carry another category or name, or have no
    // quotation marks. They are passed over without an error.
    LoadSylk(sheet, Sylk("P;P\"KAVRO-SYLK:FileInfo:Common-Address:1.1\"\r\n"
                         "P;P\"KAVRO-SYLK:FileInfo:Fax-FaxNumber:1.0\"\r\n"
                         "P;P\"KAVRO-SYLK:FileInfo:Common-Address:9.9\"\r\n"
                         "P;P\"KAVRO-SYLK:FileInfo:Odd;;Kind:1;;2\"\r\n"
                         "P;P\"KAVRO-SYLK:FileInfo::no kind\"\r\n"
                         "P;P\"KAVRO-SYLK:FileInfo:no version\"\r\n"
                         "P;P\"KAVRO-SYLK:Other:Access-Limit:1.0\"\r\n"
                         "P;P\"OTHER-SYLK:FileInfo:Access-Limit:1.0\"\r\n"
                         "P;PKAVRO-SYLK:FileInfo:Access-Limit:1.0\r\n"
                         "C;K\"a\"\r\n"));
    auto* pRecord = dynamic_cast<CQDSylkCreatorInfo*>(sheet.GetCreatorInfo());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(TextOf(pRecord->GetName()), "KAVRO-SYLK:");
    EXPECT_EQ(TextOf(pRecord->GetCategory()), "FileInfo");
    // Doubled semicolons are reduced in key and value alike, giving Odd;Kind and 1;2.
    EXPECT_EQ(pRecord->GetProperties(), (TQDSpreadSheetPropertyMap{{CQDString("Common-Address"), CQDString("1.1")},
                                                                   {CQDString("Fax-FaxNumber"), CQDString("1.0")},
                                                                   {CQDString("Odd;Kind"), CQDString("1;2")}}));
    // The kinds and versions read go to the map; the record's own fields for them stay empty.
    EXPECT_EQ(TextOf(pRecord->GetKind()), "");
    EXPECT_EQ(TextOf(pRecord->GetVersion()), "");
    EXPECT_EQ(RowsOf(sheet), (TRows{{"a"}}));

    // A sheet without a record takes the cells only.
    CQDSpreadSheet bare;
    auto stream = MemoryStreamOf(Sylk("P;P\"KAVRO-SYLK:FileInfo:Common-Address:1.1\"\r\nC;K\"a\"\r\n"));
    // The reader is called directly here because Load would give the sheet a record. That leaves
    // opening the stream to the caller.
    stream->Open(QD_STREAM_MODE_READ);
    CQDSylkSpreadSheetReader().Read(stream.get(), &bare, nullptr);
    EXPECT_EQ(bare.GetCreatorInfo(), nullptr);
    EXPECT_EQ(RowsOf(bare), (TRows{{"a"}}));
}

TEST(SylkSpreadSheetTest, WritesTheRecordsByteForByte)
{
    struct SCase
    {
        const char* szName;
        TRows rows;
        std::function<void(CQDSpreadSheet&)> prepare;
        std::string want;
        TRows readBack;
    };
    // The inner function holds its own copy of nLine, since it runs long after this call has
    // returned.
    const auto disableLine = [](int nLine) {
        return [nLine](CQDSpreadSheet& sheet) { sheet.GetLineList()->FindByNumber(nLine)->SetEnabled(false); };
    };
    const SCase cases[] = {
        {"a 2x2 sheet", {{"a", "b"}, {"c", "d"}}, nullptr,
         Written("B;Y2;X2\r\n", "C;Y1;X1;K\"a\"\r\nC;Y1;X2;K\"b\"\r\nC;Y2;X1;K\"c\"\r\nC;Y2;X2;K\"d\"\r\n"),
         {{"a", "b"}, {"c", "d"}}},
        {"a disabled line closes up and still counts", {{"a"}, {"b"}, {"c"}}, disableLine(2),
         Written("B;Y3;X1\r\n", "C;Y1;X1;K\"a\"\r\nC;Y2;X1;K\"c\"\r\n"), {{"a"}, {"c"}}},
        {"a disabled column and a disabled cell close up", {{"a", "b", "c"}, {"d", "e", "f"}},
         [](CQDSpreadSheet& sheet) {
             sheet.GetColumnList()->FindByNumber(2)->SetEnabled(false);
             sheet.GetLineList()->FindByNumber(2)->GetCellList()->GetAt(0)->SetEnabled(false);
         },
         Written("B;Y2;X3\r\n", "C;Y1;X1;K\"a\"\r\nC;Y1;X2;K\"c\"\r\nC;Y2;X1;K\"f\"\r\n"), {{"a", "c"}, {"f", kNullCell}}},
        {"separators, line breaks and quotation marks", {{"a;b", "l1\r\nl2", "x\ry\nz", "q\"q"}}, nullptr,
         Written("B;Y1;X4\r\n", "C;Y1;X1;K\"a;;b\"\r\nC;Y1;X2;K\"l1\x0B\x20\x3Al2\"\r\n"
                                "C;Y1;X3;K\"x\x0B\x20\x3Ay\x0B\x20\x3Az\"\r\nC;Y1;X4;K\"q\"q\"\r\n"),
         {{"a;b", "l1\nl2", "x\ny\nz", "q\"q"}}},
        {"null and empty cells are written empty", {{kNullCell, ""}}, nullptr,
         Written("B;Y1;X2\r\n", "C;Y1;X1;K\"\"\r\nC;Y1;X2;K\"\"\r\n"), {{"", ""}}},
        {"a sheet without lines", {}, nullptr, Written("B;Y0;X0\r\n", ""), {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CCreatorSheet sheet;
        FillSheet(sheet, c.rows);
        // Turns the cells marked with kNullCell into real null cells, so that the writer meets a
        // null and not the marker's text.
        for (size_t nLine = 0; nLine < c.rows.size(); ++nLine)
            for (size_t nColumn = 0; nColumn < c.rows[nLine].size(); ++nColumn)
                if (c.rows[nLine][nColumn] == kNullCell)
                    sheet.GetLineList()->GetAt(static_cast<int>(nLine))->GetCellList()->GetAt(static_cast<int>(nColumn))->SetNull();
        // An empty std::function tests false; calling it would throw.
        if (c.prepare)
            c.prepare(sheet);
        // The writer needs a creator record, and the kind and version set here form its P record
        // and the property expected after reading back.
        sheet.SetSylkCreator("Scan-MailAddress", "1.1");
        const std::string bytes = SaveFormat(sheet, "SYLK");
        EXPECT_EQ(bytes, c.want);
        CQDSpreadSheet back;
        LoadSylk(back, bytes);
        // Null and empty cells are both written as K"", so the difference is lost and both return
        // as empty texts.
        EXPECT_EQ(RowsOf(back), c.readBack);
        EXPECT_EQ(back.GetCreatorInfo()->GetProperties(),
                  (TQDSpreadSheetPropertyMap{{CQDString("Scan-MailAddress"), CQDString("1.1")}}));
    }
}

TEST(SylkSpreadSheetTest, GivenListsChooseTheLinesAndTheBounds)
{
    CCreatorSheet sheet;
    FillSheet(sheet, {{"a", "b"}, {"c", "d"}, {"e", "f"}});
    sheet.SetSylkCreator("Scan-MailAddress", "1.1");
    CQDSpreadSheetLineInfoList lines(false);
    lines.Add(sheet.GetLineList()->FindByNumber(3));
    lines.Add(sheet.GetLineList()->FindByNumber(1));
    CQDSpreadSheetColumnInfoList columns(false);
    columns.Add(sheet.GetColumnList()->FindByNumber(2));
    // The line list picks and orders the lines, 3 before 1, but the column list changes nothing
    // except the X of the bounds: both columns are written under X1. The writer for the exchanged
    // layout does choose columns by its list.
    EXPECT_EQ(SaveFormat(sheet, "SYLK", nullptr, &lines, &columns),
              Written("B;Y2;X1\r\n", "C;Y1;X1;K\"e\"\r\nC;Y1;X2;K\"f\"\r\nC;Y2;X1;K\"a\"\r\nC;Y2;X2;K\"b\"\r\n"));
}

TEST(SylkSpreadSheetTest, TheConverterSeesNonEmptyTextsReadAndEveryTextWritten)
{
    CMarkingConverter converter;
    CCreatorSheet sheet;
    LoadSylk(sheet, Sylk("C;K\"a\"\r\nC;X2;K\"\"\r\n"), &converter);
    // The converter puts [ ] around what is read. The empty K is stored without a call, so it
    // gains no marks.
    EXPECT_EQ(RowsOf(sheet), (TRows{{"[a]", ""}}));
    sheet.SetSylkCreator("Common-Address", "1.1");
    // Writing calls it for empty texts as well, which gives <> for the second cell; the creator
    // record goes out unconverted.
    EXPECT_EQ(SaveFormat(sheet, "SYLK", &converter),
              "ID\r\nP;P\"KAVRO-SYLK:FileInfo:Common-Address:1.1\"\r\nB;Y1;X2\r\nC;Y1;X1;K\"<[a]>\"\r\nC;Y1;X2;K\"<>\"\r\nE\r\n");
}

TEST(SylkSpreadSheetTest, WritingWithoutACreatorRecordWritesNothing)
{
    CQDSpreadSheet sheet;
    sheet.Create(2, 2);
    CQDMemoryStream stream;
    TQDExceptionHolder ex = CatchFamily([&] { sheet.Save(&stream, CQDString("SYLK"), nullptr, nullptr, nullptr, true); });
    ASSERT_TRUE(ex);
    EXPECT_EQ(TextOf(ex->GetName()), "EQDNullObjectException");
    EXPECT_EQ(TextOf(ex->GetFile()), "QDSylkSpreadSheetWriter");
    // The missing record must be noticed before the first byte goes out, or a cut-off file would
    // be left behind.
    EXPECT_EQ(BytesOf(stream), "");
}

TEST(SylkSpreadSheetTest, ReadsAndWritesFileStreamsUpToTheBounds)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("book.slk");
    // The last line and the last column a file may use.
    CCreatorSheet sheet;
    // Both axes count against the cell limit: 65,535 lines of 2 columns make 131,070 cells, well
    // below 1,000,000, so this load tests the line bound alone.
    LoadSylk(sheet, Sylk("C;Y65535;X1;K\"last line\"\r\nC;Y1;X2;K\"x\"\r\n"));
    EXPECT_EQ(sheet.GetLineCount(), CQDSylkSpreadSheetReader::kMaxLines);
    // The load replaces the grid, so the 65,535 lines do not multiply with the 1,024 columns.
    LoadSylk(sheet, Sylk("C;Y2;X1024;K\"last column\"\r\n"));
    EXPECT_EQ(sheet.GetColumnCount(), CQDSylkSpreadSheetReader::kMaxColumns);
    EXPECT_EQ(TextOf(sheet.GetCellValue(2, 1024)), "last column");

    sheet.SetSylkCreator("Access-Limit", "1.0");
    CQDFileStream out;
    out.SetPath(path.c_str());
    // The last argument closes the file after writing, before a second stream opens the same path.
    sheet.Save(&out, CQDString("SYLK"), nullptr, nullptr, nullptr, true);
    EXPECT_FALSE(out.IsOpen());
    CQDFileStream in;
    in.SetPath(path.c_str());
    CQDSpreadSheet back;
    back.Load(&in, CQDString("SYLK"), nullptr, true);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(RowsOf(back), (TRows{std::vector<std::string>(1024, ""), [] {
                                       std::vector<std::string> row(1024, "");
                                       row.back() = "last column";
                                       return row;
                                   }()}));
    EXPECT_EQ(back.GetCreatorInfo()->GetProperties(), (TQDSpreadSheetPropertyMap{{CQDString("Access-Limit"), CQDString("1.0")}}));
}
