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
    {"IsModifyPane", [](CDUIManager& m) { m.IsModifyPane("p"); }},
    {"CheckPane", [](CDUIManager& m) { m.CheckPane("p", g_strText, g_strText, false); }},
    {"GetControlValues", [](CDUIManager& m) { m.GetControlValues("p"); }},
    {"IsModify", [](CDUIManager& m) { m.IsModify(); }},
    {"RefreshIOData", [](CDUIManager& m) { m.RefreshIOData("set"); }},
    {"OutputIOData", [](CDUIManager& m) { m.OutputIOData(true); }},
    {"ExecuteBeforeOutputDataScript", [](CDUIManager& m) { m.ExecuteBeforeOutputDataScript(); }},
    {"CheckControlValues", [](CDUIManager& m) { m.CheckControlValues("p"); }},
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
