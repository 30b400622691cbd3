// dui tests: the dialog manager's operations that are not built yet say which they are, and the
// test manager answers what a test set.
#include <gtest/gtest.h>

#include <functional>

#include "DUIManager.h"
#include "QDString.h"
#include "support/DUITestSupport.h"
#include "support/TestDUIManager.h"

namespace
{
struct MissingCase
{
    const char* szOperation;
    std::function<void(CDUIManager&)> fnCall;
};

CQDString g_strText;

const MissingCase kMissing[] = {
    {"GetName", [](CDUIManager& m) { m.GetName(); }},
    {"GetPathInfo", [](CDUIManager& m) { m.GetPathInfo(); }},
    {"GetTitle", [](CDUIManager& m) { m.GetTitle("t"); }},
    {"SetDialogTitle", [](CDUIManager& m) { m.SetDialogTitle("t"); }},
    {"AddFactory", [](CDUIManager& m) { m.AddFactory(nullptr); }},
    {"SetScriptExtendIF", [](CDUIManager& m) { m.SetScriptExtendIF(nullptr); }},
    {"GetScriptExtendIF", [](CDUIManager& m) { m.GetScriptExtendIF(); }},
    {"Terminate", [](CDUIManager& m) { m.Terminate(); }},
    {"Analyzes", [](CDUIManager& m) { m.Analyzes(nullptr, nullptr); }},
    {"GetUIInfoHeader", [](CDUIManager& m) { m.GetUIInfoHeader("Header"); }},
    {"GeneratePane", [](CDUIManager& m) { m.GeneratePane(nullptr, "p", false); }},
    {"GeneratePaneGroup", [](CDUIManager& m) { m.GeneratePaneGroup(nullptr, "g"); }},
    {"ShowDialog", [](CDUIManager& m) { m.ShowDialog(nullptr, "d"); }},
    {"SetPaneVisible", [](CDUIManager& m) { m.SetPaneVisible("p", true); }},
    {"IsModifyPane", [](CDUIManager& m) { m.IsModifyPane("p"); }},
    {"CheckPane", [](CDUIManager& m) { m.CheckPane("p", g_strText, g_strText, false); }},
    {"GetControlValues", [](CDUIManager& m) { m.GetControlValues("p"); }},
    {"IsModify", [](CDUIManager& m) { m.IsModify(); }},
    {"RefreshIOData", [](CDUIManager& m) { m.RefreshIOData("set"); }},
    {"OutputIOData", [](CDUIManager& m) { m.OutputIOData(true); }},
    {"InitializeIOData", [](CDUIManager& m) { m.InitializeIOData(nullptr); }},
    {"InitializeIODatas", [](CDUIManager& m) { m.InitializeIODatas(); }},
    {"ExecuteBeforeOutputDataScript", [](CDUIManager& m) { m.ExecuteBeforeOutputDataScript(); }},
    {"GetRootPaneGroup", [](CDUIManager& m) { m.GetRootPaneGroup(); }},
    {"GetStringTable", [](CDUIManager& m) { m.GetStringTable(); }},
    {"GetText", [](CDUIManager& m) { m.GetText("t", nullptr, nullptr); }},
    {"ExecuteNodeAction", [](CDUIManager& m) { m.ExecuteNodeAction(nullptr, "Click", nullptr); }},
    {"ExecuteUIAction", [](CDUIManager& m) { m.ExecuteUIAction("s"); }},
    {"ExecuteActionWithValue", [](CDUIManager& m) { m.ExecuteActionWithValue(nullptr, "s", nullptr); }},
    {"ExecutePaneAction", [](CDUIManager& m) { m.ExecutePaneAction(nullptr, "s", nullptr); }},
    {"ExecuteIODataAction", [](CDUIManager& m) { m.ExecuteIODataAction(nullptr, "GetValue"); }},
    {"GetIOData", [](CDUIManager& m) { m.GetIOData("i", nullptr); }},
    {"AddArrayIOData", [](CDUIManager& m) { m.AddArrayIOData(nullptr, 1, nullptr); }},
    {"GetDataType", [](CDUIManager& m) { m.GetDataType("d", nullptr); }},
    {"GetTable", [](CDUIManager& m) { m.GetTable("t", nullptr); }},
    {"AddPaneGroup", [](CDUIManager& m) { m.AddPaneGroup(nullptr); }},
    {"AddPane", [](CDUIManager& m) { m.AddPane(nullptr); }},
    {"GetPane", [](CDUIManager& m) { m.GetPane("p"); }},
    {"AddDialog", [](CDUIManager& m) { m.AddDialog(nullptr); }},
    {"GetDialog", [](CDUIManager& m) { m.GetDialog("d"); }},
    {"CreateControl", [](CDUIManager& m) { m.CreateControl(nullptr, nullptr, nullptr, nullptr); }},
    {"FormatText", [](CDUIManager& m) { m.FormatText("t", nullptr, 0); }},
    {"GetTables", [](CDUIManager& m) { m.GetTables(); }},
    {"GetIODatas", [](CDUIManager& m) { m.GetIODatas(); }},
    {"GetDataTypes", [](CDUIManager& m) { m.GetDataTypes(); }},
    {"GetSpreadSheet", [](CDUIManager& m) { m.GetSpreadSheet("s"); }},
    {"GetInfoSet", [](CDUIManager& m) { m.GetInfoSet(); }},
    {"GetImageStream", [](CDUIManager& m) { m.GetImageStream("i"); }},
    {"GetMessageBoxType", [](CDUIManager& m) { m.GetMessageBoxType("Error"); }},
    {"GetAnimationStream", [](CDUIManager& m) { m.GetAnimationStream("a"); }},
    {"GetExtendScriptParam", [](CDUIManager& m) { m.GetExtendScriptParam(); }},
    {"SetExtendScriptParam", [](CDUIManager& m) { m.SetExtendScriptParam(nullptr); }},
    {"ProcessEvents", [](CDUIManager& m) { m.ProcessEvents(0, "Click", nullptr); }},
    {"SetDisregardAutoUpdateInfo", [](CDUIManager& m) { m.SetDisregardAutoUpdateInfo(true); }},
    {"IsDisregardAutoUpdateInfo", [](CDUIManager& m) { m.IsDisregardAutoUpdateInfo(); }},
    {"SetAutoUpdateEventStop", [](CDUIManager& m) { m.SetAutoUpdateEventStop(true); }},
    {"LoadUIInfoHeader", [](CDUIManager& m) { m.LoadUIInfoHeader(nullptr); }},
    {"ParseTextReference", [](CDUIManager& m) { m.ParseTextReference(g_strText); }},
    {"ClearSpreadSheets", [](CDUIManager& m) { m.ClearSpreadSheets(); }},
    {"CheckControlValues", [](CDUIManager& m) { m.CheckControlValues("p"); }},
    {"FindManager", [](CDUIManager&) { CDUIManager::FindManager("m"); }},
    {"CreateManager", [](CDUIManager&) { CDUIManager::CreateManager("m"); }},
    {"AttachManager", [](CDUIManager& m) { CDUIManager::AttachManager("m", &m); }},
    {"DeleteManager", [](CDUIManager&) { CDUIManager::DeleteManager("m"); }},
    {"DeleteAllManagers", [](CDUIManager&) { CDUIManager::DeleteAllManagers(); }},
};
} // namespace

