// dui tests: the script extension core: the registration tables, the dispatch of a call (outer
// provider first, split at the last ".", SettingItemAction fallback, unknown names), the target
// grammar, the context token, the "CheckValue" object and the debug text.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "DUIScriptFunctionTable.h"
#include "QDScript.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDVariantObjectIF.h"
#include "support/DUISetBuilder.h"
#include "support/DUITestSupport.h"
#include "support/TestSpreadSheet.h"

namespace
{
// What the test handler saw.
struct HandlerCall
{
    // The part of the called name before its last dot, empty when there is no dot.
    std::string strObject;
    int nContext;
    void* pUser;
};
// A handler is a plain function pointer without state of its own, so its records go into a global.
// SetUp empties it, which keeps tests independent.
std::vector<HandlerCall> g_Calls;

// Returns 7, a value that differs from the outer provider's 99, so the result shows which side
// served a call.
void RecordingHandler(CDUIScriptExtend*, const CQDString& strObject, CQDScriptParams& params, void* pUser)
{
    g_Calls.push_back({strObject.GetBuffer(), params.GetContext(), pUser});
    params.GetReturnValue().SetLong(7);
}

// A form with one handler of its own, "Probe", besides the tables.
class CProbeForm : public CDUIScriptExtend
{
public:
    CProbeForm(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIPane* pPane)
        : CDUIScriptExtend(pManager, pOuter, pPane)
    {
        // Registers the bare function name; the object part is split off before the lookup, so one
        // entry serves "Probe" as well as "Main.Address.Probe".
        AddHandler("Probe", &RecordingHandler);
    }
};

// An outer provider that serves "Outer.Ping" and the name "Probe" of object "Shared", and remembers
// the form that forwarded each call.
class COuterProvider : public IQDScriptExtendIF
{
public:
    // Compares the full name, object part included, because an outer provider is asked before the
    // form splits it.
    bool CallFunction(const char* name, CQDScriptParams& params, int context, void*) override
    {
        // Recorded before the name is examined, so declined calls are in the list too.
        m_Forms.push_back(CDUIScriptExtend::FromContext(context));
        const std::string strName(name);
        // False tells the form that the call was not served here and that it should go on with its
        // own handlers.
        if (strName != "Outer.Ping" && strName != "Shared.Probe")
            return false;
        params.GetReturnValue().SetLong(99);
        return true;
    }
    CQDString GetDebugText() override { return CQDString("<Outer>"); }

    std::vector<CDUIScriptExtend*> m_Forms;
};

class DUIScriptExtendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and would otherwise still hold the calls of an earlier test.
        g_Calls.clear();
        DUIAddSetDocument(m_Set, "DataTypes", "<DataTypeList><DataType name='Num' base='SInt32'/></DataTypeList>");
        // Secret has logging switched off for the debug text test. The table named "A.B" has a dot
        // in its own name, to show where a target name is split.
        DUIAddSetDocument(m_Set, "SettingItems",
                          "<SettingItemList><IOData name='Count' dataType='Num'/>"
                          "<IOData name='Secret' dataType='Num' logging='false'/>"
                          "<IOData name='Filters_1'/><IOData name='Row'/>"
                          "<Table name='Filters'><TableRow><TableData iodata='Filters_1'/></TableRow></Table>"
                          "<Table name='A.B'><TableRow><TableData iodata='Row'/></TableRow></Table>"
                          "</SettingItemList>");
        // Address exists in both panes, so a lookup has to pick the right pane. "Group.Address" is
        // a single control whose name contains a dot.
        DUIAddSetDocument(m_Set, "UILayout",
                          "<UILayout><Pane name='Main'><UICtrl name='Address'/><UICtrl name='Group.Address'/></Pane>"
                          "<Pane name='Other'><UICtrl name='Address'/></Pane></UILayout>");
        // "Main.Helper" is one script name with a dot in it, not a method of the pane Main. The
        // two other scripts call a known and an unknown name from inside a script.
        DUIAddSettingItemActions(m_Set, "int Main.Helper(int a) { return a + 1; }\n"
                                        "int CallsUnknown() { return Nobody.Knows(); }\n"
                                        "int CallsHelper() { return Main.Helper(4); }\n");
        // Runs after the documents and scripts have been added, since it builds the items, tables
        // and panes from the set.
        m_Manager.Analyzes(&m_Set, nullptr);
        m_pMain = m_Manager.GetPane("Main");
        ASSERT_NE(m_pMain, nullptr);
    }
    void TearDown() override
    {
        m_Manager.Terminate();
        // The creator is static and shared by all managers; resetting it keeps one test's sheets
        // out of the next.
        CDUIManager::SetSpreadSheetCreator(nullptr);
    }

    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
    CDUIPane* m_pMain = nullptr;
};

