// addressbook tests
// DUISpreadSheetFileTest: the address-book sheet's files: SYLK-then-CSV loading, kind-tagged
// saves, the enciphered form (checked against openssl and a fixture written with it), the
// enciphered-file test, and texts beyond ASCII under the C locale.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "../QDStdShare/support/CharsetTestSupport.h"
#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "DUISpreadSheet.h"
#include "QDSylkCreatorInfo.h"
#include "support/SpreadSheetTestSupport.h"
#include "support/TestProcess.h"

namespace
{
// The length is given because the tag ends in a zero byte: 17 visible characters plus the zero
// make 18, and a plain C string would stop before it.
const std::string kTag("Kavro-Encrypt:1.0\0", 18);

// Binary mode keeps line ends as given, and the temporary stream is closed when the statement
// ends, so a sheet can read the file right after the call.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Fixture(const char* szName) { return std::string(QD_TEST_SOURCE_DIR) + "/tests/addressbook/data/" + szName; }

// The not-supported exception of a file that reads as neither format.
void ExpectNotSupported(const TQDExceptionHolder& ex)
{
    // In a helper, ASSERT_TRUE leaves just the helper, which protects the dereferences below; the
    // calling test goes on.
    ASSERT_TRUE(ex);
    // The type is CSV whatever the file was meant to be, because CSV is the last format tried.
    EXPECT_EQ(TextOf(ex->GetMessage()), "EQDFileFormatNotSupportException: type=CSV, error=Not Support File Format.");
    EXPECT_EQ(TextOf(ex->GetModule()), "QDDUIFW");
    EXPECT_EQ(TextOf(ex->GetFile()), "DUISpreadSheet");
}

class DUISpreadSheetFileTest : public ::testing::Test
{
protected:
    std::string Path(const char* szName) const { return m_Folder.Join(szName); }
    // The sheet's rows after a plain save of the kind and a load of that file into a new sheet.
    static TRows PlainRoundTrip(CDUISpreadSheet& sheet, int nKind, const std::string& path)
    {
        // Loading into a second sheet makes sure the rows come from the file and not from what the
        // first sheet still holds.
        sheet.Save(path.c_str(), nKind);
        CDUISpreadSheet again;
        again.Load(path.c_str());
        return RowsOf(again);
    }

    // Googletest builds a new fixture for each test, so each starts with its own folder and an
    // unused sheet.
    CScopedTempFolder m_Folder;
    CDUISpreadSheet m_Sheet;
};

// A book of the fax layout with texts that SYLK and CSV must escape.
const TRows kBook = {
    {"Index", "Name", "FaxNumber"},
    {"1", "M\xC3\xBCller; Anna", "0123-456"},
    {"2", "Smith, \"Jo\"", "line\nbreak"},
};

TEST_F(DUISpreadSheetFileTest, AFileIsReadAsSylkFirstThenAsCsv)
{
    // Kind 3 writes SYLK and kind 5 CSV. Load is given no kind and has to find the format from the
    // content.
    FillSheet(m_Sheet, kBook);
    m_Sheet.Save(Path("book.slk").c_str(), 3);
    m_Sheet.Save(Path("book.csv").c_str(), 5);

    CDUISpreadSheet sylk;
    sylk.Load(Path("book.slk").c_str());
    EXPECT_EQ(TextOf(sylk.GetFormatExt()), "slk");
    EXPECT_EQ(RowsOf(sylk), kBook);
    auto* pRecord = dynamic_cast<CQDSylkCreatorInfo*>(sylk.GetCreatorInfo());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(TextOf(pRecord->GetName()), "KAVRO-SYLK:");
    // The kind comes back as a property, its name as the key and its version as the value.
    EXPECT_EQ(pRecord->GetProperties(), (TQDSpreadSheetPropertyMap{{CQDString("Fax-FaxNumber"), CQDString("1.0")}}));

    CDUISpreadSheet csv;
    csv.Load(Path("book.csv").c_str());
    EXPECT_EQ(TextOf(csv.GetFormatExt()), "csv");
    EXPECT_EQ(RowsOf(csv), kBook);
    // The cast gives null both for no record and for a record of another type, so this rules out a
    // SYLK record and nothing more.
    EXPECT_EQ(dynamic_cast<CQDSylkCreatorInfo*>(csv.GetCreatorInfo()), nullptr);
}

TEST_F(DUISpreadSheetFileTest, WhatReadsAsNeitherIsNotSupported)
{
    // More lines than a sheet holds fail as CSV too.
    WriteBytes(Path("long.csv"), std::string(65536, '\n'));
    // A missing file and a folder end in the same exception as unreadable content; Load does not
    // report them as open errors.
    for (const std::string& path : {Path("long.csv"), Path("missing.csv"), m_Folder.Path()})
    {
        SCOPED_TRACE(path);
        m_Sheet.Create(1, 1);
        ExpectNotSupported(CatchFamily([&] { m_Sheet.Load(path.c_str()); }));
        EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "");
    }
}

