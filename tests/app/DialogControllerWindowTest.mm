// Window side: the window controller of a framework dialog and the view controllers of its panes:
// 600-point content, sizeable and tree panes, the panes' button controls driving the window's
// buttons, the lock, and changes from worker threads reaching the views.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#import "QDDUIBackgroundView.h"
#import "QDDUIBlockView.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIPaneViewController.h"
#import "QDDUIPlatformDialog.h"
#import "QDDUIView.h"
#import "QDNotificationNames.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

namespace
{

// Dialog windows and pane views are 600 points wide.
constexpr CGFloat kWidth = 600;

class DialogControllerTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_objControlMap = [[QDDUIControlMap alloc] init];
    }

    void TearDown() override
    {
        for (QDDUIDialogController* controller : m_Shown)
        {
            [controller CleanupWhenClosed];
            [[controller window] orderOut:nil];
            [controller close];
        }
        [m_objControlMap release];
        ControlTest::TearDown();
    }

    // A platform dialog whose panes are added to the map by the caller.
    QDDUIPlatformDialog* NewDialog()
    {
        return [[[QDDUIPlatformDialog alloc] InitWithParent:nil eventIF:m_objEvents] autorelease];
    }

    // The dialog's window built from the map, as for a showing, shown as the key window.
    QDDUIDialogController* Show(QDDUIPlatformDialog* dialog, NSPoint origin = NSMakePoint(150, 300))
    {
        [dialog BuildDUIDialogControllerWithControlMap:m_objControlMap];
        QDDUIDialogController* controller = [dialog GetDUIDialogController];
        NSWindow* window = [controller window];
        [window setFrameOrigin:origin];
        [window makeKeyAndOrderFront:nil];
        DispatchEventsUntil([window] { return [window isKeyWindow] != NO; });
        m_Shown.push_back(controller);
        return controller;
    }

    // The view controller of the dialog's one pane.
    static QDDUIPaneViewController* PaneOf(QDDUIDialogController* controller)
    {
        return [[[controller GetPaneViewControllerMap] objectEnumerator] nextObject];
    }

    // Posts the framework's change of the control on this thread, as the platform bridge does.
    static void PostChange(QDControl control)
    {
        NSDictionary* info = [NSDictionary dictionaryWithObject:[QDDUIControlMap KeyForHandle:control] forKey:DUIControlKey];
        [[NSNotificationCenter defaultCenter] postNotificationName:QDDUIChangeNotification object:nil userInfo:info];
    }

    // Runs the body on a worker thread, then dispatches events until the condition holds.
    static bool OnWorkerThenUntil(const std::function<void()>& body, const std::function<bool()>& condition)
    {
        return RunOnWorkerWhileMainRuns(body) && DispatchEventsUntil(condition);
    }

    QDDUIControlMap* m_objControlMap = nil;
    std::vector<QDDUIDialogController*> m_Shown;
};

TEST_F(DialogControllerTest, TheContentAreaAndAPaneViewComeUp600PointsWide)
{
    QDDUIDialogController* controller = [[[QDDUIDialogController alloc] InitWithWindowNibName:@"DUIDialog"] autorelease];
    NSWindow* window = [controller window];
    ASSERT_NE(window, nil);
    EXPECT_EQ([[controller GetContentView] frame].size.width, kWidth);
    EXPECT_TRUE([[controller valueForKey:@"m_ibBackgroundView"] isKindOfClass:[QDDUIBackgroundView class]]);
    for (CGFloat other : {480.0, 720.0})
    {
        SCOPED_TRACE(other);
        NSRect frame = [window frame];
        frame.size.width += other - kWidth;
        [window setFrame:frame display:NO];
        ASSERT_EQ([[controller GetContentView] frame].size.width, other);
        [controller awakeFromNib];
        EXPECT_EQ([[controller GetContentView] frame].size.width, kWidth);
    }

    QDDUIPaneViewController* pane = [[[QDDUIPaneViewController alloc] InitWithControlMap:m_objControlMap] autorelease];
    ASSERT_NE(pane, nil);
    EXPECT_EQ([[pane GetContentView] frame].size.width, kWidth);
    NSRect frame = [[pane GetContentView] frame];
    frame.size.width = 400;
    [[pane GetContentView] setFrame:frame];
    [pane awakeFromNib];
    EXPECT_EQ([[pane GetContentView] frame].size.width, kWidth);
    EXPECT_EQ([[pane GetContentView] frame].size.height, frame.size.height);
    [[NSNotificationCenter defaultCenter] removeObserver:pane];
}

