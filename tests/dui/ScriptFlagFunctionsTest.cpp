// QDDUI tests
// ScriptFlagFunctionsTest: the enabled, empty, supported, send-forced and check-forced flags and
// the access mode over controls, table cells and IO data items, with the counts of each target.
#include <gtest/gtest.h>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUITable.h"
#include "DUITableCollection.h"
#include "support/ScriptFunctionFixture.h"

namespace
{
// Sets flags through script function names and reads them back through the matching test functions
// or from the IO data item itself. These texts supply the targets: an item bound to a control, a
// control without data, a table of two rows and three columns, and a table without rows. Cell
// items are named by row and column, so G12 is row 1, column 2. Every test has its own fixture,
// but within a test later checks build on flags set earlier.
const SScriptSetTexts kSet {
    "<DataTypeList><DataType name='Text' base='String'/></DataTypeList>",
    "<SettingItemList><IOData name='Port' dataType='Text'/>"
    "<IOData name='G00'/><IOData name='G01'/><IOData name='G02'/>"
    "<IOData name='G10'/><IOData name='G11'/><IOData name='G12'/>"
    "<Table name='Grid'>"
    "<TableRow><TableData iodata='G00'/><TableData iodata='G01'/><TableData iodata='G02'/></TableRow>"
    "<TableRow><TableData iodata='G10'/><TableData iodata='G11'/><TableData iodata='G12'/></TableRow></Table>"
    "<Table name='NoRows'/></SettingItemList>",
    "<UILayout><Pane name='Main'><UICtrl name='Address' iodata='Port'/><UICtrl name='Later'/></Pane></UILayout>"};

// Holds two forms over one manager: m_Dialog stands on the pane Main and serves Call and Bool,
// while m_Check stands on the item Port and represents the value-check form.
class ScriptFlagFunctionsTest : public ::testing::Test
{
protected:
    ScriptFlagFunctionsTest()
        : m_Fixture(kSet), m_Dialog(&m_Fixture.m_Manager, nullptr, m_Fixture.Pane("Main"), nullptr),
          m_Check(&m_Fixture.m_Manager, nullptr, Item("Port"))
    {
    }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }
    SScriptCall Call(const char* szName, const std::vector<CQDVariant>& args) { return m_Fixture.Call(m_Dialog, szName, args); }
    // For calls that must succeed. A failed call may also end up as false here, so the error code
    // and the type are checked before the value is handed back.
    bool Bool(const char* szName, const std::vector<CQDVariant>& args = {})
    {
        const SScriptCall call = Call(szName, args);
        EXPECT_EQ(call.nError, 0) << szName;
        EXPECT_EQ(call.value.GetType(), QD_VT_BOOL) << szName;
        return call.value.ToBool(false);
    }

    // Must stay the first member: members are initialised in the order of their declaration, and
    // both forms take the manager, a pane or an item from it.
    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Dialog;
    CDUIScriptExtend m_Check;
};