TEST_F(DUISpreadSheetFileTest, SavesTagTheFileWithTheKindAndKeepNoCreatorRecord)
{
    // Kinds 1 and 4 share a tag, as do 6 and 8. Kinds 0 and 9 have no tag of their own: they are
    // still saved as SYLK, with name and version left empty.
    const struct
    {
        int nKind;
        const char* szExt;
        const char* szCreatorText; // null: a CSV file
    } rows[] = {
        {1, "slk", "KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1"}, {2, "slk", "KAVRO-SYLK:FileInfo:Scan-SaveFolder:1.1"},
        {3, "slk", "KAVRO-SYLK:FileInfo:Fax-FaxNumber:1.0"},    {4, "slk", "KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1"},
        {5, "csv", nullptr},                                    {6, "slk", "KAVRO-SYLK:FileInfo:Common-Address:1.1"},
        {7, "slk", "KAVRO-SYLK:FileInfo:Access-Limit:1.0"},     {8, "slk", "KAVRO-SYLK:FileInfo:Common-Address:1.1"},
        {0, "slk", "KAVRO-SYLK:FileInfo::"},                    {9, "slk", "KAVRO-SYLK:FileInfo::"},
    };
    FillSheet(m_Sheet, {{"a", "b"}});
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.nKind);
        // The path has no extension, so the format can come from nothing but the kind.
        const std::string path = Path(("kind" + std::to_string(row.nKind)).c_str());
        m_Sheet.Save(path.c_str(), row.nKind);
        EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), row.szExt);
        // The creator text reaches the file, but the sheet holds no record once the save is done.
        EXPECT_EQ(m_Sheet.GetCreatorInfo(), nullptr);
        const std::string bytes = ReadTestFile(path);
        if (row.szCreatorText == nullptr)
            EXPECT_EQ(bytes, "a,b\r\n");
        else
            EXPECT_NE(bytes.find(std::string("P;P\"") + row.szCreatorText + "\"\r\n"), std::string::npos) << bytes;
        struct stat info = {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // Just the owner may read and write the saved file; the mask drops the file type bits from
        // the mode.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(DUISpreadSheetFileTest, AFailedSaveRaisesWithThePathAndWritesNothing)
{
    FillSheet(m_Sheet, kBook);
    // The parent folder does not exist, so the file cannot be opened for writing.
    const std::string path = Path("no-such-folder/book.slk");
    for (int nKind : {1, 5})
    {
        const SPathError error = CatchPathError([&] { m_Sheet.Save(path.c_str(), nKind); });
        EXPECT_EQ(error.strName, "EQDOpenException");
        EXPECT_EQ(error.strPath, path);
        // The raise must not leave a creator record behind, neither for SYLK (kind 1) nor for CSV
        // (kind 5).
        EXPECT_EQ(m_Sheet.GetCreatorInfo(), nullptr);
        EXPECT_EQ(CatchPathError([&] { m_Sheet.EncryptSave(path.c_str(), nKind, CQDString("pw")); }).strName,
                  "EQDOpenException");
        EXPECT_EQ(m_Sheet.GetCreatorInfo(), nullptr);
    }
    // The sheet keeps its three lines through four failed saves and can be saved again elsewhere.
    EXPECT_EQ(m_Sheet.GetLineCount(), 3);
}

// For every text length from 0 to 300, a book enciphered as SYLK and as CSV reads back as the
// plain file of the same kind does.
TEST_F(DUISpreadSheetFileTest, EncipheredBooksReadBackForEveryTextLength)
{
    // Twelve hundred synced saves.
    CScopedTempFolder folder(MemoryFolderBase());
    ASSERT_FALSE(folder.Path().empty());
    // This lambda hides the fixture's Path, so the files below go to the folder made here and not
    // to m_Folder.
    const auto Path = [&folder](const char* szName) { return folder.Join(szName); };
    // Ten bytes: separators, a quote, a line break and a two-byte character. A text whose length
    // ends in 8 stops in the middle of that character, so broken UTF-8 is covered as well.
    const std::string pattern = "Ab;,\"\r\n\xC3\xBC ";
    for (size_t nLength = 0; nLength <= 300; ++nLength)
        for (int nKind : {1, 5})
        {
            SCOPED_TRACE("length " + std::to_string(nLength) + ", kind " + std::to_string(nKind));
            std::string text;
            while (text.size() < nLength)
                text += pattern[text.size() % pattern.size()];
            FillSheet(m_Sheet, {{"Name", text}, {"x", ""}});
            // The expected rows come from a plain round trip, not from the text itself: the
            // enciphered form has to match what the plain format makes of line breaks and half
            // characters.
            const TRows want = PlainRoundTrip(m_Sheet, nKind, Path("plain"));
            m_Sheet.EncryptSave(Path("book.enc").c_str(), nKind, CQDString("p\xC3\xA4ss"));
            EXPECT_EQ(m_Sheet.GetCreatorInfo(), nullptr);
            CDUISpreadSheet loaded;
            // DecryptLoad returns 1 when the book was read.
            ASSERT_EQ(loaded.DecryptLoad(Path("book.enc").c_str(), CQDString("p\xC3\xA4ss")), 1);
            EXPECT_EQ(RowsOf(loaded), want);
            EXPECT_EQ(TextOf(loaded.GetFormatExt()), nKind == 5 ? "csv" : "slk");
            // The overhead is the same for each length: 4 bytes for "ID" and CR LF, 18 for the
            // tag, and 22 for the mark and check inside the body. The text itself is not padded.
            EXPECT_EQ(ReadTestFile(Path("book.enc")).size(), ReadTestFile(Path("plain")).size() + 44);
        }
}

TEST_F(DUISpreadSheetFileTest, AnotherPasswordIsRefusedAndTheSheetStaysAsItWas)
{
    FillSheet(m_Sheet, kBook);
    m_Sheet.EncryptSave(Path("book.enc").c_str(), 3, CQDString("right"));
    CDUISpreadSheet other;
    FillSheet(other, {{"kept"}});
    // "Right" differs from the real password in case alone, and the empty one must fail like any
    // other wrong password.
    for (const char* szPassword : {"wrong", "Right", ""})
    {
        SCOPED_TRACE(szPassword);
        // A wrong password is a return value, -2, and not an exception; the rows loaded before
        // must survive it.
        EXPECT_EQ(other.DecryptLoad(Path("book.enc").c_str(), CQDString(szPassword)), -2);
        EXPECT_EQ(RowsOf(other), (TRows{{"kept"}}));
    }
    // An empty password works both ways.
    m_Sheet.EncryptSave(Path("empty.enc").c_str(), 5, CQDString(""));
    // With the matching password the same sheet now gives up its "kept" row for the book.
    EXPECT_EQ(other.DecryptLoad(Path("empty.enc").c_str(), CQDString("")), 1);
    EXPECT_EQ(RowsOf(other), kBook);
    EXPECT_EQ(other.DecryptLoad(Path("empty.enc").c_str(), CQDString("x")), -2);
}

TEST_F(DUISpreadSheetFileTest, TheEncipheredFileHasItsHeaderAndTag)
{
    FillSheet(m_Sheet, kBook);
    m_Sheet.Save(Path("plain").c_str(), 1);
    m_Sheet.EncryptSave(Path("book.enc").c_str(), 1, CQDString("pw"));
    const std::string bytes = ReadTestFile(Path("book.enc"));
    ASSERT_EQ(bytes.size(), ReadTestFile(Path("plain")).size() + 44);
    // These four bytes are "ID" followed by CR LF.
    EXPECT_EQ(bytes.substr(0, 4), "\x49\x44\x0D\x0A");
    EXPECT_EQ(bytes.substr(4, 18), kTag);
    EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "slk");
    struct stat info = {};
    ASSERT_EQ(stat(Path("book.enc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DUISpreadSheetFileTest, TheEncipheredFormIsRecognisedByItsFirstTwoLines)
{
    FillSheet(m_Sheet, kBook);
    m_Sheet.Save(Path("plain.slk").c_str(), 1);
    const struct
    {
        const char* szName;
        std::string bytes;
        bool bWant;
    } rows[] = {
        {"a plain SYLK file", ReadTestFile(Path("plain.slk")), false},
        {"the header alone (line 2 never ends)", "ID\r\n" + kTag, false},
        {"a body with a line end", "ID\r\n" + kTag + "\x01\r\n\x02", true},
        {"a body without a line end", "ID\r\n" + kTag + "\x01\x02\x03", true},
        {"line 1 ended by LF", "ID\n" + kTag + "x", true},
        {"line 1 ended by a lone CR", "ID\r" + kTag + "x", true},
        {"line 1 longer than ID", "IDX\r\n" + kTag + "x", true},
        {"line 1 other than ID", "IX\r\n" + kTag + "x", false},
        {"line 1 shorter than ID", "I\r\n" + kTag + "x", false},
        {"a tag without its zero byte", "ID\r\nKavro-Encrypt:1.0\r\nx", false},
        {"another version", "ID\r\nKavro-Encrypt:1.1" + std::string(1, '\0') + "x", false},
        {"an empty file", "", false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.szName);
        WriteBytes(Path("test.bin"), row.bytes);
        // The extension is "csv" after a CSV save; the test sets it to "slk".
        m_Sheet.Save(Path("plain.csv").c_str(), 5);
        EXPECT_EQ(m_Sheet.IsEncryptSpread(Path("test.bin").c_str()), row.bWant);
        // The extension becomes "slk" whether or not the file is recognised, so a caller cannot
        // rely on the value it had before.
        EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "slk");
    }
    // Unlike Load and DecryptLoad, this test of the form lets the open error through.
    EXPECT_EQ(ThrownName([&] { m_Sheet.IsEncryptSpread(Path("missing").c_str()); }), "EQDOpenException");
}

TEST_F(DUISpreadSheetFileTest, WhatCannotBeDecipheredIsNotSupported)
{
    FillSheet(m_Sheet, kBook);
    m_Sheet.EncryptSave(Path("book.enc").c_str(), 1, CQDString("pw"));
    const std::string whole = ReadTestFile(Path("book.enc"));
    const struct
    {
        const char* szName;
        std::string bytes;
    } rows[] = {
        {"the header alone", whole.substr(0, 22)},
        {"a body shorter than its mark and check", whole.substr(0, 43)},
        {"an empty file", std::string()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.szName);
        WriteBytes(Path("cut.enc"), row.bytes);
        FillSheet(m_Sheet, {{"kept"}});
        // A body too short to hold mark and check raises, while a complete one with the wrong
        // password returns -2.
        ExpectNotSupported(CatchFamily([&] { m_Sheet.DecryptLoad(Path("cut.enc").c_str(), CQDString("pw")); }));
        // After the raise the extension is empty although the rows are still the old ones.
        EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "");
        EXPECT_EQ(RowsOf(m_Sheet), (TRows{{"kept"}}));
    }
    ExpectNotSupported(CatchFamily([&] { m_Sheet.DecryptLoad(Path("missing").c_str(), CQDString("pw")); }));
    // The plain text ends at its first zero byte; the 44-byte frame alone holds an empty CSV book.
    WriteBytes(Path("cut.enc"), whole.substr(0, 44));
    // Mark and check lie within the first 44 bytes, so the password is accepted and an empty text
    // is left to read. It loads as a CSV book without lines, unlike the file of no bytes at all,
    // which is refused above.
    EXPECT_EQ(m_Sheet.DecryptLoad(Path("cut.enc").c_str(), CQDString("pw")), 1);
    EXPECT_EQ(m_Sheet.GetLineCount(), 0);
    EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "csv");
}

// Runs the program with its arguments; its standard output, or "<failed>" when it did not exit
// with 0.
std::string RunProgram(const std::vector<std::string>& argv, const std::string& outputPath)
{
    // The "<failed>" text matches no expected value, so a program that did not run shows up in the
    // comparison that uses its output.
    return RunTestProgram(argv, outputPath) ? ReadTestFile(outputPath) : std::string("<failed>");
}

std::string Md5Hex(const std::string& bytes, const std::string& scratch)
{
    // The bytes go through a file because they may contain zeros, which a program argument cannot
    // carry. Each call overwrites the scratch file.
    WriteBytes(scratch, bytes);
    const std::string output = RunProgram({"/usr/bin/md5sum", scratch}, scratch + ".md5");
    // md5sum prints 32 hex digits and then the file name; the digits alone are kept.
    return output.substr(0, 32);
}

// Two digits make one byte, so "0f41" becomes 0F 41. A single digit left at the end is dropped.
std::string Unhex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The body of a file written by the sheet, deciphered by openssl under the MD5 digest of the
// password and of the built-in text: "QDCID;", md5sum of the key material (the password's digest
// and the table value its first byte chooses), then the plain file of the same kind.
TEST_F(DUISpreadSheetFileTest, OpensslDeciphersTheBody)
{
    const DUI_SHEET_CIPHER_SETTINGS settings = CDUISpreadSheet::GetCipherSettings();
    FillSheet(m_Sheet, kBook);
    const struct
    {
        const char* szPassword;
        int nKind;
    } rows[] = {{"Geheim-\xC3\xBC", 3}, {"", 5}};
    for (const auto& [szPassword, nKind] : rows)
        {
            SCOPED_TRACE(std::string(szPassword) + ", kind " + std::to_string(nKind));
            m_Sheet.Save(Path("plain").c_str(), nKind);
            m_Sheet.EncryptSave(Path("book.enc").c_str(), nKind, CQDString(szPassword));
            WriteBytes(Path("body"), ReadTestFile(Path("book.enc")).substr(22));
            const std::string key = *szPassword != '\0' ? Md5Hex(szPassword, Path("scratch"))
                                                         : std::string(32, '0');
            // The IV is the digest of the settings' text and does not depend on the password.
            const std::string iv = Md5Hex(settings.strIVText, Path("scratch"));
            // CFB works as a stream, so the result is as long as the body and there is no padding
            // to strip.
            const std::string deciphered =
                RunProgram({"/usr/bin/openssl", "enc", "-d", "-aes-128-cfb", "-K", key, "-iv", iv, "-nopad", "-in", Path("body")},
                    Path("deciphered"));
            // The low four bits of the key's first byte choose one of 16 table entries of 16
            // bytes: a first byte of A7 chooses entry 7, at offset 112.
            const size_t nEntry = static_cast<size_t>(static_cast<unsigned char>(Unhex(key)[0]) & 0x0F);
            // The digest covers the raw 16 key bytes followed by the 16 of the table entry, not
            // their hex digits.
            const std::string check = Md5Hex(Unhex(key) + settings.strKeyTable.substr(16 * nEntry, 16), Path("scratch"));
            // The size is asserted first because substr throws when its start lies beyond the end
            // of the text.
            ASSERT_GE(deciphered.size(), 22u);
            EXPECT_EQ(deciphered.substr(0, 6), "QDCID;");
            EXPECT_EQ(deciphered.substr(6, 16), Unhex(check));
            // What follows the 22 bytes must equal the plain save byte for byte, so enciphering
            // adds nothing to the book's own format.
            EXPECT_EQ(deciphered.substr(22), ReadTestFile(Path("plain")));
        }
}

// The fixture was written by openssl from the built-in values (data/cipher_fixture.sh): it reads
// with them, and not with other values.
TEST_F(DUISpreadSheetFileTest, TheBuiltInValuesReadTheCheckedInFile)
{
    const std::string fixture = Fixture("builtin_cipher_book.enc");
    EXPECT_TRUE(m_Sheet.IsEncryptSpread(fixture.c_str()));
    ASSERT_EQ(m_Sheet.DecryptLoad(fixture.c_str(), CQDString("Fixture-Passwort")), 1);
    EXPECT_EQ(RowsOf(m_Sheet), (TRows{{"Index", "Name", "FaxNumber"}, {"1", "M\xC3\xBCller; Anna", "0123-456"}}));
    EXPECT_EQ(TextOf(m_Sheet.GetFormatExt()), "slk");
    // A deciphered SYLK book brings its creator record along, just as a plain load does.
    auto* pRecord = dynamic_cast<CQDSylkCreatorInfo*>(m_Sheet.GetCreatorInfo());
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetProperties(), (TQDSpreadSheetPropertyMap{{CQDString("Fax-FaxNumber"), CQDString("1.0")}}));

    // The settings are static and shared by all sheets of the process, so the built-in ones are
    // kept here and put back at the end; later tests would otherwise encipher with changed values.
    const DUI_SHEET_CIPHER_SETTINGS builtIn = CDUISpreadSheet::GetCipherSettings();
    DUI_SHEET_CIPHER_SETTINGS otherText = builtIn;
    // One changed character keeps the length, so the settings are accepted, but the digest and
    // with it the IV become different.
    otherText.strIVText[0] = 'q';
    DUI_SHEET_CIPHER_SETTINGS otherTable = builtIn;
    // Inverting each byte changes whichever entry the key chooses. Here the deciphering itself is
    // still right and the check digest is what fails.
    for (char& byte : otherTable.strKeyTable)
        byte = static_cast<char>(~byte);
    for (const DUI_SHEET_CIPHER_SETTINGS& other : {otherText, otherTable})
    {
        ASSERT_TRUE(CDUISpreadSheet::SetCipherSettings(other));
        CDUISpreadSheet sheet;
        EXPECT_EQ(sheet.DecryptLoad(fixture.c_str(), CQDString("Fixture-Passwort")), -2);
    }
    ASSERT_TRUE(CDUISpreadSheet::SetCipherSettings(builtIn));
}

