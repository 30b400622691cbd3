// Controls bundle: push buttons, check boxes and radio buttons in a window, driven by posted keys
// and clicks.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#import "QDCatchObjCException.h"
#import "support/ControlsBundle.h"

namespace
{

using ButtonWindowTest = ControlWindowTest;

TEST_F(ButtonWindowTest, ReturnAndEscapeReachTheDefaultAndTheCancelButtonAlsoWhileAFieldIsEdited)
{
    OpenWindow(NSMakeSize(360, 110));
    QDControl ok = MakeControl(@"DefaultButton", NSMakeRect(20, 20, 90, 28), nil, m_objEvents);
    QDControl cancel = MakeControl(@"CancelButton", NSMakeRect(130, 20, 90, 28), nil, m_objEvents);
    QDControl apply = MakeControl(@"Button", NSMakeRect(240, 20, 90, 28), nil, m_objEvents);
    QDControl edit = MakeControl(@"Edit", NSMakeRect(20, 70, 200, 22), nil, m_objEvents);
    [ok SetValueString:@"OK" row:0 column:0];
    for (QDControl control : {ok, cancel, apply, edit})
    {
        [control BuildView];
        Place(control);
    }
    EXPECT_EQ(Text([(NSButton*)[ok GetView] title]), "OK");

    Type(@"\r");
    EXPECT_EQ(Events(), SControlEvents{Event("Click", ok)});
    [m_objEvents Clear];
    Type(@"\x1b");
    EXPECT_EQ(Events(), SControlEvents{Event("Click", cancel)});

    // While the user types into a field: Escape leaves the edit, Return ends it before the click.
    NSTextField* field = (NSTextField*)[edit GetView];
    ClickOn(field);
    Type(@"typed");
    [m_objEvents Clear];
    Type(@"\x1b");
    EXPECT_EQ(Events(), SControlEvents{Event("Click", cancel)});
    EXPECT_NE([field currentEditor], nil);
    [m_objEvents Clear];
    Type(@"\r");
    EXPECT_EQ(Events(), (SControlEvents{Event("Changed", edit), Event("Click", ok)}));
    EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "typed");
}

TEST_F(ButtonWindowTest, TheDefaultAndPlainButtonsEndTheEditBeforeTheirClickAndTheCancelButtonLeavesIt)
{
    struct SCase
    {
        NSString* objType;
        bool bEndsEdit;
    };
    for (const SCase& row : {SCase{@"DefaultButton", true}, SCase{@"Button", true}, SCase{@"CancelButton", false}})
    {
        SCOPED_TRACE(Text(row.objType));
        OpenWindow(NSMakeSize(300, 80));
        QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(20, 24, 140, 22), nil, m_objEvents);
        QDControl button = MakeBuiltControl(row.objType, NSMakeRect(180, 20, 90, 28), nil, m_objEvents);
        Place(edit);
        Place(button);
        NSTextField* field = (NSTextField*)[edit GetView];
        ClickOn(field);
        Type(@"typed");
        ASSERT_NE([field currentEditor], nil);

        ClickOn([button GetView]);
        if (row.bEndsEdit)
        {
            EXPECT_EQ(Events(), (SControlEvents{Event("Changed", edit), Event("Click", button)}));
            EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "typed");
        }
        else
        {
            EXPECT_EQ(Events(), SControlEvents{Event("Click", button)});
            EXPECT_EQ(Text([edit GetValueStringWithRow:0 column:0]), "");
            EXPECT_NE([field currentEditor], nil) << "still being edited";
        }
        [m_objEvents Clear];
        [m_objWindow close];
        [m_objWindow release];
        m_objWindow = nil;
    }
}

TEST_F(ButtonWindowTest, ACheckBoxReportsOneClickPerClickAndKeepsTheButtonsState)
{
    OpenWindow(NSMakeSize(200, 60));
    QDControl checkBox = MakeControl(@"CheckBox", NSMakeRect(20, 20, 160, 22), nil, m_objEvents);
    [checkBox SetValueString:@"Enable" row:0 column:0];
    [checkBox BuildView];
    Place(checkBox);
    NSButton* button = (NSButton*)[checkBox GetView];

    ClickOn(button);
    EXPECT_EQ(Events(), SControlEvents{Event("Click", checkBox)});
    EXPECT_EQ([checkBox GetStateWithRow:0 column:0], 1);
    EXPECT_EQ([button state], 1);

    // The application setting the state it has already reports nothing; the update keeps it.
    [checkBox SetState:1 row:0 column:0];
    [checkBox UpdateUISettings];
    EXPECT_EQ([button state], 1);
    EXPECT_EQ(Text([button title]), "Enable");

    ClickOn(button);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", checkBox), Event("Click", checkBox)}));
    EXPECT_EQ([checkBox GetStateWithRow:0 column:0], 0);
    EXPECT_EQ([button state], 0);

    // A state set by the application reaches the box at the next update.
    [checkBox SetState:1 row:0 column:0];
    [checkBox UpdateUISettings];
    EXPECT_EQ([button state], 1);
}

// A radio group of three buttons titled A, B and C (left to right), built in the given order of
// their positions; the set first.
struct SRadioGroup
{
    QDControl objSet;
    std::vector<QDControl> buttons; // A, B, C
};

SRadioGroup MakeRadioGroup(const std::vector<int>& buildOrder, id<QDDUIControlEventIFProtocol> events)
{
    NSString* const titles[] = {@"A", @"B", @"C"};
    SRadioGroup group{MakeBuiltControl(@"RadioButtonSet", NSMakeRect(20, 20, 240, 24), nil, events), {nil, nil, nil}};
    for (int position : buildOrder)
    {
        NSString* type = position == 0 ? @"First_RadioButton" : @"RadioButton";
        QDControl button = MakeControl(type, NSMakeRect(20, 20, 80, 24), group.objSet, events);
        [button SetValueString:titles[position] row:0 column:0];
        [button BuildView];
        group.buttons[position] = button;
    }
    return group;
}

