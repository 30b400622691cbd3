// QDDUI tests
// ScriptValueFunctionsTest: GetString, SetValue, GetValue, CheckValue, CheckValueAndGetError, Copy,
// IsModify, SetModify and IsNull over controls, tables, IO data items, data types and sheets, in
// the target order of the functions and with their counts; and scripts that call them.
#include <gtest/gtest.h>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIEnumList.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "support/ScriptFunctionFixture.h"
#include "support/TestSpreadSheet.h"

namespace
{
// The texts are positional: data types, setting items, layout, strings, then the scripts of
// controls and of items. In Grid the two digits of an item are its row and column counted from 0,
// so G12 is row 1, column 2. Source has two rows of one column, and NoRows is an empty table. Port
// allows at most 65535 and names its error by the id ERR_PORT, which the string list turns into
// "Port out of range". The scripts work on these same names, so renaming an item means changing
// them too.
const SScriptSetTexts kSet {
    "<DataTypeList>"
    "<DataType name='Port' base='SInt32'><MaxValue value='65535' error='ERR_PORT'/></DataType>"
    "<DataType name='Text' base='String'/>"
    "<DataType name='Modes' base='String'><EnumerationList error='e'><Enumeration value='a' caption='A'/>"
    "<Enumeration value='b' caption='B'/></EnumerationList></DataType>"
    "<DataType name='Other' base='String'><EnumerationList error='e'><Enumeration value='z'/></EnumerationList>"
    "</DataType>"
    "</DataTypeList>",
    "<SettingItemList>"
    "<IOData name='Port' dataType='Port'/><IOData name='Plain' dataType='Text'/>"
    "<IOData name='G00' dataType='Text'/><IOData name='G01' dataType='Text'/><IOData name='G02' dataType='Text'/>"
    "<IOData name='G10' dataType='Text'/><IOData name='G11' dataType='Text'/><IOData name='G12' dataType='Text'/>"
    "<IOData name='G20' dataType='Text'/><IOData name='G21' dataType='Text'/><IOData name='G22' dataType='Text'/>"
    "<IOData name='S0' dataType='Text'/><IOData name='S1' dataType='Text'/>"
    "<IOData name='Checked' dataType='Port'><Action event='Checking' name='OnChecking'/></IOData>"
    "<Table name='Grid'>"
    "<TableRow><TableData iodata='G00'/><TableData iodata='G01'/><TableData iodata='G02'/></TableRow>"
    "<TableRow><TableData iodata='G10'/><TableData iodata='G11'/><TableData iodata='G12'/></TableRow>"
    "<TableRow><TableData iodata='G20'/><TableData iodata='G21'/><TableData iodata='G22'/></TableRow></Table>"
    "<Table name='Source'><TableRow><TableData iodata='S0'/></TableRow><TableRow><TableData iodata='S1'/>"
    "</TableRow></Table>"
    "<Table name='NoRows'/>"
    "</SettingItemList>",
    "<UILayout><Pane name='Main'>"
    "<UICtrl name='Address' iodata='Port'><UIActionInfo><UIAction event='Click' name='OnClick'/>"
    "<UIAction event='Bad' name='OnBad'/></UIActionInfo></UICtrl>"
    "<UICtrl name='Later' iodata='Plain'/></Pane>"
    "<Pane name='Other'><UICtrl name='Field' iodata='Plain'/></Pane></UILayout>",
    "<StringInfo><s id='ERR_PORT'>Port out of range</s><s id='HELLO'>Hello</s></StringInfo>",
    "bool OnClick() { IODatas.Plain.SetValue(\"abc\"); Tables.Grid.SetValue(\"x\", 1, 2);\n"
    "  return IODatas.Plain.IsModify(); }\n"
    "bool OnBad() { IODatas.Nowhere.SetValue(1); return true; }\n",
    "string OnChecking() { return Tables.Grid.GetValue(1, 2); }\n"};

// m_Fixture must stay the first member: both forms are built from its manager, and m_Check also
// looks up an item through it. m_Dialog stands for a script run by the control Address in pane
// Main, so plain names are looked up in Main. m_Check stands for the value check of the item Port
// and has no pane.
class ScriptValueFunctionsTest : public ::testing::Test
{
protected:
    ScriptValueFunctionsTest()
        : m_Fixture(kSet),
          m_Dialog(&m_Fixture.m_Manager, nullptr, m_Fixture.Pane("Main"), m_Fixture.Node("Main", "Address")),
          m_Check(&m_Fixture.m_Manager, nullptr, Item("Port"))
    {
    }
    // The creator is set through a static function and would outlast this test, so it is cleared
    // here for tests that do not set their own.
    ~ScriptValueFunctionsTest() override { CDUIManager::SetSpreadSheetCreator(nullptr); }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }
    CDUITable* Table(const char* szName) { return m_Fixture.m_Manager.GetTables()->Find(szName); }
    CDUIDataType* Type(const char* szName) { return m_Fixture.m_Manager.GetDataTypes()->Find(szName); }
    // Runs the call through the dialog form; tests that need the value-check form use
    // m_Fixture.Call with m_Check instead.
    SScriptCall Call(const char* szName, const std::vector<CQDVariant>& args) { return m_Fixture.Call(m_Dialog, szName, args); }
    std::string Text(const SScriptCall& call) { return call.value.ToString("").GetBuffer(); }

    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Dialog;
    CDUIScriptExtend m_Check;
};

