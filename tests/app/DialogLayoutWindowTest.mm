// Window side: the containers of a dialog in a window: control groups and their decoration, hidden
// group boxes, the row layout sizing real controls, and a pane of group boxes on the screen.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#import "QDDUIBackgroundView.h"
#import "QDDUIGroupBox.h"
#import "QDDUIPlatformControlFactory.h"
#import "QDDUIView.h"
#import "support/ControlsBundle.h"
#import "support/WindowTestSupport.h"

namespace
{

QDControl MakeFrom(NSString* type, NSRect frame, id parent = nil, NSString* text = nil)
{
    QDControl control = [[QDDUIPlatformControlFactory SharedPlatformControlFactory]
        MakeControlWithControlType:type parent:parent align:4 x:static_cast<int32_t>(frame.origin.x)
                                 y:static_cast<int32_t>(frame.origin.y) width:static_cast<int32_t>(frame.size.width)
                            height:static_cast<int32_t>(frame.size.height) eventIF:nil];
    if (text != nil)
    {
        [control SetCaption:text row:0 column:0];
        [control SetValueString:text row:0 column:0];
    }
    return control;
}

// The view that a child's view goes into.
NSView* ContainerOf(NSView* view)
{
    return [view isKindOfClass:[NSBox class]] ? [(NSBox*)view contentView] : view;
}

// Builds the control's view and puts it into its parent's view, as a pane is built.
void BuildInto(QDControl control, NSView* parentView)
{
    [control BuildView];
    NSView* view = [control GetView];
    if (view != nil && [view superview] == nil)
        [ContainerOf(parentView) addSubview:view];
}

class DialogLayoutTest : public ControlWindowTest
{
protected:
    // A pane's root view of the width, in the window, and a pane control whose view it is.
    QDDUIView* OpenPane(CGFloat width, CGFloat height)
    {
        OpenWindow(NSMakeSize(width, height));
        QDDUIView* root = [[[QDDUIView alloc] initWithFrame:NSMakeRect(0, 0, width, height)] autorelease];
        [m_objContent addSubview:root];
        m_objPane = MakeFrom(@"Panel_Pane", NSMakeRect(0, 0, width, height));
        [m_objPane SetView:root];
        return root;
    }

    QDControl m_objPane = nil;
};

TEST_F(DialogLayoutTest, AControlGroupIsABorderlessBoxUntilAGroupBoxChildDecoratesIt)
{
    QDDUIView* root = OpenPane(600, 300);
    QDControl plain = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(10, 10, 280, 100), m_objPane);
    QDControl titled = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(300, 10, 280, 100), m_objPane);
    QDControl untitled = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(10, 150, 280, 100), m_objPane);
    for (QDControl group : {plain, titled, untitled})
        BuildInto(group, root);
    NSBox* plainBox = (NSBox*)[plain GetView];
    ASSERT_TRUE([plainBox isKindOfClass:[NSBox class]]);
    EXPECT_TRUE(NSEqualRects([plainBox frame], NSMakeRect(10, 10, 280, 100)));
    EXPECT_EQ([plainBox borderType], NSNoBorder);
    EXPECT_EQ([plainBox titlePosition], NSNoTitle);
    EXPECT_TRUE(NSEqualSizes([plainBox contentViewMargins], NSZeroSize));
    EXPECT_TRUE([[plainBox contentView] isKindOfClass:[QDDUIView class]]);
    EXPECT_TRUE(NSEqualRects([[plainBox contentView] frame], [plainBox bounds]));
    EXPECT_EQ([[plainBox contentView] autoresizingMask], 63u);

    QDControl titleChild = MakeFrom(@"GroupBox", NSMakeRect(0, 0, 280, 100), titled, @"Network");
    QDControl bareChild = MakeFrom(@"GroupBox", NSMakeRect(0, 0, 280, 100), untitled);
    // A group box whose parent is no box decorates nothing.
    QDControl stray = MakeFrom(@"GroupBox", NSMakeRect(0, 0, 10, 10), m_objPane, @"Stray");
    for (QDControl child : {titleChild, bareChild, stray})
    {
        BuildInto(child, [[child GetParentPlatformControlHandle] GetView]);
        EXPECT_FALSE([child HasView]);
    }
    NSBox* titledBox = (NSBox*)[titled GetView];
    EXPECT_EQ([titledBox borderType], NSLineBorder);
    EXPECT_TRUE(NSEqualSizes([titledBox contentViewMargins], NSMakeSize(3, 3)));
    EXPECT_EQ([titledBox titlePosition], NSAtTop);
    EXPECT_EQ(Text([titledBox title]), "Network");
    NSBox* untitledBox = (NSBox*)[untitled GetView];
    EXPECT_EQ([untitledBox borderType], NSLineBorder);
    EXPECT_TRUE(NSEqualSizes([untitledBox contentViewMargins], NSMakeSize(3, 3)));
    EXPECT_EQ([untitledBox titlePosition], NSNoTitle);
    EXPECT_EQ([plainBox borderType], NSNoBorder);
    EXPECT_EQ([[root subviews] count], 3u);

    // A pane's own view is a grey label of its caption.
    QDControl pane = MakeFrom(@"Panel_Pane", NSMakeRect(0, 0, 200, 20), nil, @"General");
    [pane SetVisible:NO row:0 column:0];
    [pane BuildView];
    NSTextField* label = (NSTextField*)[pane GetView];
    ASSERT_TRUE([label isKindOfClass:[NSTextField class]]);
    EXPECT_FALSE([label isEditable] || [label isSelectable] || [label isBezeled] || [label isBordered]);
    EXPECT_EQ(Text([label stringValue]), "General");
    EXPECT_TRUE([label isHidden]);
}

