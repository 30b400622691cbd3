// dui tests: the dialog manager's values, checks and output over generated panes: control values
// into items, pane checks with their warning box, modified panes and items, refresh and output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DUIBasicControl.h"
#include "DUIIOData.h"
#include "DUIManager.h"
#include "QDScriptExtendIF.h"
#include "QDScriptParams.h"
#include "support/ControlFixture.h"
#include "support/DUIModelTestHelpers.h"
#include "support/TestValueProvider.h"

namespace
{
// One log for the item actions' "Rec" calls and the provider's writes.
class CLoggingProvider : public CTestValueProvider
{
public:
    // Script calls and value writes share this one list, so a test can compare their order across
    // the two sources.
    std::vector<std::string> m_Log;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override
    {
        // Logs the name first, then lets the base class store the value as usual.
        m_Log.push_back(std::string("set ") + szName);
        CTestValueProvider::SetData(szName, value, nKind, bModify);
    }
};

// Script provider that serves just "Rec"; each such call appends its first argument to the log it
// was given.
class CRecorder : public IQDScriptExtendIF
{
public:
    explicit CRecorder(std::vector<std::string>& log) : m_Log(log) {}
    bool CallFunction(const char* name, CQDScriptParams& params, int, void*) override
    {
        if (std::string(name) != "Rec")
            return false;
        // A call without arguments still leaves an entry, an empty string.
        m_Log.push_back(params.GetCount() > 0 ? params.GetAt(0)->ToString("").GetBuffer() : "");
        return true;
    }
    CQDString GetDebugText() override { return CQDString(); }

private:
    // A reference, not a copy: the log has to outlive the recorder.
    std::vector<std::string>& m_Log;
};

// Count allows 1 to 10. Each of A, B and C has a pane with one edit control, so a pane can be
// checked or read alone. The remaining items have no control and differ in one attribute each:
// work, checkModify, enable or empty. C has no action, so it shows a write without a script before
// it.
const SScriptSetTexts kTexts = {
    "<DataTypeList><DataType name='Count' base='SInt32'><MinValue value='1' error='s:RANGE'/>"
    "<MaxValue value='10' error='s:RANGE'/></DataType></DataTypeList>",
    "<SettingItemList>"
    "<IOData name='A' dataType='Count'><Action event='BeforeOutputData' name='BeforeA'/></IOData>"
    "<IOData name='B' dataType='Count'><Action event='BeforeOutputData' name='BeforeB'/></IOData>"
    "<IOData name='C' dataType='Count'/>"
    "<IOData name='Scratch' work='true'><Action event='BeforeOutputData' name='BeforeScratch'/></IOData>"
    "<IOData name='Quiet' checkModify='false'/>"
    "<IOData name='Off' enable='false'/><IOData name='Blank' empty='true'/>"
    "</SettingItemList>",
    "<UILayout><Pane name='PaneA'><UICtrl name='EditA' type='Edit' iodata='A'/></Pane>"
    "<Pane name='PaneB'><UICtrl name='EditB' type='Edit' iodata='B'/></Pane>"
    "<Pane name='PaneC'><UICtrl name='EditC' type='Edit' iodata='C'/></Pane></UILayout>",
    "<StringInfo><s id='RANGE'>Enter $(MINVALUE) to $(MAXVALUE).</s></StringInfo>",
    "",
    "void BeforeA() { Rec(\"before A\"); }\nvoid BeforeB() { Rec(\"before B\"); }\n"
    "void BeforeScratch() { Rec(\"before Scratch\"); }\n"};

} // namespace

class DUIManagerValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider must hold the values before Analyze, which fills the items from it. "3"
        // lies inside 1 to 10, so the tests start from valid, unmodified items.
        for (const char* szName : {"A", "B", "C"})
            m_Provider.Put(szName, DUIText("3"));
        m_Fixture.m_Manager.SetScriptExtendIF(&m_Recorder);
        m_Fixture.Analyze(&m_Provider);
        for (const char* szPane : {"PaneA", "PaneB", "PaneC"})
            m_Fixture.Generate(szPane);
    }
    // Changes the control alone, as a user's typing would. The item keeps its old value until a
    // manager call reads the control.
    void Show(const char* szPane, const char* szNode, const char* szText)
    {
        CQDVariant value = DUIText(szText);
        m_Fixture.Control(szPane, szNode)->SetValue(&value, 0, 0);
    }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }
    std::string Value(const char* szName) { return Item(szName)->ToString("").GetBuffer(); }

    // The order of these three members matters: the recorder binds to the provider's log, and the
    // fixture's manager uses both. Members are destroyed in reverse, so the manager goes first.
    CLoggingProvider m_Provider;
    CRecorder m_Recorder{m_Provider.m_Log};
    CControlFixture m_Fixture{kTexts};
};

TEST_F(DUIManagerValuesTest, CheckPaneChecksEveryPaneAndShowsTheResolvedWarning)
{
    // 99 breaks the upper limit in the first pane, while 5 and 7 are valid in the later ones. A
    // check that stopped at the first error would leave B and C at "3".
    Show("PaneA", "EditA", "99");
    Show("PaneB", "EditB", "5");
    Show("PaneC", "EditC", "7");
    CQDString strControl, strMessage;
    // An empty pane name stands for all panes; the last argument asks for the warning box.
    EXPECT_FALSE(m_Fixture.m_Manager.CheckPane("", strControl, strMessage, true));
    EXPECT_EQ(std::string(strControl.GetBuffer()), "EditA");
    EXPECT_EQ(std::string(strMessage.GetBuffer()), "Enter 1 to 10.");
    // The later panes were checked too: their values are in their items.
    EXPECT_EQ(Value("B"), "5");
    EXPECT_EQ(Value("C"), "7");
    const auto boxes = m_Fixture.m_Platform.GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strKind, "ShowWarningMessageBox");
    EXPECT_EQ(boxes[0].strMessage, "Enter 1 to 10.");
    EXPECT_EQ(boxes[0].strTitle, "Dialog Title");

    // An unknown pane fails the check but leaves the output strings alone, so the preset text must
    // survive.
    CQDString strOther = "kept";
    EXPECT_FALSE(m_Fixture.m_Manager.CheckPane("Nowhere", strOther, strOther, false));
    EXPECT_EQ(std::string(strOther.GetBuffer()), "kept");
    Show("PaneA", "EditA", "4");
    EXPECT_TRUE(m_Fixture.m_Manager.CheckPane("PaneA", strControl, strMessage, true));
    EXPECT_EQ(Value("A"), "4");

    // 0 is below the minimum of 1, yet CheckControlValues opens no box: the count stays at the one
    // from the first check.
    Show("PaneA", "EditA", "0");
    m_Fixture.m_Manager.CheckControlValues("");
    EXPECT_EQ(m_Fixture.m_Platform.GetMessageBoxes().size(), 1u); // no further box
}

TEST_F(DUIManagerValuesTest, ControlValuesGoIntoTheirItemsWithoutChecks)
{
    // 99 is out of range for Count and is stored all the same, since GetControlValues copies
    // without checking.
    Show("PaneB", "EditB", "99");
    m_Fixture.m_Manager.GetControlValues("PaneB");
    EXPECT_EQ(Value("B"), "99");
    EXPECT_EQ(Value("A"), "3");
    Show("PaneA", "EditA", "8");
    Show("PaneC", "EditC", "9");
    m_Fixture.m_Manager.GetControlValues("");
    EXPECT_EQ(Value("A"), "8");
    EXPECT_EQ(Value("C"), "9");
}