TEST_F(ScriptValueFunctionsTest, GetStringResolvesTheReference)
{
    // A known id gives its text from the string list, while "f:fixed" gives the part after the
    // prefix. The second call also shows that a name before the dot and a further argument do not
    // matter, whereas a call without arguments is refused.
    EXPECT_EQ(Text(Call("GetString", {DUIText("HELLO")})), "Hello");
    EXPECT_EQ(Text(Call("Anything.GetString", {DUIText("f:fixed"), DUIText("ignored")})), "fixed");
    EXPECT_EQ(Call("GetString", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
}

TEST_F(ScriptValueFunctionsTest, SetAndGetValueFollowTheTargetOrder)
{
    CTestControl* pAddress = m_Fixture.Attach("Main", "Address", "address");
    Item("Port")->SetValue(DUINumber(80));
    // A node decides: its control shows the value, the item keeps its own.
    EXPECT_EQ(Call("Address.SetValue", {DUINumber(8080)}).nError, 0);
    EXPECT_EQ(pAddress->m_Value.ToLong(0), 8080);
    EXPECT_EQ(Item("Port")->ToLong(0), 80);
    // The longer name reaches the same node as "Address". The result is the 8080 held by the
    // control, not the 80 that the item still has.
    EXPECT_EQ(Call("Main.Address.GetValue", {}).value.ToLong(0), 8080);
    // A node without a control yet: nothing happens and nothing fails.
    Item("Plain")->SetValue(DUIText("kept"));
    EXPECT_EQ(Call("Later.SetValue", {DUIText("lost")}).nError, 0);
    EXPECT_EQ(std::string(Item("Plain")->ToString("").GetBuffer()), "kept");
    const SScriptCall noControl = Call("Later.GetValue", {});
    EXPECT_EQ(noControl.nError, 0);
    EXPECT_TRUE(noControl.value.IsEmpty());

    // A table cell, by row and column; outside the table nothing is changed or read.
    EXPECT_EQ(Call("Tables.Grid.SetValue", {DUIText("cell"), DUINumber(1), DUINumber(2)}).nError, 0);
    EXPECT_EQ(std::string(Item("G12")->ToString("").GetBuffer()), "cell");
    EXPECT_EQ(Text(Call("Tables.Grid.GetValue", {DUINumber(1), DUINumber(2)})), "cell");
    // Row 5 does not exist in a table of three rows. Writing and reading there both end without an
    // error, so a script can notice the miss only by the empty value.
    EXPECT_EQ(Call("Tables.Grid.SetValue", {DUIText("far"), DUINumber(5), DUINumber(0)}).nError, 0);
    const SScriptCall farRow = Call("Tables.Grid.GetValue", {DUINumber(5), DUINumber(0)});
    EXPECT_EQ(farRow.nError, 0);
    EXPECT_TRUE(farRow.value.IsEmpty());

    // An IO data item gives its value with its kind.
    EXPECT_EQ(Call("IODatas.Port.SetValue", {DUIText("443")}).nError, 0);
    const SScriptCall port = Call("IODatas.Port.GetValue", {});
    EXPECT_EQ(port.value.GetType(), Item("Port")->GetType());
    EXPECT_EQ(port.value.ToLong(0), 443);
    EXPECT_EQ(Call("IODatas.Port.GetValue", ZeroArgs(3)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(Call("IODatas.Port.SetValue", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);

    // Nothing found.
    EXPECT_EQ(Call("IODatas.Nowhere.SetValue", {DUINumber(1)}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    EXPECT_EQ(Call("GetValue", {}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
    // The group names before the dot are case-sensitive: "tables" is not "Tables", so no target is
    // found.
    EXPECT_EQ(Call("tables.Grid.GetValue", {}).nError, QD_SCRIPT_NULL_OBJECT_ERROR);
}

TEST_F(ScriptValueFunctionsTest, SheetCellsAreOneBasedAndAMissingLineRaisesTheSheetsError)
{
    // The cast gives the lambda the interface pointer as its return type; without it the lambda
    // would return a CTestSpreadSheet pointer.
    CDUIManager::SetSpreadSheetCreator([] { return static_cast<IDUISpreadSheetIF*>(new CTestSpreadSheet()); });
    // A sheet used for the first time has no line 1.
    const SScriptCall fresh = Call("SpreadSheets.New.SetValue", {DUIText("a")});
    // Without a row and column the call goes to the first cell, which the new sheet does not have
    // yet. The -1 is the sheet's own error, passed on to the script in place of one of the
    // QD_SCRIPT codes.
    EXPECT_EQ(fresh.nError, -1);
    IDUISpreadSheetIF* pSheet = m_Fixture.m_Manager.GetSpreadSheet("Book");
    // The sheet gets two lines of three columns. Scripts count from 0 and the sheet from 1, so
    // script cell (1, 2) is sheet cell (2, 3), the last one.
    pSheet->Create(2, 3);
    EXPECT_EQ(Call("SpreadSheets.Book.SetValue", {DUINumber(12), DUINumber(1), DUINumber(2)}).nError, 0);
    EXPECT_EQ(std::string(pSheet->GetCellValue(2, 3).GetBuffer()), "12");
    const SScriptCall cell = Call("SpreadSheets.Book.GetValue", {DUINumber(1), DUINumber(2)});
    // The number 12 was written, but a sheet cell gives back text.
    EXPECT_EQ(cell.value.GetType(), QD_VT_STRING);
    EXPECT_EQ(Text(cell), "12");
}

TEST_F(ScriptValueFunctionsTest, CheckValueOnADataTypeShowsTheResolvedMessageInADialogForm)
{
    m_Fixture.Attach("Main", "", "pane");
    const SScriptCall failed = Call("DataTypes.Port.CheckValue", {DUINumber(70000)});
    EXPECT_EQ(failed.value.GetType(), QD_VT_BOOL);
    EXPECT_FALSE(failed.value.ToBool(true));
    // The id ERR_PORT is resolved to its text before it is shown. TakeLog also empties the log, as
    // the checks for an empty log further down rely on.
    EXPECT_EQ(m_Fixture.TakeLog(), std::vector<std::string> {"pane.Warning Port out of range / Dialog Title"});
    // A second argument, even an empty variant, keeps the warning from being shown; the result is
    // still false.
    EXPECT_FALSE(Call("DataTypes.Port.CheckValue", {DUINumber(70000), CQDVariant()}).value.ToBool(true));
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
    // The maximum itself is valid: 65535 passes without a warning.
    EXPECT_TRUE(Call("DataTypes.Port.CheckValue", {DUINumber(65535)}).value.ToBool(false));
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
    // The value-check form has no pane: nothing is shown.
    EXPECT_FALSE(m_Fixture.Call(m_Check, "DataTypes.Port.CheckValue", {DUINumber(70000)}).value.ToBool(true));
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
}

TEST_F(ScriptValueFunctionsTest, CheckValueCountsAndTargets)
{
    // The control holds 70000, above the limit of 65535, while its item holds a valid 100. The
    // results therefore tell which of the two was checked: Address fails and IODatas.Port passes.
    m_Fixture.Attach("Main", "Address", "address")->m_Value = DUINumber(70000);
    Item("Port")->SetValue(DUINumber(100));
    // "Other.CheckValue" has a single name before the function, so Other is looked up as a control
    // of the form's own pane. None exists there, and the check falls back to the whole of Main,
    // which fails because of Address. "Other.Nothing.CheckValue" does name the pane Other, whose
    // only field is fine, so it passes.
    const struct
    {
        const char* szName;
        CDUIScriptExtend* pForm;
        std::vector<CQDVariant> args;
        int nError;
        bool bOk;
    } cases[] = {
        {"Address.CheckValue", &m_Dialog, {}, 0, false},
        {"Address.CheckValue", &m_Dialog, ZeroArgs(2), QD_SCRIPT_PARAMS_COUNT_ERROR, false},
        {"DataTypes.Port.CheckValue", &m_Dialog, {}, QD_SCRIPT_PARAMS_COUNT_ERROR, false},
        {"DataTypes.Port.CheckValue", &m_Dialog, ZeroArgs(3), QD_SCRIPT_PARAMS_COUNT_ERROR, false},
        {"IODatas.Port.CheckValue", &m_Dialog, {}, 0, true},
        {"IODatas.Port.CheckValue", &m_Dialog, ZeroArgs(2), QD_SCRIPT_PARAMS_COUNT_ERROR, false},
        {"Tables.Grid.CheckValue", &m_Dialog, {}, 0, true},
        // The whole pane: the form's own for an unknown name without ".", the named one otherwise.
        {"CheckValue", &m_Dialog, {}, 0, false},
        {"Other.CheckValue", &m_Dialog, {}, 0, false},
        {"Main.Nothing.CheckValue", &m_Dialog, {}, 0, false},
        {"Other.Nothing.CheckValue", &m_Dialog, {}, 0, true},
        // Count after the target: a missing target with a wrong count is a missing target.
        {"Nowhere.Thing.CheckValue", &m_Dialog, ZeroArgs(4), QD_SCRIPT_NULL_OBJECT_ERROR, false},
        {"CheckValue", &m_Check, {}, QD_SCRIPT_NULL_OBJECT_ERROR, false},
    };
    for (const auto& row : cases)
    {
        // Several rows share a name, so the argument count is added to tell them apart in a
        // failure.
        SCOPED_TRACE(row.szName + std::to_string(row.args.size()));
        const SScriptCall call = m_Fixture.Call(*row.pForm, row.szName, row.args);
        EXPECT_EQ(call.nError, row.nError);
        if (row.nError == 0)
        {
            // The default handed to ToBool is the opposite of the expected result, so a value that
            // cannot be converted fails in either case.
            EXPECT_EQ(call.value.ToBool(!row.bOk), row.bOk);
        }
    }
}

TEST_F(ScriptValueFunctionsTest, CheckValueAndGetErrorGivesTheUnresolvedTextOfADataType)
{
    // Gives the id as written in the data type; CheckValue shows the resolved "Port out of range"
    // instead.
    EXPECT_EQ(Text(Call("DataTypes.Port.CheckValueAndGetError", {DUINumber(70000)})), "ERR_PORT");
    const SScriptCall valid = Call("DataTypes.Port.CheckValueAndGetError", {DUINumber(5)});
    // A valid value gives an empty text and not an empty variant. Since empty text means valid, a
    // missing target has to be an error: otherwise the misspelt "DataTypes.Prot" would look like a
    // passed check.
    EXPECT_EQ(valid.value.GetType(), QD_VT_STRING);
    EXPECT_EQ(Text(valid), "");
    EXPECT_EQ(Call("DataTypes.Port.CheckValueAndGetError", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    // Anything but an existing data type is a missing target, not a valid value.
    for (const char* szName : {"IODatas.Port.CheckValueAndGetError", "DataTypes.Prot.CheckValueAndGetError",
                               "CheckValueAndGetError", "Address.CheckValueAndGetError"})
        EXPECT_EQ(Call(szName, {DUINumber(70000)}).nError, QD_SCRIPT_NULL_OBJECT_ERROR) << szName;
}

TEST_F(ScriptValueFunctionsTest, CopyTakesTablesAndEnumerationsFromTheirOwnKind)
{
    Item("S0")->SetValue(DUIText("s0"));
    Item("S1")->SetValue(DUIText("s1"));
    Item("G01")->SetValue(DUIText("g01"));
    // Cells are copied by position: Source has one column, so S0 goes to G00 and S1 goes to G10.
    EXPECT_EQ(Call("Tables.Grid.Copy", {DUIText("Source")}).nError, 0);
    EXPECT_EQ(std::string(Item("G00")->ToString("").GetBuffer()), "s0");
    EXPECT_EQ(std::string(Item("G10")->ToString("").GetBuffer()), "s1");
    EXPECT_EQ(Call("DataTypes.Other.Copy", {DUIText("Modes")}).nError, 0);
    CDUIEnumList* pList = Type("Other")->GetEnumList();
    // Other started with the single entry z. A count of 2 shows that copying replaces the list and
    // does not append to it. The assertion also guards the GetAt calls that follow.
    ASSERT_EQ(pList->GetCount(), 2);
    EXPECT_EQ(std::string(pList->GetAt(0)->GetValue().GetBuffer()), "a");
    EXPECT_EQ(std::string(pList->GetAt(1)->GetCaption().GetBuffer()), "B");
    // The argument names an object of the target's own kind. "IODatas.Port.Copy" fails although
    // the item Plain exists, because Copy works on tables and data types. "Nowhere.Copy" without
    // arguments gives the count error, so here the count is checked before the target.
    const struct
    {
        const char* szName;
        std::vector<CQDVariant> args;
        int nError;
    } cases[] = {
        {"Tables.Grid.Copy", {DUIText("Missing")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"DataTypes.Other.Copy", {DUIText("Missing")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Port.Copy", {DUIText("Plain")}, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"Tables.Grid.Copy", {}, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Nowhere.Copy", {}, QD_SCRIPT_PARAMS_COUNT_ERROR},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, row.args).nError, row.nError) << row.szName;
}

TEST_F(ScriptValueFunctionsTest, ModifiedStateOfTablesAndItems)
{
    // Clears the modified state first, so that what is read later comes from the calls in this
    // test.
    Table("Grid")->SetModify(false);
    Item("Port")->SetModify(false);
    EXPECT_FALSE(Call("Tables.NoRows.IsModify", {}).value.ToBool(true));
    EXPECT_FALSE(Call("Tables.Grid.IsModify", {}).value.ToBool(true));
    // The new state comes first, then row and column: (1, 2, 1) marks row 2, column 1. One marked
    // cell is enough for the whole table to count as modified, while cell (0, 0) stays unmarked.
    EXPECT_EQ(Call("Tables.Grid.SetModify", {DUINumber(1), DUINumber(2), DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Call("Tables.Grid.IsModify", {}).value.ToBool(false));
    EXPECT_TRUE(Call("Tables.Grid.IsModify", {DUINumber(2), DUINumber(1)}).value.ToBool(false));
    EXPECT_FALSE(Call("Tables.Grid.IsModify", {DUINumber(0), DUINumber(0)}).value.ToBool(true));
    // A row outside the table reads as not modified.
    EXPECT_FALSE(Call("Tables.Grid.IsModify", {DUINumber(9), DUINumber(0)}).value.ToBool(true));
    // With a single argument the state applies to the whole table, so the mark set on (2, 1) is
    // gone as well.
    EXPECT_EQ(Call("Tables.Grid.SetModify", {DUINumber(0)}).nError, 0);
    EXPECT_FALSE(Call("Tables.Grid.IsModify", {}).value.ToBool(true));
    EXPECT_EQ(Call("IODatas.Port.SetModify", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Call("IODatas.Port.IsModify", {}).value.ToBool(false));
    // Tables accept no argument or two for IsModify, and one or three for SetModify; the counts
    // between those are refused. For a missing item the null object error wins over the wrong
    // count.
    const struct
    {
        const char* szName;
        int nArgs;
        int nError;
    } cases[] = {
        {"Tables.Grid.IsModify", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Port.IsModify", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.SetModify", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Port.SetModify", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
        // Counts after the target.
        {"IODatas.Nowhere.IsModify", 5, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Nowhere.SetModify", 5, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"DataTypes.Port.IsModify", 0, QD_SCRIPT_NULL_OBJECT_ERROR},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, ZeroArgs(row.nArgs)).nError, row.nError) << row.szName << row.nArgs;
}

TEST_F(ScriptValueFunctionsTest, IsNullCountsNodesTablesItemsAndSheetsButNotDataTypes)
{
    // A sheet is created when it is first asked for, so the unused name "Any" is not null. That
    // needs a creator to be set.
    CDUIManager::SetSpreadSheetCreator([] { return static_cast<IDUISpreadSheetIF*>(new CTestSpreadSheet()); });
    // Data types count as null whether they exist or not, so IsNull cannot be used to find out if
    // a data type is there.
    const struct
    {
        const char* szName;
        bool bNull;
    } cases[] = {
        {"Later.IsNull", false},          {"Main.Address.IsNull", false}, {"Tables.Grid.IsNull", false},
        {"IODatas.Port.IsNull", false},   {"SpreadSheets.Any.IsNull", false},
        {"DataTypes.Port.IsNull", true},  {"DataTypes.Missing.IsNull", true},
        {"IODatas.Missing.IsNull", true}, {"IsNull", true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, {}).value.ToBool(!row.bNull), row.bNull) << row.szName;
    EXPECT_EQ(Call("IODatas.Port.IsNull", ZeroArgs(1)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    // The count is checked before the target, so a missing item with an argument gives the count
    // error and not true.
    EXPECT_EQ(Call("IODatas.Missing.IsNull", ZeroArgs(1)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
}

TEST_F(ScriptValueFunctionsTest, ScriptsCallTheFunctionsThroughTheManagersRunners)
{
    CDUINode* pAddress = m_Fixture.Node("Main", "Address");
    // OnClick returns Plain.IsModify(), and that becomes the result of ExecuteNodeAction. With the
    // state cleared beforehand, true can come only from the script's own SetValue.
    Item("Plain")->SetModify(false);
    EXPECT_TRUE(m_Fixture.m_Manager.ExecuteNodeAction(pAddress, "Click", nullptr));
    EXPECT_EQ(std::string(Item("Plain")->ToString("").GetBuffer()), "abc");
    EXPECT_EQ(std::string(Item("G12")->ToString("").GetBuffer()), "x");
    // The item's action reads the table through the value-check form.
    EXPECT_EQ(std::string(m_Fixture.m_Manager.ExecuteIODataAction(Item("Checked"), "Checking").GetBuffer()), "x");
    // A script that calls with a missing target ends with its error: the run fails, nothing more.
    EXPECT_FALSE(m_Fixture.m_Manager.ExecuteNodeAction(pAddress, "Bad", nullptr));
}
} // namespace