TEST_F(DialogLayoutTest, AHiddenGroupBoxLeavesItsParentsViewAndComesBackWhenShown)
{
    QDDUIView* root = OpenPane(400, 300);
    QDControl outer = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(10, 10, 380, 280), m_objPane);
    QDControl inner = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(10, 10, 200, 100), outer);
    BuildInto(outer, root);
    [inner BuildView];
    for (QDControl group : {outer, inner})
    {
        NSView* view = [group GetView];
        NSView* home = group == outer ? root : [(NSBox*)[outer GetView] contentView];
        [group UpdateUISettings];
        EXPECT_EQ([view superview], home);
        [group SetVisible:NO row:0 column:0];
        [group UpdateUISettings];
        EXPECT_EQ([view superview], nil);
        EXPECT_TRUE([view isHidden]);
        [group SetVisible:YES row:0 column:0];
        [group UpdateUISettings];
        EXPECT_EQ([view superview], home);
        EXPECT_FALSE([view isHidden]);
    }
    // Without a parent there is nowhere to go back to.
    QDControl orphan = MakeFrom(@"Panel_CtrlGroup", NSMakeRect(0, 0, 50, 50));
    [orphan BuildView];
    [orphan UpdateUISettings];
    EXPECT_EQ([[orphan GetView] superview], nil);
}

// The width a push button control of the title takes at the font size.
CGFloat NaturalWidth(NSString* title, CGFloat size)
{
    QDControl control = MakeFrom(@"Button", NSMakeRect(0, 0, 10, 10), nil, title);
    [control BuildView];
    NSButton* button = (NSButton*)[control GetView];
    [[button cell] setFont:[NSFont controlContentFontOfSize:size]];
    [button sizeToFit];
    return [button frame].size.width;
}

CGFloat FontSize(NSControl* control)
{
    return [[[control cell] font] pointSize];
}