TEST_F(DUIManagerValuesTest, ModifiedPanesAndItems)
{
    EXPECT_FALSE(m_Fixture.m_Manager.IsModifyPane(""));
    EXPECT_FALSE(m_Fixture.m_Manager.IsModify());
    Show("PaneB", "EditB", "6");
    EXPECT_TRUE(m_Fixture.m_Manager.IsModifyPane(""));
    EXPECT_TRUE(m_Fixture.m_Manager.IsModifyPane("PaneB"));
    EXPECT_FALSE(m_Fixture.m_Manager.IsModifyPane("PaneA"));
    EXPECT_FALSE(m_Fixture.m_Manager.IsModifyPane("Nowhere"));

    // The first modified pane answers: the later one's controls are not read.
    Show("PaneA", "EditA", "6");
    // Drops the calls made so far, so the list below holds just those of the next IsModifyPane.
    m_Fixture.m_Platform.ClearCalls();
    EXPECT_TRUE(m_Fixture.m_Manager.IsModifyPane(""));
    // The commas on both sides keep the search from matching part of a longer number: handle 12
    // must not be found in 112.
    const std::string strC = "," + std::to_string(m_Fixture.Handle("PaneC", "EditC")) + ",";
    for (const std::string& strCall : m_Fixture.m_Platform.GetCalls())
        EXPECT_EQ(strCall.find(strC), std::string::npos) << strCall;

    // Neither a work item nor one with checkModify='false' counts as a modification. The edits
    // shown in PaneA and PaneB do not count here either, because their items were never updated.
    Item("Scratch")->SetValue(DUIText("x"));
    Item("Quiet")->SetValue(DUIText("x"));
    EXPECT_FALSE(m_Fixture.m_Manager.IsModify());
    Item("C")->SetValue(DUIText("5"));
    EXPECT_TRUE(m_Fixture.m_Manager.IsModify());
}

TEST_F(DUIManagerValuesTest, OutputRunsEveryBeforeOutputDataFirstAndWritesNoWorkItem)
{
    // Off is disabled; forcing the send is what puts "set Off" into the list below.
    Item("Off")->SetSendForced(true);
    m_Provider.m_Log.clear();
    m_Fixture.m_Manager.OutputIOData(true);
    // Scratch runs its script but is not written, and Blank is missing because it is empty and not
    // forced. All scripts come before the first write, so a script can still change an item that
    // is written later.
    const std::vector<std::string> expected = {"before A", "before B", "before Scratch", "set A", "set B",
                                               "set C",    "set Quiet", "set Off"};
    EXPECT_EQ(m_Provider.m_Log, expected);

    m_Provider.m_Log.clear();
    Item("Off")->SetSendForced(false);
    Item("Blank")->SetSendForced(true);
    // With false no script runs. The forced flag has moved from Off to Blank, so Off drops out and
    // Blank is written although it is empty.
    m_Fixture.m_Manager.OutputIOData(false);
    const std::vector<std::string> plain = {"set A", "set B", "set C", "set Quiet", "set Blank"};
    EXPECT_EQ(m_Provider.m_Log, plain);

    m_Provider.m_Log.clear();
    m_Fixture.m_Manager.ExecuteBeforeOutputDataScript();
    EXPECT_EQ(m_Provider.m_Log, (std::vector<std::string>{"before A", "before B", "before Scratch"}));
}

TEST_F(DUIManagerValuesTest, RefreshReadsOnlyTheItemsOfTheDataSet)
{
    // The provider now offers 4 for both items, but just B belongs to the "network" set. A must
    // keep its own 9 and stay modified, while B takes the 4 and counts as unmodified.
    m_Provider.Put("A", DUIText("4"));
    m_Provider.Put("B", DUIText("4"));
    m_Provider.AddToDataSet("network", "B");
    Item("A")->SetValue(DUIText("9"));
    m_Fixture.m_Manager.RefreshIOData("network");
    EXPECT_EQ(Value("A"), "9");
    EXPECT_TRUE(Item("A")->IsModify());
    EXPECT_EQ(Value("B"), "4");
    EXPECT_FALSE(Item("B")->IsModify());
    // A set name without items refreshes nothing and raises no error.
    m_Fixture.m_Manager.RefreshIOData("unknown");
    EXPECT_EQ(Value("A"), "9");
}
