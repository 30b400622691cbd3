// addressbook tests
// DUISpreadSheetCellTest: the address-book sheet's factory and its cells' checks and conversions
// against data types of a real dialog manager; the kana table against Python's NFKC.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUISetBuilder.h"
#include "DUISpreadSheetCellInfo.h"
#include "DUISpreadSheetFactory.h"
#include "QDSpreadSheetRelease.h"
#include "QDSylkCreatorInfo.h"
#include "QDSpreadSheetWriter.h"
#include "QDSylkSpreadSheetReader.h"
#include "support/SpreadSheetTestSupport.h"
#include "support/TestProcess.h"

namespace
{
// ASCII and half-width katakana (U+FF61 to U+FF9F in UTF-8), matched byte by byte.
#define HALF_WIDTH_ONLY "(?:[ -~]|\\xEF\\xBD[\\xA1-\\xBF]|\\xEF\\xBE[\\x80-\\x9F])*"

// The limits are picked so that different rules fail first. In "Limited", ASCII text reaches 5
// characters long before 12 bytes, while kana take 3 bytes each in UTF-8, so a fifth one breaks
// the byte limit (15 bytes) without breaking the length.
SScriptSetTexts SetTexts()
{
    SScriptSetTexts texts;
    texts.strDataTypes =
        "<DataTypeList>"
        "<DataType name='Limited' base='String'><MaxSize value='12'/><MaxLength value='5'/></DataType>"
        "<DataType name='ShiftJis' base='String'><CharSet value='SHIFT_JIS'/><MaxSize value='4'/></DataType>"
        "<DataType name='HalfKana' base='String'><MaxLength value='4'/><Regex value='" HALF_WIDTH_ONLY "'/></DataType>"
        "<DataType name='HalfKanaBelow4' base='String'><MaxLength value='4' equal='false'/>"
        "<Regex value='" HALF_WIDTH_ONLY "'/></DataType>"
        "</DataTypeList>";
    // "Untyped" names no data type, which gives the tests an item that exists but has no rules to
    // check against.
    texts.strSettingItems =
        "<SettingItemList><IOData name='Limited' dataType='Limited'/><IOData name='ShiftJis' dataType='ShiftJis'/>"
        "<IOData name='HalfKana' dataType='HalfKana'/><IOData name='HalfKanaBelow4' dataType='HalfKanaBelow4'/>"
        "<IOData name='Untyped'/></SettingItemList>";
    texts.strLayout = "<UILayout><Pane name='Main'/></UILayout>";
    return texts;
}

class DUISpreadSheetCellTest : public ::testing::Test
{
protected:
    DUISpreadSheetCellTest()
    {
        // The set has to hold its texts before Analyzes reads it; the data types and items the
        // tests look up come from that call.
        DUIAddSetTexts(m_Set, SetTexts());
        m_Manager.Analyzes(&m_Set, nullptr);
    }
    // Terminate runs in the destructor's body, while m_Set, which was handed to the manager, still
    // exists.
    ~DUISpreadSheetCellTest() override { m_Manager.Terminate(); }

    // The pointer is borrowed from the manager's collection; the tests use it without releasing
    // it.
    CDUIIOData* Item(const char* szName) { return m_Manager.GetIODatas()->Find(szName); }
    // A new cell of the sheet's factory holding the text.
    TQDReleasedPtr<CDUISpreadSheetCellInfo> Cell(const std::string& strText)
    {
        TQDReleasedPtr<CDUISpreadSheetCellInfo> cell(
            dynamic_cast<CDUISpreadSheetCellInfo*>(m_Factory.CreateCellInfo()));
        // Length and charset are passed explicitly, so the literal's bytes are taken as UTF-8
        // whatever charset the system uses.
        cell->SetValue(CQDString(strText.data(), static_cast<int>(strText.size()), QD_CHARSET_UTF8));
        return cell;
    }