TEST_F(DialogLayoutTest, ViewsTooWideForTheirPlacesAreFittedByTheirKind)
{
    QDDUIView* root = OpenPane(600, 400);
    // A button that fits at 11 points, one that fits at no size of 10 or more, a label too narrow
    // for its text, an image larger than its view, and radio buttons reaching past the right limit.
    NSString* const fitsTitle = @"Restore the defaults";
    NSString* const longTitle = @"Restore every setting of the device to its factory defaults";
    const CGFloat fitsWidth = std::ceil(NaturalWidth(fitsTitle, 11));
    ASSERT_GT(NaturalWidth(fitsTitle, 12), fitsWidth);
    const CGFloat longWidth = NaturalWidth(longTitle, 9);
    ASSERT_LT(longWidth, 500);
    QDControl fits = MakeFrom(@"Button", NSMakeRect(30, 40, fitsWidth, 28), m_objPane, fitsTitle);
    QDControl tooLong = MakeFrom(@"Button", NSMakeRect(30, 80, longWidth - 20, 28), m_objPane, longTitle);
    QDControl label = MakeFrom(@"Static", NSMakeRect(30, 120, 40, 17), m_objPane, @"A label longer than its place");
    for (QDControl control : {fits, tooLong, label})
        BuildInto(control, root);
    NSImageView* imageView = [[[NSImageView alloc] initWithFrame:NSMakeRect(30, 160, 40, 40)] autorelease];
    [imageView setImage:[[[NSImage alloc] initWithSize:NSMakeSize(120, 50)] autorelease]];
    [root addSubview:imageView];
    NSButtonCell* prototype = [[[NSButtonCell alloc] init] autorelease];
    [prototype setButtonType:NSRadioButton];
    NSMatrix* radios = [[[NSMatrix alloc] initWithFrame:NSMakeRect(400, 240, 150, 24) mode:NSRadioModeMatrix
                                              prototype:prototype numberOfRows:1 numberOfColumns:3] autorelease];
    NSArray* radioTitles = [NSArray arrayWithObjects:@"Automatic", @"Manual setting", @"Disabled", nil];
    for (NSUInteger i = 0; i < 3; ++i)
        [[[radios cells] objectAtIndex:i] setTitle:[radioTitles objectAtIndex:i]];
    [radios sizeToFit];
    ASSERT_GT(NSMaxX([radios frame]), 594);
    [root addSubview:radios];

    [root sizeToFit];

    NSButton* fitsButton = (NSButton*)[fits GetView];
    EXPECT_EQ(FontSize(fitsButton), 11);
    EXPECT_EQ([fitsButton frame].size.width, fitsWidth);
    NSButton* longButton = (NSButton*)[tooLong GetView];
    EXPECT_EQ(FontSize(longButton), 9) << "the first size below 10";
    EXPECT_EQ([longButton frame].size.width, longWidth);
    NSTextField* labelField = (NSTextField*)[label GetView];
    EXPECT_EQ([labelField frame].size.width, 40);
    EXPECT_GE([labelField frame].size.height, 17 + 28) << "one more line";
    EXPECT_TRUE(NSEqualSizes([imageView frame].size, NSMakeSize(120, 50)));
    EXPECT_EQ(NSMaxX([radios frame]), 594) << "cut at the right limit";
    // Smaller until the cells fit into the cut width, or the font is below 10.
    [radios sizeToFit];
    const CGFloat radioSize = [[[[radios cells] objectAtIndex:0] font] pointSize];
    EXPECT_LT(radioSize, 12);
    EXPECT_TRUE([radios frame].size.width <= 194 || radioSize < 10) << [radios frame].size.width;
    EXPECT_EQ([[[[radios cells] objectAtIndex:2] font] pointSize], [[[[radios cells] objectAtIndex:0] font] pointSize]);
}

// A pane of the kinds a settings dialog shows, in the framework's rectangles: two titled group
// boxes of labels, fields, a check box and radio buttons, and a borderless row of buttons.
struct SPaneControl
{
    NSString* objType;
    NSRect frame;
    // The index of the parent in the pane's list; -1: the pane.
    int nParent;
    NSString* objText;
};

const SPaneControl kPane[] = {
    {@"Panel_CtrlGroup", {{10, 10}, {560, 90}}, -1, nil},
    {@"GroupBox", {{0, 0}, {560, 90}}, 0, @"TCP/IP"},
    {@"Static", {{10, 10}, {100, 17}}, 0, @"IP address:"},
    {@"Edit", {{120, 10}, {200, 22}}, 0, @"192.168.0.10"},
    {@"CheckBox", {{10, 40}, {250, 22}}, 0, @"Obtain the address automatically"},
    {@"Panel_CtrlGroup", {{10, 110}, {560, 90}}, -1, nil},
    {@"GroupBox", {{0, 0}, {560, 90}}, 5, @"Power saving"},
    {@"RadioButtonSet", {{10, 10}, {450, 24}}, 5, nil},
    {@"First_RadioButton", {{10, 10}, {120, 24}}, 7, @"Never"},
    {@"RadioButton", {{140, 10}, {120, 24}}, 7, @"After 5 minutes"},
    {@"RadioButton", {{270, 10}, {120, 24}}, 7, @"After 1 hour"},
    {@"Static", {{10, 40}, {130, 17}}, 5, @"Timeout (seconds):"},
    {@"Edit", {{150, 40}, {60, 22}}, 5, @"300"},
    {@"Panel_CtrlGroup", {{10, 210}, {560, 40}}, -1, nil},
    {@"Button", {{10, 5}, {90, 28}}, 13, @"Apply"},
    {@"Button", {{110, 5}, {120, 28}}, 13, @"Restore the factory defaults"},
};

