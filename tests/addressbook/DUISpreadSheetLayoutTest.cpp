// addressbook tests
// DUISpreadSheetLayoutTest: which of the maker's layouts a loaded file has, what its creator
// record lets it be imported as, and sectioned speed-dial lists; files written by the SYLK and CSV
// writers and by hand, read back through the address-book sheet's own Load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUISpreadSheet.h"
#include "contacts/ContactsDialogFixture.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
// Checks how CDUISpreadSheet recognises a file by its header line, its creator record or its first
// cells. The two loaders of the fixture write a file into a temporary folder and read it back with
// Load: one from rows that a second sheet saves, the other from bytes given in the test. The name
// lists after the fixture are header lines, which With and Without vary by a name or two. The
// table-driven tests make a new sheet for each case, so no loaded state passes from one case to
// the next, while the files are simply written over.
class DUISpreadSheetLayoutTest : public ::testing::Test
{
protected:
    // A sheet loaded from the rows saved as a SYLK file of kind 1.
    void LoadSylkRows(CDUISpreadSheet& sheet, const TRows& rows)
    {
        // A second sheet does the saving, because a save leaves a sheet without its creator
        // record; what the tested sheet knows then comes from Load alone.
        CDUISpreadSheet writer;
        FillSheet(writer, rows);
        writer.Save(Path("rows.slk").c_str(), 1);
        sheet.Load(Path("rows.slk").c_str());
        // A failed ASSERT returns from this helper only, so the calling test still goes on with
        // the sheet.
        ASSERT_EQ(TextOf(sheet.GetFormatExt()), "slk");
    }
    // A sheet loaded from the bytes as a file.
    void LoadBytes(CDUISpreadSheet& sheet, const std::string& bytes, const char* szExt)
    {
        // The file name has no extension, so the extension the sheet reports has to come from the
        // content.
        ASSERT_TRUE(WriteFileText(Path("bytes"), bytes));
        sheet.Load(Path("bytes").c_str());
        ASSERT_EQ(TextOf(sheet.GetFormatExt()), szExt);
    }
    std::string Path(const char* szName) const { return m_Folder.Join(szName); }

    // Googletest builds a new fixture for each test, so each test has a folder of its own.
    CScopedTempFolder m_Folder;
};

// The names of a layout with some taken out or put in.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& name)
{
    // std::remove only moves the kept names forward; erase then cuts off the rest. The list is a
    // copy, so the shared constant stays as it is, and a name that is not in it changes nothing.
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}

std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// The names are deliberately not in a tidy order: the first case below expects kind 3 whatever
// their order and with Memo among them.
const std::vector<std::string> kFax = {"Memo", "FaxNumber", "Kana", "Index", "Name"};
const std::vector<std::string> kMail = {"Index", "Name", "Kana", "MailAddress"};
const std::vector<std::string> kNumberedMail = {"Number", "Name", "Index", "MailAddress"};
// Built from kNumberedMail when the program starts, so it has to stay below it: the constants of
// one source file are initialised in the order of their definitions. The same holds for kFtpFolder
// and kNumberedFolder.
const std::vector<std::string> kGroupMail = With(kNumberedMail, {"IsGroup", "GroupIndex"});
const std::vector<std::string> kFolder = {"Index", "Name", "Kana", "FolderPath", "AuthUserName", "AuthPassword"};
const std::vector<std::string> kNumberedFolder = {"Number",       "Name",         "Index", "FolderPath",
                                                  "AuthUserName", "AuthPassword", "Protocol(MSNetwork(SMB):0,FTP:1)"};
const std::vector<std::string> kFtpFolder = With(kNumberedFolder, {"FtpPort", "FtpPassive(OFF:0,ON:1)"});
// Shares the group, login and FTP names with the lists above but has none of MailAddress,
// FolderPath and FaxNumber.
const std::vector<std::string> kCommon = {"Number",       "Name",         "Index",
                                          "Address",      "Type",         "IsGroup",
                                          "GroupIndex",   "AuthUserName", "AuthPassword",
                                          "Protocol(MSNetwork(SMB):0,FTP:1)", "FtpPort", "FtpPassive(OFF:0,ON:1)",
                                          "FaxSpeed"};
