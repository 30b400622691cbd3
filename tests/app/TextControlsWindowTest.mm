// Controls bundle: edits, no-display edits, passwords and labels in a window, typed into with posted
// clicks and keys.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>

#import "support/ControlsBundle.h"
#import "support/WindowTestSupport.h"

namespace
{

using TextWindowTest = ControlWindowTest;

TEST_F(TextWindowTest, TypingAndLeavingWithTabCommitsOnceAndTheSameTextReportsNothing)
{
    OpenWindow(NSMakeSize(300, 100));
    QDControl edit = MakeControl(@"Edit", NSMakeRect(20, 60, 200, 22), nil, m_objEvents);
    QDControl next = MakeControl(@"Edit", NSMakeRect(20, 20, 200, 22), nil, m_objEvents);
    [edit SetValueString:@"old" row:0 column:0];
    for (QDControl control : {edit, next})
    {
        [control BuildView];
        Place(control);
    }
    NSTextField* field = (NSTextField*)[edit GetView];
    EXPECT_EQ(Text([field stringValue]), "old");
    [field setNextKeyView:[next GetView]];

    auto retype = [&](NSString* text) {
        ClickOn(field);
        [[field currentEditor] selectAll:nil];
        Type(text);
        EXPECT_TRUE(Events().empty()) << "nothing while typing";
        Type(@"\t");
        EXPECT_EQ([field currentEditor], nil) << "Tab ends the edit";
    };
    retype(@"new");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", edit)});
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "new");
    [m_objEvents Clear];
    retype(@"new");
    EXPECT_TRUE(Events().empty()) << "the text that was there";
}

