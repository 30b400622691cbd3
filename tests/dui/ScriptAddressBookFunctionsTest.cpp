// QDDUI tests
// ScriptAddressBookFunctionsTest: the nineteen address-book functions on a recording test sheet:
// counts first, the sheet target, lines and columns raised by one, required items looked up by
// name (a missing one answers without asking the sheet) and the sheet's failures mapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "support/ScriptFunctionFixture.h"
#include "support/TestSpreadSheet.h"

namespace
{
// The set holds what the rows of kCases refer to: the items they name, the Grid table as a target
// that is not a sheet, and the pane the form stands on. A new item name in a row needs an entry
// here, or Item() cannot give the pointer the sheet is expected to receive.
const SScriptSetTexts kSet {"<DataTypeList><DataType name='Text' base='String'/></DataTypeList>",
                            "<SettingItemList><IOData name='Mail' dataType='Text'/><IOData name='Ftp' dataType='Text'/>"
                            "<IOData name='Smb' dataType='Text'/><IOData name='Fax' dataType='Text'/>"
                            "<IOData name='Other' dataType='Text'/><Table name='Grid'/></SettingItemList>",
                            "<UILayout><Pane name='Main'/></UILayout>"};

// What a function answers when the sheet fails or is not asked.
enum EResult
{
    // Becomes false when the sheet fails or a required item is missing.
    BOOL_RESULT,
    // Becomes -1 when the sheet fails.
    INT_RESULT,
    // The value is empty on success and on failure alike, so these rows are told apart by the
    // recorded calls.
    NO_RESULT
};

CQDVariant N(int n) { return DUINumber(n); }
CQDVariant T(const char* sz) { return DUIText(sz); }

// One row drives four tests, so args must be a call that succeeds: its count must appear in
// counts, and its text arguments must hold the names listed in items.
struct SCase
{
    const char* szFunction;
    std::vector<CQDVariant> args;
    EResult eResult;
    // An empty list skips the comparison. In the DataFormatCheck row the arguments 0, 2, "Mail", 1
    // arrive as 1, 3, 1: the two positions are raised, the closing flag is not.
    std::vector<int> numbers;        // what the sheet received, in its order
    std::vector<const char*> items;  // the items it received (null: none of that name)
    // Optional arguments show up as several counts, such as 6 and 7 for DataFormatCheckFolderPath.
    std::vector<int> counts;         // the argument counts the function takes
};

class ScriptAddressBookFunctionsTest : public ::testing::Test
{
protected:
    ScriptAddressBookFunctionsTest() : m_Fixture(kSet), m_Form(&m_Fixture.m_Manager, nullptr, m_Fixture.Pane("Main"))
    {
        // The creator must be in place before GetSpreadSheet asks for "Book". Otherwise the sheet
        // would not be a CTestSpreadSheet and the cast below would leave m_pSheet null.
        CDUIManager::SetSpreadSheetCreator([] { return static_cast<IDUISpreadSheetIF*>(new CTestSpreadSheet()); });
        m_pSheet = dynamic_cast<CTestSpreadSheet*>(m_Fixture.m_Manager.GetSpreadSheet("Book"));
    }
    // The creator is static and outlives this object, so it is reset here to keep test sheets out
    // of tests that run later.
    ~ScriptAddressBookFunctionsTest() override { CDUIManager::SetSpreadSheetCreator(nullptr); }
    SScriptCall Call(const std::string& strName, const std::vector<CQDVariant>& args)
    {
        return m_Fixture.Call(m_Form, strName.c_str(), args);
    }
    // Passes a null name through as a null item, so an expected list can also say that the sheet
    // receives no item.
    CDUIIOData* Item(const char* szName)
    {
        return szName == nullptr ? nullptr : m_Fixture.m_Manager.GetIODatas()->Find(szName);
    }