TEST_F(DUISpreadSheetFileTest, IncompleteCipherSettingsAreRefused)
{
    const DUI_SHEET_CIPHER_SETTINGS builtIn = CDUISpreadSheet::GetCipherSettings();
    // The sizes are fixed: 29 characters of text and 16 entries of 16 bytes.
    EXPECT_EQ(builtIn.strIVText.size(), 29u);
    EXPECT_EQ(builtIn.strKeyTable.size(), 256u);
    // The text one character short and one too long, the table one entry short, and both parts
    // empty.
    for (const DUI_SHEET_CIPHER_SETTINGS& wrong :
         {DUI_SHEET_CIPHER_SETTINGS{builtIn.strIVText.substr(1), builtIn.strKeyTable},
          DUI_SHEET_CIPHER_SETTINGS{builtIn.strIVText + "x", builtIn.strKeyTable},
          DUI_SHEET_CIPHER_SETTINGS{builtIn.strIVText, builtIn.strKeyTable.substr(16)},
          DUI_SHEET_CIPHER_SETTINGS{"", ""}})
    {
        // A refusal must leave both parts as they were, even when just one of them was wrong.
        EXPECT_FALSE(CDUISpreadSheet::SetCipherSettings(wrong));
        const DUI_SHEET_CIPHER_SETTINGS now = CDUISpreadSheet::GetCipherSettings();
        EXPECT_EQ(now.strIVText, builtIn.strIVText);
        EXPECT_EQ(now.strKeyTable, builtIn.strKeyTable);
    }
}

