// QDDUI tests
// ScriptListFunctionsTest: the list functions over controls, fixed and variable tables, sheets and
// enumerations in their target order; the sub-item functions in both argument forms; the
// spreadsheet functions.
#include <gtest/gtest.h>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIEnumList.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "support/ScriptFunctionFixture.h"
#include "support/TestSpreadSheet.h"

namespace
{
// Fixed has two rows of one item, Cells has two rows whose first column has spare arrays, and
// Variable is built from two item arrays. Spare and NoSpare differ in hasSpareArray alone. Modes
// brings an enumeration of two entries. List gets a control in one test, while Later stays a bare
// layout node.
const SScriptSetTexts kSet {
    "<DataTypeList><DataType name='Text' base='String'/><DataType name='Num' base='SInt32'/>"
    "<DataType name='Modes' base='String'><EnumerationList error='e'><Enumeration value='a' caption='A'/>"
    "<Enumeration value='b' caption='B'/></EnumerationList></DataType></DataTypeList>",
    "<SettingItemList>"
    "<IOData name='F0' dataType='Text'/><IOData name='F1' dataType='Text'/>"
    "<IOData name='Spare' dataType='Num' hasSpareArray='true'/><IOData name='NoSpare' dataType='Num'/>"
    "<IOData name='C00' dataType='Num' hasSpareArray='true'/><IOData name='C01' dataType='Text'/>"
    "<IOData name='C10' dataType='Num' hasSpareArray='true'/><IOData name='C11' dataType='Text'/>"
    "<IODataArray name='VarName' dataType='Text' arraySize='1'/><IODataArray name='VarAddr' dataType='Text' arraySize='1'/>"
    "<Table name='Fixed'><TableRow><TableData iodata='F0'/></TableRow><TableRow><TableData iodata='F1'/>"
    "</TableRow></Table>"
    "<Table name='Cells'><TableRow><TableData iodata='C00'/><TableData iodata='C01'/></TableRow>"
    "<TableRow><TableData iodata='C10'/><TableData iodata='C11'/></TableRow></Table>"
    "<Table name='Variable' variable='true'><TableRow><TableDataArray iodata='VarName'/>"
    "<TableDataArray iodata='VarAddr'/></TableRow></Table>"
    "</SettingItemList>",
    "<UILayout><Pane name='Main'><UICtrl name='List'/><UICtrl name='Later'/></Pane></UILayout>"};

class ScriptListFunctionsTest : public ::testing::Test
{
protected:
    // The form works on the pane Main, so names such as List and Later are found without a
    // collection in front. m_Fixture has to be declared first, as m_Form is built from its manager
    // and pane.
    ScriptListFunctionsTest() : m_Fixture(kSet), m_Form(&m_Fixture.m_Manager, nullptr, m_Fixture.Pane("Main"))
    {
        CDUIManager::SetSpreadSheetCreator([] { return static_cast<IDUISpreadSheetIF*>(new CTestSpreadSheet()); });
    }
    // The creator is set on the class and not on one manager, so without this reset it would stay
    // in force for later tests in the same process.
    ~ScriptListFunctionsTest() override { CDUIManager::SetSpreadSheetCreator(nullptr); }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }
    CDUITable* Table(const char* szName) { return m_Fixture.m_Manager.GetTables()->Find(szName); }
    // Gives access to the recorded calls and cells of the test sheet. kSet declares no sheets; the
    // manager supplies one for a name such as Book when it is asked for. The cast gives null if
    // the sheet is not a CTestSpreadSheet.
    CTestSpreadSheet* Sheet(const char* szName)
    {
        return dynamic_cast<CTestSpreadSheet*>(m_Fixture.m_Manager.GetSpreadSheet(szName));
    }
    SScriptCall Call(const char* szName, const std::vector<CQDVariant>& args) { return m_Fixture.Call(m_Form, szName, args); }
    // The counts 0 to 4 that raise 3001 on a missing target; the others must raise 3006.
    std::vector<int> RefusedOnAMissingTarget(const char* szName)
    {
        std::vector<int> refused;
        for (int n = 0; n <= 4; ++n)
        {
            // The target is missing, so an accepted count goes on to the target check and fails
            // there. The two error codes thus separate refused from accepted counts without real
            // data being changed.
            const int nError = Call(szName, ZeroArgs(n)).nError;
            if (nError == QD_SCRIPT_PARAMS_COUNT_ERROR)
                refused.push_back(n);
            else
                EXPECT_EQ(nError, QD_SCRIPT_NULL_OBJECT_ERROR) << szName << " " << n;
        }
        return refused;
    }
    std::vector<std::string> Enumeration()
    {
        std::vector<std::string> entries;
        CDUIEnumList* pList = m_Fixture.m_Manager.GetDataTypes()->Find("Modes")->GetEnumList();
        for (int i = 0; i < pList->GetCount(); ++i)
            entries.push_back(std::string(pList->GetAt(i)->GetCaption().GetBuffer()) + "=" +
                              pList->GetAt(i)->GetValue().GetBuffer());
        return entries;
    }

    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Form;
};

