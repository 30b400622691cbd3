// addressbook tests
// DUISpreadSheetImportTest: contacts files written by the SYLK writer moved into the tables and
// items of a real dialog manager's contacts dialog, by the sheet and by a compiled dialog script.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUISpreadSheet.h"
#include "QDInstallAddressBook.h"
#include "QDScriptParams.h"
#include "QDVariant.h"
#include "contacts/ContactsDialogFixture.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
using TInts = std::vector<int>;

// Wraps an int in a variant, since the dialog items and arrays used in these tests take their
// values as CQDVariant.
CQDVariant Number(int nValue)
{
    CQDVariant value;
    value.SetInt(nValue);
    return value;
}

// Each test gets its own fixture, so the folder, the file and the sheet start fresh. The usual
// sequence is to build a CContactsDialog, call Load to write and read the file, call Import, then
// read the dialog's tables and items back as text or number lists.
class DUISpreadSheetImportTest : public ::testing::Test
{
protected:
    // The entries (line 1 is the contacts header) written and loaded into the sheet.
    void Load(const TContactsRows& entries) { LoadRows(ContactsFile(entries)); }
    // Takes the rows as they are, header included, so a test can hand in a file with fewer
    // columns. The ASSERT ends only this helper: a wrong format is reported as a failure, but the
    // calling test still runs on.
    void LoadRows(const TContactsRows& rows)
    {
        WriteContactsFile(Path(), rows);
        m_Sheet.Load(Path().c_str());
        ASSERT_EQ(TextOf(m_Sheet.GetFormatExt()), "slk");
    }
    // nOffset shifts the entry numbers of the file. An entry lands in the zero-based row number +
    // offset - 1, so number 1 fills row 0 without an offset and row 2 with an offset of 2.
    bool Import(CContactsDialog& dialog, int nOffset = 0) { return m_Sheet.AnalyzeContactsFormat(nOffset, &dialog.Manager()); }
    // Load overwrites this one path, so a second Load in the same test replaces the earlier file.
    std::string Path() const { return m_Folder.Join("contacts.slk"); }
    // Row texts of "ImportFile" at the columns.
    static std::vector<std::string> Row(CContactsDialog& dialog, int nRow, const std::vector<int>& columns)
    {
        // The texts come back in the order in which the columns were asked for, not in table
        // order. An expected list must therefore follow its column list position by position.
        std::vector<std::string> texts;
        for (int nColumn : columns)
            texts.push_back(dialog.Text("ImportFile", nRow, nColumn));
        return texts;
    }
    // Reads the item's whole array. The values are entry numbers counted from 1, while the table
    // rows are counted from 0: entry 5 is described by row 4.
    static TInts Registered(CContactsDialog& dialog, const char* szItem) { return dialog.Array(dialog.Item(szItem)); }

    // Members are destroyed in reverse order, so the sheet goes away before the folder that holds
    // its file.
    CScopedTempFolder m_Folder;
    CDUISpreadSheet m_Sheet;
};

using TTexts = std::vector<std::string>;