// Under the C locale (no LANG), cells beyond ASCII are read and written as UTF-8.
TEST_F(DUISpreadSheetFileTest, TextsBeyondAsciiSurviveTheCLocale)
{
    // The locale is set before the converter is made, and the scope is declared after the
    // converter it points to, so it ends first.
    CScopedLocaleEnv env("C");
    CQDIconvWrapper converter;
    CScopedIconvInstance scope(&converter);
    ASSERT_EQ(CQDIconvWrapper::GetSystemCharset(), 0);
    WriteBytes(Path("book.csv"), "M\xC3\xBCller,\xE3\x82\xA2\r\n");
    m_Sheet.Load(Path("book.csv").c_str());
    EXPECT_EQ(RowsOf(m_Sheet), (TRows{{"M\xC3\xBCller", "\xE3\x82\xA2"}}));
    // Kind 5 comes last, so the file left for the byte comparison below is the CSV one.
    for (int nKind : {1, 5})
        EXPECT_EQ(PlainRoundTrip(m_Sheet, nKind, Path("again")), (TRows{{"M\xC3\xBCller", "\xE3\x82\xA2"}}));
    EXPECT_EQ(ReadTestFile(Path("again")), "M\xC3\xBCller,\xE3\x82\xA2\r\n");
}

TEST_F(DUISpreadSheetFileTest, RemoveAllEmptiesTheGridAndDropsTheFileInformation)
{
    FillSheet(m_Sheet, kBook);
    // A save leaves no creator record on the sheet, so the file is loaded again to give RemoveAll
    // a record to drop.
    m_Sheet.Save(Path("book.slk").c_str(), 2);
    m_Sheet.Load(Path("book.slk").c_str());
    ASSERT_NE(m_Sheet.GetCreatorInfo(), nullptr);
    m_Sheet.GetProperties()[CQDString("k")] = CQDString("v");
    m_Sheet.SetNote("kept");
    m_Sheet.RemoveAll();
    EXPECT_EQ(m_Sheet.GetLineCount(), 0);
    EXPECT_EQ(m_Sheet.GetColumnCount(), 0);
    EXPECT_EQ(m_Sheet.GetCreatorInfo(), nullptr);
    EXPECT_TRUE(m_Sheet.GetProperties().empty());
    // The note is not part of what RemoveAll clears; a caller who wants it gone has to reset it
    // separately.
    EXPECT_EQ(TextOf(m_Sheet.GetNote()), "kept");
}
} // namespace