    // Members are destroyed in reverse order, so the set outlives the manager that analysed it.
    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
    CDUISpreadSheetFactory m_Factory;
};

TEST_F(DUISpreadSheetCellTest, TheFactoryMakesCheckingCellsAndNamesWhatItRefuses)
{
    TQDReleasedPtr<IQDSpreadSheetCellInfo> cell(m_Factory.CreateCellInfo());
    auto* pCell = dynamic_cast<CDUISpreadSheetCellInfo*>(cell.get());
    ASSERT_NE(pCell, nullptr);
    EXPECT_TRUE(pCell->IsNull());
    EXPECT_FALSE(pCell->IsFormatError() || pCell->IsTooLong() || pCell->IsTooBig());
    TQDReleasedPtr<IQDCreatorInfo> record(m_Factory.CreateCreatorInfo(CQDString("SYLK")));
    EXPECT_NE(dynamic_cast<CQDSylkCreatorInfo*>(record.get()), nullptr);
    TQDReleasedPtr<IQDSpreadSheetReader> reader(m_Factory.CreateReader(CQDString("SYLK")));
    EXPECT_NE(dynamic_cast<CQDSylkSpreadSheetReader*>(reader.get()), nullptr);
    TQDReleasedPtr<IQDSpreadSheetWriter> writer(m_Factory.CreateWriter(CQDString("CSV")));
    EXPECT_EQ(TextOf(writer->GetFormatName()), "CSV");

    // Format names are matched with their case: "SYLK" and "CSV" work above, "Sylk" and "csv" are
    // refused. Release would free the object if a call returned one instead of raising.
    const struct
    {
        const char* szName;
        std::function<void()> make;
        const char* szWant;
    } rows[] = {
        {"reader", [&] { m_Factory.CreateReader(CQDString("csv"))->Release(); },
         "EQDFileFormatNotSupportException: type=csv, error="},
        {"writer", [&] { m_Factory.CreateWriter(CQDString("XLS"))->Release(); },
         "EQDFileFormatNotSupportException: type=XLS, error="},
        {"creator record", [&] { m_Factory.CreateCreatorInfo(CQDString("Sylk"))->Release(); },
         "EQDFileFormatNotSupportException: type=Sylk, error=Not supported format."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.szName);
        TQDExceptionHolder ex = CatchFamily(row.make);
        ASSERT_TRUE(ex);
        EXPECT_EQ(TextOf(ex->GetMessage()), row.szWant);
        EXPECT_EQ(TextOf(ex->GetModule()), "QDDUIFW");
        EXPECT_EQ(TextOf(ex->GetFile()), "DUISpreadSheetFactory");
    }
}

// Each row: a text checked against an item, the flags the check sets, and the text (or null
// cell) that the conversion leaves, with the kana fix as given.
TEST_F(DUISpreadSheetCellTest, ChecksFlagTheRuleThatFailedAndConversionsMakeTheTextFit)
{
    // Worked sizes: "アイウエオカ" has 18 bytes and 6 characters, over both limits of "Limited", yet
    // just the size flag is set, and 4 kana (12 bytes) remain. "abアイウエ" has 14 bytes; a third kana
    // ends at byte 11 and a fourth would end at 14, so the cut falls at 11. In Shift_JIS a kana
    // takes 2 bytes, so "アイウ" has 6 and two fit into 4.
    const struct
    {
        const char* szName;
        const char* szItem;
        const char* szText;
        bool bKanaFix;
        // Size excludes the other two flags in these rows, but length and format can be set
        // together: four full-width kana in "HalfKanaBelow4" break both rules. "ガギグ" is 3
        // characters when checked and so not too long; it grows to 6 half-width ones during the
        // conversion, which then cuts it to 4.
        bool bTooBig, bTooLong, bFormatError;
        const char* szConverted; // null: the cell is null afterwards
    } rows[] = {
        {"a fitting text", "Limited", "abcde", false, false, false, false, "abcde"},
        {"too long in characters", "Limited", "abcdefg", false, false, true, false, "abcde"},
        {"too big is tested first and cut by bytes", "Limited", "アイウエオカ", false, true, false, false,
         "アイウエ"},
        {"a byte cut keeps characters whole", "Limited", "abアイウエ", false, true, false, false, "abアイウ"},
        {"bytes counted in the type's charset", "ShiftJis", "アイウ", false, true, false, false, "アイ"},
        {"full-width kana without the fix is emptied", "HalfKana", "アイ", false, false, false, true, nullptr},
        {"full-width kana with the fix is made half-width", "HalfKana", "アイ", true, false, false, true, "ｱｲ"},
        {"what still fails after the fix is emptied", "HalfKana", "アイ漢", true, false, false, true, nullptr},
        {"voiced kana lengthened past the limit are cut", "HalfKana", "ガギグ", true, false, false, true, "ｶﾞｷﾞ"},
        {"an exact length that must stay below the limit is cut to itself", "HalfKanaBelow4", "アイウエ", true,
         false, true, true, "ｱｲｳｴ"},
        {"a half-width text passes", "HalfKana", "ｱｲ1", true, false, false, false, "ｱｲ1"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.szName);
        auto cell = Cell(row.szText);
        // The fix does not change what the check reports: "アイ" is a format error with and without
        // it. It decides whether the conversion may try half-width kana before it empties the
        // cell.
        cell->SetKanaFix(row.bKanaFix);
        CDUIIOData* pItem = Item(row.szItem);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(cell->Check(pItem), !row.bTooBig && !row.bTooLong && !row.bFormatError);
        EXPECT_EQ(cell->IsTooBig(), row.bTooBig);
        EXPECT_EQ(cell->IsTooLong(), row.bTooLong);
        EXPECT_EQ(cell->IsFormatError(), row.bFormatError);
        // The conversion acts on the flags the check has just left, so it must follow a check
        // against the same item.
        cell->Convert(pItem);
        // A null cell also reads as an empty text, so the null state is compared separately from
        // the value.
        EXPECT_EQ(cell->IsNull(), row.szConverted == nullptr);
        EXPECT_EQ(TextOf(cell->GetValue()), row.szConverted != nullptr ? row.szConverted : "");
        EXPECT_FALSE(cell->IsFormatError());
        EXPECT_FALSE(cell->IsTooLong() && row.szConverted != nullptr);
        EXPECT_FALSE(cell->IsTooBig() && row.szConverted != nullptr);
    }
}

TEST_F(DUISpreadSheetCellTest, WithoutADataTypeNothingIsCheckedOrConverted)
{
    auto cell = Cell("アイウエオカ");
    cell->SetKanaFix(true);
    // This check marks the cell as too big (18 bytes against 12), so the loop can show that the
    // mark is neither cleared nor acted on.
    ASSERT_FALSE(cell->Check(Item("Limited")));
    // The cast gives both list elements the same type; a bare nullptr would leave the list's type
    // undeducible.
    for (CDUIIOData* pItem : {Item("Untyped"), static_cast<CDUIIOData*>(nullptr)})
    {
        EXPECT_FALSE(cell->Check(pItem));
        EXPECT_TRUE(cell->IsTooBig());
        cell->Convert(pItem);
        EXPECT_EQ(TextOf(cell->GetValue()), "アイウエオカ");
        EXPECT_TRUE(cell->IsTooBig());
    }
}

TEST_F(DUISpreadSheetCellTest, ShorterThanCountsCharactersOrBytes)
{
    // Two characters, six bytes. The comparison is strict: 2 is below 3 but not below 2, and 6 is
    // below 7 but not below 6. The flag true counts characters, false counts bytes.
    auto cell = Cell("アイ");
    EXPECT_TRUE(cell->IsShorterThan(3, true));
    EXPECT_FALSE(cell->IsShorterThan(2, true));
    EXPECT_TRUE(cell->IsShorterThan(7, false));
    EXPECT_FALSE(cell->IsShorterThan(6, false));
}

TEST_F(DUISpreadSheetCellTest, HalfWidthKanaLeaveEverythingElseAsItWas)
{
    // Latin, kanji, hiragana, a character beyond the BMP and a byte that starts no character.
    auto cell = Cell("Aガ漢あ\xF0\x9F\x98\x80\xFFヴー");
    // A voiced kana turns into two characters, the base and its mark, so the text can grow in
    // characters.
    cell->ToHalfWidthKana();
    EXPECT_EQ(TextOf(cell->GetValue()), "Aｶﾞ漢あ\xF0\x9F\x98\x80\xFFｳﾞｰ");
    auto empty = Cell("");
    empty->SetNull();
    empty->ToHalfWidthKana();
    // The conversion of a null cell leaves an empty text that is no longer null.
    EXPECT_FALSE(empty->IsNull());
}

// Every character from U+30A1 to U+30FC, converted by a cell, must give back the character under
// Python's NFKC normalisation and consist of half-width forms only; the ones left as they were
// must have no half-width form at all.
TEST_F(DUISpreadSheetCellTest, TheKanaTableAgreesWithUnicodesCompatibilityForms)
{
    CScopedTempFolder folder;
    const std::string pairs = folder.Join("pairs.txt");
    {
        // The inner block closes the stream, so all pairs are on disk before Python opens the
        // file.
        std::ofstream out(pairs, std::ios::binary);
        for (char32_t code = 0x30A1; code <= 0x30FC; ++code)
        {
            // The three-byte UTF-8 form, valid for the whole range: U+30AB gives E3 82 AB.
            const char full[] = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                                 static_cast<char>(0x80 | (code & 0x3F)), '\0'};
            auto cell = Cell(full);
            cell->ToHalfWidthKana();
            out << full << '\t' << TextOf(cell->GetValue()) << '\n';
        }
    }
    const std::string script = folder.Join("check.py");
    // "forms" holds what each half-width character composes to alone or with a voicing mark, such
    // as U+FF76 with U+FF9E giving U+30AC. An unchanged character passes if it is not among them.
    // The temporary stream closes at the end of the statement, before the script is run.
    std::ofstream(script) << "import sys, unicodedata as u\n"
                             "half = [chr(c) for c in range(0xFF61, 0xFFA0)]\n"
                             "forms = {u.normalize('NFKC', h + m) for h in half for m in ('', '\\uFF9E', '\\uFF9F')}\n"
                             "bad = []\n"
                             "for line in open(sys.argv[1], encoding='utf-8'):\n"
                             "    full, conv = line.rstrip('\\n').split('\\t')\n"
                             "    if conv == full:\n"
                             "        ok = full not in forms\n"
                             "    else:\n"
                             "        ok = all(0xFF61 <= ord(c) <= 0xFF9F for c in conv) and u.normalize('NFKC', conv) == full\n"
                             "    if not ok: bad.append(full)\n"
                             "print(' '.join(bad) if bad else 'ok')\n";
    const std::string output = folder.Join("out.txt");
    ASSERT_TRUE(RunTestProgram({"/usr/bin/env", "python3", script, pairs}, output));
    // On a mismatch the output lists the offending characters instead of "ok", so the failure
    // message names them.
    EXPECT_EQ(ReadTestFile(output), "ok\n");
}
} // namespace
