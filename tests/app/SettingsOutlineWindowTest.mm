// Window side: the outline of a tree settings window over an outline of the test's own (no dialog
// logic, so that every switch request is refused): the first leaf selected, groups neither selected
// nor collapsed while they hold the pane shown, the caption column's width, a refused switch moving
// the selection back without a second request, and the data source's answers at its edges.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#import "QDCfgDUIDialogController.h"
#import "QDCfgDUITreeDialogController.h"
#import "QDDUIControlMap.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

// The target of a timer: whether it has fired.
@interface QDTimerMark : NSObject
{
@public
    BOOL m_bFired;
}
- (void)Fire:(NSTimer*)timer;
@end

@implementation QDTimerMark
- (void)Fire:(NSTimer*)timer
{
    m_bFired = YES;
}
@end

namespace
{

// Points of indentation per level of the outline.
constexpr CGFloat kLevelIndent = 36;
// Queued on a controller's task behind its requests.
NSString* const kTaskMark = @"SettingsOutlineTestTaskMark";
// A selection asks for its pane this much later.
constexpr NSTimeInterval kSelectionDelay = 0.05;

// Stand-ins for pane control handles (never in the control map: no pane view is built).
char g_PaneHandles[4];

NSMutableDictionary* Pane(NSString* name, NSString* caption, int nHandle)
{
    NSMutableDictionary* entry = [NSMutableDictionary dictionary];
    [entry setObject:name forKey:DUIName];
    [entry setObject:caption forKey:DUICaption];
    [entry setObject:[NSNumber numberWithBool:NO] forKey:DUIGroupFlag];
    [entry setObject:[QDDUIControlMap KeyForHandle:&g_PaneHandles[nHandle]] forKey:DUIPlatformControl];
    return entry;
}

NSMutableDictionary* Group(NSString* name, NSString* caption, NSArray* children)
{
    NSMutableDictionary* entry = [NSMutableDictionary dictionary];
    [entry setObject:name forKey:DUIName];
    [entry setObject:caption forKey:DUICaption];
    [entry setObject:[NSNumber numberWithBool:YES] forKey:DUIGroupFlag];
    [entry setObject:[NSMutableArray arrayWithArray:children] forKey:DUIPaneGroup];
    return entry;
}

// Dispatches events until a timer of the selection delay, scheduled now, has fired: timers fire in
// the order of their dates, so every selection timer scheduled before it has fired too.
bool RunSelectionTimers()
{
    QDTimerMark* mark = [[[QDTimerMark alloc] init] autorelease];
    [NSTimer scheduledTimerWithTimeInterval:kSelectionDelay target:mark selector:@selector(Fire:) userInfo:nil repeats:NO];
    return DispatchEventsUntil([mark] { return mark->m_bFired != NO; }) && (HandlePostedEvents(), true);
}

// The width a caption takes in a column header.
CGFloat CaptionWidth(NSString* caption)
{
    NSTableColumn* column = [[[NSTableColumn alloc] initWithIdentifier:@"measure"] autorelease];
    [[column headerCell] setStringValue:caption];
    [column sizeToFit];
    return [column width];
}

class SettingsOutlineTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_objControlMap = [[QDDUIControlMap alloc] init];
        m_objRecorder = [[QDNotificationRecorder alloc]
            InitObserving:[NSArray arrayWithObjects:QDSwitchPaneRequestNotification, kTaskMark, nil]];
    }
    void TearDown() override
    {
        [[m_objController window] orderOut:nil];
        [m_objController CleanupWhenClosed];
        [m_objController release];
        [m_objRecorder release];
        [m_objControlMap release];
        ControlTest::TearDown();
    }

    // The window of a tree controller without a logic, shown with the outline built.
    void Open(NSArray* outline)
    {
        m_objController = [[QDCfgDUITreeDialogController alloc] InitWithWindowNibName:@"CfgDUITreeDialog" configHandle:nil
                                                                          dialogLogics:nullptr];
        NSWindow* window = [m_objController window];
        ASSERT_NE(window, nil);
        [window setFrameOrigin:NSMakePoint(40, 60)];
        [window makeKeyAndOrderFront:nil];
        ASSERT_TRUE(DispatchEventsUntil([window] { return [window isKeyWindow] != NO; }));
        [m_objController BuildWithRootPaneGroup:outline controlMap:m_objControlMap];
    }
    NSOutlineView* Outline() { return [m_objController GetOutlineView]; }
    int Requests() { return [m_objRecorder CountOf:QDSwitchPaneRequestNotification object:nil]; }
    // Waits until the requests queued on the controller's task so far have been handled, their answers
    // applied on the main thread: the task handles a marker queued behind them.
    bool Settled()
    {
        const int nMarks = [m_objRecorder CountOf:kTaskMark object:nil];
        [[m_objController GetNotificationTask] PostRequestName:kTaskMark object:m_objController userInfo:nil];
        return DispatchEventsUntil([&] { return [m_objRecorder CountOf:kTaskMark object:nil] > nMarks; }) &&
               (HandlePostedEvents(), true);
    }
    void ClickRow(id item)
    {
        const NSInteger row = [Outline() rowForItem:item];
        ASSERT_GE(row, 0);
        // The part of the row in sight: the caption column may be wider than the outline's view.
        const NSRect rect = NSIntersectionRect([Outline() rectOfRow:row], [Outline() visibleRect]);
        NSWindow* window = [m_objController window];
        PostClick(window, [[window contentView] convertPoint:NSMakePoint(NSMidX(rect), NSMidY(rect)) fromView:Outline()]);
        HandlePostedEvents();
    }

    QDDUIControlMap* m_objControlMap = nil;
    QDNotificationRecorder* m_objRecorder = nil;
    QDCfgDUITreeDialogController* m_objController = nil;
};

