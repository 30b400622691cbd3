// addressbook tests
// DUISpreadSheetCheckTest: the address-book sheet's column checks and conversions against data
// types of a real dialog manager: which lines are checked, which value each line takes, the flags
// the checks leave and what the conversions make of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUISetBuilder.h"
#include "DUISpreadSheet.h"
#include "DUISpreadSheetCellInfo.h"
#include "QDSpreadSheetCellInfoList.h"
#include "support/SpreadSheetTestSupport.h"

namespace
{
// Each value takes its own texts (a pattern) and keeps them to its own length, so that which value
// a line was checked against, or converted with, shows in the cell. "Any" takes every text of up
// to 4 characters; "Bytes" up to 4 bytes.
SScriptSetTexts SetTexts()
{
    SScriptSetTexts texts;
    texts.strDataTypes =
        "<DataTypeList>"
        "<DataType name='Mail' base='String'><MaxLength value='16'/><Regex value='[^@]*@.*'/></DataType>"
        "<DataType name='Ftp' base='String'><MaxLength value='12'/><Regex value='f:.*'/></DataType>"
        "<DataType name='Smb' base='String'><MaxLength value='10'/><Regex value='s:.*'/></DataType>"
        "<DataType name='Fax' base='String'><MaxLength value='8'/><Regex value='[0-9]*'/></DataType>"
        "<DataType name='Other' base='String'><MaxLength value='6'/><Regex value='o.*'/></DataType>"
        "<DataType name='Any' base='String'><MaxLength value='4'/></DataType>"
        "<DataType name='Bytes' base='String'><MaxSize value='4'/><MaxLength value='2'/></DataType>"
        "<DataType name='Kana' base='String'><Regex value='(?:\\xEF\\xBD[\\xA1-\\xBF]|\\xEF\\xBE[\\x80-\\x9F])*'/>"
        "</DataType>"
        "</DataTypeList>";
    texts.strSettingItems =
        "<SettingItemList><IOData name='Mail' dataType='Mail'/><IOData name='Ftp' dataType='Ftp'/>"
        "<IOData name='Smb' dataType='Smb'/><IOData name='Fax' dataType='Fax'/><IOData name='Other' dataType='Other'/>"
        "<IOData name='Any' dataType='Any'/><IOData name='Bytes' dataType='Bytes'/><IOData name='Kana' dataType='Kana'/>"
        "<IOData name='Untyped'/>"
        "</SettingItemList>";
    texts.strLayout = "<UILayout><Pane name='Main'/></UILayout>";
    return texts;
}

class DUISpreadSheetCheckTest : public ::testing::Test
{
protected:
    DUISpreadSheetCheckTest()
    {
        DUIAddSetTexts(m_Set, SetTexts());
        m_Manager.Analyzes(&m_Set, nullptr);
    }
    ~DUISpreadSheetCheckTest() override { m_Manager.Terminate(); }

