// dui tests: the test manager answers what a test set.
#include <gtest/gtest.h>

#include "DUIManager.h"
#include "QDString.h"
#include "support/DUITestSupport.h"
#include "support/TestDUIManager.h"

// Stores one text in the test manager and checks that it returns with its shortcut, that an unset
// id returns as the id itself, and that a plain action and an item action land in one call list in
// call order.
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
    // Stops the test on a wrong count, before index 1 is read.
    ASSERT_EQ(2u, manager.GetActionCalls().size());
    EXPECT_EQ("Checked", manager.GetActionCalls()[1].strName);
}