TEST(DUIScriptFunctionTableTest, TablesHoldTheirNamesInOrderAndFamiliesBindOnlyKnownNames)
{
    const CDUIScriptFunctionTable& table = CDUIScriptFunctionTable::Get();
    ASSERT_EQ(table.GetDataRows().size(), 85u);
    ASSERT_EQ(table.GetDialogRows().size(), 34u);
    EXPECT_STREQ(table.GetDataRows().front().szName, "GetString");
    EXPECT_STREQ(table.GetDataRows().back().szName, "GetSubItemCount");
    EXPECT_STREQ(table.GetDialogRows().front().szName, "ShowDialog");
    EXPECT_STREQ(table.GetDialogRows().back().szName, "OpenURL");
    // The tables have 85 + 34 = 119 rows. Two names occur twice, and a set keeps each once, which
    // gives 117.
    std::set<std::string> names;
    for (const auto* rows : {&table.GetDataRows(), &table.GetDialogRows()})
        for (const DUI_SCRIPT_FUNCTION_ROW& row : *rows)
            names.insert(row.szName);
    EXPECT_EQ(names.size(), 117u); // "SetEnabled" and "IsEnabled" stand in both tables
    // Binding a name found in neither table records it as unknown, so an empty list means that no
    // handler was registered under a misspelt name.
    EXPECT_TRUE(table.GetUnknownNames().empty());
    // A name in both tables has one handler.
    auto handlerOf = [](const std::vector<DUI_SCRIPT_FUNCTION_ROW>& rows, const char* szName) {
        for (const auto& row : rows)
            if (std::string(row.szName) == szName)
                return row.pHandler;
        return static_cast<TDUIScriptFunctionHandler>(nullptr);
    };
    for (const char* szName : {"SetEnabled", "IsEnabled"})
        EXPECT_EQ(handlerOf(table.GetDataRows(), szName), handlerOf(table.GetDialogRows(), szName)) << szName;
}

TEST(DUIScriptFunctionTableTest, BindReachesBothTablesAndKeepsUnknownNames)
{
    // A separate table, so these bindings do not touch the shared one from Get. It starts with its
    // rows named but without handlers.
    CDUIScriptFunctionTable table;
    table.Bind("SetEnabled", &RecordingHandler);
    table.Bind("NoSuchFunction", &RecordingHandler);
    int nBound = 0;
    for (const auto* rows : {&table.GetDataRows(), &table.GetDialogRows()})
        for (const auto& row : *rows)
            nBound += row.pHandler != nullptr ? 1 : 0;
    // A single Bind filled two rows, one in each table, because "SetEnabled" stands in both.
    // "NoSuchFunction" adds none.
    EXPECT_EQ(nBound, 2);
    ASSERT_EQ(table.GetUnknownNames().size(), 1u);
    EXPECT_EQ(std::string(table.GetUnknownNames()[0].GetBuffer()), "NoSuchFunction");
}

