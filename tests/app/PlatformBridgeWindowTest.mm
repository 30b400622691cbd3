// Window side: the dialog framework's platform in a window: a double click on a list made through
// it reaches the framework once, and a dialog window's own buttons, registered as platform
// controls, are enabled, disabled and hidden by a worker through the platform.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DUIBasicPlatformMac.h"
#import "QDCfgDUIDialogControl.h"
#import "QDDUIControlMap.h"
#import "support/ControlsBundle.h"
#import "support/RecordingCtrlEvents.h"
#import "support/WindowTestSupport.h"

namespace
{

DUI_PLATFORM_CONTROL HandleOf(id object)
{
    return static_cast<DUI_PLATFORM_CONTROL>(reinterpret_cast<uintptr_t>(object));
}

class PlatformBridgeWindowTest : public ControlWindowTest
{
protected:
    // A button of the window's own, as a dialog window has one, at the frame.
    NSButton* AddWindowButton(NSString* title, NSRect frame)
    {
        NSButton* button = [[[NSButton alloc] initWithFrame:frame] autorelease];
        [button setButtonType:NSMomentaryPushInButton];
        [button setBezelStyle:NSRoundedBezelStyle];
        [button setTitle:title];
        [m_objContent addSubview:button];
        return button;
    }
    // The view registered with the platform as a dialog window's button control; its handle.
    DUI_PLATFORM_CONTROL Register(NSString* type, NSView* view)
    {
        QDCfgDUIDialogControl* control = [[[QDCfgDUIDialogControl alloc]
            InitWithControlType:type parent:nil align:4 x:0 y:0 width:0 height:0 eventIF:nil] autorelease];
        [control SetView:view];
        m_Platform.AddPlatformControl(control);
        return HandleOf([control GetPlatformControlHandle]);
    }

    CDUIBasicPlatformMac m_Platform;
    CRecordingCtrlEvents m_Framework;
};

TEST_F(PlatformBridgeWindowTest, ADoubleClickOnARowReachesTheFrameworkOnceWithTheListsHandle)
{
    OpenWindow(NSMakeSize(300, 200));
    const DUI_PLATFORM_CONTROL hList =
        m_Platform.CreatePlatformControl("ListView", 0, 0, 20, 20, 260, 160, &m_Framework);
    ASSERT_NE(hList, 0u);
    m_Platform.AddColumn("ListView", hList, "Name", 120);
    for (const char* szRow : {"Printer A", "Scanner B", "Fax C"})
        m_Platform.AddItemString("ListView", hList, szRow);
    QDControl list = [m_Platform.GetControlMap() ControlForKey:[QDDUIControlMap KeyForHandle:(void*)hList]];
    [list BuildView];
    Place(list);
    [m_objWindow display];
    NSTableView* table = (NSTableView*)[(NSScrollView*)[list GetView] documentView];
    const NSRect row = [table rectOfRow:1];
    PostDoubleClick(m_objWindow, [m_objContent convertPoint:NSMakePoint(NSMidX(row), NSMidY(row)) fromView:table]);
    HandlePostedEvents();
    EXPECT_EQ(m_Framework.Events(),
              (SFrameworkEvents{{"SelectChanged", hList, 0, nullptr, {}}, {"DoubleClick", hList, 0, nullptr, {}}}));
    EXPECT_EQ(m_Platform.GetSelectedIndex("ListView", hList, 0), 1);
}

TEST_F(PlatformBridgeWindowTest, AWorkerDisablesAndHidesTheWindowsOwnButtonsThroughThePlatform)
{
    OpenWindow(NSMakeSize(360, 120), NSMakePoint(200, 300));
    NSButton* ok = AddWindowButton(@"OK", NSMakeRect(250, 20, 90, 30));
    NSButton* cancel = AddWindowButton(@"Cancel", NSMakeRect(150, 20, 90, 30));
    NSView* plain = [[[NSView alloc] initWithFrame:NSMakeRect(20, 70, 60, 30)] autorelease];
    [m_objContent addSubview:plain];
    const DUI_PLATFORM_CONTROL hOK = Register(@"DefaultButton", ok);
    const DUI_PLATFORM_CONTROL hCancel = Register(@"CancelButton", cancel);
    const DUI_PLATFORM_CONTROL hPlain = Register(@"DefaultButton", plain);
    [m_objWindow display];
    const SScreenRect cancelRect = ScreenRectOfView(cancel);
    EXPECT_GT(MeasureRegion(CXvfbSession::Shared().Screenshot("window-buttons-before"), cancelRect).deviation, 0);

    // The dialog logics call the platform on a worker while the main thread runs the window.
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] {
        m_Platform.SetEnabled("Button", hOK, false, 0, 0);
        m_Platform.SetVisible("Button", hCancel, false, 3, 4);
        m_Platform.SetEnabled("Button", hPlain, false, 0, 0);
    }));
    EXPECT_FALSE([ok isEnabled]);
    EXPECT_TRUE([cancel isHidden]);
    EXPECT_FALSE([plain isHidden]);
    // The flags stand for every cell.
    for (std::pair<int, int> cell : {std::make_pair(0, 0), std::make_pair(1, 2), std::make_pair(-1, 7)})
    {
        EXPECT_FALSE(m_Platform.IsEnabled("Button", hOK, cell.first, cell.second));
        EXPECT_FALSE(m_Platform.IsVisible("Button", hCancel, cell.first, cell.second));
        EXPECT_TRUE(m_Platform.IsVisible("Button", hOK, cell.first, cell.second));
    }
    // A view that is no control only has its flag stored.
    EXPECT_FALSE(m_Platform.IsEnabled("Button", hPlain, 0, 0));
    // The buttons hold no value and no entries.
    CQDString value("kept");
    m_Platform.GetValueString("Button", hOK, &value, 0, 0);
    EXPECT_EQ(value.GetLength(), 0);
    EXPECT_EQ(m_Platform.GetSelectedIndex("Button", hOK, 0), -1);
    EXPECT_EQ(m_Platform.GetCount("Button", hOK), 0);

    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("window-buttons-disabled-and-hidden");
    EXPECT_EQ(MeasureRegion(shot, cancelRect).deviation, 0) << shot;
    EXPECT_GT(MeasureRegion(shot, ScreenRectOfView(ok)).deviation, 0) << shot;

    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] { m_Platform.SetEnabled("Button", hOK, true, 0, 0); }));
    EXPECT_TRUE([ok isEnabled]);

    // Cleaning the control lets go of the button, which stays in the window.
    QDControl okControl = [m_Platform.GetControlMap() ControlForKey:[QDDUIControlMap KeyForHandle:(void*)hOK]];
    [okControl CleanView];
    EXPECT_FALSE([okControl HasView]);
    EXPECT_EQ([ok superview], m_objContent);
    EXPECT_EQ([ok window], m_objWindow);
    m_Platform.SetEnabled("Button", hOK, false, 0, 0);
    EXPECT_TRUE([ok isEnabled]);
}

} // namespace