TEST_F(DialogLayoutTest, APaneOfGroupBoxesShowsTheirControlsInsideTheirBorders)
{
    const CGFloat width = 600;
    const CGFloat height = 330;
    OpenWindow(NSMakeSize(width, height), NSMakePoint(40, 80));
    QDDUIBackgroundView* background = [[[QDDUIBackgroundView alloc] initWithFrame:NSMakeRect(0, 0, width, height)] autorelease];
    [background SetColor:[NSColor controlColor]];
    [m_objContent addSubview:background];
    QDDUIView* root = [[[QDDUIView alloc] initWithFrame:NSMakeRect(0, 0, width, height)] autorelease];
    [background addSubview:root];
    QDControl pane = MakeFrom(@"Panel_Pane", NSMakeRect(0, 0, width, height));
    [pane SetView:root];

    std::vector<QDControl> controls;
    for (const SPaneControl& entry : kPane)
    {
        QDControl parent = entry.nParent < 0 ? pane : controls[static_cast<size_t>(entry.nParent)];
        QDControl control = MakeFrom(entry.objType, entry.frame, parent, entry.objText);
        ASSERT_NE(control, nil) << Text(entry.objType);
        if ([entry.objType isEqualToString:@"First_RadioButton"] || [entry.objType isEqualToString:@"RadioButton"])
            [control SetState:[entry.objText isEqualToString:@"After 5 minutes"] ? 1 : 0 row:0 column:0];
        BuildInto(control, [parent GetView]);
        controls.push_back(control);
    }
    [root sizeToFit];
    // The pane's top at the window's top.
    [root setFrameOrigin:NSMakePoint(0, height - [root frame].size.height)];
    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("pane-of-group-boxes");

    const SRegionStats backgroundStats = MeasureRegion(shot, ScreenRectOfView(background));
    for (size_t group : {size_t{0}, size_t{5}, size_t{13}})
    {
        NSBox* box = (NSBox*)[controls[group] GetView];
        ASSERT_EQ([box window], m_objWindow);
        const SScreenRect rect = ScreenRectOfView(box);
        const SScreenRect inside{rect.x + 6, rect.y + 16, rect.width - 12, rect.height - 22};
        EXPECT_GT(MeasureRegion(shot, inside).deviation, 0) << "group " << group << " shows its controls";
        // The bottom edge: the line border of a titled box, the background under a borderless one.
        const SRegionStats edge = MeasureRegion(shot, SScreenRect{rect.x + 8, rect.y + rect.height - 2, rect.width - 16, 2});
        if (group == 13)
            EXPECT_EQ(edge.deviation, 0) << "group " << group << " has no border";
        else
            EXPECT_LT(edge.red + edge.green + edge.blue, backgroundStats.red + backgroundStats.green + backgroundStats.blue - 0.3)
                << "group " << group << " shows its border";
    }
    // Every control lies inside its group's box.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        NSView* view = [controls[i] GetView];
        if (view == nil || [controls[i] GetParentPlatformControlHandle] == pane)
            continue;
        NSView* box = [view superview];
        while (box != nil && ![box isKindOfClass:[NSBox class]])
            box = [box superview];
        ASSERT_NE(box, nil) << Text(kPane[i].objType);
        const NSRect inBox = [box convertRect:[view bounds] fromView:view];
        EXPECT_TRUE(NSContainsRect([box bounds], inBox)) << Text(kPane[i].objType) << " " << Text(kPane[i].objText);
    }
}

} // namespace