using TRows = std::vector<std::vector<std::string>>;

// Later has a layout node but no control. The node alone makes it a valid target: changes succeed
// without effect, the count is 0 and an index is -1. For Sort, a path without a node, or a table,
// gives the null object error.
TEST_F(ScriptListFunctionsTest, AControlNodeDecidesEvenWithoutAControl)
{
    EXPECT_EQ(Call("Later.Insert", {DUINumber(0), DUIText("x")}).nError, 0);
    EXPECT_EQ(Call("Later.GetCount", {}).value.ToInt(-1), 0);
    EXPECT_EQ(Call("Later.GetIndex", {DUIText("x")}).value.ToInt(0), -1);
    EXPECT_EQ(Call("Later.Sort", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("Nowhere.Thing.Sort", {DUINumber(0)}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    EXPECT_EQ(Call("Tables.Fixed.Sort", {DUINumber(0)}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    m_Fixture.Attach("Main", "List", "list");
    EXPECT_EQ(Call("List.Sort", {DUINumber(1)}).nError, 0);
    EXPECT_EQ(Call("List.Sort", {DUINumber(1), DUINumber(1)}).nError, 0);
    EXPECT_EQ(Call("List.Sort", {DUINumber(1), DUINumber(0)}).nError, 0);
    // The last number is the optional second argument in translated form: left out gives 0, 1
    // gives 1 and 0 gives 2, so the control can tell an omitted argument from an explicit 0.
    EXPECT_EQ(m_Fixture.TakeLog(), (std::vector<std::string> {"list.Sort 1 0", "list.Sort 1 1", "list.Sort 1 2"}));
}

TEST_F(ScriptListFunctionsTest, FixedTablesKeepTheirRowsAndVariableTablesChange)
{
    Item("F0")->SetValue(DUIText("zero"));
    EXPECT_EQ(Call("Tables.Fixed.Insert", {DUINumber(0), DUIText("new")}).nError, 0);
    EXPECT_EQ(Call("Tables.Fixed.Add", {DUIText("new")}).nError, 0);
    EXPECT_EQ(Call("Tables.Fixed.GetCount", {}).value.ToInt(0), 2);
    EXPECT_EQ(Call("Tables.Fixed.RemoveAt", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("Tables.Fixed.GetCount", {}).value.ToInt(0), 2);
    // RemoveAt on a fixed table empties the item of the row instead of taking the row away, so F0
    // loses its text while the count is still 2.
    EXPECT_TRUE(Item("F0")->IsEmpty());

    ASSERT_EQ(Call("Tables.Variable.GetCount", {}).value.ToInt(-1), 0);
    EXPECT_EQ(Call("Tables.Variable.Add", {DUIText("b")}).nError, 0);
    EXPECT_EQ(Call("Tables.Variable.Insert", {DUINumber(0), DUIText("a")}).nError, 0);
    EXPECT_EQ(Call("Tables.Variable.Insert", {DUINumber(99), DUIText("c")}).nError, 0);
    EXPECT_EQ(Call("Tables.Variable.GetCount", {}).value.ToInt(0), 3);
    // Exact comparison on tables, and a 0-based row.
    EXPECT_EQ(Call("Tables.Variable.GetIndex", {DUIText("b")}).value.ToInt(-2), 1);
    EXPECT_EQ(Call("Tables.Variable.GetIndex", {DUIText("B")}).value.ToInt(-2), -1);
    EXPECT_EQ(Call("Tables.Variable.RemoveAt", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("Tables.Variable.GetIndex", {DUIText("b")}).value.ToInt(-2), 0);
    // RemoveAll differs from RemoveAt here: it brings even the fixed table down to 0 rows.
    EXPECT_EQ(Call("Tables.Fixed.RemoveAll", {}).nError, 0);
    EXPECT_EQ(Call("Tables.Fixed.GetCount", {}).value.ToInt(-1), 0);
}

TEST_F(ScriptListFunctionsTest, SheetLinesAreRaisedByOneAndTheHeadingLineIsSafe)
{
    CTestSpreadSheet* pSheet = Sheet("Book");
    pSheet->Create(3, 2);
    pSheet->SetCellValue(1, 1, CQDString("Name"));
    pSheet->SetCellValue(2, 1, CQDString("Alice"));
    pSheet->SetCellValue(3, 1, CQDString("bob"));
    EXPECT_EQ(Call("SpreadSheets.Book.Insert", {DUINumber(10), DUIText("carol")}).nError, 0);
    EXPECT_EQ(Call("SpreadSheets.Book.GetCount", {}).value.ToInt(0), 4);
    EXPECT_EQ(pSheet->Rows()[3], (std::vector<std::string> {"carol", ""}));
    EXPECT_EQ(Call("SpreadSheets.Book.Insert", {DUINumber(1), DUIText("ann")}).nError, 0);
    EXPECT_EQ(pSheet->Rows()[1][0], "ann");
    // 1-based and without regard to case on sheets.
    EXPECT_EQ(Call("SpreadSheets.Book.GetIndex", {DUIText("ALICE")}).value.ToInt(0), 3);
    EXPECT_EQ(Call("SpreadSheets.Book.GetIndex", {DUIText("nobody")}).value.ToInt(0), -1);
    // Outside the lines nothing is removed (the sheet itself would remove its heading line).
    for (int nIndex : {7, 5, -1})
        EXPECT_EQ(Call("SpreadSheets.Book.RemoveAt", {DUINumber(nIndex)}).nError, 0) << nIndex;
    // With five lines, the indexes 7, 5 and -1 become 8, 6 and 0. None of these is a line, so the
    // calls succeed and leave the sheet as it was.
    EXPECT_EQ(pSheet->GetLineCount(), 5);
    EXPECT_EQ(pSheet->Rows()[0][0], "Name");
    EXPECT_EQ(Call("SpreadSheets.Book.RemoveAt", {DUINumber(4)}).nError, 0);
    EXPECT_EQ(pSheet->GetLineCount(), 4);
    EXPECT_EQ(Call("SpreadSheets.Book.Add", {DUIText("dave")}).nError, 0);
    EXPECT_EQ(pSheet->Rows().back()[0], "dave");
    EXPECT_EQ(Call("SpreadSheets.Book.RemoveAll", {}).nError, 0);
    EXPECT_EQ(pSheet->GetLineCount(), 0);
}

// Fresh was not given columns by Create, so there is no cell for the text. The call fails with -1,
// and the line count of 0 shows that no empty line is left behind.
TEST_F(ScriptListFunctionsTest, ASheetWithoutColumnsRefusesANewLineBeforeMakingIt)
{
    for (const char* szName : {"SpreadSheets.Fresh.Add", "SpreadSheets.Fresh.Insert"})
    {
        const std::vector<CQDVariant> args = std::string(szName).find("Insert") != std::string::npos
                                                 ? std::vector<CQDVariant> {DUINumber(0), DUIText("x")}
                                                 : std::vector<CQDVariant> {DUIText("x")};
        EXPECT_EQ(Call(szName, args).nError, -1) << szName;
        EXPECT_EQ(Sheet("Fresh")->GetLineCount(), 0) << szName;
    }
}

// An entry added without a value gets an empty one, hence "Last=". RemoveAt outside the entries
// fails with -1 here, whereas sheets ignore such an index. GetCount and GetIndex do not take a
// data type as target, even though the functions that change entries do.
TEST_F(ScriptListFunctionsTest, EnumerationEntriesTakeCaptionThenValue)
{
    EXPECT_EQ(Call("DataTypes.Modes.Insert", {DUINumber(1), DUIText("Middle"), DUIText("m")}).nError, 0);
    EXPECT_EQ(Call("DataTypes.Modes.Add", {DUIText("Last")}).nError, 0);
    EXPECT_EQ(Enumeration(), (std::vector<std::string> {"A=a", "Middle=m", "B=b", "Last="}));
    EXPECT_EQ(Call("DataTypes.Modes.RemoveAt", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("DataTypes.Modes.RemoveAt", {DUINumber(9)}).nError, -1);
    EXPECT_EQ(Enumeration(), (std::vector<std::string> {"Middle=m", "B=b", "Last="}));
    EXPECT_EQ(Call("DataTypes.Modes.RemoveAll", {}).nError, 0);
    EXPECT_TRUE(Enumeration().empty());
    EXPECT_EQ(Call("DataTypes.Modes.GetCount", {}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    EXPECT_EQ(Call("DataTypes.Modes.GetIndex", {DUIText("a")}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
}

// The rows hold the refused counts out of 0 to 4, so the rest is accepted: 2 or 3 for Insert, 1 or
// 2 for Add, Sort and GetIndex, 1 for RemoveAt, and 0 for RemoveAll and GetCount.
TEST_F(ScriptListFunctionsTest, ListCountsComeBeforeTargets)
{
    const struct
    {
        const char* szName;
        std::vector<int> refused;
    } cases[] = {
        {"IODatas.Nowhere.Insert", {0, 1, 4}}, {"IODatas.Nowhere.RemoveAt", {0, 2, 3, 4}},
        {"IODatas.Nowhere.Add", {0, 3, 4}},    {"IODatas.Nowhere.RemoveAll", {1, 2, 3, 4}},
        {"IODatas.Nowhere.GetCount", {1, 2, 3, 4}}, {"IODatas.Nowhere.Sort", {0, 3, 4}},
        {"IODatas.Nowhere.GetIndex", {0, 3, 4}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(RefusedOnAMissingTarget(row.szName), row.refused) << row.szName;
}

// For an item the value comes first and the index second. The values of Spare run from 5 to 5, 7,
// then to 5, 8 after SetSubValue and to 8 after the removal of index 0.
TEST_F(ScriptListFunctionsTest, SubItemsInBothFormsAndFailuresAs3001)
{
    EXPECT_EQ(Call("IODatas.Spare.AddSubItem", {DUIText("5")}).nError, 0);
    EXPECT_EQ(Call("IODatas.Spare.InsertSubItem", {DUINumber(7), DUINumber(1)}).nError, 0);
    // Index 5 is past the count of 2. The failure has the same code as a wrong number of
    // arguments, so a script cannot tell the two apart by it.
    EXPECT_EQ(Call("IODatas.Spare.InsertSubItem", {DUINumber(9), DUINumber(5)}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(Call("IODatas.Spare.GetSubItemCount", {}).value.ToInt(0), 2);
    const SScriptCall first = Call("IODatas.Spare.GetSubValue", {DUINumber(0)});
    EXPECT_EQ(first.value.ToLong(0), 5);
    EXPECT_EQ(Call("IODatas.Spare.SetSubValue", {DUINumber(8), DUINumber(1)}).nError, 0);
    EXPECT_EQ(Call("IODatas.Spare.GetSubValue", {DUINumber(1)}).value.ToLong(0), 8);
    EXPECT_EQ(Call("IODatas.Spare.GetSubValue", {DUINumber(2)}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(Call("IODatas.Spare.RemoveSubItem", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("IODatas.Spare.GetSubItemCount", {}).value.ToInt(0), 1);
    EXPECT_EQ(Call("IODatas.Spare.RemoveAllSubItem", {}).nError, 0);
    EXPECT_EQ(Call("IODatas.Spare.GetSubItemCount", {}).value.ToInt(-1), 0);
    // Inserting at the count appends.
    EXPECT_EQ(Call("IODatas.Spare.InsertSubItem", {DUINumber(3), DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("IODatas.Spare.GetSubItemCount", {}).value.ToInt(0), 1);
    // No spare array: nothing, count 0.
    EXPECT_EQ(Call("IODatas.NoSpare.AddSubItem", {DUINumber(1)}).nError, 0);
    EXPECT_EQ(Call("IODatas.NoSpare.GetSubItemCount", {}).value.ToInt(-1), 0);

    // Tables: the long form names the cell; the short form is cell (0, 0).
    EXPECT_EQ(Call("Tables.Cells.AddSubItem", {DUINumber(4), DUINumber(1), DUINumber(0)}).nError, 0);
    EXPECT_EQ(Item("C10")->SpareCount(), 1);
    EXPECT_EQ(Call("Tables.Cells.GetSubValue", {DUINumber(1), DUINumber(0), DUINumber(0)}).value.ToLong(0), 4);
    EXPECT_EQ(Call("Tables.Cells.AddSubItem", {DUINumber(6)}).nError, 0);
    EXPECT_EQ(Item("C00")->SpareCount(), 1);
    EXPECT_EQ(Call("Tables.Cells.GetSubItemCount", {}).value.ToInt(0), 1);
    EXPECT_EQ(Call("Tables.Cells.GetSubItemCount", {DUINumber(1), DUINumber(0)}).value.ToInt(0), 1);
    // Row 5 of 2: an empty value, a count of 0.
    const SScriptCall far = Call("Tables.Cells.GetSubValue", {DUINumber(5), DUINumber(0), DUINumber(0)});
    EXPECT_EQ(far.nError, 0);
    EXPECT_TRUE(far.value.IsEmpty());
    EXPECT_EQ(Call("Tables.Cells.GetSubItemCount", {DUINumber(5), DUINumber(0)}).value.ToInt(-1), 0);

    // Counts first; a valid count on a missing target is 3006.
    const struct
    {
        const char* szName;
        std::vector<int> refused;
    } counts[] = {
        {"IODatas.Nowhere.GetSubValue", {0, 2, 4}},   {"IODatas.Nowhere.SetSubValue", {0, 1, 3}},
        {"IODatas.Nowhere.InsertSubItem", {0, 1, 3}}, {"IODatas.Nowhere.AddSubItem", {0, 2, 4}},
        {"IODatas.Nowhere.RemoveSubItem", {0, 2, 4}}, {"IODatas.Nowhere.RemoveAllSubItem", {1, 3, 4}},
        {"IODatas.Nowhere.GetSubItemCount", {1, 3, 4}},
    };
    // The two accepted counts of a function differ by two, the row and the column of the long
    // form: GetSubValue, AddSubItem and RemoveSubItem take 1 or 3 arguments, SetSubValue and
    // InsertSubItem 2 or 4, RemoveAllSubItem and GetSubItemCount 0 or 2.
    for (const auto& row : counts)
        EXPECT_EQ(RefusedOnAMissingTarget(row.szName), row.refused) << row.szName;
    for (const char* szName : {"DataTypes.Num.GetSubItemCount", "List.GetSubItemCount", "SpreadSheets.Book.GetSubItemCount"})
        EXPECT_EQ(Call(szName, {}).nError, QD_SCRIPT_NULL_OBJECT_ERROR) << szName;
}

TEST_F(ScriptListFunctionsTest, SpreadSheetFunctions)
{
    CTestSpreadSheet* pSheet = Sheet("Book");
    EXPECT_EQ(Call("SpreadSheets.Unused.GetColumnCount", {}).value.ToInt(-1), 0);
    // Zero lines and zero columns are raised to one each, so Create leaves a sheet of one line and
    // one column.
    EXPECT_TRUE(Call("SpreadSheets.Book.Create", {DUINumber(0), DUINumber(0)}).value.ToBool(false));
    EXPECT_EQ(pSheet->GetLineCount(), 1);
    EXPECT_EQ(Call("SpreadSheets.Book.GetColumnCount", {}).value.ToInt(0), 1);
    EXPECT_TRUE(Call("SpreadSheets.Book.Load", {DUIText("/tmp/in.slk")}).value.ToBool(false));
    EXPECT_EQ(pSheet->m_strLastPath, "/tmp/in.slk");
    EXPECT_TRUE(Call("SpreadSheets.Book.Save", {DUIText("/tmp/a.csv"), DUINumber(5)}).value.ToBool(false));
    EXPECT_TRUE(Call("SpreadSheets.Book.Save", {DUIText("/tmp/b.slk"), DUINumber(2), DUINumber(0), DUIText("pw")})
                    .value.ToBool(false));
    // A third argument of 1 selects EncryptSave with the password. With 0, as in the call before,
    // the password is given but the plain Save is used.
    EXPECT_TRUE(Call("SpreadSheets.Book.Save", {DUIText("/tmp/c.slk"), DUINumber(3), DUINumber(1), DUIText("pw")})
                    .value.ToBool(false));
    EXPECT_EQ(pSheet->m_Calls, (std::vector<std::string> {"Load", "Save", "Save", "EncryptSave"}));
    EXPECT_EQ(pSheet->m_nLastKind, 3);
    EXPECT_EQ(pSheet->m_strLastPassword, "pw");
    EXPECT_EQ(Call("SpreadSheets.Book.Save", ZeroArgs(3)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    // A failing sheet answers false and the script goes on.
    pSheet->m_strThrowOn = "*";
    // A failure inside the sheet comes back as the value false. Passing true to ToBool() makes a
    // result that merely echoed the argument fail the check.
    EXPECT_FALSE(Call("SpreadSheets.Book.Load", {DUIText("/none")}).value.ToBool(true));
    EXPECT_FALSE(Call("SpreadSheets.Book.Save", {DUIText("/none"), DUINumber(1)}).value.ToBool(true));
    // The names need their accepted number of arguments, 2 for Create, 1 for Load and 0 for
    // GetColumnCount, as a wrong count could be reported before the target is looked at.
    for (const char* szName : {"Tables.Fixed.Load", "Tables.Fixed.Create", "IODatas.Spare.GetColumnCount"})
        EXPECT_EQ(Call(szName, std::string(szName).find("Create") != std::string::npos ? ZeroArgs(2)
                                : std::string(szName).find("Load") != std::string::npos ? ZeroArgs(1) : ZeroArgs(0))
                      .nError,
                  QD_SCRIPT_NULL_OBJECT_ERROR)
            << szName;
}
} // namespace