// The control Address is bound to the item Port, but each keeps its own enabled flag: disabling
// the control leaves Port enabled. The short name and the name with the pane in front reach the
// same control.
TEST_F(ScriptFlagFunctionsTest, EnabledOfAControlIsTheControlsOwn)
{
    CTestControl* pAddress = m_Fixture.Attach("Main", "Address", "address");
    EXPECT_EQ(Call("Address.SetEnabled", {DUINumber(0)}).nError, 0);
    EXPECT_FALSE(pAddress->m_bEnabled);
    EXPECT_FALSE(Bool("Main.Address.IsEnabled"));
    EXPECT_TRUE(Bool("IODatas.Port.IsEnabled"));
    // Before the controls exist: false, and the counts still hold.
    EXPECT_FALSE(Bool("Later.IsEnabled"));
    // Later is in the layout but has no control attached. Setting it is accepted without an error,
    // while wrong counts are still refused.
    EXPECT_EQ(Call("Later.SetEnabled", {DUINumber(1)}).nError, 0);
    EXPECT_EQ(Call("Later.IsEnabled", ZeroArgs(1)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(Call("Later.SetEnabled", ZeroArgs(3)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    // The value-check form knows them too, on data.
    EXPECT_EQ(m_Fixture.Call(m_Check, "IODatas.Port.SetEnabled", {DUINumber(0)}).nError, 0);
    EXPECT_FALSE(Item("Port")->IsEnable());
}

TEST_F(ScriptFlagFunctionsTest, TableFlagsAreThoseOfAllCellsOrOfOneCell)
{
    // The value comes first, then row and column, so this disables G12 alone. The tests take only
    // row and column.
    EXPECT_EQ(Call("Tables.Grid.SetEnabled", {DUINumber(0), DUINumber(1), DUINumber(2)}).nError, 0);
    EXPECT_FALSE(Item("G12")->IsEnable());
    EXPECT_TRUE(Item("G11")->IsEnable());
    // Without a cell the answer is true only if it holds for every cell, so the one disabled cell
    // makes it false.
    EXPECT_FALSE(Bool("Tables.Grid.IsEnabled"));
    EXPECT_TRUE(Bool("Tables.Grid.IsEnabled", {DUINumber(0), DUINumber(0)}));
    EXPECT_FALSE(Bool("Tables.Grid.IsEnabled", {DUINumber(1), DUINumber(2)}));
    // Two arguments would be a value and a row without a column. A table setter takes either the
    // value alone or all three.
    EXPECT_EQ(Call("Tables.Grid.SetEnabled", {DUINumber(0), DUINumber(1)}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    // Outside the table: a set does nothing, a test is false.
    EXPECT_EQ(Call("Tables.Grid.SetEmpty", {DUINumber(1), DUINumber(7), DUINumber(0)}).nError, 0);
    EXPECT_FALSE(Bool("Tables.Grid.IsEmpty", {DUINumber(7), DUINumber(0)}));
    // With the value alone the flag goes to every cell, so the all-cells test that follows is
    // true.
    EXPECT_EQ(Call("Tables.Grid.SetEmpty", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Bool("Tables.Grid.IsEmpty"));
    // A table without rows: every all-cells test is true, every one-cell test false.
    EXPECT_TRUE(Bool("Tables.NoRows.IsSupported"));
    EXPECT_FALSE(Bool("Tables.NoRows.IsSupported", {DUINumber(0), DUINumber(0)}));
    // Marks G01 only; the one-cell test finds it and the all-cells test stays false.
    EXPECT_EQ(Call("Tables.Grid.SetSendForced", {DUINumber(1), DUINumber(0), DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Bool("Tables.Grid.IsSendForced", {DUINumber(0), DUINumber(1)}));
    EXPECT_FALSE(Bool("Tables.Grid.IsSendForced"));
}

// Supported is switched off and on again, so both directions are seen. Empty and check-forced are
// read from the item itself, which shows that the script call reached the data.
TEST_F(ScriptFlagFunctionsTest, ItemFlags)
{
    EXPECT_EQ(Call("IODatas.Port.SetSupported", {DUINumber(0)}).nError, 0);
    EXPECT_FALSE(Bool("IODatas.Port.IsSupported"));
    EXPECT_EQ(Call("IODatas.Port.SetSupported", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Bool("IODatas.Port.IsSupported"));
    EXPECT_EQ(Call("IODatas.Port.SetEmpty", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Item("Port")->IsEmptyFlag());
    EXPECT_EQ(Call("IODatas.Port.SetSendForced", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Bool("IODatas.Port.IsSendForced"));
    EXPECT_EQ(Call("IODatas.Port.SetCheckForced", {DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Item("Port")->IsCheckForced());
}

// Only the exact texts RO and WO restrict access; anything else, lower case included, gives read
// and write. The order of the rows matters: "ro" follows WO, so a call that left the mode
// unchanged would fail there.
TEST_F(ScriptFlagFunctionsTest, AccessTextsAreComparedExactly)
{
    const struct
    {
        const char* szText;
        int nMode;
    } cases[] = {{"RO", DUI_ACCESS_READ_ONLY}, {"WO", DUI_ACCESS_WRITE_ONLY}, {"ro", DUI_ACCESS_READ_WRITE},
                 {"", DUI_ACCESS_READ_WRITE},  {"RW", DUI_ACCESS_READ_WRITE}};
    for (const auto& row : cases)
    {
        EXPECT_EQ(Call("IODatas.Port.SetAccessRight", {DUIText(row.szText)}).nError, 0) << row.szText;
        EXPECT_EQ(Item("Port")->GetAccess(), row.nMode) << row.szText;
    }
}

// The functions differ in which error they report when both target and count are wrong, and
// scripts see that code. IODatas.Nowhere.SetEmpty with 5 arguments reports the missing object,
// IODatas.Nowhere.SetCheckForced with 2 reports the count. Targets that exist but do not carry the
// flag, such as a data type or a control for SetEmpty, also give the null-object error.
TEST_F(ScriptFlagFunctionsTest, CountsAndTargetsOfEveryFunction)
{
    const struct
    {
        const char* szName;
        int nArgs;
        int nError;
    } cases[] = {
        // Count after the target: a missing target wins over a wrong count.
        {"IODatas.Nowhere.SetEmpty", 5, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Nowhere.IsSupported", 5, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"Nowhere.Thing.SetEnabled", 7, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Port.SetEmpty", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Port.IsEmpty", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.IsSendForced", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.SetSupported", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"DataTypes.Text.SetEmpty", 1, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"Address.SetEmpty", 1, QD_SCRIPT_NULL_OBJECT_ERROR},
        // Count first: a wrong count wins over a missing or refused target.
        {"Tables.Grid.SetCheckForced", 1, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"Tables.Grid.SetCheckForced", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Nowhere.SetCheckForced", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.SetAccessRight", 1, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Nowhere.SetAccessRight", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
    };
    // The argument values are irrelevant here; ZeroArgs supplies only their number.
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, ZeroArgs(row.nArgs)).nError, row.nError) << row.szName << " " << row.nArgs;
}
} // namespace