// One entry of each kind, in number order, followed by one of type -1 and one without a number.
// Anna names her groups in two separate cells, 5 in the sixth column and 7 in the seventeenth,
// which the import joins to "5,7".
TEST_F(DUISpreadSheetImportTest, EveryKindOfEntryFillsItsColumnsAndIsRegistered)
{
    CContactsDialog dialog;
    Load({
        ContactsEntry({"1", "0", "Anna", "anna", "anna@example.com", "5", "2", "", "", "", "", "", "", "", "", "memo", "7"}),
        ContactsEntry({"2", "1", "Share", "share", "\\\\server\\box", "", "0", "bob", "secret", "0", "2121", "1"}),
        ContactsEntry({"3", "1", "Ftp", "ftp", "//ftp.example.com/in", "", "1", "carol", "pw", "1", "2121", "1"}),
        ContactsEntry({"4", "2", "Fax", "fax", "0123-456", "6", "3", "", "", "", "", "", "2", "12", "34#9"}),
        ContactsEntry({"5", "3", "Team", "team"}),
        ContactsEntry({"6", "4", "Faxes", "faxes"}),
        ContactsEntry({"7", "3", "Other team", ""}),
        ContactsEntry({"8", "-1", "Nobody"}),
        ContactsEntry({"", "0", "No number"}),
    });
    ASSERT_TRUE(Import(dialog));

    // Type, error, name, reading, groups, is-group, mail address, frequent use.
    EXPECT_EQ(Row(dialog, 0, {0, 1, 10, 11, 9, 12, 13, 16}),
              (TTexts{"0", "", "Anna", "anna", "5,7", "0", "anna@example.com", "2"}));
    // Folders: name, reading, path pieces, user, password, protocol, port, passive, frequent use.
    EXPECT_EQ(Row(dialog, 1, {0, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}),
              (TTexts{"1", "Share", "share", "server\\box", "", "", "bob", "secret", "0", "", "", ""}));
    // The Ftp entry has protocol 1 and keeps its port 2121 and passive flag. The Share entry has
    // the same two values in the file but protocol 0, so its columns 26 and 27 stay empty. A
    // frequent use of 0 also leaves its column empty, while 1 is stored.
    EXPECT_EQ(Row(dialog, 2, {0, 18, 20, 23, 24, 25, 26, 27, 28}),
              (TTexts{"1", "Ftp", "ftp.example.com/in", "carol", "pw", "1", "2121", "1", "1"}));
    // Fax: name, reading, number, speed, F-code, its password, frequent use, groups.
    EXPECT_EQ(Row(dialog, 3, {0, 30, 31, 33, 35, 36, 37, 39, 9, 12}),
              (TTexts{"2", "Fax", "fax", "0123-456", "2", "12", "34#9", "3", "6", "0"}));
    // The passwords are in the table only: the dialog's dump of its values shows neither.
    const CQDString strDump = dialog.Manager().GetIODatas()->Dump();
    // Built from pointer and length, so the search covers the full dump even if it held a null
    // character.
    const std::string dump(strDump.GetBuffer(), static_cast<size_t>(strDump.GetLength()));
    // This is the control for the two checks that follow. The user name of the same row must be in
    // the dump, which shows that the row values were dumped at all and that the passwords are not
    // absent merely because nothing was written.
    EXPECT_NE(dump.find("carol"), std::string::npos);
    EXPECT_EQ(dump.find("secret"), std::string::npos);
    EXPECT_EQ(dump.find("34#9"), std::string::npos);
    EXPECT_EQ(Row(dialog, 4, {0, 10, 11, 12}), (TTexts{"3", "Team", "team", "1"}));
    EXPECT_EQ(Row(dialog, 5, {0, 30, 31, 12}), (TTexts{"4", "Faxes", "faxes", "1"}));
    // For type -1 just the type is stored; the name "Nobody" is not taken over. The entry without
    // a number leads to no row, so the row after it remains empty.
    EXPECT_EQ(Row(dialog, 7, {0, 10, 30}), (TTexts{"-1", "", ""}));
    EXPECT_EQ(Row(dialog, 8, {0, 10}), (TTexts{"", ""}));

    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Folder"), (TInts{2, 3}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Fax"), (TInts{4}));
    // Group 7 has a name but an empty reading and is still registered, as one of the two is
    // enough.
    EXPECT_EQ(Registered(dialog, "Import_RegistedGrp_Mail"), (TInts{5, 7}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedGrp_Fax"), (TInts{6}));
    // The start index is the highest registered number. Entry 8 has type -1, is in none of the
    // lists and does not raise it.
    EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 7);

    // Members and groups linked both ways.
    EXPECT_EQ(dialog.Array("ImportFile", 0, 2), (TInts{5, 7}));
    EXPECT_EQ(dialog.Array("ImportFile", 3, 2), (TInts{6}));
    EXPECT_EQ(dialog.Array("ImportFile", 4, 2), (TInts{1}));
    EXPECT_EQ(dialog.Array("ImportFile", 5, 2), (TInts{4}));
    EXPECT_EQ(dialog.Array("ImportFile", 6, 2), (TInts{1}));
    // Frequently used entries in the order of their positions, entry numbers and types alongside.
    EXPECT_EQ(dialog.Array("RegularAddr", 0, 2), (TInts{1, 2, 3}));
    // The three columns are parallel lists sorted by position. Ftp asked for position 1, Anna for
    // 2 and Fax for 3, which gives the entry numbers 3, 1, 4 and the types 1, 0, 2. Share has
    // position 0 and is left out.
    EXPECT_EQ(dialog.Array("RegularAddr", 0, 0), (TInts{3, 1, 4}));
    EXPECT_EQ(dialog.Array("RegularAddr", 0, 1), (TInts{1, 0, 2}));
}