TEST_F(DialogControllerTest, ASizeablePaneWidensToItsControlsATreePaneKeepsTheWidth)
{
    QDDUIPlatformDialog* dialog = NewDialog();
    QDControl pane = AddControl(m_objControlMap, @"Panel_Pane", dialog, NSMakeRect(0, 0, 600, 100), @"Wide");
    AddControl(m_objControlMap, @"Static", pane, NSMakeRect(10, 10, 120, 20), @"Location:");
    AddControl(m_objControlMap, @"Edit", pane, NSMakeRect(400, 40, 380, 22), @"Second floor, by the stairs");
    NSValue* key = [QDDUIControlMap KeyForHandle:pane];

    QDDUIPaneViewController* sizeable = [[[QDDUIPaneViewController alloc] InitWithControlMap:m_objControlMap] autorelease];
    [sizeable BuildWithPaneControlKey:key sizeable:YES];
    // As wide as the controls reach from the first to the last.
    EXPECT_GE([[sizeable GetContentView] frame].size.width, 770);
    [[NSNotificationCenter defaultCenter] removeObserver:sizeable];

    QDDUIPaneViewController* tree = [[[QDDUIPaneViewController alloc] InitWithControlMap:m_objControlMap] autorelease];
    [tree BuildWithPaneControlKey:key sizeable:NO];
    EXPECT_LE([[tree GetContentView] frame].size.width, kWidth);
    [[NSNotificationCenter defaultCenter] removeObserver:tree];

    // A generic dialog's window takes the sizeable pane's width.
    QDDUIDialogController* controller = Show(dialog, NSMakePoint(40, 300));
    EXPECT_GE([[controller GetContentView] frame].size.width, 770);
    EXPECT_GE([[controller window] frame].size.width, 770);
    ScreenshotOfWindows("sizeable-pane-widens");
}

TEST_F(DialogControllerTest, ThePanesButtonControlsDriveTheWindowsButtons)
{
    struct SButtonsCase
    {
        const char* szName;
        NSString* objCancelCaption;
        // The plain button: none, shown or hidden.
        int nPlainButton;
        BOOL bDefaultEnabled;
        // What the window's buttons show.
        const char* szCancelTitle;
        bool bOtherShown;
        // The Cancel button stands where the third one does.
        bool bCancelMoved;
    };
    const SButtonsCase cases[] = {
        {"all three, Cancel in its Mac form", @"Cancel(&C)", 1, YES, "Cancel", true, false},
        {"no plain button: Cancel takes its place", @"&Cancel", 0, YES, "Cancel", false, true},
        {"a hidden plain button: Cancel takes its place", @"Close", 2, YES, "Close", false, true},
        {"a disabled default button", @"Cancel", 1, NO, "Cancel", true, false},
    };
    for (const SButtonsCase& buttons : cases)
    {
        SCOPED_TRACE(buttons.szName);
        QDDUIPlatformDialog* dialog = NewDialog();
        QDControl pane = AddControl(m_objControlMap, @"Panel_Pane", dialog, NSMakeRect(0, 0, 600, 100), @"Pane", m_objEvents);
        AddControl(m_objControlMap, @"Static", pane, NSMakeRect(10, 10, 200, 20), @"Send the settings now?", m_objEvents);
        QDControl row = AddControl(m_objControlMap, @"Panel_CtrlGroup", pane, NSMakeRect(0, 40, 600, 30), nil, m_objEvents);
        QDControl ok = AddControl(m_objControlMap, @"DefaultButton", row, NSMakeRect(300, 0, 90, 24), @"Send", m_objEvents);
        [ok SetEnabled:buttons.bDefaultEnabled row:0 column:0];
        QDControl cancel = AddControl(m_objControlMap, @"CancelButton", row, NSMakeRect(400, 0, 90, 24), buttons.objCancelCaption, m_objEvents);
        QDControl plain = nil;
        if (buttons.nPlainButton != 0)
        {
            plain = AddControl(m_objControlMap, @"Button", row, NSMakeRect(500, 0, 90, 24), @"Help", m_objEvents);
            [plain SetVisible:buttons.nPlainButton == 1 row:0 column:0];
        }
        QDDUIDialogController* controller = Show(dialog);
        NSButton* okButton = [controller GetOKButton];
        NSButton* cancelButton = [controller GetCancelButton];
        NSButton* otherButton = [controller GetOtherButton];
        EXPECT_EQ([ok GetView], okButton);
        EXPECT_EQ([cancel GetView], cancelButton);
        EXPECT_EQ(Text([okButton title]), "Send");
        EXPECT_EQ(Text([cancelButton title]), buttons.szCancelTitle);
        EXPECT_EQ([okButton isEnabled], buttons.bDefaultEnabled);
        EXPECT_FALSE([okButton isHidden] || [cancelButton isHidden]);
        EXPECT_EQ(![otherButton isHidden], buttons.bOtherShown);
        if (buttons.bOtherShown)
        {
            EXPECT_EQ(Text([otherButton title]), "Help");
        }
        EXPECT_EQ(NSEqualPoints([cancelButton frame].origin, [otherButton frame].origin), buttons.bCancelMoved);
        // The button row left the pane: the window's buttons stand in for it.
        EXPECT_EQ([[row GetView] superview], nil);
        if (buttons.nPlainButton == 1 && buttons.bDefaultEnabled)
            ScreenshotOfWindows("window-buttons");

        [m_objEvents Clear];
        ClickView(cancelButton);
        if (buttons.bDefaultEnabled)
            ClickView(okButton);
        SControlEvents expected{Event("Click", cancel)};
        if (buttons.bDefaultEnabled)
            expected.push_back(Event("Click", ok));
        EXPECT_EQ(Events(), expected);
    }
}

