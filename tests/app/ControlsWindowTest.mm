// Controls bundle: what every control does in a window (placed, hidden and refreshed by its update,
// focus from the framework's threads), a pane of every kind on the screen, and the model set by
// many threads while the main thread updates the views.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#import "support/ControlsBundle.h"
#import "support/WindowTestSupport.h"

namespace
{

using ControlsInWindowTest = ControlWindowTest;

TEST_F(ControlsInWindowTest, AnUpdateTakesAHiddenViewOutAndPutsAShownOneIntoItsParentsView)
{
    OpenWindow(NSMakeSize(400, 200));
    // Parents whose views are a plain view and a box (children go into its content view).
    NSView* pane = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 200, 200)] autorelease];
    NSBox* box = [[[NSBox alloc] initWithFrame:NSMakeRect(200, 0, 200, 200)] autorelease];
    [m_objContent addSubview:pane];
    [m_objContent addSubview:box];
    QDControl paneControl = MakeControl(@"Static", NSMakeRect(0, 0, 200, 200));
    QDControl boxControl = MakeControl(@"Static", NSMakeRect(200, 0, 200, 200));
    [paneControl SetView:pane];
    [boxControl SetView:box];

    for (QDControl parent : {paneControl, boxControl})
    {
        NSView* expectedSuperview = parent == boxControl ? [box contentView] : pane;
        QDControl child = MakeBuiltControl(@"CheckBox", NSMakeRect(10, 10, 120, 22), parent);
        NSView* view = [child GetView];
        ASSERT_EQ([view superview], nil) << "building places nothing";
        [child UpdateUISettings];
        EXPECT_EQ([view superview], expectedSuperview);

        [child SetVisible:NO row:0 column:0];
        [child UpdateUISettings];
        EXPECT_EQ([view superview], nil);
        EXPECT_TRUE([view isHidden]);
        [child SetVisible:YES row:0 column:0];
        [child UpdateUISettings];
        EXPECT_EQ([view superview], expectedSuperview);
        EXPECT_FALSE([view isHidden]);
    }
    // Without a platform parent the view stays where it is.
    QDControl orphan = MakeBuiltControl(@"CheckBox", NSMakeRect(10, 10, 120, 22), pane);
    [orphan UpdateUISettings];
    EXPECT_EQ([[orphan GetView] superview], nil);
}

TEST_F(ControlsInWindowTest, AnUpdatePushesTheModelButLeavesTheTextOfAFieldBeingEdited)
{
    OpenWindow(NSMakeSize(300, 80));
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(20, 30, 200, 22), nil, m_objEvents);
    Place(edit);
    NSTextField* field = (NSTextField*)[edit GetView];
    [edit SetValueString:@"from the model" row:0 column:0];
    [edit SetEnabled:NO row:0 column:0];
    [edit UpdateUISettings];
    EXPECT_EQ(Text([field stringValue]), "from the model");
    EXPECT_FALSE([field isEnabled]);
    [edit SetEnabled:YES row:0 column:0];
    [edit UpdateUISettings];
    ASSERT_TRUE([field isEnabled]);

    ClickOn(field);
    [[field currentEditor] selectAll:nil];
    Type(@"typing");
    [edit SetValueString:@"meanwhile" row:0 column:0];
    [edit UpdateUISettings];
    ASSERT_NE([field currentEditor], nil);
    EXPECT_EQ(Text([[field currentEditor] string]), "typing");

    // Ending the edit commits what was typed.
    [m_objEvents Clear];
    Type(@"\t");
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "typing");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", edit)});
}

