// dui tests: dialog scripts end to end on the test platform. Scripts compiled from the sources
// below run on the dialogs' event threads while the test thread plays the user: it clicks buttons
// and reads the message boxes. A button of one dialog opens a nested dialog whose button ends it;
// the outer script sees the end code. A value check that calls a dialog function stops there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "support/ControlFixture.h"
#include "support/DUIModelTestHelpers.h"
#include "support/NestedDialogTexts.h"

namespace
{

// Ends every dialog still open when it leaves its scope, so that a failed check does not leave a
// thread blocked in a dialog that the test was to end.
struct SEndOpenDialogs
{
    CTestPlatform& platform;
    ~SEndOpenDialogs()
    {
        for (DUI_PLATFORM_CONTROL h = platform.WaitForOpenDialog(0); h != 0; h = platform.WaitForOpenDialog(0))
            platform.EndDialog(h, 0);
    }
};

class ScriptDialogEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Fixture.Analyze(); }

    // The newest dialog open for the user other than hOther, and the button on its pane; 0 for
    // both after the time-out.
    DUI_PLATFORM_CONTROL WaitForDialogOver(DUI_PLATFORM_CONTROL hOther, DUI_PLATFORM_CONTROL* phButton)
    {
        CTestPlatform& platform = m_Fixture.m_Platform;
        DUI_PLATFORM_CONTROL hDialog = 0;
        *phButton = 0;
        DUIWaitFor([&] {
            hDialog = platform.WaitForOpenDialog(0);
            return hDialog != 0 && hDialog != hOther;
        });
        if (hDialog == hOther)
            return 0;
        for (DUI_PLATFORM_CONTROL h : platform.FindControls("Button"))
        {
            CTestPlatform::Control button, pane;
            if (platform.GetControl(h, button) && platform.GetControl(button.hParent, pane) && pane.hParent == hDialog)
                *phButton = h;
        }
        return hDialog;
    }

    CControlFixture m_Fixture{DUINestedDialogTexts()};
};

TEST_F(ScriptDialogEndToEndTest, ANestedDialogEndedByItsButtonScriptGivesItsCodeToTheOuterScript)
{
    CTestPlatform& platform = m_Fixture.m_Platform;
    auto outer = std::async(std::launch::async,
                            [&] { return m_Fixture.m_Manager.ShowDialog(&m_Fixture.m_Root, "Outer"); });
    SEndOpenDialogs guard{platform};
    DUI_PLATFORM_CONTROL hOpen = 0;
    const DUI_PLATFORM_CONTROL hOuter = WaitForDialogOver(0, &hOpen);
    ASSERT_NE(hOpen, 0u);
    EXPECT_EQ(platform.GetDialogCaption(hOuter), "Outer");
    // The click runs OpenInner on the outer dialog's event thread, which blocks in the nested dialog.
    EXPECT_TRUE(platform.RaiseUserEvent(hOpen, "Click"));
    DUI_PLATFORM_CONTROL hDone = 0;
    const DUI_PLATFORM_CONTROL hInner = WaitForDialogOver(hOuter, &hDone);
    ASSERT_NE(hDone, 0u);
    EXPECT_EQ(platform.GetDialogCaption(hInner), "Inner");
    EXPECT_TRUE(platform.IsDialog(hOuter)); // still open under the nested one
    EXPECT_TRUE(platform.GetMessageBoxes().empty());
    // EndWithFive runs on the nested dialog's own thread.
    EXPECT_TRUE(platform.RaiseUserEvent(hDone, "Click"));

    ASSERT_EQ(outer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(outer.get(), 15);
    const std::vector<CTestPlatform::MessageBox> boxes = platform.GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strKind, "ShowInformationMessageBox");
    EXPECT_EQ(boxes[0].hParent, hOuter);
    EXPECT_EQ(boxes[0].strMessage, "Inner ended with 5");
    EXPECT_EQ(boxes[0].strTitle, "Dialog Title");
    const std::vector<std::string> calls = platform.GetCalls();
    auto Has = [&](const std::string& strCall) { return std::find(calls.begin(), calls.end(), strCall) != calls.end(); };
    EXPECT_TRUE(Has("ShowDialog(" + std::to_string(hOuter) + ")")); // the nested one over the outer window
    EXPECT_TRUE(Has("EndDialog(" + std::to_string(hInner) + ",5)"));
    EXPECT_TRUE(Has("EndDialog(" + std::to_string(hOuter) + ",15)"));
    // Both event threads and all controls ended with their dialogs.
    for (const char* szDialog : {"Outer", "Inner"})
    {
        CDUIPane* pDialog = m_Fixture.m_Manager.GetDialog(szDialog);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->GetEventThread(), nullptr) << szDialog;
        EXPECT_EQ(pDialog->GetControl(), nullptr) << szDialog;
    }
    EXPECT_TRUE(platform.FindControls("Button").empty());
    EXPECT_FALSE(platform.IsDialog(hOuter));
    EXPECT_FALSE(platform.IsDialog(hInner));
}

TEST_F(ScriptDialogEndToEndTest, AValueCheckThatCallsADialogFunctionStopsWith3005)
{
    CDUIIOData* pItem = m_Fixture.m_Manager.GetIODatas()->Find("Guarded");
    ASSERT_NE(pItem, nullptr);
    CDUIDataType* pType = pItem->GetDataType();
    ASSERT_NE(pType, nullptr);
    // Through the data type's check: the script stops before its "return true".
    CQDString strError;
    EXPECT_FALSE(pType->Check(DUIText("x"), strError, -1));
    EXPECT_EQ(std::string(strError.GetBuffer()), "REFUSED");
    // The same script run in the value-check form raises 3005.
    CQDScriptCollection* pScripts = m_Fixture.m_Set.GetSettingItemActions();
    const CQDScript* pScript = pScripts->FindByName(CQDString("CheckShowsABox"));
    ASSERT_NE(pScript, nullptr);
    CQDVariant value = DUIText("x");
    CDUIScriptExtend form(&m_Fixture.m_Manager, nullptr, reinterpret_cast<uintptr_t>(pType), &value);
    CQDScriptParams params;
    int nError = 0;
    try
    {
        pScript->Run(&params, pScripts, &form, nullptr);
    }
    catch (EQDScriptException* e)
    {
        nError = e->GetErrorCode();
        e->Delete();
    }
    EXPECT_EQ(nError, QD_SCRIPT_NO_FUNCTION_ERROR);
    EXPECT_TRUE(params.GetReturnValue().IsEmpty());
    EXPECT_TRUE(m_Fixture.m_Platform.GetMessageBoxes().empty());
}
} // namespace