TEST_F(SettingsOutlineTest, TheOutlineSelectsItsFirstLeafAndKeepsGroupsAndTheShownPane)
{
    NSMutableDictionary* network = Pane(@"Network", @"Network", 0);
    NSMutableDictionary* deep = Pane(@"Deep", @"A rather long caption three levels deep", 1);
    NSMutableDictionary* advanced = Group(@"Advanced", @"Advanced", [NSArray arrayWithObject:deep]);
    NSMutableDictionary* general =
        Group(@"General", @"General settings", [NSArray arrayWithObjects:network, advanced, nil]);
    NSMutableDictionary* empty = Group(@"Empty", @"Empty group", [NSArray array]);
    NSMutableDictionary* top = Pane(@"Top", @"Top", 2);
    Open([NSArray arrayWithObjects:general, empty, top, nil]);
    if (HasFailure())
        return;
    NSOutlineView* outline = Outline();

    // Everything expanded, the first leaf selected; its switch request is refused (no logic) and
    // nothing is confirmed.
    EXPECT_EQ([outline numberOfRows], 6);
    EXPECT_EQ([outline selectedRow], [outline rowForItem:network]);
    ASSERT_TRUE(DispatchEventsUntil([this] { return Requests() == 1; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ([m_objController GetSelectionProperty], nil);
    EXPECT_EQ([outline selectedRow], [outline rowForItem:network]);
    ScreenshotOfWindows("outline-first-leaf");

    // The caption column: the widest caption with 36 points per level, the deep one here.
    NSTableColumn* column = [outline tableColumnWithIdentifier:@"PaneName"];
    ASSERT_NE(column, nil);
    const CGFloat widest = std::max({CaptionWidth(@"General settings") + kLevelIndent,
                                     CaptionWidth(@"Network") + 2 * kLevelIndent,
                                     CaptionWidth(@"A rather long caption three levels deep") + 3 * kLevelIndent,
                                     CaptionWidth(@"Empty group") + kLevelIndent});
    EXPECT_EQ([column width], widest);
    EXPECT_EQ([column minWidth], widest);
    // A narrower caption never narrows it.
    [m_objController AdjustColumnSizeWithPaneGroupProperty:Pane(@"X", @"X", 3) level:1];
    EXPECT_EQ([column width], widest);

    // Before a pane is confirmed nothing collapses; a group row is not selected by a click.
    for (NSDictionary* group : {general, advanced, empty})
        EXPECT_FALSE([m_objController outlineView:outline shouldCollapseItem:group]);
    EXPECT_FALSE([m_objController outlineView:outline shouldSelectItem:general]);
    EXPECT_TRUE([m_objController outlineView:outline shouldSelectItem:top]);
    EXPECT_TRUE([m_objController outlineView:outline shouldSelectItem:nil]);
    const int nBefore = Requests();
    ClickRow(general);
    EXPECT_EQ([outline selectedRow], [outline rowForItem:network]);
    EXPECT_EQ(Requests(), nBefore);

    // The network pane confirmed: the group that holds it stays open, the others may close.
    NSMutableDictionary* accepted = [NSMutableDictionary dictionaryWithObject:[NSNumber numberWithBool:YES] forKey:Result];
    [accepted setObject:[network objectForKey:DUIPlatformControl] forKey:DUIPlatformControl];
    [m_objController SwitchPaneCompletedWithInfo:accepted];
    EXPECT_EQ([m_objController GetSelectionProperty], network);
    EXPECT_FALSE([m_objController outlineView:outline shouldCollapseItem:general]);
    EXPECT_TRUE([m_objController outlineView:outline shouldCollapseItem:advanced]);
    EXPECT_TRUE([m_objController outlineView:outline shouldCollapseItem:empty]);
    [outline collapseItem:general];
    EXPECT_TRUE([outline isItemExpanded:general]) << "the outline asks its delegate";
    [outline collapseItem:advanced];
    EXPECT_FALSE([outline isItemExpanded:advanced]);
    [outline expandItem:advanced];

    // A click on another pane asks once; the refusal moves the selection back without asking again.
    const int nRequests = Requests();
    ClickRow(top);
    ASSERT_TRUE(DispatchEventsUntil([&] { return Requests() == nRequests + 1; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ([outline selectedRow], [outline rowForItem:network]);
    EXPECT_EQ([m_objController GetSelectionProperty], network);
    // The move back's own selection timer has run and asked nothing.
    ASSERT_TRUE(RunSelectionTimers());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Requests(), nRequests + 1);
}

TEST_F(SettingsOutlineTest, AnEmptyFirstGroupIsSelectedButAsksForNoPane)
{
    NSMutableDictionary* empty = Group(@"Empty", @"Empty group", [NSArray array]);
    NSMutableDictionary* top = Pane(@"Top", @"Top", 2);
    Open([NSArray arrayWithObjects:empty, top, nil]);
    if (HasFailure())
        return;
    EXPECT_EQ([Outline() selectedRow], 0);
    EXPECT_EQ([m_objController FindFirstChildWithPaneGroupProperty:empty], empty);
    EXPECT_EQ([m_objController FindFirstChildWithPaneGroupProperty:nil], nil);
    // Its timer has run: a group asks for nothing.
    ASSERT_TRUE(RunSelectionTimers());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Requests(), 0);
    EXPECT_FALSE([m_objController selectionShouldChangeInTableView:Outline()]) << "a selected group keeps the selection";
}

TEST_F(SettingsOutlineTest, TheDataSourceAnswersNothingOutsideTheOutline)
{
    NSMutableDictionary* leaf = Pane(@"Leaf", @"Leaf", 0);
    NSMutableDictionary* group = Group(@"Group", @"Group", [NSArray arrayWithObject:leaf]);
    Open([NSArray arrayWithObject:group]);
    if (HasFailure())
        return;
    NSOutlineView* outline = Outline();
    EXPECT_EQ([m_objController outlineView:outline numberOfChildrenOfItem:nil], 1);
    EXPECT_EQ([m_objController outlineView:outline numberOfChildrenOfItem:group], 1);
    EXPECT_EQ([m_objController outlineView:outline numberOfChildrenOfItem:leaf], 0);
    EXPECT_EQ([m_objController outlineView:outline child:0 ofItem:group], leaf);
    EXPECT_EQ([m_objController outlineView:outline child:1 ofItem:group], nil);
    EXPECT_EQ([m_objController outlineView:outline child:-1 ofItem:nil], nil);
    EXPECT_EQ([m_objController outlineView:outline child:0 ofItem:leaf], nil);
    EXPECT_TRUE([m_objController outlineView:outline isItemExpandable:group]);
    EXPECT_FALSE([m_objController outlineView:outline isItemExpandable:leaf]);
    EXPECT_EQ(Text([m_objController outlineView:outline objectValueForTableColumn:nil byItem:nil]), "");
    EXPECT_EQ(Text([m_objController outlineView:outline objectValueForTableColumn:nil byItem:group]), "Group");
    EXPECT_FALSE([m_objController HasChild:nil parent:group]);
    EXPECT_FALSE([m_objController HasChild:leaf parent:nil]);
    EXPECT_TRUE([m_objController HasChild:leaf parent:group]);
    EXPECT_TRUE([m_objController HasChild:leaf parent:leaf]);
    EXPECT_FALSE([m_objController HasChild:group parent:leaf]);

    // An answer without userInfo changes nothing; one without a pane key shows none.
    const NSInteger selected = [outline selectedRow];
    [m_objController SwitchPaneCompletedWithInfo:nil];
    EXPECT_EQ([outline selectedRow], selected);
    [m_objController SwitchPaneCompletedWithInfo:[NSDictionary dictionaryWithObject:[NSNumber numberWithBool:YES] forKey:Result]];
    EXPECT_EQ([m_objController GetSelectionPaneControlKey], nil);
    EXPECT_EQ([m_objController GetSelectionProperty], leaf) << "the selected row is confirmed";
}

} // namespace
