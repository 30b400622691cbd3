// Window side: the dialog framework's panes and scripts on the real platform, with the controls of
// the controls bundle: what tracing writes while a password is shown and read back, and a button
// whose script opens a nested dialog as a sheet, whose own button ends it with a code the outer
// script gets.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "ControlFixture.h"
#include "DUIBasicControl.h"
#include "DUIBasicFactory.h"
#include "DUIBasicPlatformMac.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIPane.h"
#include "NestedDialogTexts.h"
#import "QDAlertWindow.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIDialogMap.h"
#import "QDDUIView.h"
#import "QDDUIPlatformDialog.h"
#import "QDMainWindowController.h"
#import "QDSheetLayer.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#include "support/TraceCapture.h"
#import "support/WindowTestSupport.h"

namespace
{

std::string Utf8(const CQDString& text)
{
    return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

// A definition set analysed by a dialog manager whose controls are made on the real platform.
class FrameworkOnPlatformTest : public ControlTest
{
protected:
    explicit FrameworkOnPlatformTest(const SScriptSetTexts& texts) : m_Fixture(texts)
    {
        CDUIBasicFactory::SetPlatform(&m_Platform);
    }

    QDControl PlatformControl(const char* szPane, const char* szNode)
    {
        const DUI_PLATFORM_CONTROL hControl = m_Fixture.Handle(szPane, szNode);
        return [m_Platform.GetControlMap() ControlForKey:[QDDUIControlMap KeyForHandle:(void*)hControl]];
    }

    // Before the fixture, whose manager destroys its controls through it.
    CDUIBasicPlatformMac m_Platform;
    CControlFixture m_Fixture;
};

const char* const kSecret = "Pa55-w0rd!";
const char* const kTypedSecret = "N3w-s3cr3t";

const SScriptSetTexts kLoginTexts = {
    "",
    "<SettingItemList><IOData name='User' default='admin'/><IOData name='Secret'/>"
    "</SettingItemList>",
    "<UILayout><Pane name='Login' caption='f:Login'>"
    "<UICtrl name='User' type='Edit' iodata='User' caption='f:User name'/>"
    "<UICtrl name='Pass' type='Password' iodata='Secret' caption='f:Password'/>"
    "</Pane></UILayout>",
    "", "", ""};

class PasswordTraceTest : public FrameworkOnPlatformTest
{
protected:
    PasswordTraceTest() : FrameworkOnPlatformTest(kLoginTexts) {}
};

TEST_F(PasswordTraceTest, WithTracingOnNoLineHoldsThePasswordShownOrTyped)
{
    CDUIIOData* pSecret = nullptr;
    const std::string traced = TracedOutput([&] {
        m_Fixture.Analyze();
        m_Fixture.Generate("Login");
        pSecret = m_Fixture.m_Manager.GetIODatas()->Find("Secret");
        ASSERT_NE(pSecret, nullptr);
        pSecret->SetString(CQDString(kSecret));
        // The value changed: the control shows it again, as the framework has it do.
        const DUI_PLATFORM_CONTROL hPassword = m_Fixture.Handle("Login", "Pass");
        m_Platform.PostControlEvent("Password", hPassword, DUI_EVENT_IODATA_CHANGED, nullptr);
        QDControl password = PlatformControl("Login", "Pass");
        ASSERT_NE(password, nil);
        EXPECT_EQ(Text([password GetValueStringWithRow:0 column:0]), kSecret);
        // The user types a new one, and the framework reads it back.
        [password SetValueString:[NSString stringWithUTF8String:kTypedSecret] row:0 column:0];
        m_Fixture.Control("Login", "Pass")->ReadToIOData(pSecret);
    });
    ASSERT_NE(pSecret, nullptr);
    EXPECT_EQ(Utf8(pSecret->ToString("")), kTypedSecret);
    EXPECT_NE(traced.find("SetValueString szControlType=Password"), std::string::npos) << traced;
    EXPECT_NE(traced.find("GetValueString szControlType=Password"), std::string::npos) << traced;
    EXPECT_EQ(traced.find(kSecret), std::string::npos) << traced;
    EXPECT_EQ(traced.find(kTypedSecret), std::string::npos) << traced;
}

// The scenario of the dialog framework's end-to-end test on the real platform: a click on the outer
// dialog's button opens the inner dialog as a sheet over it; the inner dialog's button ends it with
// 5, and the outer script shows what it got and ends its dialog with 15.
class NestedDialogTest : public FrameworkOnPlatformTest
{
protected:
    NestedDialogTest() : FrameworkOnPlatformTest(DUINestedDialogTexts()) {}

    void SetUp() override
    {
        FrameworkOnPlatformTest::SetUp();
        m_objMain = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        [m_objMain SetDUIControlMap:m_Platform.GetControlMap()];
        NSWindow* window = [m_objMain window];
        [window setFrameOrigin:NSMakePoint(80, 60)];
        [window makeKeyAndOrderFront:nil];
        ASSERT_TRUE(DispatchEventsUntil([window] { return [window isKeyWindow] != NO; }));
        m_Fixture.Analyze();
    }
    void TearDown() override
    {
        [[m_objMain window] orderOut:nil];
        [m_objMain close];
        [m_objMain release];
        FrameworkOnPlatformTest::TearDown();
    }

    // The platform dialog shown for the framework's dialog: the parent of the dialog's pane.
    QDDUIPlatformDialog* PlatformDialog(const char* szDialog)
    {
        CDUIPane* pDialog = m_Fixture.m_Manager.GetDialog(szDialog);
        if (pDialog == nullptr || pDialog->GetControl() == nullptr)
            return nil;
        CDUIBasicControl* pPane = dynamic_cast<CDUIBasicControl*>(pDialog->GetControl());
        QDControl pane = pPane != nullptr ? [m_Platform.GetControlMap()
                                                ControlForHandle:(void*)pPane->GetPlatformControl()]
                                          : nil;
        id parent = [pane GetParentHandle];
        return [parent isKindOfClass:[QDDUIPlatformDialog class]] ? parent : nil;
    }
    // The push button of the dialog's node, once its window shows it.
    NSButton* ShownButton(const char* szDialog, const char* szNode)
    {
        NSView* view = [PlatformControl(szDialog, szNode) GetView];
        return [view isKindOfClass:[NSButton class]] && [view window] != nil && [[view window] isVisible]
                   ? (NSButton*)view
                   : nil;
    }
    // The alert sheet on the window, once it shows as the key window.
    QDAlertWindow* AlertOver(NSWindow* window)
    {
        NSWindow* sheet = [QDSheetLayer AttachedSheetOfWindow:window];
        return [sheet isKindOfClass:[QDAlertWindow class]] && [sheet isKeyWindow] ? (QDAlertWindow*)sheet : nil;
    }

    QDMainWindowController* m_objMain = nil;
};

TEST_F(NestedDialogTest, AClickOpensANestedSheetWhoseButtonEndsItAndTheOuterScriptGetsItsCode)
{
    std::future<int> outer = std::async(std::launch::async, [this] {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        const int nResult = m_Fixture.m_Manager.ShowDialog(&m_Fixture.m_Root, "Outer");
        [pool release];
        return nResult;
    });
    auto Done = [&] { return outer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    NSButton* open = nil;
    ASSERT_TRUE(DispatchEventsUntil([&] { return Done() || (open = ShownButton("Outer", "Open")) != nil; }));
    ASSERT_NE(open, nil);
    QDDUIPlatformDialog* outerDialog = PlatformDialog("Outer");
    ASSERT_NE(outerDialog, nil);
    NSWindow* outerWindow = [[outerDialog GetDUIDialogController] window];
    EXPECT_EQ([QDSheetLayer ParentWindowOfSheet:outerWindow], [m_objMain window]);
    EXPECT_EQ(Text([outerWindow title]), "Outer");

    // The user clicks Open: the outer script runs on the outer dialog's event thread and opens the
    // inner dialog, as a sheet over the outer one.
    [open performClick:nil];
    NSButton* done = nil;
    ASSERT_TRUE(DispatchEventsUntil([&] { return Done() || (done = ShownButton("Inner", "Done")) != nil; }));
    ASSERT_NE(done, nil);
    QDDUIPlatformDialog* innerDialog = PlatformDialog("Inner");
    ASSERT_NE(innerDialog, nil);
    NSWindow* innerWindow = [done window];
    EXPECT_EQ([QDSheetLayer ParentWindowOfSheet:innerWindow], outerWindow);
    EXPECT_EQ(Text([innerWindow title]), "Inner");
    const std::string shot = ScreenshotOfWindows("nested-dialog");
    const SScreenRect paneRect = ScreenRectOfView([[innerDialog GetDUIDialogController] GetContentView]);
    EXPECT_GT(MeasureRegion(shot, paneRect).deviation, 0) << shot;

    // Done ends the inner dialog with 5 on the inner dialog's own event thread; the outer script
    // goes on and shows what it got over its dialog.
    [done performClick:nil];
    QDAlertWindow* alert = nil;
    ASSERT_TRUE(DispatchEventsUntil([&] { return Done() || (alert = AlertOver(outerWindow)) != nil; }));
    ASSERT_NE(alert, nil);
    EXPECT_FALSE([innerWindow isVisible]);
    EXPECT_EQ(Text([[alert GetMessageField] stringValue]), "Inner ended with 5");
    ScreenshotOfWindows("nested-dialog-result");
    [[alert GetOKButton] performClick:nil];

    ASSERT_TRUE(DispatchEventsUntil(Done));
    EXPECT_EQ(outer.get(), 15);
    EXPECT_FALSE([outerWindow isVisible]);
    // Both event threads and all controls ended with their dialogs, and the platform forgot them.
    for (const char* szDialog : {"Outer", "Inner"})
    {
        CDUIPane* pDialog = m_Fixture.m_Manager.GetDialog(szDialog);
        ASSERT_NE(pDialog, nullptr);
        EXPECT_EQ(pDialog->GetEventThread(), nullptr) << szDialog;
        EXPECT_EQ(pDialog->GetControl(), nullptr) << szDialog;
    }
    EXPECT_EQ([[[m_Platform.GetControlMap() GetKeyEnumerator] allObjects] count], 0u);
    EXPECT_EQ([m_Platform.GetDialogMap() DialogForKey:[QDDUIControlMap KeyForHandle:outerDialog]], nil);
    EXPECT_EQ([m_Platform.GetDialogMap() DialogForKey:[QDDUIControlMap KeyForHandle:innerDialog]], nil);
}

} // namespace