// Each entry but the last breaks a different rule. An error marks the row with type -1, and the
// first failing column is the one named, but it neither stops the import nor makes it return
// false.
TEST_F(DUISpreadSheetImportTest, AValueThatFailsMarksItsRowAndTheImportGoesOn)
{
    CContactsDialog dialog;
    // 70 characters are more than the password's data type takes.
    const std::string strPassword(70, 'p');
    Load({
        ContactsEntry({"1", "0", std::string(40, 'n'), "", "a@b"}),
        ContactsEntry({"2", "9", "Typo"}),
        ContactsEntry({"3", "3", "", ""}),
        ContactsEntry({"4", "1", "Share", "", "\\\\srv\\x", "", "0", "user", strPassword}),
        ContactsEntry({"5", "0", "Groups", "", "g@b", "3", "0", "", "", "", "", "", "", "", "", "", "abc", "4"}),
        ContactsEntry({"6", "0", "Fine", "", "f@b"}),
    });
    ASSERT_TRUE(Import(dialog));
    // Type -1, the error mark, the header of the column and the looked-up message.
    EXPECT_EQ(Row(dialog, 0, {0, 1, 3, 4}), (TTexts{"-1", "1", "Name", "The name is too long."}));
    // The header text is taken from the sheet's first line, so the row names the column as the
    // file does.
    EXPECT_EQ(Row(dialog, 1, {0, 1, 3, 4}), (TTexts{"-1", "1", kContactsHeader[1], "Unknown entry type."}));
    EXPECT_EQ(Row(dialog, 2, {0, 1, 3, 4}), (TTexts{"-1", "1", "Name", "A group needs a name or a reading."}));
    // The password stays out of the row and out of the message.
    EXPECT_EQ(Row(dialog, 3, {0, 1, 3, 4, 23, 24}),
              (TTexts{"-1", "1", "AuthPassword", "The password is too long.", "user", ""}));
    // A bad further group index ends the list; the entry itself is taken.
    EXPECT_EQ(Row(dialog, 4, {0, 1, 3, 9}), (TTexts{"-1", "1", "GroupIndex2", "3"}));
    EXPECT_EQ(Row(dialog, 5, {0, 1, 10}), (TTexts{"0", "", "Fine"}));
    // Entry 5 is registered although its row shows type -1, because its own values were good and
    // just the further group index failed. The 4 behind the bad "abc" is not read, so its groups
    // stay at "3".
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{5, 6}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Folder"), TInts{});
    // The nameless group 3 was refused, so it is not registered, even though entry 5 refers to it.
    EXPECT_EQ(Registered(dialog, "Import_RegistedGrp_Mail"), TInts{});
}