    CDUIIOData* Item(const char* szName) { return m_Manager.GetIODatas()->Find(szName); }
    // The rows, kNullCell making a null cell.
    void Fill(const TRows& rows)
    {
        FillSheet(m_Sheet, rows);
        for (size_t nLine = 0; nLine < rows.size(); ++nLine)
            for (size_t nColumn = 0; nColumn < rows[nLine].size(); ++nColumn)
                if (rows[nLine][nColumn] == kNullCell)
                    Cell(static_cast<int>(nLine + 1), static_cast<int>(nColumn + 1))->SetNull();
    }
    CDUISpreadSheetCellInfo* Cell(int nLine, int nColumn)
    {
        auto* pLine = m_Sheet.GetLineList()->FindByNumber(nLine);
        return dynamic_cast<CDUISpreadSheetCellInfo*>(pLine->GetCellList()->GetAt(nColumn - 1));
    }
    // The flags of the column's cells from line 1: "-" none, else F (format), L (length), B (bytes).
    std::vector<std::string> Flags(int nColumn)
    {
        std::vector<std::string> flags;
        for (int nLine = 1; nLine <= m_Sheet.GetLineCount(); ++nLine)
        {
            CDUISpreadSheetCellInfo* pCell = Cell(nLine, nColumn);
            std::string text = std::string(pCell->IsFormatError() ? "F" : "") + (pCell->IsTooLong() ? "L" : "") +
                               (pCell->IsTooBig() ? "B" : "");
            flags.push_back(text.empty() ? "-" : text);
        }
        return flags;
    }
    std::vector<std::string> Column(int nColumn)
    {
        std::vector<std::string> texts;
        for (const auto& row : RowsOf(m_Sheet))
            texts.push_back(row[static_cast<size_t>(nColumn - 1)]);
        return texts;
    }

    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
    CDUISpreadSheet m_Sheet;
};

// A common address book: the address, its type and the folder protocol.
const TRows kCommonBook = {
    {"Address", "Type", "Protocol"},
    {"a@b", "0", ""},
    {"f:dir", "1", "1"},
    {"s:dir", "1", "0"},
    {"0123", "2", ""},
    {"anything", "-1", ""},
    {"other", "3", ""},
    {"a@b", "3", ""},
};

TEST_F(DUISpreadSheetCheckTest, TheCommonAddressCheckChoosesByTypeAndProtocolAndSkipsNone)
{
    Fill(kCommonBook);
    EXPECT_FALSE(m_Sheet.DataFormatCheckCommonAddress(2, 1, 2, 3, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"),
                                                      Item("Other"), false, 0));
    // The "-1" line is left out; type "3" goes to the value for other types, which a mail address fails.
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "-", "-", "-", "-", "-", "-", "F"}));
    m_Sheet.SetCellValue(8, 1, CQDString("o@b"));
    EXPECT_TRUE(m_Sheet.DataFormatCheckCommonAddress(2, 1, 2, 3, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"),
                                                     Item("Other"), false, 0));
    // Line 1 is checked from start line 1 (its "Type" is another type, too long as well); 0 counts as 1.
    EXPECT_FALSE(m_Sheet.DataFormatCheckCommonAddress(0, 1, 2, 3, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"),
                                                      Item("Other"), false, 0));
    EXPECT_EQ(Flags(1)[0], "FL");
    // One missing value is enough to refuse.
    EXPECT_FALSE(m_Sheet.DataFormatCheckCommonAddress(2, 1, 2, 3, Item("Mail"), Item("Ftp"), nullptr, Item("Fax"),
                                                      Item("Other"), false, 0));
}

TEST_F(DUISpreadSheetCheckTest, WithoutATypeColumnTheKindGivesTheType)
{
    struct SCase
    {
        int nKind;
        std::vector<std::string> flags;
    };
    // Column 1 against the kind's value: mail (1, 4), folder by protocol (2), fax (3), other.
    const SCase cases[] = {
        {1, {"-", "F", "F", "F"}}, {4, {"-", "F", "F", "F"}}, {2, {"F", "-", "-", "F"}},
        {3, {"F", "F", "F", "-"}}, {5, {"F", "F", "F", "F"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nKind);
        Fill({{"a@b", "x"}, {"f:dir", "1"}, {"s:dir", "0"}, {"0123", ""}});
        m_Sheet.DataFormatCheckCommonAddress(1, 1, 0, 2, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"),
                                             Item("Other"), false, c.nKind);
        EXPECT_EQ(Flags(1), c.flags);
    }
}

TEST_F(DUISpreadSheetCheckTest, FolderAndPasswordChecksChooseTheirValuePerLine)
{
    Fill({{"Path", "Protocol", "Type", "User"},
          {"f:dir", "1", "1", "anna"},
          {"s:dir", "0", "1", ""},
          {"s:dir", "", "1", ""},
          {"nothing", "1", "-1", ""}});
    EXPECT_TRUE(m_Sheet.DataFormatCheckFolderPath(2, 1, 2, Item("Smb"), Item("Ftp"), false, 3));
    // Without the type column the "-1" line is checked too.
    EXPECT_FALSE(m_Sheet.DataFormatCheckFolderPath(2, 1, 2, Item("Smb"), Item("Ftp"), false, 0));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "-", "-", "-", "F"}));
    // A protocol column outside the sheet means SMB.
    EXPECT_FALSE(m_Sheet.DataFormatCheckFolderPath(2, 1, 9, Item("Smb"), Item("Ftp"), false, 3));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "F", "-", "-", "F"}));
    EXPECT_FALSE(m_Sheet.DataFormatCheckFolderPath(2, 1, 2, Item("Smb"), nullptr, false, 3));

    // The first value where the user column holds a text.
    EXPECT_FALSE(m_Sheet.DataFormatCheckAuthUserPassword(2, 1, 4, Item("Ftp"), Item("Smb"), false));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "-", "-", "-", "F"}));
    // A user column outside the sheet counts as empty.
    EXPECT_FALSE(m_Sheet.DataFormatCheckAuthUserPassword(2, 1, 7, Item("Ftp"), Item("Smb"), false));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "F", "-", "-", "F"}));
    EXPECT_FALSE(m_Sheet.DataFormatCheckAuthUserPassword(2, 1, 4, nullptr, Item("Smb"), false));
}