TEST_F(DUIScriptExtendTest, CallSplitsAtTheLastDotAndHandsOnContextAndUser)
{
    CProbeForm form(&m_Manager, nullptr, m_pMain);
    int nUser = 0;
    struct Case
    {
        // For "Tables.Filters.Probe" the last dot leaves "Tables.Filters" as the object and
        // "Probe" as the function. A split at the first dot would look for "Filters.Probe" and
        // fail.
        const char* szName;
        const char* szObject;
    } cases[] = {{"Tables.Filters.Probe", "Tables.Filters"}, {"Probe", ""}, {"Main.Address.Probe", "Main.Address"}};
    for (const Case& c : cases)
    {
        g_Calls.clear();
        CQDScriptParams params;
        // Preset to 1, so that the 7 read below must come from the handler.
        params.GetReturnValue().SetLong(1);
        // There is no outer provider here, so the handler sees the caller's own context 42 and
        // user pointer unchanged.
        ASSERT_TRUE(form.CallFunction(c.szName, params, 42, &nUser)) << c.szName;
        ASSERT_EQ(g_Calls.size(), 1u) << c.szName;
        EXPECT_EQ(g_Calls[0].strObject, c.szObject) << c.szName;
        EXPECT_EQ(g_Calls[0].nContext, 42) << c.szName;
        EXPECT_EQ(g_Calls[0].pUser, &nUser) << c.szName;
        EXPECT_EQ(params.GetReturnValue().ToLong(0), 7) << c.szName;
    }
}

TEST_F(DUIScriptExtendTest, OuterProviderIsAskedFirstWithTheFormsToken)
{
    COuterProvider outer;
    m_Manager.SetScriptExtendIF(&outer);
    CProbeForm form(&m_Manager, &outer, m_pMain);
    CQDScriptParams params;
    // A name both know is served by the outer provider.
    ASSERT_TRUE(form.CallFunction("Shared.Probe", params, 1, nullptr));
    EXPECT_EQ(params.GetReturnValue().ToLong(0), 99);
    EXPECT_TRUE(g_Calls.empty());
    // The outer provider finds the calling form, and through it the pane of the running script.
    ASSERT_TRUE(form.CallFunction("Outer.Ping", params, 1, nullptr));
    // Both calls so far were recorded, so index 1 belongs to "Outer.Ping". The caller passed
    // context 1, yet the provider finds the form, because the form puts its own token in place of
    // that number.
    ASSERT_EQ(outer.m_Forms.size(), 2u);
    EXPECT_EQ(outer.m_Forms[1], &form);
    EXPECT_EQ(outer.m_Forms[1]->GetPane(), m_pMain);
    // Names it does not know come back to the form.
    ASSERT_TRUE(form.CallFunction("Other.Probe", params, 1, nullptr));
    EXPECT_EQ(g_Calls.size(), 1u);
    // The provider is a local object and the manager outlives it, so the pointer is removed before
    // it would dangle.
    m_Manager.SetScriptExtendIF(nullptr);
}

TEST_F(DUIScriptExtendTest, FromContextKnowsOnlyLiveFormsOfThisThread)
{
    // Kept outside the block, so the token can be tried again after its form is gone.
    int nToken = 0;
    {
        CDUIScriptExtend outerForm(&m_Manager, nullptr, m_pMain);
        {
            // The cast selects the pane constructor; a bare nullptr would fit the item constructor
            // as well.
            CDUIScriptExtend innerForm(&m_Manager, nullptr, static_cast<CDUIPane*>(nullptr));
            // Both forms are found while they are nested, not just the one created last.
            EXPECT_EQ(CDUIScriptExtend::FromContext(IQDScriptExtendIF::ContextOf(&innerForm)), &innerForm);
            EXPECT_EQ(CDUIScriptExtend::FromContext(IQDScriptExtendIF::ContextOf(&outerForm)), &outerForm);
        }
        nToken = IQDScriptExtendIF::ContextOf(&outerForm);
        EXPECT_EQ(CDUIScriptExtend::FromContext(nToken), &outerForm);
    }
    // The token of a destroyed form gives null rather than a stale pointer, so a caller must test
    // the result before using it. Zero is no form's token.
    EXPECT_EQ(CDUIScriptExtend::FromContext(nToken), nullptr);
    EXPECT_EQ(CDUIScriptExtend::FromContext(0), nullptr);
}