    // Must stay declared before m_Form, whose constructor takes the manager and the pane from it.
    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Form;
    // Obtained from the manager and not deleted here. The tests use it to set the sheet's answers
    // and to read what it recorded.
    CTestSpreadSheet* m_pSheet = nullptr;
};

// Lines and columns arrive raised by one; kinds, flags, counts and the offset do not.
const std::vector<SCase> kCases = {
    {"IsHeaderDataLine", {T("Name,Mail"), N(2)}, BOOL_RESULT, {2}, {}, {2}},
    {"IsKavroFormat", {}, BOOL_RESULT, {}, {}, {0}},
    {"CheckKavroFormatType", {}, INT_RESULT, {}, {}, {0}},
    {"IsSpeedDialFormat", {}, BOOL_RESULT, {}, {}, {0}},
    {"IsKavroSupportFormat", {N(6), N(3)}, BOOL_RESULT, {6, 3}, {}, {1, 2}},
    {"IsEncryptSpread", {T("/tmp/book.slk")}, BOOL_RESULT, {}, {}, {1}},
    {"DecryptLoad", {T("/tmp/book.slk"), T("pw")}, INT_RESULT, {}, {}, {2}},
    {"DataFormatCheck", {N(0), N(2), T("Mail"), N(1)}, BOOL_RESULT, {1, 3, 1}, {"Mail"}, {4}},
    {"DataFormatCheckFolderPath", {N(1), N(2), N(3), T("Smb"), T("Ftp"), N(0), N(4)}, BOOL_RESULT, {2, 3, 4, 0, 5},
     {"Smb", "Ftp"}, {6, 7}},
    {"DataFormatCheckAuthUserPassword", {N(1), N(2), N(3), T("Mail"), T("Ftp"), N(1)}, BOOL_RESULT, {2, 3, 4, 1},
     {"Mail", "Ftp"}, {6}},
    {"DataFormatCheckCommonAddress",
     {N(0), N(1), N(2), N(3), T("Mail"), T("Ftp"), T("Smb"), T("Fax"), T("Other"), N(1), N(8)}, BOOL_RESULT,
     {1, 2, 3, 4, 1, 8}, {"Mail", "Ftp", "Smb", "Fax", "Other"}, {11}},
    {"DataFormatSingleCheck", {N(4), N(0), T("Fax"), N(0)}, BOOL_RESULT, {5, 1, 0}, {"Fax"}, {4}},
    {"DataFormatCheckType", {N(0), N(0), T("Other"), N(1), N(6)}, BOOL_RESULT, {1, 1, 1, 7}, {"Other"}, {5}},
    {"ConvertData", {N(3), T("Mail")}, NO_RESULT, {4}, {"Mail"}, {2}},
    {"ConvertDataFolderPath", {N(3), N(4), T("Smb"), T("Ftp")}, NO_RESULT, {4, 5}, {"Smb", "Ftp"}, {4}},
    {"ConvertDataAuthUserPassword", {N(3), N(9), T("Mail"), T("Ftp")}, NO_RESULT, {4, 10}, {"Mail", "Ftp"}, {4}},
    {"ConvertDataCommonAddress", {N(0), N(1), N(2), T("Mail"), T("Ftp"), T("Smb"), T("Fax"), T("Other")}, NO_RESULT,
     {1, 2, 3}, {"Mail", "Ftp", "Smb", "Fax", "Other"}, {8}},
    {"ConvertSingleData", {N(2), N(3), T("Fax")}, NO_RESULT, {3, 4}, {"Fax"}, {3}},
};

TEST_F(ScriptAddressBookFunctionsTest, ArgumentsReachTheSheetAsItCountsThem)
{
    // The Boolean answers are all set to true, because false is also what a failed call yields. A
    // true result therefore shows that the sheet's own answer came through.
    m_pSheet->m_bCheckResult = true;
    m_pSheet->m_bSupportFormat = true;
    m_pSheet->m_bKavroFormat = true;
    m_pSheet->m_bSpeedDialFormat = true;
    m_pSheet->m_bEncryptSpread = true;
    m_pSheet->m_nKavroFormatType = 7;
    m_pSheet->m_nDecryptResult = 1;
    for (const SCase& row : kCases)
    {
        SCOPED_TRACE(row.szFunction);
        // Each row starts with empty records. m_Calls is compared with a list of exactly one name,
        // so a call left from the row before would fail the comparison.
        m_pSheet->m_Calls.clear();
        m_pSheet->m_LastNumbers.clear();
        m_pSheet->m_LastItems.clear();
        const SScriptCall call = Call(std::string("SpreadSheets.Book.") + row.szFunction, row.args);
        // An error ends the whole test here, since neither the records nor the value would mean
        // anything after it.
        ASSERT_EQ(call.nError, 0);
        EXPECT_EQ(m_pSheet->m_Calls, std::vector<std::string> {row.szFunction});
        if (!row.numbers.empty())
        {
            EXPECT_EQ(m_pSheet->m_LastNumbers, row.numbers);
        }
        // The names become item pointers, because the sheet receives the items themselves. The
        // comparison covers identity and order, so two swapped items fail.
        std::vector<CDUIIOData*> items;
        for (const char* szItem : row.items)
            items.push_back(Item(szItem));
        if (!row.items.empty())
        {
            EXPECT_EQ(m_pSheet->m_LastItems, items);
        }
        // ToBool is handed the opposite of the expected answer, so a result that merely echoes its
        // argument fails.
        if (row.eResult == BOOL_RESULT)
            EXPECT_TRUE(call.value.ToBool(false));
        else if (row.eResult == INT_RESULT)
            EXPECT_EQ(call.value.GetType(), QD_VT_INT);
        else
            EXPECT_TRUE(call.value.IsEmpty());
    }
    // Texts that are not item names appear in neither numbers nor items, so they are checked after
    // the loop. The password comes from the DecryptLoad row, the last one to pass a path.
    EXPECT_EQ(m_pSheet->m_strLastPath, "/tmp/book.slk");
    EXPECT_EQ(m_pSheet->m_strLastPassword, "pw");
}

TEST_F(ScriptAddressBookFunctionsTest, CountsComeFirstThenTheSheetTarget)
{
    for (const SCase& row : kCases)
    {
        SCOPED_TRACE(row.szFunction);
        // The largest accepted count is 11, so running to 12 also tries one argument too many for
        // the longest function. For IsKavroSupportFormat, 1 and 2 must give the missing-sheet
        // error and the other counts the count error.
        for (int n = 0; n <= 12; ++n)
        {
            const bool bTaken = std::find(row.counts.begin(), row.counts.end(), n) != row.counts.end();
            // On a table the sheet is missing: 3006 for a count it takes, 3001 for any other.
            EXPECT_EQ(Call(std::string("Tables.Grid.") + row.szFunction, ZeroArgs(n)).nError,
                      bTaken ? QD_SCRIPT_NULL_OBJECT_ERROR : QD_SCRIPT_PARAMS_COUNT_ERROR)
                << n;
        }
        // Without a path in front of the name there is no sheet either, so even a row's valid
        // arguments end in the null-object error.
        EXPECT_EQ(Call(row.szFunction, row.args).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    }
}

TEST_F(ScriptAddressBookFunctionsTest, AMissingItemAnswersWithoutAskingTheSheet)
{
    // A sheet that was asked would answer true, so the false expected for a missing required item
    // must come from the function itself.
    m_pSheet->m_bCheckResult = true;
    for (const SCase& row : kCases)
    {
        if (row.items.empty())
            continue;
        // The first item is required by every function; the conversions require all of theirs.
        for (size_t nMissing = 0; nMissing < row.items.size(); ++nMissing)
        {
            // With "Smb" missing, DataFormatCheckFolderPath answers false and the sheet sees no
            // call. With "Ftp" missing the sheet is still asked and gets null in second place.
            const bool bRequired = nMissing == 0 || row.eResult == NO_RESULT ||
                                   std::string(row.szFunction) == "DataFormatCheckCommonAddress";
            std::vector<CQDVariant> args = row.args;
            // Finds the argument by its text, which works because an item name occurs once in a
            // row's arguments. The type is tested first so that numbers are never compared as
            // text.
            for (CQDVariant& arg : args)
                if (arg.GetType() == QD_VT_STRING && std::string(arg.ToString("").GetBuffer()) == row.items[nMissing])
                    arg = T("NoSuchItem");
            m_pSheet->m_Calls.clear();
            const SScriptCall call = Call(std::string("SpreadSheets.Book.") + row.szFunction, args);
            SCOPED_TRACE(std::string(row.szFunction) + " without " + row.items[nMissing]);
            EXPECT_EQ(call.nError, 0);
            EXPECT_EQ(m_pSheet->m_Calls.empty(), bRequired);
            if (row.eResult == BOOL_RESULT && bRequired)
            {
                EXPECT_FALSE(call.value.ToBool(true));
            }
            if (!bRequired)
            {
                // m_LastItems is not cleared in this loop, so it is read just where the sheet had
                // to be asked and has recorded this call.
                EXPECT_EQ(m_pSheet->m_LastItems[nMissing], nullptr);
            }
        }
    }
}

// Rows of kCases must turn a sheet failure into a plain value with no script error.
// AnalyzeContactsFormat is the contrast: its failure surfaces as error -1 of the call.
TEST_F(ScriptAddressBookFunctionsTest, FailuresOfTheSheetBecomeAnswers)
{
    m_pSheet->m_strThrowOn = "*";
    // Set to true so that a false answer can be put down to the failure and not to the sheet's
    // result.
    m_pSheet->m_bCheckResult = true;
    for (const SCase& row : kCases)
    {
        SCOPED_TRACE(row.szFunction);
        const SScriptCall call = Call(std::string("SpreadSheets.Book.") + row.szFunction, row.args);
        EXPECT_EQ(call.nError, 0);
        if (row.eResult == BOOL_RESULT)
            EXPECT_FALSE(call.value.ToBool(true));
        else if (row.eResult == INT_RESULT)
            EXPECT_EQ(call.value.ToInt(0), -1);
        else
            EXPECT_TRUE(call.value.IsEmpty());
    }
    // AnalyzeContactsFormat catches nothing.
    EXPECT_EQ(Call("SpreadSheets.Book.AnalyzeContactsFormat", {}).nError, -1);
}

TEST_F(ScriptAddressBookFunctionsTest, OptionalArgumentsAndTheImportOffset)
{
    EXPECT_EQ(Call("SpreadSheets.Book.IsKavroSupportFormat", {N(2)}).nError, 0);
    // The omitted second argument reaches the sheet as 0.
    EXPECT_EQ(m_pSheet->m_LastNumbers, (std::vector<int> {2, 0}));
    EXPECT_EQ(Call("SpreadSheets.Book.DataFormatCheckFolderPath", {N(0), N(0), N(1), T("Smb"), T("Ftp"), N(0)}).nError,
              0);
    // An omitted last argument arrives as INT_MAX, whereas a given one is raised by one, as 4
    // becomes 5 in kCases.
    EXPECT_EQ(m_pSheet->m_LastNumbers.back(), INT_MAX);
    EXPECT_EQ(
        Call("SpreadSheets.Book.DataFormatCheckFolderPath", {N(0), N(0), N(1), T("Smb"), T("Ftp"), N(0), N(-1)}).nError,
        0);
    // A given -1 is raised like any other number and arrives as 0, so it does not stand for
    // "omitted".
    EXPECT_EQ(m_pSheet->m_LastNumbers.back(), 0);
    m_pSheet->m_bAnalyzeResult = true;
    const struct
    {
        std::vector<CQDVariant> args;
        // The offset is taken from a lone argument: 10 arrives as 10. With none, two or five
        // arguments the call still succeeds, but the sheet receives 0.
        int nOffset;
    } offsets[] = {{{N(10)}, 10}, {{}, 0}, {{N(10), N(20)}, 0}, {ZeroArgs(5), 0}};
    for (const auto& row : offsets)
    {
        const SScriptCall call = Call("SpreadSheets.Book.AnalyzeContactsFormat", row.args);
        EXPECT_EQ(call.nError, 0) << row.args.size();
        EXPECT_TRUE(call.value.ToBool(false)) << row.args.size();
        EXPECT_EQ(m_pSheet->m_LastNumbers, std::vector<int> {row.nOffset}) << row.args.size();
    }
}

} // namespace
