// addressbook tests
// DUISpreadSheetScriptTest: compiled dialog scripts of a real dialog manager use the address-book
// sheet through the landed script functions once QDInstallAddressBook has run.
#include <gtest/gtest.h>

#include <string>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUIModelTestHelpers.h"
#include "DUISetBuilder.h"
#include "DUISpreadSheet.h"
#include "QDInstallAddressBook.h"
#include "QDScriptParams.h"
#include "support/SpreadSheetTestSupport.h"
#include "support/TestProcess.h"

namespace
{
// Calls the address-book sheet from script code and compares the answers with the sheet and the
// files. Each script function passes its arguments to one method of SpreadSheets.Book; Run starts
// it by name and returns its result. The fixture registers the sheet creator, builds a set from a
// layout and these scripts and lets the manager analyse it. Book() returns the same sheet the
// scripts use, so a test can fill or inspect cells between two script calls.
const char kScripts[] =
    "bool MakeBook(int lines, int columns) { return SpreadSheets.Book.Create(lines, columns); }\n"
    "int Columns() { return SpreadSheets.Book.GetColumnCount(); }\n"
    "bool SaveBook(string path, int kind) { return SpreadSheets.Book.Save(path, kind); }\n"
    "bool SaveBookAs(string path, int kind, bool encipher, string password)\n"
    "{ return SpreadSheets.Book.Save(path, kind, encipher, password); }\n"
    "bool LoadBook(string path) { return SpreadSheets.Book.Load(path); }\n"
    "bool IsEnciphered(string path) { return SpreadSheets.Book.IsEncryptSpread(path); }\n"
    "int Decipher(string path, string password) { return SpreadSheets.Book.DecryptLoad(path, password); }\n";

class DUISpreadSheetScriptTest : public ::testing::Test
{
protected:
    DUISpreadSheetScriptTest()
    {
        // Registered before the manager does any work, so that the sheet it later makes for the
        // name Book is a CDUISpreadSheet.
        QDInstallAddressBook();
        SScriptSetTexts texts;
        texts.strLayout = "<UILayout><Pane name='Main'/></UILayout>";
        texts.strUIActions = kScripts;
        DUIAddSetTexts(m_Set, texts);
        m_Manager.Analyzes(&m_Set, nullptr);
    }
    ~DUISpreadSheetScriptTest() override
    {
        m_Manager.Terminate();
        // The creator belongs to the class, not to one manager; left in place it would still apply
        // in later tests of the program.
        CDUIManager::SetSpreadSheetCreator(nullptr);
    }

    // Runs the script with the arguments; its answer.
    CQDVariant Run(const char* szScript, const std::vector<CQDVariant>& args)
    {
        // The same object carries the arguments in, in the order given, and the return value out.
        CQDScriptParams params;
        for (const CQDVariant& arg : args)
            *params.AddNew() = arg;
        EXPECT_TRUE(m_Manager.ExecutePaneAction(m_Manager.GetPane("Main"), szScript, &params)) << szScript;
        return params.GetReturnValue();
    }
    // The cast gives null for no sheet or one of another class; the first test asserts this once.
    CDUISpreadSheet* Book() { return dynamic_cast<CDUISpreadSheet*>(m_Manager.GetSpreadSheet("Book")); }
    std::string Path(const char* szName) const { return m_Folder.Join(szName); }

    CScopedTempFolder m_Folder;
    // Declared before the manager, which was given its address, so it is destroyed after it.
    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
};

CQDVariant Text(const std::string& text) { return DUIText(text.c_str()); }

CQDVariant Number(int n) { return DUINumber(n); }

CQDVariant Flag(bool b) { return DUINumber(b ? 1 : 0); }

const TRows kBook = {{"Index", "Name", "MailAddress"}, {"1", "M\xC3\xBCller", "anna@example.com"}};

TEST_F(DUISpreadSheetScriptTest, ScriptsMakeSaveLoadAndDecipherTheBook)
{
    ASSERT_NE(Book(), nullptr);
    // ToBool and ToInt are always handed a value other than the expected one, so falling back to
    // it would fail the check.
    EXPECT_TRUE(Run("MakeBook", {Number(2), Number(3)}).ToBool(false));
    EXPECT_EQ(Run("Columns", {}).ToInt(0), 3);
    FillSheet(*Book(), kBook);

    EXPECT_TRUE(Run("SaveBook", {Text(Path("book.slk")), Number(1)}).ToBool(false));
    EXPECT_NE(ReadTestFile(Path("book.slk")).find("KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1"), std::string::npos);
    // With the flag false the password has no effect: the file is plain CSV.
    EXPECT_TRUE(Run("SaveBookAs", {Text(Path("book.csv")), Number(5), Flag(false), Text("pw")}).ToBool(false));
    EXPECT_EQ(ReadTestFile(Path("book.csv")), "Index,Name,MailAddress\r\n1,M\xC3\xBCller,anna@example.com\r\n");
    EXPECT_TRUE(Run("SaveBookAs", {Text(Path("book.enc")), Number(1), Flag(true), Text("pw")}).ToBool(false));

    EXPECT_FALSE(Run("IsEnciphered", {Text(Path("book.slk"))}).ToBool(true));
    EXPECT_TRUE(Run("IsEnciphered", {Text(Path("book.enc"))}).ToBool(false));
    // Shrinks the book to one cell, so that rows found later must come from the file.
    Book()->Create(1, 1);
    // A wrong password gives -2 and leaves the one-line sheet as it was.
    EXPECT_EQ(Run("Decipher", {Text(Path("book.enc")), Text("other")}).ToInt(0), -2);
    EXPECT_EQ(Book()->GetLineCount(), 1);
    EXPECT_EQ(Run("Decipher", {Text(Path("book.enc")), Text("pw")}).ToInt(0), 1);
    EXPECT_EQ(RowsOf(*Book()), kBook);

    Book()->Create(1, 1);
    EXPECT_TRUE(Run("LoadBook", {Text(Path("book.csv"))}).ToBool(false));
    EXPECT_EQ(RowsOf(*Book()), kBook);
    EXPECT_EQ(TextOf(Book()->GetFormatExt()), "csv");
}

// A failure of the sheet reaches the script as false or -1.
TEST_F(DUISpreadSheetScriptTest, FailuresOfTheSheetBecomeAnswers)
{
    const std::string missing = Path("missing.slk");
    EXPECT_FALSE(Run("LoadBook", {Text(missing)}).ToBool(true));
    // A missing file also answers false, so false alone does not mean a plain book.
    EXPECT_FALSE(Run("IsEnciphered", {Text(missing)}).ToBool(true));
    EXPECT_EQ(Run("Decipher", {Text(missing), Text("pw")}).ToInt(0), -1);
    EXPECT_FALSE(Run("SaveBook", {Text(Path("no-folder/book.slk")), Number(1)}).ToBool(true));
    EXPECT_FALSE(
        Run("SaveBookAs", {Text(Path("no-folder/book.enc")), Number(1), Flag(true), Text("pw")}).ToBool(true));
}
} // namespace