TEST_F(ButtonWindowTest, RadioCellsAreTaggedFromTheLeftInEitherBuildOrder)
{
    struct SCase
    {
        const char* szName;
        std::vector<int> buildOrder;
        std::vector<int> tags; // of A, B, C
    };
    // A "RadioButton" built first takes the placeholder cell with tag 1.
    for (const SCase& row : {SCase{"first button first", {0, 1, 2}, {0, 1, 2}}, SCase{"first button last", {1, 2, 0}, {0, 1, 2}}})
    {
        SCOPED_TRACE(row.szName);
        SRadioGroup group = MakeRadioGroup(row.buildOrder, m_objEvents);
        NSMatrix* matrix = (NSMatrix*)[group.objSet GetView];
        ASSERT_TRUE([matrix isKindOfClass:[NSMatrix class]]);
        ASSERT_EQ([matrix numberOfColumns], 3);
        std::vector<int> cellTags;
        std::vector<std::string> titles;
        for (int column = 0; column < 3; ++column)
        {
            NSButtonCell* cell = [matrix cellAtRow:0 column:column];
            cellTags.push_back(static_cast<int>([cell tag]));
            titles.push_back(Text([cell title]));
        }
        EXPECT_EQ(cellTags, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "C"}));
        std::vector<int> tags;
        for (QDControl button : group.buttons)
        {
            tags.push_back([button GetTag]);
            EXPECT_EQ([button GetView], matrix);
        }
        EXPECT_EQ(tags, row.tags);
        // The set lists its buttons in build order.
        NSArray* members = [group.objSet GetSubControls];
        ASSERT_EQ([members count], 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ([members objectAtIndex:i], group.buttons[static_cast<size_t>(row.buildOrder[i])]);
    }
    // Alone, a "RadioButton" holds tag 1.
    SRadioGroup lone = MakeRadioGroup({1}, m_objEvents);
    EXPECT_EQ([lone.buttons[1] GetTag], 1);
    EXPECT_EQ([[(NSMatrix*)[lone.objSet GetView] cellAtRow:0 column:0] tag], 1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ButtonWindowTest, ChoosingAnotherRadioButtonReportsBothInTheSetsOrder)
{
    OpenWindow(NSMakeSize(300, 64));
    SRadioGroup group = MakeRadioGroup({0, 1, 2}, m_objEvents);
    QDControl a = group.buttons[0];
    QDControl b = group.buttons[1];
    QDControl c = group.buttons[2];
    [a SetState:1 row:0 column:0];
    Place(group.objSet);
    for (QDControl control : {group.objSet, a, b, c})
        [control UpdateUISettings];
    ASSERT_EQ(Events(), SControlEvents{Event("Click", a)}) << "the application's choice";
    [m_objEvents Clear];
    NSMatrix* matrix = (NSMatrix*)[group.objSet GetView];
    EXPECT_EQ([[matrix selectedCell] tag], 0);
    EXPECT_EQ(Text([[matrix selectedCell] title]), "A") << "the titles stay those of the cells";
    [m_objWindow display];

    auto choose = [&](int column) { ClickOn(matrix, [matrix cellFrameAtRow:0 column:column]); };
    auto states = [&] {
        return std::vector<int>{[a GetStateWithRow:0 column:0], [b GetStateWithRow:0 column:0], [c GetStateWithRow:0 column:0]};
    };
    choose(1);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", a), Event("Click", b)})) << "the one that lost it, then the one that got it";
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    [m_objEvents Clear];
    choose(2);
    choose(0);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", b), Event("Click", c), Event("Click", a), Event("Click", c)}))
        << "in the set's order, not the order of the change";
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));

    // The application selecting a button selects its cell at the update; the others keep their states.
    [m_objEvents Clear];
    [c SetState:1 row:0 column:0];
    [c UpdateUISettings];
    EXPECT_EQ([[matrix selectedCell] tag], 2);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Events(), SControlEvents{Event("Click", c)});
}

TEST_F(ButtonWindowTest, AHiddenSetStaysOutOfThePaneWhileItsButtonsAreUpdated)
{
    OpenWindow(NSMakeSize(300, 64));
    NSView* pane = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 300, 64)] autorelease];
    [m_objContent addSubview:pane];
    QDControl paneControl = MakeControl(@"Static", NSMakeRect(0, 0, 300, 64));
    [paneControl SetView:pane];
    QDControl set = MakeBuiltControl(@"RadioButtonSet", NSMakeRect(20, 20, 240, 24), paneControl);
    QDControl first = MakeBuiltControl(@"First_RadioButton", NSMakeRect(20, 20, 80, 24), set);
    QDControl second = MakeBuiltControl(@"RadioButton", NSMakeRect(20, 20, 80, 24), set);
    NSView* matrix = [set GetView];
    [set UpdateUISettings];
    ASSERT_EQ([matrix superview], pane);

    // The buttons share the set's matrix, which is also their parent's view.
    [set SetVisible:NO row:0 column:0];
    [set UpdateUISettings];
    EXPECT_EQ([matrix superview], nil);
    NSException* raised = QDCatchObjCException([&] {
        [first UpdateUISettings];
        [second UpdateUISettings];
    });
    EXPECT_EQ(raised, nil) << Text([raised reason]);
    EXPECT_EQ([matrix superview], nil);
    [set SetVisible:YES row:0 column:0];
    [set UpdateUISettings];
    EXPECT_EQ([matrix superview], pane);
}

} // namespace