TEST_F(DUIScriptExtendTest, UnknownNamesFallBackToSettingItemActionsOfTheWholeName)
{
    CDUIScriptExtend form(&m_Manager, nullptr, m_pMain);
    CQDScriptParams params;
    // The script adds one to its argument, so 1 gives the 2 expected below.
    params.AddNew()->SetLong(1);
    // The whole name, object part included, names the script.
    ASSERT_TRUE(form.CallFunction("Main.Helper", params, 0, nullptr));
    EXPECT_EQ(params.GetReturnValue().ToLong(0), 2);
    // "Helper" alone is not tried as "Main.Helper", even though the form belongs to the pane Main.
    EXPECT_FALSE(form.CallFunction("Helper", params, 0, nullptr));
    // A dialog-table name is not registered in the value-check form: no script of the whole name either.
    CDUIScriptExtend check(&m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr));
    EXPECT_FALSE(check.CallFunction("Main.ShowErrorMessageBox", params, 0, nullptr));
    // Without an analysed set nothing falls back.
    CDUIManager empty;
    CDUIScriptExtend bare(&empty, nullptr, static_cast<CDUIPane*>(nullptr));
    EXPECT_FALSE(bare.CallFunction("Main.Helper", params, 0, nullptr));
}

TEST_F(DUIScriptExtendTest, ScriptsReachTheFallbackAndStopWith3005OnUnknownNames)
{
    CQDScriptCollection* pScripts = m_Set.GetSettingItemActions();
    CDUIScriptExtend form(&m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr));
    CQDScriptParams params;
    // The script calls "Main.Helper" with 4, which adds one, so the 5 has passed through both
    // scripts.
    pScripts->FindByName(CQDString("CallsHelper"))->Run(&params, pScripts, &form, nullptr);
    EXPECT_EQ(params.GetReturnValue().ToLong(0), 5);
    CQDScriptParams failing;
    // The holder keeps the exception after the catch, so its type and code can be examined below.
    TQDExceptionHolder caught = Caught(
        [&] { pScripts->FindByName(CQDString("CallsUnknown"))->Run(&failing, pScripts, &form, nullptr); });
    auto* pScriptError = dynamic_cast<EQDScriptException*>(caught.get());
    // Also covers the case that nothing was thrown: a cast of null gives null, and the test stops
    // before it reads the code.
    ASSERT_NE(pScriptError, nullptr);
    EXPECT_EQ(pScriptError->GetErrorCode(), QD_SCRIPT_NO_FUNCTION_ERROR);
}

