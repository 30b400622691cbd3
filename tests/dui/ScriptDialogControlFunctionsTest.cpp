// QDDUI tests
// ScriptDialogControlFunctionsTest: the dialog, message-box and control functions over recording
// controls: counts first, the target rules (node required, node or pane, SetFocus never failing),
// message texts with their numbered values and titles, forms without a pane.
#include <gtest/gtest.h>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "DUIScriptFunctionTable.h"
#include "support/ScriptFunctionFixture.h"

namespace
{
// The controls differ in their binding: List has an enumerated item, Field a plain text item, Bare
// an item without a data type, and Later no item at all. The second pane and the Popup dialog
// serve as other targets, and MSG has two places for values.
const SScriptSetTexts kSet {
    "<DataTypeList><DataType name='Modes' base='String'><EnumerationList error='e'><Enumeration value='a'/>"
    "</EnumerationList></DataType><DataType name='Text' base='String'/></DataTypeList>",
    "<SettingItemList><IOData name='Mode' dataType='Modes'/><IOData name='Name' dataType='Text'/>"
    "<IOData name='Loose'/></SettingItemList>",
    "<UILayout><Pane name='Main'><UICtrl name='List' iodata='Mode'/><UICtrl name='Field' iodata='Name'/>"
    "<UICtrl name='Bare' iodata='Loose'/><UICtrl name='Later'/></Pane>"
    "<Pane name='Other'><UICtrl name='Box'/></Pane><Dialog name='Popup'/></UILayout>",
    "<StringInfo><s id='MSG'>Value $(1) of $(2)</s><s id='TITLE'>Named title</s><s id='CAP'>Caption</s></StringInfo>"};

class ScriptDialogControlFunctionsTest : public ::testing::Test
{
protected:
    // m_Form stands on the pane Main with List as its node, so names without a pane are resolved
    // in Main. No control is attached yet; each test attaches the ones it needs, and what stays
    // unattached is part of what it checks.
    ScriptDialogControlFunctionsTest()
        : m_Fixture(kSet), m_Form(&m_Fixture.m_Manager, nullptr, m_Fixture.Pane("Main"), m_Fixture.Node("Main", "List")),
          m_Paneless(&m_Fixture.m_Manager, nullptr, static_cast<CDUIPane*>(nullptr))
    {
    }
    // Runs on m_Form. Tests that need another form call m_Fixture.Call with it directly.
    SScriptCall Call(const char* szName, const std::vector<CQDVariant>& args) { return m_Fixture.Call(m_Form, szName, args); }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }

    // Must stay declared before the two forms, which take its manager while they are constructed.
    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Form;
    // A form with no pane. Its null argument is cast to CDUIPane* because the constructor also
    // accepts a CDUIIOData* in that place, and a bare nullptr would not say which is meant.
    CDUIScriptExtend m_Paneless;
};