TEST_F(DUISpreadSheetCheckTest, ChecksAreTrueOnNullColumnsAndFalseOutsideTheSheet)
{
    Fill({{"Head", kNullCell, "-1"}, {"x", kNullCell, "-1"}, {"y", kNullCell, "0"}});
    CDUIIOData* pMail = Item("Mail");
    const auto all = [&](int nLine, int nColumn) {
        return std::vector<bool>{
            m_Sheet.DataFormatCheck(nLine, nColumn, pMail, false),
            m_Sheet.DataFormatCheckType(nLine, nColumn, pMail, false, 3),
            m_Sheet.DataFormatCheckFolderPath(nLine, nColumn, 3, pMail, pMail, false, 3),
            m_Sheet.DataFormatCheckAuthUserPassword(nLine, nColumn, 1, pMail, pMail, false),
            m_Sheet.DataFormatCheckCommonAddress(nLine, nColumn, 3, 1, pMail, pMail, pMail, pMail, pMail, false, 1),
            m_Sheet.DataFormatSingleCheck(nLine, nColumn, pMail, false),
        };
    };
    const std::vector<bool> kTrue(6, true);
    const std::vector<bool> kFalse(6, false);
    EXPECT_EQ(all(1, 2), kTrue);
    EXPECT_EQ(all(-5, 2), kTrue);
    EXPECT_EQ(all(4, 1), kFalse);
    EXPECT_EQ(all(1, 4), kFalse);
    EXPECT_EQ(all(1, 1), kFalse);
    // The type checks leave out the lines of type "-1".
    EXPECT_TRUE(m_Sheet.DataFormatCheckType(2, 1, Item("Fax"), false, 3) == false);
    m_Sheet.SetCellValue(3, 1, CQDString("12"));
    EXPECT_TRUE(m_Sheet.DataFormatCheckType(2, 1, Item("Fax"), false, 3));
    EXPECT_TRUE(m_Sheet.DataFormatSingleCheck(3, 1, Item("Fax"), false));
    EXPECT_FALSE(m_Sheet.DataFormatSingleCheck(2, 1, Item("Fax"), false));
    // Missing values, and a value without a data type.
    EXPECT_FALSE(m_Sheet.DataFormatCheck(1, 1, nullptr, false));
    EXPECT_FALSE(m_Sheet.DataFormatSingleCheck(1, 1, nullptr, false));
    EXPECT_FALSE(m_Sheet.DataFormatCheck(1, 1, Item("Untyped"), false));
}