TEST_F(ControlsInWindowTest, FocusIsMovedAndAskedOnTheMainThreadFromAnyThread)
{
    OpenWindow(NSMakeSize(300, 120));
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(20, 80, 200, 22));
    QDControl readOnly = MakeBuiltControl(@"ReadOnlyEdit", NSMakeRect(20, 50, 200, 22));
    QDControl button = MakeBuiltControl(@"Button", NSMakeRect(20, 10, 90, 28));
    QDControl unplaced = MakeBuiltControl(@"Edit", NSMakeRect(20, 10, 90, 22));
    QDControl unbuilt = MakeControl(@"Edit", NSMakeRect(20, 10, 90, 22));
    // A focusable control whose view itself takes the focus.
    QDControl selfFocused = MakeControl(@"Password", NSMakeRect(0, 0, 10, 10));
    NSButton* focusTaker = [[[NSButton alloc] initWithFrame:NSMakeRect(240, 10, 40, 28)] autorelease];
    [selfFocused SetView:focusTaker];
    for (QDControl control : {edit, readOnly, button})
        Place(control);
    [m_objContent addSubview:focusTaker];

    BOOL bEdit = NO;
    BOOL bEditHasIt = YES;
    BOOL bOthers = YES;
    BOOL bSelf = NO;
    BOOL bSelfHasIt = NO;
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] {
        bEdit = [edit SetFocus];
        // An edited field's field editor has the focus, not the field.
        bEditHasIt = [edit IsFocus];
        bOthers = [readOnly SetFocus] || [button SetFocus] || [unplaced SetFocus] || [unbuilt SetFocus] || [unbuilt IsFocus];
        bSelf = [selfFocused SetFocus];
        bSelfHasIt = [selfFocused IsFocus];
    }));
    EXPECT_TRUE(bEdit);
    EXPECT_FALSE(bEditHasIt);
    EXPECT_FALSE(bOthers) << "not focusable, not in a window, or without a view";
    EXPECT_TRUE(bSelf);
    EXPECT_TRUE(bSelfHasIt);
    EXPECT_EQ([m_objWindow firstResponder], focusTaker);
    // On the main thread the same calls run at once.
    EXPECT_TRUE([edit SetFocus]);
    EXPECT_NE([(NSTextField*)[edit GetView] currentEditor], nil);
    EXPECT_FALSE([selfFocused IsFocus]);
}

// The controls of the pane: every type the bundle builds, each with its text.
struct SPaneControl
{
    NSString* objType;
    NSString* objText;
    NSRect frame;
};

const SPaneControl kPane[] = {
    {@"Static_Caption", @"Caption", {{20, 330}, {120, 20}}},
    {@"Edit", @"Edit text", {{150, 330}, {180, 22}}},
    {@"Static_Suffix", @"suffix", {{340, 330}, {80, 20}}},
    {@"Static_Prefix", @"prefix", {{20, 295}, {120, 20}}},
    {@"ReadOnlyEdit", @"Read-only text", {{150, 295}, {180, 22}}},
    {@"EditNoTextDisable", @"No-display text", {{150, 260}, {180, 22}}},
    {@"ReadOnlyEditNoTextDisable", @"Read-only no-display", {{150, 225}, {180, 22}}},
    {@"Password", @"secret", {{150, 190}, {180, 22}}},
    {@"Static", @"A label", {{20, 190}, {120, 20}}},
    {@"MultiLineStatic", @"A smaller label over two lines of text", {{20, 140}, {160, 36}}},
    {@"CheckBox", @"Check box", {{200, 150}, {140, 22}}},
    {@"DefaultButton", @"OK", {{320, 20}, {90, 28}}},
    {@"CancelButton", @"Cancel", {{220, 20}, {90, 28}}},
    {@"Button", @"Apply", {{20, 20}, {90, 28}}},
};