// Two separate limits apply when the dialog has no "Import_MaxEntry" item: how many sheet lines
// are read, and which entry numbers are accepted.
TEST_F(DUISpreadSheetImportTest, WithoutAMaximumLines2To400AreReadAndTenNumbersAbove200AreListed)
{
    SContactsDialogOptions options;
    options.omitted = {"Import_MaxEntry"};
    CContactsDialog dialog(options);
    TContactsRows entries;
    for (int n = 1; n <= 399; ++n)
        entries.push_back(ContactsEntry({std::to_string(n), "0", "N" + std::to_string(n), "", "m@x"}));
    // Line 401 and later are not read.
    entries.push_back(ContactsEntry({"5", "0", "Late", "", "late@x"}));
    Load(entries);
    ASSERT_TRUE(Import(dialog));
    TInts expected;
    for (int n = 1; n <= 200; ++n)
        expected.push_back(n);
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), expected);
    // The late entry also has number 5 and would have replaced this name had its line been read,
    // since a later line with the same number wins.
    EXPECT_EQ(dialog.Text("ImportFile", 4, 10), "N5");
    EXPECT_EQ(dialog.Text("ImportFile", 199, 10), "N200");
    TInts limited;
    // std::stoi throws on an empty text, so this loop also relies on the unused rows holding "-1".
    // Numbers 211 to 399 are over the limit too, but the list ends after ten.
    for (int nRow = 0; nRow < CContactsDialog::kUpperLimitRows; ++nRow)
        limited.push_back(std::stoi(dialog.Text("ImportFile_UpperLimitErrorItem", nRow, 0)));
    EXPECT_EQ(limited, (TInts{201, 202, 203, 204, 205, 206, 207, 208, 209, 210, -1, -1}));
    EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 200);
}

TEST_F(DUISpreadSheetImportTest, AFileNeedsSeventeenColumns)
{
    // Anna's groups lie in columns 6, 17 and 18, so the resulting group text tells how far to the
    // right the import has read: "5,7" stops at column 17 and "5,7,8" includes column 18.
    const TContactsRows full = ContactsFile({ContactsEntry({"1", "0", "Anna", "", "a@b", "5", "0", "", "", "", "", "",
                                                            "", "", "", "", "7", "8"}),
                                             ContactsEntry({"5", "3", "Team"}), ContactsEntry({"7", "3", "Seven"}),
                                             ContactsEntry({"8", "3", "Eight"})});
    // Works on a copy and cuts the header as well as the entries, so the whole sheet is narrower
    // and the full rows stay usable for the later cases.
    const auto cut = [&](size_t nColumns) {
        TContactsRows rows = full;
        for (auto& row : rows)
            row.resize(nColumns);
        return rows;
    };
    {
        CContactsDialog dialog;
        LoadRows(cut(16));
        EXPECT_FALSE(Import(dialog));
        EXPECT_EQ(dialog.Text("ImportFile", 0, 10), "");
    }
    {
        CContactsDialog dialog;
        LoadRows(cut(17));
        EXPECT_TRUE(Import(dialog));
        EXPECT_EQ(dialog.Text("ImportFile", 0, 9), "5,7");
    }
    // "Import_MaxCol" lowers the last column read.
    for (const auto& [nMaxColumn, bImported, strGroups] :
         {std::tuple{16, false, ""}, std::tuple{17, true, "5,7"}, std::tuple{0, true, "5,7,8"},
          std::tuple{40, true, "5,7,8"}})
    {
        SCOPED_TRACE(nMaxColumn);
        CContactsDialog dialog;
        // 16 falls below the needed seventeen columns and is refused like a narrow file. 0 sets no
        // limit, and 40 reaches past the last column, so both read everything there is. The dialog
        // is new in each pass, so no group text is left over from the previous one.
        dialog.Item("Import_MaxCol")->SetValue(Number(nMaxColumn));
        LoadRows(full);
        EXPECT_EQ(Import(dialog), bImported);
        EXPECT_EQ(dialog.Text("ImportFile", 0, 9), strGroups);
    }
}