TEST_F(DialogControllerTest, TheFrameworkHidesAndDisablesTheWindowsButtonsWhichStayInTheWindow)
{
    QDDUIPlatformDialog* dialog = NewDialog();
    SSettingsPane pane = AddSettingsPane(m_objControlMap, dialog, m_objEvents);
    QDDUIDialogController* controller = Show(dialog);
    NSButton* okButton = [controller GetOKButton];
    NSView* home = [okButton superview];
    ASSERT_NE(home, nil);
    struct SChange
    {
        const char* szName;
        BOOL bEnabled;
        BOOL bVisible;
    };
    const SChange changes[] = {
        {"disabled", NO, YES},
        {"hidden", NO, NO},
        {"shown and enabled again", YES, YES},
    };
    for (const SChange& change : changes)
    {
        SCOPED_TRACE(change.szName);
        ASSERT_TRUE(OnWorkerThenUntil(
            [&] {
                [pane.okButton SetEnabled:change.bEnabled row:0 column:0];
                [pane.okButton SetVisible:change.bVisible row:0 column:0];
                PostChange(pane.okButton);
            },
            [&] { return [okButton isEnabled] == change.bEnabled && [okButton isHidden] == !change.bVisible; }));
        EXPECT_EQ([okButton superview], home);
        EXPECT_EQ(Text([okButton title]), "OK");
    }
}

TEST_F(DialogControllerTest, ALockedDialogTakesNoClicksOrKeysAndGetsItsButtonsBack)
{
    QDDUIPlatformDialog* dialog = NewDialog();
    SSettingsPane pane = AddSettingsPane(m_objControlMap, dialog, m_objEvents);
    QDDUIDialogController* controller = Show(dialog);
    NSWindow* window = [controller window];
    NSButton* okButton = [controller GetOKButton];
    NSButton* cancelButton = [controller GetCancelButton];
    NSTextField* edit = (NSTextField*)[pane.edit GetView];
    [cancelButton setEnabled:NO];
    [window makeFirstResponder:edit];

    [controller LockDialog];
    [controller LockDialog];
    EXPECT_TRUE([controller IsLocked]);
    EXPECT_FALSE([okButton isEnabled]);
    EXPECT_FALSE([cancelButton isEnabled]);
    QDDUIBlockView* block = [controller valueForKey:@"m_objBlockView"];
    EXPECT_EQ([window firstResponder], block);
    EXPECT_EQ([[[block superview] subviews] lastObject], block);
    NSView* content = [window contentView];
    const NSRect editBounds = [edit bounds];
    const NSPoint onEdit = [content convertPoint:NSMakePoint(NSMidX(editBounds), NSMidY(editBounds)) fromView:edit];
    EXPECT_EQ([content hitTest:onEdit], block);
    [m_objEvents Clear];
    ClickView(okButton);
    PostClick(window, onEdit);
    HandlePostedEvents();
    PostKey(window, @"x");
    PostKey(window, @"\r");
    HandlePostedEvents();
    EXPECT_EQ(Events(), SControlEvents{});
    EXPECT_EQ(Text([edit stringValue]), "Printer 1");

    // One unlock is enough; the buttons get the states they had before the first lock.
    [controller UnlockDialog];
    EXPECT_FALSE([controller IsLocked]);
    EXPECT_EQ([block superview], nil);
    EXPECT_TRUE([okButton isEnabled]);
    EXPECT_FALSE([cancelButton isEnabled]);
    [controller UnlockDialog];
    EXPECT_TRUE([okButton isEnabled]);
    ClickView(okButton);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", pane.okButton)}));

    // The platform dialog passes its lock on from a worker thread.
    ASSERT_TRUE(OnWorkerThenUntil([dialog] { [dialog LockDialog]; }, [controller] { return [controller IsLocked] != NO; }));
    ASSERT_TRUE(OnWorkerThenUntil([dialog] { [dialog UnlockDialog]; }, [controller] { return [controller IsLocked] == NO; }));
}