// The text before the first dot selects the pane and the rest is the control's full name, so
// "Main.Group.Address" means control "Group.Address" in Main. A name without a dot is looked up in
// the form's own pane. A known pane is still returned when the control is missing, so callers have
// to test the two results separately.
TEST_F(DUIScriptExtendTest, ControlTargetsFollowTheGrammar)
{
    CDUIScriptExtend form(&m_Manager, nullptr, m_pMain);
    // Without a pane of its own a form cannot resolve a bare control name; both results are null.
    CDUIScriptExtend paneless(&m_Manager, nullptr, static_cast<CDUIPane*>(nullptr));
    CDUIPane* pOther = m_Manager.GetPane("Other");
    struct Case
    {
        CDUIScriptExtend* pForm;
        const char* szObject;
        CDUIPane* pPane;
        CDUINode* pNode;
    } cases[] = {
        {&form, "Main.Address", m_pMain, m_pMain->GetNode("Address")},
        {&form, "Address", m_pMain, m_pMain->GetNode("Address")},
        {&form, "Other.Address", pOther, pOther->GetNode("Address")},
        {&form, "Main.Group.Address", m_pMain, m_pMain->GetNode("Group.Address")},
        {&form, "Nowhere.Address", nullptr, nullptr},
        {&form, "Main.Nothing", m_pMain, nullptr},
        {&form, "", m_pMain, nullptr},
        {&paneless, "Address", nullptr, nullptr},
        {&form, "Tables.Filters", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both start as a non-null dummy that is never dereferenced. The null cases then pass only
        // if GetControlTarget really writes null instead of leaving its outputs alone.
        CDUIPane* pPane = reinterpret_cast<CDUIPane*>(1);
        CDUINode* pNode = reinterpret_cast<CDUINode*>(1);
        c.pForm->GetControlTarget(CQDString(c.szObject), &pPane, &pNode);
        EXPECT_EQ(pPane, c.pPane) << c.szObject;
        EXPECT_EQ(pNode, c.pNode) << c.szObject;
    }
    // Makes sure that the dotted control exists; otherwise its case above would merely compare
    // null with null.
    EXPECT_NE(m_pMain->GetNode("Group.Address"), nullptr);
}

TEST_F(DUIScriptExtendTest, DataTargetsCompareTheirCategoryExactly)
{
    CDUIScriptExtend form(&m_Manager, nullptr, m_pMain);
    // The item field starts with a dummy address, so the checks for null below also prove that
    // GetDataTarget clears old contents.
    auto target = [&](const char* szObject) {
        DUI_SCRIPT_DATA_TARGET result{reinterpret_cast<CDUIIOData*>(1), nullptr, nullptr, nullptr};
        form.GetDataTarget(CQDString(szObject), &result);
        return result;
    };
    EXPECT_EQ(target("Tables.Filters").pTable, m_Manager.GetTables()->Find("Filters"));
    // Rules out that the comparison before it passed with null on both sides.
    EXPECT_NE(target("Tables.Filters").pTable, nullptr);
    // The category ends at the first dot and the rest is the name, so this is table "A.B" in
    // "Tables", unlike a function call, which splits at the last dot.
    EXPECT_EQ(target("Tables.A.B").pTable, m_Manager.GetTables()->Find("A.B"));
    EXPECT_NE(target("Tables.A.B").pTable, nullptr);
    EXPECT_EQ(target("IODatas.Count").pIOData, m_Manager.GetIODatas()->Find("Count"));
    EXPECT_EQ(target("DataTypes.Num").pDataType, m_Manager.GetDataTypes()->Find("Num"));
    // In turn: wrong letter case, unknown name, no category, empty text, unknown category, and a
    // category with an empty name. Each gives an all-null result and no exception.
    for (const char* szNothing : {"tables.Filters", "Tables.Missing", "Filters", "", "Other.Count", "IODatas."})
    {
        const DUI_SCRIPT_DATA_TARGET found = target(szNothing);
        EXPECT_TRUE(found.pIOData == nullptr && found.pTable == nullptr && found.pDataType == nullptr &&
                    found.pSpreadSheet == nullptr)
            << szNothing;
    }
    // Without a creator there is no sheet; with one the sheet is made on first use and kept.
    EXPECT_EQ(target("SpreadSheets.Import").pSpreadSheet, nullptr);
    // Asking for the missing sheet before did not store the failure: the same name works once a
    // creator is set.
    CDUIManager::SetSpreadSheetCreator([] { return new CTestSpreadSheet(); });
    IDUISpreadSheetIF* pSheet = target("SpreadSheets.Import").pSpreadSheet;
    ASSERT_NE(pSheet, nullptr);
    EXPECT_EQ(pSheet->GetLineCount(), 0);
    // The same pointer comes back, so the creator's new sheet is kept under its name and not made
    // again for each call.
    EXPECT_EQ(target("SpreadSheets.Import").pSpreadSheet, pSheet);
}

TEST_F(DUIScriptExtendTest, CheckValueObjectReadsTheValueUnderCheckAndIgnoresWrites)
{
    CDUIIOData* pCount = m_Manager.GetIODatas()->Find("Count");
    ASSERT_NE(pCount, nullptr);
    // The item's value is what the form made for this item reports as "CheckValue".
    pCount->SetLong(12);
    CDUIScriptExtend checkForm(&m_Manager, nullptr, pCount);
    CQDVariant underCheck;
    underCheck.SetString(CQDString("abc"));
    // The typed zero selects the constructor that takes a value to check instead of an item; its
    // object then reads "abc" straight from that variant.
    CDUIScriptExtend valueForm(&m_Manager, nullptr, uintptr_t(0), &underCheck);
    CDUIScriptExtend dialogForm(&m_Manager, nullptr, m_pMain, m_pMain->GetNode("Address"));

    // Here too the last part of the name decides, so an object prefix is accepted, while
    // "CheckValue.Any" below ends in another name and gives null.
    for (const char* szName : {"CheckValue", "Any.CheckValue"})
    {
        IQDVariantObjectIF* pObject = checkForm.GetObject(szName);
        ASSERT_NE(pObject, nullptr) << szName;
        CQDVariant value;
        pObject->GetValue(value);
        EXPECT_EQ(value.ToLong(0), 12) << szName;
        // Writing an empty value raises no error and must leave the item at 12.
        pObject->SetValue(CQDVariant());
        EXPECT_EQ(pCount->ToLong(0), 12) << szName;
    }
    EXPECT_EQ(checkForm.GetObject("CheckValue.Any"), nullptr);
    IQDVariantObjectIF* pObject = valueForm.GetObject("CheckValue");
    ASSERT_NE(pObject, nullptr);
    CQDVariant value;
    pObject->GetValue(value);
    EXPECT_EQ(std::string(value.ToString("").GetBuffer()), "abc");
    // A form made for a pane and control has no value under check, so the name is unknown there.
    EXPECT_EQ(dialogForm.GetObject("CheckValue"), nullptr);
}

TEST_F(DUIScriptExtendTest, DebugTextShowsItemsMaskedAndTheOuterText)
{
    m_Manager.GetIODatas()->Find("Count")->SetLong(5);
    // Secret has logging='false', so its 1234 must not show up anywhere in the text.
    m_Manager.GetIODatas()->Find("Secret")->SetLong(1234);
    COuterProvider outer;
    CDUIScriptExtend form(&m_Manager, &outer, m_pMain);
    const std::string strText = form.GetDebugText().GetBuffer();
    // A reverse search limited to position 0 can match just at the start, so this tests the
    // prefix.
    EXPECT_EQ(strText.rfind("<IODatas>\n", 0), 0u) << strText;
    EXPECT_NE(strText.find("Count="), std::string::npos) << strText;
    EXPECT_EQ(strText.find("1234"), std::string::npos) << strText;
    // The outer provider's text comes last, on a line of its own: a line break plus the seven
    // characters of "<Outer>" make 8.
    EXPECT_EQ(strText.substr(strText.size() - 8), "\n<Outer>") << strText;
}

TEST_F(DUIScriptExtendTest, HandlerErrorsCarryTheModuleAndCode)
{
    // The macro throws an exception that carries the code, module and file name, which a plain
    // throw would leave to each handler.
    TQDExceptionHolder caught = Caught([] { DUI_SCRIPT_FAIL(QD_SCRIPT_NULL_OBJECT_ERROR); });
    auto* pError = dynamic_cast<EQDScriptException*>(caught.get());
    ASSERT_NE(pError, nullptr);
    EXPECT_EQ(pError->GetErrorCode(), 3006);
    EXPECT_EQ(std::string(pError->GetModule().GetBuffer()), "QDDUIFW");
    EXPECT_EQ(std::string(pError->GetFile().GetBuffer()), "DUIScriptExtend");
    CQDScriptParams params;
    params.AddNew();
    // The two numbers are the smallest and largest argument count. One argument is too many for 0
    // to 0 and raises an error, but fits 1 to 2, where Caught returns null.
    EXPECT_EQ(Caught([&] { DUI_SCRIPT_PARAMS(params, 0, 0); }) != nullptr, true);
    EXPECT_EQ(Caught([&] { DUI_SCRIPT_PARAMS(params, 1, 2); }), nullptr);
}
} // namespace