// The lead that is removed depends on the protocol: two backslashes for 0, two slashes for 1. A
// missing protocol counts as 0.
TEST_F(DUISpreadSheetImportTest, FolderPathsLoseTheirLeadAndAreStoredInThreePieces)
{
    CContactsDialog dialog;
    const std::string strLong(600, 'a');
    // Each "\xC3\xA9" is one character of two UTF-8 bytes, making 300 characters in 600 bytes. A
    // split by bytes would give other pieces than a split by characters.
    std::string strWide;
    for (int i = 0; i < 300; ++i)
        strWide += "\xC3\xA9";
    Load({
        ContactsEntry({"1", "1", "Long", "", "\\\\" + strLong, "", "0", "", "", "0"}),
        ContactsEntry({"2", "1", "Wide", "", strWide, "", "0", "", "", "0"}),
        ContactsEntry({"3", "1", "Ftp", "", "//host/in", "", "0", "", "", "1"}),
        ContactsEntry({"4", "1", "Short", "", "\\\\", "", "0", "", "", "0"}),
        ContactsEntry({"5", "1", "Other lead", "", "\\\\srv\\x", "", "0", "", "", "1"}),
        ContactsEntry({"6", "1", "Default protocol", "", "\\\\srv\\y"}),
    });
    ASSERT_TRUE(Import(dialog));
    // 600 characters without the lead are split into 255, 255 and 90.
    EXPECT_EQ(Row(dialog, 0, {20, 21, 22}),
              (TTexts{std::string(255, 'a'), std::string(255, 'a'), std::string(90, 'a')}));
    // Characters, not bytes: 255 two-byte characters, then the other 45.
    EXPECT_EQ(Row(dialog, 1, {20, 21, 22}), (TTexts{strWide.substr(0, 510), strWide.substr(510), ""}));
    EXPECT_EQ(dialog.Text("ImportFile", 2, 20), "host/in");
    // A path that consists of the lead alone is kept, so the stored path does not become empty.
    EXPECT_EQ(dialog.Text("ImportFile", 3, 20), "\\\\");
    // Backslashes in front of a path with protocol 1 are not that protocol's lead and stay.
    EXPECT_EQ(dialog.Text("ImportFile", 4, 20), "\\\\srv\\x");
    EXPECT_EQ(Row(dialog, 5, {20, 25, 26}), (TTexts{"srv\\y", "0", ""}));
    // The sheet keeps the path as it was stored.
    EXPECT_EQ(TextOf(m_Sheet.GetCellValue(2, 5)), strLong);
}

// Number 3 comes before and after number 1, so the test also shows that the list is sorted by
// number and not by file order.
TEST_F(DUISpreadSheetImportTest, ARepeatedNumberIsRegisteredOnceAndItsLastLineWins)
{
    CContactsDialog dialog;
    Load({ContactsEntry({"3", "0", "First", "", "a@b"}), ContactsEntry({"1", "0", "One", "", "o@b"}),
          ContactsEntry({"3", "0", "Second", "", "s@b"})});
    ASSERT_TRUE(Import(dialog));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1, 3}));
    EXPECT_EQ(Row(dialog, 2, {10, 13}), (TTexts{"Second", "s@b"}));
    // The highest number counts here, not the two registered entries.
    EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 3);
}

TEST_F(DUISpreadSheetImportTest, AMailEntryIsLinkedOnlyToMailGroups)
{
    CContactsDialog dialog;
    Load({ContactsEntry({"1", "0", "Anna", "", "a@b", "2", "0", "", "", "", "", "", "", "", "", "", "5"}),
          ContactsEntry({"2", "4", "Faxes"}), ContactsEntry({"5", "3", "Team"}),
          ContactsEntry({"6", "2", "Fax", "", "123", "2,5"})});
    ASSERT_TRUE(Import(dialog));
    EXPECT_EQ(dialog.Text("ImportFile", 0, 9), "2,5");
    // The group text keeps both numbers, but entry 2 is a fax group and Anna is a mail entry, so
    // just group 5 becomes a link.
    EXPECT_EQ(dialog.Array("ImportFile", 0, 2), (TInts{5}));
    EXPECT_EQ(dialog.Array("ImportFile", 4, 2), (TInts{1}));
    // "2,5" in one cell fails the group index's pattern: the fax entry is marked and not linked.
    EXPECT_EQ(Row(dialog, 5, {0, 3}), (TTexts{"-1", "GroupIndex"}));
    EXPECT_EQ(dialog.Array("ImportFile", 1, 2), TInts{});
}