TEST_F(DUISpreadSheetCheckTest, ConversionsRepairWhatTheChecksMarked)
{
    // Size, then length, then pattern; each flag as the data type finds it.
    const std::string kKatakana = "\xE3\x82\xAB";   // full-width KA
    const std::string kHalfKa = "\xEF\xBD\xB6";     // half-width KA
    Fill({{"Head"}, {"abcdef"}, {"\xC3\xA4\xC3\xA4\xC3\xA4"}, {"ok"}, {kNullCell}});
    EXPECT_FALSE(m_Sheet.DataFormatCheck(1, 1, Item("Bytes"), false));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"L", "B", "B", "-", "-"}));
    m_Sheet.ConvertData(1, Item("Bytes"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"He", "abcd", "\xC3\xA4\xC3\xA4", "ok", kNullCell}));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "-", "-", "-", "-"}));

    // Line 1 is converted only when a check marked it: here the check starts at line 2.
    Fill({{"Header"}, {"abcdef"}, {"a@b"}, {kKatakana + "@b"}});
    EXPECT_FALSE(m_Sheet.DataFormatCheck(2, 1, Item("Any"), true));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "L", "-", "-"}));
    m_Sheet.ConvertData(1, Item("Any"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Header", "abcd", "a@b", kKatakana + "@b"}));

    // A format error empties the cell, unless the kana fix makes it pass.
    Fill({{kKatakana}, {kKatakana}, {"1x"}});
    m_Sheet.DataFormatSingleCheck(1, 1, Item("Kana"), true);
    m_Sheet.DataFormatSingleCheck(2, 1, Item("Other"), true);
    m_Sheet.DataFormatSingleCheck(3, 1, Item("Fax"), false);
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"F", "F", "F"}));
    m_Sheet.ConvertSingleData(2, 1, Item("Other"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{kKatakana, kNullCell, "1x"}));
    m_Sheet.ConvertSingleData(1, 1, Item("Kana"));
    m_Sheet.ConvertData(1, Item("Fax"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{kHalfKa, kNullCell, kNullCell}));
    EXPECT_EQ(Flags(1), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(DUISpreadSheetCheckTest, ConversionsChooseTheValueAsTheirCheckTwins)
{
    const std::string kLong = "12345678901234567890";
    // Every cell too long for "Any": each is cut to the length of the value its line chooses.
    Fill({{kLong, "0", "", "user"},
          {kLong, "1", "1", ""},
          {kLong, "1", "0", "user"},
          {kLong, "2", "", ""},
          {kLong, "-1", "", ""},
          {kLong, "7", "", ""}});
    const auto lengths = [&] {
        std::vector<size_t> sizes;
        for (const std::string& text : Column(1))
            sizes.push_back(text.size());
        return sizes;
    };
    const auto mark = [&] { EXPECT_FALSE(m_Sheet.DataFormatCheck(1, 1, Item("Any"), false)); };

    mark();
    m_Sheet.ConvertDataCommonAddress(1, 2, 3, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"), Item("Other"));
    // Mail 16, FTP 12, SMB 10, fax 8; "-1" and "7" take the value for other types, 6.
    EXPECT_EQ(lengths(), (std::vector<size_t>{16, 12, 10, 8, 6, 6}));

    Fill({{kLong, "0", "", "user"}, {kLong, "1", "1", ""}, {kLong, "1", "0", "user"}});
    mark();
    // Without a type column every line is a mail address.
    m_Sheet.ConvertDataCommonAddress(1, 0, 3, Item("Mail"), Item("Ftp"), Item("Smb"), Item("Fax"), Item("Other"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{16, 16, 16}));

    Fill({{kLong, "0", "", "user"}, {kLong, "1", "1", ""}, {kLong, "1", "0", "user"}});
    mark();
    m_Sheet.ConvertDataFolderPath(1, 3, Item("Smb"), Item("Ftp"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{10, 12, 10}));

    Fill({{kLong, "0", "", "user"}, {kLong, "1", "1", ""}, {kLong, "1", "0", "user"}});
    mark();
    m_Sheet.ConvertDataAuthUserPassword(1, 4, Item("Fax"), Item("Other"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{8, 6, 8}));
    // A user column outside the sheet counts as empty; unmarked cells stay as they are.
    Fill({{kLong}, {kLong}});
    mark();
    m_Sheet.ConvertDataAuthUserPassword(1, 9, Item("Fax"), Item("Other"));
    m_Sheet.ConvertDataAuthUserPassword(1, 9, Item("Fax"), Item("Fax"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{6, 6}));

    // Missing values and columns outside the sheet change nothing.
    Fill({{kLong}});
    mark();
    m_Sheet.ConvertData(1, nullptr);
    m_Sheet.ConvertData(2, Item("Fax"));
    m_Sheet.ConvertDataFolderPath(1, 2, Item("Smb"), nullptr);
    m_Sheet.ConvertSingleData(2, 1, Item("Fax"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{20}));
    m_Sheet.ConvertSingleData(-3, 1, Item("Fax"));
    EXPECT_EQ(lengths(), (std::vector<size_t>{8}));
}
} // namespace