TEST_F(ControlsInWindowTest, APaneOfEveryKindShowsEachControl)
{
    OpenWindow(NSMakeSize(440, 370), NSMakePoint(60, 60));
    std::vector<QDControl> controls;
    for (const SPaneControl& entry : kPane)
    {
        QDControl control = MakeControl(entry.objType, entry.frame);
        [control SetValueString:entry.objText row:0 column:0];
        [control BuildView];
        Place(control);
        controls.push_back(control);
    }
    QDControl set = MakeBuiltControl(@"RadioButtonSet", NSMakeRect(20, 90, 300, 24));
    Place(set);
    NSString* const radioTitles[] = {@"First", @"Second", @"Third"};
    for (int i = 0; i < 3; ++i)
    {
        QDControl radio = MakeControl(i == 0 ? @"First_RadioButton" : @"RadioButton", NSMakeRect(20, 90, 100, 24), set);
        [radio SetValueString:radioTitles[i] row:0 column:0];
        [radio SetState:i == 1 ? 1 : 0 row:0 column:0];
        [radio BuildView];
    }
    controls.push_back(set);
    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("pane-of-every-kind");
    for (QDControl control : controls)
    {
        NSView* view = [control GetView];
        ASSERT_EQ([view window], m_objWindow) << Text([control GetControlType]);
        EXPECT_GT(MeasureRegion(shot, ScreenRectOfView(view)).deviation, 0) << Text([control GetControlType]) << " is drawn";
    }
}

TEST_F(ControlsInWindowTest, ManyThreadsSetTheModelWhileTheMainThreadUpdatesTheViews)
{
    OpenWindow(NSMakeSize(400, 200));
    NSView* pane = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 400, 200)] autorelease];
    [m_objContent addSubview:pane];
    QDControl paneControl = MakeControl(@"Static", NSMakeRect(0, 0, 400, 200));
    [paneControl SetView:pane];
    NSString* const types[] = {@"Edit",     @"EditNoTextDisable", @"Password", @"Static", @"CheckBox", @"Button",
                               @"IPv4Address", @"DateTime",       @"Progress", @"Image"};
    std::vector<QDControl> controls;
    for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i)
    {
        controls.push_back(MakeBuiltControl(types[i], NSMakeRect(10, 10 + 30 * static_cast<CGFloat>(i), 200, 24), paneControl, m_objEvents));
        [controls.back() UpdateUISettings];
    }
    QDControl set = MakeBuiltControl(@"RadioButtonSet", NSMakeRect(220, 10, 160, 24), paneControl, m_objEvents);
    controls.push_back(set);
    for (int i = 0; i < 2; ++i)
        controls.push_back(MakeBuiltControl(i == 0 ? @"First_RadioButton" : @"RadioButton", NSMakeRect(220, 10, 80, 24), set, m_objEvents));

    NSData* image = [NSData
        dataWithContentsOfFile:[NSString stringWithUTF8String:QD_TEST_BINARY_DIR "/Resources/Settings/Resources/Default/qdres001.dat"]];
    ASSERT_NE(image, nil);
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> running{kThreads};
    std::atomic<int> tornReads{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                // All workers on one control at a time, each writing and reading its text.
                QDControl control = controls[static_cast<size_t>(round / 100) % controls.size()];
                for (int write = 0; write < 4; ++write)
                {
                    [control SetValueString:[NSString stringWithFormat:@"worker %d round %d", t, round] row:0 column:0];
                    if (![[control GetValueStringWithRow:0 column:0] hasPrefix:@"worker "])
                        ++tornReads;
                }
                [control SetState:round % 2 row:0 column:0];
                [control SetEnabled:round % 3 != 0 row:0 column:0];
                [control SetVisible:round % 5 != 0 row:0 column:0];
                [control SetTag:round];
                [control SetYear:2000 + round % 30 month:1 + round % 12 day:1 + t hour:round % 24 minute:t second:0 row:0
                          column:0];
                [control SetRangeWithMin:0 max:100 + round row:0 column:0];
                [control SetImage:round % 2 == 0 ? image : nil row:0 column:0];
                [control MoveControlX:round y:t width:100 height:24];
                (void)[control GetFrame];
                (void)[control GetValueLongWithRow:0 column:0];
                [pool release];
            }
            --running;
        });
    }
    UpdateAndDrawUntil(controls, [&] { return running.load() == 0; });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(tornReads.load(), 0);
    for (QDControl control : controls)
    {
        [control SetVisible:YES row:0 column:0];
        [control UpdateUISettings];
        EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]).rfind("worker ", 0), 0u);
    }
    EXPECT_FALSE(Events().empty());
}

} // namespace