TEST_F(ScriptDialogControlFunctionsTest, MessageBoxesFormatTheirValuesAndTitles)
{
    // An empty control name attaches the control to the pane itself, which is where message boxes
    // are shown. The last argument is the prefix of its log entries.
    CTestControl* pPane = m_Fixture.Attach("Main", "", "pane");
    // A false answer lets the confirm rows be checked with ToBool(true), where an echoed argument
    // would fail.
    pPane->m_bAnswer = false;
    const struct
    {
        const char* szName;
        // The title comes first, then the message, then the values for its numbered places. MSG
        // with "7" and 9 gives "Value 7 of 9"; with "7" alone the second place becomes empty and
        // the blank before it stays.
        std::vector<CQDVariant> args;
        // TITLE and MSG are looked up as string ids, while a text starting with "f:" is shown as
        // it stands without that prefix. An empty title becomes "Dialog Title".
        const char* szLog;
    } cases[] = {
        {"ShowErrorMessageBox", {DUIText("TITLE"), DUIText("MSG")}, "pane.Error Value  of  / Named title"},
        {"Main.ShowErrorMessageBox", {DUIText("TITLE"), DUIText("MSG"), DUIText("7")},
         "pane.Error Value 7 of  / Named title"},
        {"ShowWarningMessageBox", {DUIText(""), DUIText("MSG"), DUIText("7"), DUINumber(9)},
         "pane.Warning Value 7 of 9 / Dialog Title"},
        {"ShowInformationMessageBox", {DUIText(""), DUIText("f:plain")}, "pane.Information plain / Dialog Title"},
        {"ShowConfirmMessageBox", {DUIText(""), DUIText("f:sure?")}, "pane.Confirm sure? / Dialog Title"},
        {"ShowInformationConfirmMessageBox", {DUIText(""), DUIText("f:ok?")}, "pane.InformationConfirm ok? / Dialog Title"},
        {"Any.Thing.ShowWarningConfirmMessageBox", {DUIText("f:T"), DUIText("f:go?")}, "pane.WarningConfirm go? / T"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        const SScriptCall call = Call(row.szName, row.args);
        EXPECT_EQ(call.nError, 0);
        // TakeLog also empties the log, so a one-entry list proves that this call showed exactly
        // one box.
        EXPECT_EQ(m_Fixture.TakeLog(), std::vector<std::string> {row.szLog});
        // The name decides what is expected: functions with "Confirm" in it return the user's
        // answer as a Boolean, the others return nothing.
        if (std::string(row.szName).find("Confirm") != std::string::npos)
        {
            EXPECT_EQ(call.value.GetType(), QD_VT_BOOL);
            EXPECT_FALSE(call.value.ToBool(true));
        }
        else
        {
            EXPECT_TRUE(call.value.IsEmpty());
        }
    }
    // Turning the answer around shows that a confirm passes on what the control says and is not
    // simply false.
    pPane->m_bAnswer = true;
    EXPECT_TRUE(Call("ShowConfirmMessageBox", {DUIText(""), DUIText("f:x")}).value.ToBool(false));
    // Counts first: nothing is shown.
    m_Fixture.TakeLog();
    // One argument is too few, as title and message are both needed. The log was emptied just
    // before, so a box shown despite the error would be seen.
    EXPECT_EQ(Call("ShowConfirmMessageBox", {DUIText("f:x")}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
}

TEST_F(ScriptDialogControlFunctionsTest, WithoutAPaneControlNothingIsShownAndConfirmsAreFalse)
{
    // The two forms reach the same result by different ways: m_Form has a pane to which no control
    // is attached, m_Paneless has no pane at all.
    for (CDUIScriptExtend* pForm : {&m_Form, &m_Paneless})
    {
        for (const char* szName : {"ShowErrorMessageBox", "ShowConfirmMessageBox", "ShowWarningConfirmMessageBox"})
        {
            const SScriptCall call = m_Fixture.Call(*pForm, szName, {DUIText("f:t"), DUIText("f:m")});
            EXPECT_EQ(call.nError, 0) << szName;
            if (std::string(szName).find("Confirm") != std::string::npos)
            {
                EXPECT_FALSE(call.value.ToBool(true)) << szName;
            }
        }
        // The fallback given to ToInt is -1, so the 0 must be the function's own answer.
        EXPECT_EQ(m_Fixture.Call(*pForm, "ShowDialog", {DUIText("Popup")}).value.ToInt(-1), 0);
        EXPECT_EQ(m_Fixture.Call(*pForm, "EndDialog", {DUINumber(5)}).nError, 0);
        EXPECT_EQ(m_Fixture.Call(*pForm, "SetDialogCaption", {DUIText("CAP")}).nError, 0);
    }
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
}

TEST_F(ScriptDialogControlFunctionsTest, DialogEndsAndCaptionsGoToThePanesControl)
{
    m_Fixture.Attach("Main", "", "pane");
    m_Fixture.Attach("Popup", "", "popup");
    // The first argument is the result and the optional second one names the dialog to end.
    // Without a name the form's own pane is ended.
    EXPECT_EQ(Call("EndDialog", {DUINumber(5)}).nError, 0);
    // A text that is no number ends the dialog with 0 and raises no error.
    EXPECT_EQ(Call("EndDialog", {DUIText("five")}).nError, 0);
    EXPECT_EQ(Call("EndDialog", {DUINumber(3), DUIText("Popup")}).nError, 0);
    // An unknown dialog is ignored: the call succeeds but leaves no entry, and the form's own pane
    // is not ended in its place.
    EXPECT_EQ(Call("EndDialog", {DUINumber(4), DUIText("NoSuchDialog")}).nError, 0);
    EXPECT_EQ(Call("SetDialogCaption", {DUIText("CAP")}).nError, 0);
    // Five calls leave four entries, in call order. The caption arrives as the text of the string
    // CAP, not as its id.
    EXPECT_EQ(m_Fixture.TakeLog(), (std::vector<std::string> {"pane.EndDialog 5", "pane.EndDialog 0", "popup.EndDialog 3",
                                                              "pane.DialogCaption Caption"}));
    // Unknown dialogs and panes without a root layout show nothing.
    EXPECT_EQ(Call("ShowDialog", {DUIText("NoSuchDialog")}).value.ToInt(-1), 0);
    EXPECT_EQ(Call("ShowDialog", {DUIText("Popup")}).value.ToInt(-1), 0);
    const struct
    {
        const char* szName;
        // The counts from 0 to 3 that must be refused, in ascending order. {0, 3} for EndDialog
        // therefore means that it takes one or two arguments.
        std::vector<int> refused;
    } counts[] = {{"ShowDialog", {0, 2, 3}}, {"EndDialog", {0, 3}}, {"SetDialogCaption", {0, 2, 3}},
                  {"ShowErrorMessageBox", {0, 1}}, {"ShowWarningMessageBox", {0, 1}}};
    for (const auto& row : counts)
    {
        std::vector<int> refused;
        // Collects the refused counts and compares them as a list, so a count wrongly accepted and
        // one wrongly refused both show up. Accepted counts really run the function, and the
        // entries they leave in the log are not looked at.
        for (int n = 0; n <= 3; ++n)
            if (Call(row.szName, ZeroArgs(n)).nError == QD_SCRIPT_PARAMS_COUNT_ERROR)
                refused.push_back(n);
        EXPECT_EQ(refused, row.refused) << row.szName;
    }
}

TEST_F(ScriptDialogControlFunctionsTest, NodeRequiredFunctionsActOnTheNodesControl)
{
    CTestControl* pList = m_Fixture.Attach("Main", "List", "list");
    // The index 3 and the count 2 differ from each other and from the answers -1 and 0 of a node
    // without a control, so a mix-up or a default cannot pass.
    pList->m_nSelectedIndex = 3;
    pList->m_nSelectedCount = 2;
    const struct
    {
        const char* szName;
        std::vector<CQDVariant> args;
        // The log shows the arguments after conversion: the texts "10" and "20" arrive as numbers,
        // and "abc" arrives as 0 without an error. "List" and "Main.List" reach the same control.
        const char* szLog;
    } cases[] = {
        {"List.SelectGroup", {DUIText("Advanced")}, "list.SelectGroup Advanced"},
        {"Main.List.SetRange", {DUIText("10"), DUIText("20")}, "list.Range 10 20"},
        {"List.SetRange", {DUIText("abc"), DUINumber(5)}, "list.Range 0 5"},
        {"List.SetDropDownHeight", {DUINumber(7)}, "list.DropDown 7"},
        {"List.ResetEnumList", {}, "list.SetEnumList"},
        {"List.SelectItem", {DUINumber(2)}, "list.Select 2"},
        {"List.UpSelected", {}, "list.Up"},
        {"List.DownSelected", {}, "list.Down"},
        {"List.ClearSelected", {}, "list.Clear"},
        {"List.SetFocus", {}, "list.Focus"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(Call(row.szName, row.args).nError, 0);
        EXPECT_EQ(m_Fixture.TakeLog(), std::vector<std::string> {row.szLog});
    }
    EXPECT_EQ(Call("List.GetSelectedIndex", {}).value.ToInt(0), 3);
    // GetSelectedIndex accepts one argument, which does not change the answer here. Two are
    // refused, as the next test shows.
    EXPECT_EQ(Call("List.GetSelectedIndex", {DUINumber(1)}).value.ToInt(0), 3);
    EXPECT_EQ(Call("List.GetSelectedCount", {}).value.ToInt(0), 2);
    // SetFocus answers true when the node has a control. For a missing node it answers 0 and
    // raises no error.
    EXPECT_TRUE(Call("List.SetFocus", {}).value.ToBool(false));
    m_Fixture.TakeLog();
}

TEST_F(ScriptDialogControlFunctionsTest, TargetRulesAndDefaults)
{
    // Bare gets a control so that the empty log at the end has a meaning: ResetEnumList has a
    // control to fill there and still does nothing, because the item has no data type.
    m_Fixture.Attach("Main", "Bare", "bare");
    const struct
    {
        const char* szName;
        std::vector<CQDVariant> args;
        // The order of the checks shows in the two SelectItem rows for the missing node "Nothing":
        // with one argument the node is reported, with none the count is.
        int nError;
        int nValue; // -9: no result expected
    } cases[] = {
        // Node required: a missing node is 3006, after the count check.
        {"Main.Nothing.SelectItem", {DUINumber(0)}, QD_SCRIPT_NULL_OBJECT_ERROR, -9},
        {"Main.Nothing.SelectItem", {}, QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
        {"NoPane.List.GetSelectedCount", {}, QD_SCRIPT_NULL_OBJECT_ERROR, -9},
        {"List.GetSelectedIndex", ZeroArgs(2), QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
        {"List.UpSelected", ZeroArgs(1), QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
        {"List.SetRange", ZeroArgs(1), QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
        // A node without a control: nothing, and the defaults.
        {"Later.GetSelectedIndex", {}, 0, -1},
        {"Later.GetSelectedCount", {}, 0, 0},
        {"Later.SelectItem", {DUINumber(1)}, 0, -9},
        {"Later.ResetEnumList", {}, 0, -9},
        // A value item without a data type: no list, nothing.
        {"Bare.ResetEnumList", {}, 0, -9},
        // SetFocus never raises; node-or-pane functions fall back and never raise.
        {"Main.Nothing.SetFocus", {}, 0, 0},
        {"NoPane.X.IsVisible", {}, 0, 0},
        {"NoPane.X.SetVisible", {DUINumber(0)}, 0, -9},
        {"NoPane.X.SetControlValue", {}, 0, -9},
        {"SetFocus", ZeroArgs(1), QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
        {"SetVisible", {}, QD_SCRIPT_PARAMS_COUNT_ERROR, -9},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(std::string(row.szName) + " " + std::to_string(row.args.size()));
        const SScriptCall call = Call(row.szName, row.args);
        EXPECT_EQ(call.nError, row.nError);
        // The fallback -5 is not an expected value of any row, so a result that cannot be
        // converted does not pass for -1 or 0.
        if (row.nValue != -9)
        {
            EXPECT_EQ(call.value.ToInt(-5), row.nValue);
        }
    }
    // Covers the whole table: not one of these calls, refused or accepted, may have reached a
    // control.
    EXPECT_TRUE(m_Fixture.TakeLog().empty());
}

TEST_F(ScriptDialogControlFunctionsTest, VisibilityFallsBackToThePane)
{
    // Each pane has its own control, so the log tells which pane a call fell back to.
    m_Fixture.Attach("Main", "", "main");
    m_Fixture.Attach("Other", "", "other");
    m_Fixture.Attach("Main", "Field", "field");
    EXPECT_EQ(Call("Field.SetVisible", {DUINumber(0)}).nError, 0);
    // Main has no node "Nothing", so the call goes to the pane's own control and hides Main. In
    // the next call the path names Other, and it is that pane which is shown.
    EXPECT_EQ(Call("Nothing.SetVisible", {DUINumber(0)}).nError, 0);
    EXPECT_EQ(Call("Other.Nothing.SetVisible", {DUINumber(1)}).nError, 0);
    EXPECT_EQ(m_Fixture.TakeLog(), (std::vector<std::string> {"field.Hide", "main.Hide", "other.Show"}));
    EXPECT_FALSE(Call("Field.IsVisible", {}).value.ToBool(true));
    // A single name is taken as a node of the form's pane, not as a pane. "Other" is no node of
    // Main, so the answer is that of Main, hidden above, although the pane Other is shown. The
    // next line reaches Other by putting the pane before a node name.
    EXPECT_FALSE(Call("Other.IsVisible", {}).value.ToBool(true));
    EXPECT_TRUE(Call("Other.Nothing.IsVisible", {}).value.ToBool(false));
}

TEST_F(ScriptDialogControlFunctionsTest, ControlValuesMoveBetweenControlsAndItems)
{
    CTestControl* pField = m_Fixture.Attach("Main", "Field", "field");
    // SetControlValue moves the value from the item to the control, so the item is filled first
    // and the control's update is read from the log.
    Item("Name")->SetValue(DUIText("from item"));
    EXPECT_EQ(Call("Field.SetControlValue", {}).nError, 0);
    EXPECT_EQ(m_Fixture.TakeLog(), std::vector<std::string> {"field.Update from item"});
    // The control now differs from its item, so finding "typed" in the item proves that the copy
    // went the other way.
    pField->m_Value = DUIText("typed");
    // Called without a target, the function still reads Field, although the form's own node is
    // List.
    EXPECT_EQ(Call("GetControlValue", {}).nError, 0);
    EXPECT_EQ(std::string(Item("Name")->ToString("").GetBuffer()), "typed");
    EXPECT_EQ(Call("Field.GetControlValue", ZeroArgs(1)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
}

TEST_F(ScriptDialogControlFunctionsTest, ControlAndDialogFunctionsAreNotKnownInTheValueForms)
{
    // This form is built on an item and the next one on a value; neither has a pane.
    CDUIScriptExtend check(&m_Fixture.m_Manager, nullptr, Item("Name"));
    CQDVariant value;
    // The form keeps a pointer to value, which must therefore be declared before it and outlive
    // it. The typed zero selects the constructor that takes a number in that place.
    CDUIScriptExtend withValue(&m_Fixture.m_Manager, nullptr, uintptr_t(0), &value);
    // The error must be that of an unknown function. SetFocus takes no arguments, so a form that
    // did know it would report the count for these two.
    for (CDUIScriptExtend* pForm : {&check, &withValue})
        for (const char* szName : {"Main.ShowErrorMessageBox", "ShowDialog", "SetFocus", "GetSelectedCount"})
            EXPECT_EQ(m_Fixture.Call(*pForm, szName, {DUIText("a"), DUIText("b")}).nError,
                      QD_SCRIPT_NO_FUNCTION_ERROR)
                << szName;
    // SetEnabled and IsEnabled stand in the data table too.
    EXPECT_EQ(m_Fixture.Call(check, "IODatas.Name.IsEnabled", {}).nError, 0);
}
// Needs no manager or form, as the table is reached through its own Get(). A row without a handler
// is reported by its function name.
TEST(ScriptFunctionTablesTest, EveryRowOfBothTablesHasItsHandler)
{
    const CDUIScriptFunctionTable& table = CDUIScriptFunctionTable::Get();
    for (const auto* pRows : {&table.GetDataRows(), &table.GetDialogRows()})
        for (const DUI_SCRIPT_FUNCTION_ROW& row : *pRows)
            EXPECT_NE(row.pHandler, nullptr) << row.szName;
    // Both tables must also leave the list of unknown names empty, so a name that ends up there
    // fails the test even when the handlers are set.
    EXPECT_TRUE(table.GetUnknownNames().empty());
}
} // namespace