// The second import uses the same dialog and passes the start index left by the first, 2, as its
// offset. Without it, Bert and Crew would overwrite rows 0 and 1.
TEST_F(DUISpreadSheetImportTest, AnOffsetAppendsToTheEntriesImportedBefore)
{
    CContactsDialog dialog;
    Load({ContactsEntry({"1", "0", "Anna", "", "a@b", "2"}), ContactsEntry({"2", "3", "Team"})});
    ASSERT_TRUE(Import(dialog));
    Load({ContactsEntry({"1", "0", "Bert", "", "b@b", "2", "1"}), ContactsEntry({"2", "3", "Crew"})});
    ASSERT_TRUE(Import(dialog, 2));
    // The offset moves the frequent use from 1 to 3, but the group text still shows the file's
    // "2". The link itself is shifted: 2 + 2 gives group 4, as checked below.
    EXPECT_EQ(Row(dialog, 2, {10, 9, 16}), (TTexts{"Bert", "2", "3"}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1, 3}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedGrp_Mail"), (TInts{2, 4}));
    // The link between the first two entries must survive the second import unchanged.
    EXPECT_EQ(dialog.Array("ImportFile", 0, 2), (TInts{2}));
    EXPECT_EQ(dialog.Array("ImportFile", 2, 2), (TInts{4}));
    EXPECT_EQ(dialog.Array("ImportFile", 3, 2), (TInts{3}));
    EXPECT_EQ(dialog.Array("RegularAddr", 0, 2), (TInts{3}));
    EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 4);
}

// A false result does not mean that nothing was changed: without the start index item the rows are
// already filled when the import gives up.
TEST_F(DUISpreadSheetImportTest, WhatTheDialogLacksEndsOrLimitsTheImport)
{
    const TContactsRows entries = {ContactsEntry({"1", "0", "Anna", "", "a@b"}), ContactsEntry({"4", "0", "Dora", "", "d@b"})};
    {
        SContactsDialogOptions options;
        options.omitted = {"ImportFile"};
        CContactsDialog dialog(options);
        Load(entries);
        EXPECT_FALSE(Import(dialog));
        EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), TInts{});
    }
    {
        // The rows are filled; the links and the start index are not.
        SContactsDialogOptions options;
        options.omitted = {"AdditionalImport_StartIndex"};
        CContactsDialog dialog(options);
        Load(entries);
        EXPECT_FALSE(Import(dialog));
        EXPECT_EQ(dialog.Text("ImportFile", 0, 10), "Anna");
    }
    {
        // An entry the table has no row for is not imported.
        SContactsDialogOptions options;
        options.nEntries = 3;
        CContactsDialog dialog(options);
        // Raises the number limit well above 4, so that entry 4 is left out for its missing row
        // and not for its number.
        dialog.Item("Import_MaxEntry")->SetValue(Number(200));
        Load(entries);
        EXPECT_TRUE(Import(dialog));
        EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1}));
        EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 1);
    }
    {
        // Numbers that are none, or lead below row 0, are left out.
        CContactsDialog dialog;
        Load({ContactsEntry({"x", "0", "Letters", "", "a@b"}), ContactsEntry({"0", "0", "Zero", "", "a@b"}),
              ContactsEntry({"2", "0", "Two", "", "a@b"})});
        // With an offset of -1, number 2 becomes entry 1 in row 0, while number 0 becomes -1 and
        // has no row. "x" is no number. The import still succeeds with what is left.
        EXPECT_TRUE(Import(dialog, -1));
        EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1}));
        EXPECT_EQ(dialog.Text("ImportFile", 0, 10), "Two");
    }
    // No manager, and a sheet that holds no loaded SYLK file.
    CContactsDialog dialog;
    EXPECT_FALSE(m_Sheet.AnalyzeContactsFormat(0, nullptr));
    CDUISpreadSheet made;
    made.Create(2, 20);
    EXPECT_FALSE(made.AnalyzeContactsFormat(0, &dialog.Manager()));
    // This sheet was imported successfully just before. After Save it is refused, so a caller has
    // to Load the file again before another import.
    m_Sheet.Save(Path().c_str(), 8);
    EXPECT_FALSE(Import(dialog));
}