TEST_F(DialogControllerTest, ChangesFromAWorkerReachTheViewsOfTheirOwnPaneOnTheMainThread)
{
    QDDUIPlatformDialog* first = NewDialog();
    SSettingsPane firstPane = AddSettingsPane(m_objControlMap, first, m_objEvents);
    QDDUIDialogController* firstController = Show(first, NSMakePoint(40, 450));
    QDDUIPlatformDialog* second = NewDialog();
    SSettingsPane secondPane = AddSettingsPane(m_objControlMap, second, m_objEvents);
    Show(second, NSMakePoint(40, 150));
    // Labels: a field the user is typing into keeps its text.
    NSTextField* firstLabel = (NSTextField*)[firstPane.label GetView];
    NSTextField* secondLabel = (NSTextField*)[secondPane.label GetView];
    ASSERT_NE(firstLabel, secondLabel);
    ASSERT_TRUE(OnWorkerThenUntil(
        [&] {
            [firstPane.label SetValueString:@"Name:" row:0 column:0];
            PostChange(firstPane.label);
        },
        [&] { return Text([firstLabel stringValue]) == "Name:"; }));
    ASSERT_TRUE(OnWorkerThenUntil(
        [&] {
            [secondPane.label SetValueString:@"Printer name:" row:0 column:0];
            PostChange(secondPane.label);
        },
        [&] { return Text([secondLabel stringValue]) == "Printer name:"; }));
    EXPECT_EQ(Text([firstLabel stringValue]), "Name:");
    ScreenshotOfWindows("changed-from-a-worker");

    // A change of a control gone from the map, or of no control, is let go.
    [m_objControlMap RemoveControlForKey:[QDDUIControlMap KeyForHandle:firstPane.label]];
    [firstPane.label SetValueString:@"Gone" row:0 column:0];
    PostChange(firstPane.label);
    [[NSNotificationCenter defaultCenter] postNotificationName:QDDUIChangeNotification object:nil userInfo:nil];
    HandlePostedEvents();
    EXPECT_EQ(Text([firstLabel stringValue]), "Name:");

    // Closed: the views let go of their actions.
    NSTextField* firstEdit = (NSTextField*)[firstPane.edit GetView];
    ASSERT_NE([firstEdit target], nil);
    [firstController CleanupWhenClosed];
    EXPECT_EQ([firstEdit target], nil);
    EXPECT_EQ([firstEdit action], (SEL)NULL);
}

TEST_F(DialogControllerTest, AKeyWithoutAPaneShowsNothing)
{
    QDDUIPlatformDialog* dialog = NewDialog();
    AddSettingsPane(m_objControlMap, dialog, m_objEvents);
    QDDUIDialogController* controller = Show(dialog);
    ASSERT_EQ([[[controller GetContentView] subviews] count], 1u);
    [controller ChangeDUIPaneWithControlKey:[QDDUIControlMap KeyForHandle:controller]];
    EXPECT_EQ([[[controller GetContentView] subviews] count], 0u);
    [controller ChangeDUIPaneWithControlKey:nil];
    EXPECT_EQ([[[controller GetContentView] subviews] count], 0u);
    EXPECT_EQ([controller GetSelectionPaneControlKey], nil);
}

} // namespace