TEST_F(TextWindowTest, AReadOnlyFieldCanBeSelectedButNotEditedAndReportsNothing)
{
    OpenWindow(NSMakeSize(300, 100));
    for (NSString* type : {@"ReadOnlyEdit", @"ReadOnlyEditNoTextDisable"})
    {
        SCOPED_TRACE(Text(type));
        QDControl control = MakeControl(type, NSMakeRect(20, 40, 200, 22), nil, m_objEvents);
        [control SetValueString:@"fixed" row:0 column:0];
        [control BuildView];
        Place(control);
        NSTextField* field = (NSTextField*)[control GetView];
        EXPECT_TRUE([field isSelectable]);
        EXPECT_FALSE([field isEditable]);
        EXPECT_TRUE([[field cell] isScrollable]);
        ClickOn(field);
        Type(@"x");
        Type(@"\t");
        EXPECT_EQ(Text([field stringValue]), "fixed");
        EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "fixed");
        [field removeFromSuperview];
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(TextWindowTest, NoDisplayFieldsHideTheirTextWhileDisabled)
{
    OpenWindow(NSMakeSize(300, 100));
    QDControl noDisplay = MakeControl(@"EditNoTextDisable", NSMakeRect(20, 70, 200, 22));
    QDControl readOnly = MakeControl(@"ReadOnlyEditNoTextDisable", NSMakeRect(20, 40, 200, 22));
    QDControl plain = MakeControl(@"Edit", NSMakeRect(20, 10, 200, 22));
    for (QDControl control : {noDisplay, readOnly, plain})
    {
        [control SetValueString:@"Hidden while disabled" row:0 column:0];
        [control SetEnabled:NO row:0 column:0];
        [control BuildView];
        Place(control);
    }
    NSColor* white = [NSColor whiteColor];
    NSColor* controlText = [NSColor controlTextColor];
    for (QDControl control : {noDisplay, readOnly})
    {
        NSTextField* field = (NSTextField*)[control GetView];
        EXPECT_EQ(Text(NSStringFromClass([field class])), "QDTextField");
        EXPECT_TRUE([[field textColor] isEqual:white]) << "built disabled";
        [control SetEnabled:YES row:0 column:0];
        [control UpdateUISettings];
        EXPECT_TRUE([[field textColor] isEqual:controlText]);
        [control SetEnabled:NO row:0 column:0];
        [control UpdateUISettings];
        EXPECT_TRUE([[field textColor] isEqual:white]);
    }
    // On the screen the disabled no-display field is blank inside, an ordinary one is not.
    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("no-display-disabled");
    auto inside = [](NSView* view) {
        SScreenRect rect = ScreenRectOfView(view);
        return SScreenRect{rect.x + 3, rect.y + 3, rect.width - 6, rect.height - 6};
    };
    EXPECT_EQ(MeasureRegion(shot, inside([noDisplay GetView])).deviation, 0);
    EXPECT_EQ(MeasureRegion(shot, inside([readOnly GetView])).deviation, 0);
    EXPECT_GT(MeasureRegion(shot, inside([plain GetView])).deviation, 0);
}

TEST_F(TextWindowTest, APasswordFieldShowsTheModelAgainWhenItsPaneIsShown)
{
    OpenWindow(NSMakeSize(300, 80));
    QDControl password = MakeControl(@"Password", NSMakeRect(20, 30, 200, 22), nil, m_objEvents);
    [password SetValueString:@"secret" row:0 column:0];
    [password BuildView];
    Place(password);
    NSTextField* field = (NSTextField*)[password GetView];
    ASSERT_TRUE([field isKindOfClass:[NSSecureTextField class]]);
    EXPECT_EQ(Text([field stringValue]), "secret");

    ClickOn(field);
    [[field currentEditor] selectAll:nil];
    Type(@"other");
    [password PrepareVisible];
    EXPECT_EQ(Text([field stringValue]), "secret");
    EXPECT_EQ(Text([password GetValueStringWithRow:0 column:0]), "secret");
    EXPECT_TRUE(Events().empty()) << "what was typed was not committed";

    // A committed entry is the model, and so what the next showing shows.
    ClickOn(field);
    [[field currentEditor] selectAll:nil];
    Type(@"changed");
    Type(@"\r");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", password)});
    [password PrepareVisible];
    EXPECT_EQ(Text([field stringValue]), "changed");
}

TEST_F(TextWindowTest, LabelsShareOneLookAndTheMultiLineOneIsAPointSmaller)
{
    NSString* const types[] = {@"Static", @"Static_Prefix", @"Static_Suffix", @"Static_Caption", @"MultiLineStatic"};
    CGFloat sizes[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        QDControl label = MakeControl(types[i], NSMakeRect(0, 0, 120, 20));
        [label SetCaption:@"Label" row:0 column:0];
        [label BuildView];
        NSTextField* field = (NSTextField*)[label GetView];
        ASSERT_TRUE([field isKindOfClass:[NSTextField class]]) << Text(types[i]);
        EXPECT_FALSE([field isEditable] || [field isSelectable] || [field isBordered] || [field isBezeled]) << Text(types[i]);
        EXPECT_EQ(Text([field stringValue]), "Label") << Text(types[i]);
        sizes[i] = [[field font] pointSize];
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(sizes[i], sizes[0]) << Text(types[i]);
    EXPECT_EQ(sizes[4], sizes[0] - 1) << "MultiLineStatic";
}

TEST_F(TextWindowTest, ADisabledLabelIsDrawnInTheDisabledColourUntilEnabled)
{
    QDControl label = MakeControl(@"Static", NSMakeRect(0, 0, 120, 20));
    [label SetEnabled:NO row:0 column:0];
    [label BuildView];
    NSTextField* field = (NSTextField*)[label GetView];
    EXPECT_TRUE([[field textColor] isEqual:[NSColor disabledControlTextColor]]);
    [label SetEnabled:YES row:0 column:0];
    [label UpdateUISettings];
    EXPECT_TRUE([[field textColor] isEqual:[NSColor controlTextColor]]);
    [label SetEnabled:NO row:0 column:0];
    [label UpdateUISettings];
    EXPECT_TRUE([[field textColor] isEqual:[NSColor disabledControlTextColor]]);
}

} // namespace