// The result is the index at which a value must be inserted to keep the list ascending. -1 means
// do not insert: either the value is already there and twins are not wanted, or there is no array.
TEST_F(DUISpreadSheetImportTest, InsertPositionsKeepAnAscendingListWithoutTwins)
{
    CContactsDialog dialog;
    CDUIIOData* pArray = dialog.Item("Import_RegistedAddr_Mail");
    // An empty array takes its first value at index 0.
    EXPECT_EQ(m_Sheet.FindInsertPosition(pArray, 4, false), 0);
    for (int nValue : {3, 5, 5, 8})
    {
        CQDVariant value = Number(nValue);
        pArray->SpareAdd(value);
    }
    struct SCase
    {
        int nValue;
        // Decides what an equal value means: true gives the index behind the last twin, false
        // gives -1. In 3, 5, 5, 8 the value 5 gives 3 or -1, while 4 gives 1 either way.
        bool bAfterEqual;
        int nPosition;
    };
    const SCase cases[] = {
        {4, true, 1}, {4, false, 1}, {5, true, 3}, {5, false, -1}, {3, false, -1}, {8, false, -1}, {9, false, 4},
        {9, true, 4}, {3, true, 1},  {8, true, 4}, {2, false, 0},  {2, true, 0},   {6, false, 3}, {7, true, 3},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(m_Sheet.FindInsertPosition(pArray, c.nValue, c.bAfterEqual), c.nPosition)
            << c.nValue << (c.bAfterEqual ? " after equal" : "");
    // Both bounds belong to the searched range. Indexes 1 and 2 hold the two fives, so the place
    // behind them is 3.
    EXPECT_EQ(m_Sheet.SearchInsertPosition(pArray, 1, 2, 5, true), 3);
    EXPECT_EQ(m_Sheet.SearchInsertPosition(pArray, 1, 2, 5, false), -1);
    // An upper bound beyond the end is harmless: 6 still finds index 3, in front of the 8.
    EXPECT_EQ(m_Sheet.SearchInsertPosition(pArray, 0, 99, 6, false), 3);
    EXPECT_EQ(m_Sheet.FindInsertPosition(nullptr, 1, true), -1);
    // A value without an array takes nothing.
    EXPECT_EQ(m_Sheet.FindInsertPosition(dialog.Item("Import_MaxEntry"), 1, false), 0);
}

TEST_F(DUISpreadSheetImportTest, ImportCellChecksOneCellAndSetImportErrorMarksTheRow)
{
    CContactsDialog dialog;
    Load({ContactsEntry({"1", "0", "Anna", "", "not a mail address"})});
    CQDString strText;
    EXPECT_TRUE(m_Sheet.ImportCell(&dialog.Manager(), 2, 3, "DT_Contacts_Name", "", "ImportFile", 0, strText));
    EXPECT_EQ(TextOf(strText), "Anna");
    // The frequent use cell is empty, so the text handed in after the data type is used in its
    // place and comes back as "0".
    EXPECT_TRUE(m_Sheet.ImportCell(&dialog.Manager(), 2, 7, "DT_Contacts_FrequentUse_String", "0", "", 0, strText));
    EXPECT_EQ(TextOf(strText), "0");
    // No such data type: false, the text kept, nothing marked.
    EXPECT_FALSE(m_Sheet.ImportCell(&dialog.Manager(), 2, 3, "DT_Unknown", "", "", 0, strText));
    EXPECT_EQ(TextOf(strText), "Anna");
    EXPECT_EQ(dialog.Text("ImportFile", 0, 1), "");
    // A failing value also clears the output text, so the refused content is not passed on. The
    // mark goes to "ImportFile" even though another table name is given here.
    EXPECT_FALSE(m_Sheet.ImportCell(&dialog.Manager(), 2, 5, "DT_Contacts_MailAddr", "", "Other", 0, strText));
    EXPECT_EQ(TextOf(strText), "");
    EXPECT_EQ(Row(dialog, 0, {0, 1, 3, 4}), (TTexts{"-1", "1", "Address", "Not a mail address."}));
    EXPECT_FALSE(m_Sheet.ImportCell(nullptr, 2, 3, "DT_Contacts_Name", "", "", 0, strText));

    // Outside the table nothing is written; outside the sheet the header is empty.
    m_Sheet.SetImportError(&dialog.Manager(), 500, 3, CQDString("s:E_NAME"));
    m_Sheet.SetImportError(&dialog.Manager(), 1, 99, CQDString("plain text"));
    // The row is still marked when the column has no header, and a message that is plain text is
    // stored as it is.
    EXPECT_EQ(Row(dialog, 1, {0, 1, 3, 4}), (TTexts{"-1", "1", "", "plain text"}));
    // Has no result to compare; the call just has to return without a manager.
    m_Sheet.SetImportError(nullptr, 2, 3, CQDString("x"));
}

// The dialog's own script takes a contacts file from the file to the filled import table through
// the landed script functions.
TEST_F(DUISpreadSheetImportTest, ADialogScriptImportsAContactsFile)
{
    SContactsDialogOptions options;
    // Each step returns its own negative number, so a failing test shows in the return value which
    // call stopped the script. The name check is the exception: a failure there leads to
    // ConvertData, which shortens the names in the sheet before the analysis reads them.
    options.strScripts =
        "int ImportContacts(string path)\n"
        "{\n"
        "    if (!SpreadSheets.Contacts.Load(path)) { return -1; }\n"
        "    if (SpreadSheets.Contacts.CheckKavroFormatType() != 8) { return -2; }\n"
        "    if (!SpreadSheets.Contacts.IsKavroSupportFormat(8)) { return -3; }\n"
        "    if (!SpreadSheets.Contacts.IsHeaderDataLine(\"Number,Name\", 2)) { return -4; }\n"
        "    if (!SpreadSheets.Contacts.DataFormatCheckType(1, 2, \"Contacts_Name\", true, 1)) {\n"
        "        SpreadSheets.Contacts.ConvertData(2, \"Contacts_Name\");\n"
        "    }\n"
        "    if (!SpreadSheets.Contacts.AnalyzeContactsFormat()) { return -5; }\n"
        "    return 1;\n"
        "}\n";
    QDInstallAddressBook();
    CContactsDialog dialog(options);
    // The first name has 40 characters and would be refused as too long without the conversion.
    // Entry 3 has type -1, so it is neither registered nor counted in the start index.
    WriteContactsFile(Path(), ContactsFile({ContactsEntry({"1", "0", std::string(40, 'n'), "", "a@b", "2"}),
                                            ContactsEntry({"2", "3", "Team"}),
                                            ContactsEntry({"3", "-1", std::string(40, 'x')})}));
    CQDScriptParams params;
    CQDVariant path;
    path.SetString(CQDString(Path().c_str()));
    *params.AddNew() = path;
    // The path travels as the script function's single parameter, and the function's result comes
    // back in the same params object. The action's own true says just that the call ran, so the
    // returned 1 is checked separately.
    EXPECT_TRUE(dialog.Manager().ExecutePaneAction(dialog.Manager().GetPane("Main"), "ImportContacts", &params));
    EXPECT_EQ(params.GetReturnValue().ToInt(0), 1);
    // The name was cut to the data type's 32 characters before the import took it.
    EXPECT_EQ(Row(dialog, 0, {0, 1, 10, 9}), (TTexts{"0", "", std::string(32, 'n'), "2"}));
    EXPECT_EQ(dialog.Array("ImportFile", 1, 2), (TInts{1}));
    EXPECT_EQ(Registered(dialog, "Import_RegistedAddr_Mail"), (TInts{1}));
    EXPECT_EQ(dialog.Item("AdditionalImport_StartIndex")->ToInt(0), 2);
    // The creator is set through a static function and would outlast this dialog, so it is reset
    // for the tests that follow, after the sheets are cleared. The checks above are EXPECTs, so a
    // failed one does not skip this step.
    dialog.Manager().ClearSpreadSheets();
    CDUIManager::SetSpreadSheetCreator(nullptr);
}
} // namespace