const std::vector<std::string> kAccess = {"UserName", "Password", "Copy", "Scan", "Fax", "PCPrint", "CardPrint"};

TEST_F(DUISpreadSheetLayoutTest, TheHeaderLineGivesTheKindOfTheFirstLayoutItHolds)
{
    // The kind and the yes-or-no answer are separate because they can differ: a contacts header
    // gives kind 8 and still is no Kavro format. Kind -1 means that no layout matched.
    struct SCase
    {
        const char* szName;
        std::vector<std::string> header;
        int nKind;
        bool bKavro;
    };
    // Several headers hold more than one layout, which fixes the order of the tries. kFax with
    // MailAddress added contains every name of kMail and must still give 3; kGroupMail contains
    // all of kNumberedMail and must give 4, not 1.
    const SCase cases[] = {
        {"fax names in any order among others", kFax, 3, true},
        {"fax is tried before mail", With(kFax, {"MailAddress"}), 3, true},
        {"mail", kMail, 1, true},
        {"numbered mail", kNumberedMail, 1, true},
        {"mail with groups before numbered mail", kGroupMail, 4, true},
        {"folder", kFolder, 2, true},
        {"numbered folder", kNumberedFolder, 2, true},
        {"folder with FTP", kFtpFolder, 2, true},
        {"common", kCommon, 6, true},
        {"access", kAccess, 7, true},
        {"contacts, which are no layout of IsKavroFormat", kContactsHeader, 8, false},
        {"contacts without GroupIndex4 falls through", With(Without(kContactsHeader, "GroupIndex4"), {"MailAddress"}),
         1, true},
        {"contacts without GroupIndex4 and nothing else", Without(kContactsHeader, "GroupIndex4"), -1, false},
        {"letter case counts", {"index", "Name", "Kana", "FaxNumber"}, -1, false},
        {"a name must be the whole cell", {"Index ", "Name", "Kana", "FaxNumber"}, -1, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDUISpreadSheet sheet;
        LoadSylkRows(sheet, {c.header, std::vector<std::string>(c.header.size(), "1")});
        EXPECT_EQ(sheet.CheckKavroFormatType(), c.nKind);
        EXPECT_EQ(sheet.IsKavroFormat(), c.bKavro);
    }
    // Without a line 1 nothing matches.
    CDUISpreadSheet empty;
    EXPECT_EQ(empty.CheckKavroFormatType(), -1);
    EXPECT_FALSE(empty.IsKavroFormat());
    // Even a wanted count of 0 fails here, since an empty sheet has no cell that could match.
    EXPECT_FALSE(empty.IsHeaderDataLine("", 0));
}

TEST_F(DUISpreadSheetLayoutTest, IsHeaderDataLineCountsMatchingCellsOfLineOne)
{
    // nCount is the number of matches asked for in the call, not an expected result.
    struct SCase
    {
        const char* szName;
        std::vector<std::string> header;
        const char* szNames;
        int nCount;
        bool bResult;
    };
    const SCase cases[] = {
        {"both names", {"x", "Index", "Name"}, "Name,Index", 2, true},
        {"one name in two cells", {"Name", "x", "Name"}, "Name,Index", 2, true},
        {"one cell only", {"Name", "x", "y"}, "Name,Index", 2, false},
        {"exact bytes", {"name", "index"}, "Name,Index", 1, false},
        {"a name is not cut at spaces", {"Name", "Index"}, "Name, Index", 2, false},
        {"a count of 0 needs one cell", {"x"}, "Name", 0, true},
        {"a later line does not count", {"Name", "x"}, "Name,Index", 2, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDUISpreadSheet sheet;
        LoadSylkRows(sheet, {c.header, {"Index", "Name", "Index"}});
        EXPECT_EQ(sheet.IsHeaderDataLine(c.szNames, c.nCount), c.bResult);
    }
}

TEST_F(DUISpreadSheetLayoutTest, SpeedDialListsRunThroughTheSectionsInOrder)
{
    struct SCase
    {
        const char* szName;
        std::string csv;
        bool bResult;
    };
    // The first cell of a line names its section, and the sections run S, G, W, N. After S1 the
    // next may be S or G, so W1 there is refused; after G1 a return to S2 is refused as well. A
    // bare "W" passes, but "Sx" does not. Reaching N ends the check, which is why X1 after it does
    // no harm, and a list that never reaches N fails.
    const SCase cases[] = {
        {"S1 S2 G1 W1 N1", "S1,a\r\nS2,b\r\nG1,c\r\nW1,d\r\nN1,e\r\n", true},
        {"the S section may be absent", "G1,c\r\nW1,d\r\nN1,e\r\n", true},
        {"empty first cells are skipped", "S1,a\r\n,b\r\nG1,c\r\nW,d\r\nN1\r\n", true},
        {"lines after N do not matter", "S1\r\nG1\r\nW1\r\nN1\r\nX1\r\n", true},
        {"S1 then W1 skips a section", "S1,a\r\nW1,d\r\nN1,e\r\n", false},
        {"Sx is not a number after the letter", "S1,a\r\nSx,b\r\nG1\r\nW1\r\nN1\r\n", false},
        {"no N", "S1\r\nG1\r\nW1\r\nW2\r\n", false},
        {"back to an earlier section", "S1\r\nG1\r\nS2\r\nW1\r\nN1\r\n", false},
        {"a letter of no section", "S1\r\nG1\r\nW1\r\nQ1\r\nN1\r\n", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDUISpreadSheet sheet;
        LoadBytes(sheet, c.csv, "csv");
        EXPECT_EQ(sheet.IsSpeedDialFormat(), c.bResult);
    }
    // The same list as SYLK is no speed-dial list.
    CDUISpreadSheet sylk;
    // The sections are in valid order, so the refusal can only come from the file's format.
    LoadSylkRows(sylk, {{"S1"}, {"G1"}, {"W1"}, {"N1"}});
    EXPECT_FALSE(sylk.IsSpeedDialFormat());
}

TEST_F(DUISpreadSheetLayoutTest, ACsvFileIsNoKavroFileAndIsTakenAsAnyKind)
{
    CContactsDialog dialog;
    CDUISpreadSheet writer;
    FillSheet(writer, ContactsFile({ContactsEntry({"1", "0", "Anna", "anna", "anna@example.com"})}));
    // Kind 5 writes CSV. The same contacts header in a SYLK file gives kind 8; here the answer is
    // -1.
    writer.Save(Path("contacts.csv").c_str(), 5);
    CDUISpreadSheet sheet;
    sheet.Load(Path("contacts.csv").c_str());
    ASSERT_EQ(TextOf(sheet.GetFormatExt()), "csv");
    EXPECT_FALSE(sheet.IsKavroFormat());
    EXPECT_EQ(sheet.CheckKavroFormatType(), -1);
    EXPECT_EQ(sheet.GetFileInfoKind(), 0);
    EXPECT_FALSE(sheet.AnalyzeContactsFormat(0, &dialog.Manager()));
    // The refused analysis must also leave the dialog's list untouched.
    EXPECT_EQ(dialog.Text("ImportFile", 0, 10), "");
    for (int nKind = 0; nKind <= 9; ++nKind)
        EXPECT_TRUE(sheet.IsKavroSupportFormat(nKind, 0)) << nKind;
}

TEST_F(DUISpreadSheetLayoutTest, TheCreatorRecordDecidesTheFileKindAndWhatItMayBeImportedAs)
{
    // Inside this test these flags hide the header lists of the same names. Each is a single bit,
    // so that a check can combine them.
    constexpr int kMail = 0x8000;
    constexpr int kFolder = 0x4000;
    constexpr int kFax = 0x2000;
    struct SCheck
    {
        int nKind;
        int nFlags;
        bool bResult;
    };
    struct SCase
    {
        const char* szName;
        std::string records;
        int nFileKind;
        std::vector<SCheck> checks;
    };
    // For "Fax-FaxNumber:1.0" this gives the line P;P"KAVRO-SYLK:FileInfo:Fax-FaxNumber:1.0" with
    // its line end.
    const auto record = [](const char* szKind) { return std::string("P;P\"KAVRO-SYLK:FileInfo:") + szKind + "\"\r\n"; };
    // The flags matter for kinds 6 and 8: a mail file is refused as 6 with no flag and accepted
    // with kMail. One fitting bit is enough, as the fax file with all three shows. Only major
    // version 1 counts, so of a 3.0 mail record and a 1.0 fax record the second decides. An access
    // record has file kind -1 and may still be imported as 7.
    const SCase cases[] = {
        {"mail",
         record("Scan-MailAddress:1.1"),
         1,
         {{1, 0, true}, {4, 0, true}, {2, 0, false}, {3, 0, false}, {6, 0, false}, {6, kMail, true}, {8, kMail, true},
          {8, kFolder | kFax, false}, {7, 0, true}, {5, 0, false}, {0, kMail, false}}},
        {"folder", record("Scan-SaveFolder:1.1"), 2, {{2, 0, true}, {1, 0, false}, {6, kFolder, true}, {8, kMail, false}}},
        {"fax", record("Fax-FaxNumber:1.0"), 3,
         {{3, 0, true}, {8, kFax, true}, {8, kMail | kFolder | kFax, true}, {6, kFolder, false}}},
        {"common", record("Common-Address:1.1"), 6,
         {{1, 0, true}, {2, 0, true}, {3, 0, true}, {4, 0, true}, {6, 0, true}, {8, 0, true}, {5, 0, false}}},
        {"a version 2 counts for nothing", record("Scan-MailAddress:2.0"), -1, {{1, 0, false}, {6, kMail, false}}},
        {"a version without a point has major number 0", record("Scan-MailAddress:1"), -1, {{1, 0, false}}},
        {"access limits", record("Access-Limit:1.0"), -1, {{7, 0, true}, {1, 0, false}, {6, 0, false}}},
        {"the first kind of version 1", record("Scan-MailAddress:3.0") + record("Fax-FaxNumber:1.0"), 3,
         {{1, 0, false}, {3, 0, true}}},
        {"no creator record: an empty name", "", 0, {{1, 0, true}, {5, 0, true}, {8, 0, true}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDUISpreadSheet sheet;
        // The only cell is the same in each case, so the differing answers come from the records
        // alone.
        LoadBytes(sheet, "ID;PWXL;N;E\r\n" + c.records + "C;Y1;X1;K\"Index\"\r\nE\r\n", "slk");
        EXPECT_EQ(sheet.GetFileInfoKind(), c.nFileKind);
        for (const SCheck& check : c.checks)
            EXPECT_EQ(sheet.IsKavroSupportFormat(check.nKind, check.nFlags), check.bResult)
                << check.nKind << " 0x" << std::hex << check.nFlags;
    }

    // A save leaves the sheet without a creator record, as a SYLK file.
    CDUISpreadSheet saved;
    saved.Create(1, 1);
    saved.Save(Path("saved.slk").c_str(), 1);
    // The sheet in memory answers -1, yet the file just written carries the record: loading it
    // below gives kind 1, which may also be imported as 4.
    EXPECT_EQ(saved.GetFileInfoKind(), -1);
    EXPECT_FALSE(saved.IsKavroSupportFormat(1, 0));
    CDUISpreadSheet loaded;
    loaded.Load(Path("saved.slk").c_str());
    EXPECT_EQ(loaded.GetFileInfoKind(), 1);
    EXPECT_TRUE(loaded.IsKavroSupportFormat(4, 0));
}
} // namespace