class ManagerMissingOperation : public ::testing::TestWithParam<MissingCase>
{
};

TEST_P(ManagerMissingOperation, RaisesUnsupportedNamingItself)
{
    CDUIManager manager;
    TQDExceptionHolder pCaught = Caught([&] { GetParam().fnCall(manager); });
    auto* pEx = dynamic_cast<EQDUnsupportedException*>(pCaught.get());
    ASSERT_NE(nullptr, pEx);
    const std::string strExpected = std::string("CDUIManager::") + GetParam().szOperation;
    EXPECT_EQ(strExpected, pEx->GetMethodName().GetBuffer());
    EXPECT_EQ("EQDUnsupportedException: Method Name=" + strExpected, pEx->GetMessage().GetBuffer());
    EXPECT_STREQ("QDDUIFW", pEx->GetModule().GetBuffer());
    EXPECT_STREQ("DUIManager", pEx->GetFile().GetBuffer());
}

INSTANTIATE_TEST_SUITE_P(Operations, ManagerMissingOperation, ::testing::ValuesIn(kMissing),
                         [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.szOperation; });

TEST(TestDUIManager, AnswersWhatTheTestSet)
{
    CTestDUIManager manager;
    manager.SetText("s:NAME", "Name", "N");
    CQDString strShortcut;
    EXPECT_STREQ("Name", manager.GetText("s:NAME", &strShortcut, nullptr).GetBuffer());
    EXPECT_STREQ("N", strShortcut.GetBuffer());
    EXPECT_STREQ("f:plain", manager.GetText("f:plain", nullptr, nullptr).GetBuffer());
    EXPECT_EQ(nullptr, manager.GetIOData("x", nullptr));
    EXPECT_TRUE(manager.ExecuteActionWithValue(nullptr, "Check", nullptr));
    manager.m_fnIODataAction = [](CDUIIOData*, const char* szEvent) { return CQDString(szEvent); };
    EXPECT_STREQ("Checked", manager.ExecuteIODataAction(nullptr, "Checked").GetBuffer());
    ASSERT_EQ(2u, manager.GetActionCalls().size());
    EXPECT_EQ("Checked", manager.GetActionCalls()[1].strName);
}
