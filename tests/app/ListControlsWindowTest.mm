// Controls bundle: drop-downs, drop-down lists, list boxes and list views in a window, driven by
// the real mouse (pop-up lists), posted clicks and keys; sorting from a worker while rows are clicked.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#import "QDSortIndicator.h"
#import "support/ControlsBundle.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

// The indicator a header cell of the tables shows.
@interface NSCell (QDHeaderIndicatorForTests)
- (NSImage*)GetIndicatorImage;
@end

namespace
{

using Texts = std::vector<std::string>;
using Indexes = std::vector<int>;

NSString* Ns(const std::string& text)
{
    return [NSString stringWithUTF8String:text.c_str()];
}

Indexes Selection(QDControl list)
{
    Indexes selection;
    for (int32_t n = 0; n < [list GetSelectedCount]; ++n)
        selection.push_back([list GetSelectedIndex:n]);
    return selection;
}

Indexes TableSelection(NSTableView* table)
{
    Indexes selection;
    NSIndexSet* rows = [table selectedRowIndexes];
    for (NSUInteger row = [rows firstIndex]; row != NSNotFound; row = [rows indexGreaterThanIndex:row])
        selection.push_back(static_cast<int>(row));
    return selection;
}

// The texts of a column of every row.
Texts ColumnTexts(QDControl list, int32_t column)
{
    Texts texts;
    for (int32_t row = 0; row < [list GetCount]; ++row)
        texts.push_back(Text([list GetValueStringWithRow:row column:column]));
    return texts;
}

NSTableView* TableOf(QDControl list)
{
    return (NSTableView*)[(NSScrollView*)[list GetView] documentView];
}

class ListWindowTest : public ControlWindowTest
{
protected:
    // A list control of the type at the frame, with columns and rows (one text per column), built
    // and placed in the window.
    QDControl MakePlacedList(NSString* type, NSRect frame, const Texts& columns, const std::vector<Texts>& rows)
    {
        QDControl list = MakeControl(type, frame, nil, m_objEvents);
        for (const std::string& caption : columns)
            [list AddColumnWithCaption:Ns(caption) width:60];
        for (const Texts& row : rows)
        {
            [list AddItemString:Ns(row[0])];
            for (size_t column = 1; column < row.size(); ++column)
                [list SetValueString:Ns(row[column]) row:[list GetCount] - 1 column:static_cast<int32_t>(column)];
        }
        [list BuildView];
        Place(list);
        [m_objWindow display];
        return list;
    }

    void ClickHeader(QDControl list, NSInteger column)
    {
        NSTableHeaderView* header = [TableOf(list) headerView];
        ClickOn(header, [header headerRectOfColumn:column]);
    }

    void ClickRow(QDControl list, NSInteger row)
    {
        NSTableView* table = TableOf(list);
        ClickOn(table, [table rectOfRow:row]);
    }
};

TEST_F(ListWindowTest, ADropDownKeepsATypedTextAsItsValueAndAChosenItemsRowAsItsSelection)
{
    OpenWindow(NSMakeSize(300, 80));
    QDControl dropDown = MakePlacedList(@"DropDown", NSMakeRect(20, 30, 220, 26), {}, {{"Alpha"}, {"Beta"}, {"Gamma"}});
    NSComboBox* box = (NSComboBox*)[dropDown GetView];
    ASSERT_TRUE([box isKindOfClass:[NSComboBox class]]);
    EXPECT_EQ([box numberOfItems], 3);

    // A text that is no item: the value, without selection.
    [dropDown SelectItemAtIndex:0];
    ClickOn(box, NSMakeRect(0, 0, 40, NSHeight([box bounds])));
    Type(@"Delta");
    Type(@"\t");
    // Tab ended the edit; with no other field in the window it came back to the box: leave it.
    [m_objWindow makeFirstResponder:nil];
    EXPECT_EQ(Text([dropDown GetValueStringWithRow:0 column:0]), "Delta");
    EXPECT_EQ(Selection(dropDown), Indexes{});
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", dropDown)});

    // An item chosen from the list: its text is the value, its row the selection; no SelectChanged.
    [m_objEvents Clear];
    ChooseFromList(box, 1);
    EXPECT_EQ(Text([box stringValue]), "Beta");
    EXPECT_EQ(Text([dropDown GetValueStringWithRow:0 column:0]), "Beta");
    EXPECT_EQ(Selection(dropDown), Indexes{1});
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", dropDown)});
    [m_objEvents Clear];
    ChooseFromList(box, 1);
    EXPECT_EQ(Selection(dropDown), Indexes{1});
    EXPECT_TRUE(Events().empty()) << "the same text again";

    // A row selected by the application is shown at the next update and becomes the value silently
    // (once the user has left the box: an update never replaces what is being typed).
    [m_objWindow makeFirstResponder:nil];
    [dropDown SelectItemAtIndex:2];
    [dropDown UpdateUISettings];
    EXPECT_EQ([box indexOfSelectedItem], 2);
    EXPECT_EQ(Text([box stringValue]), "Gamma");
    EXPECT_EQ(Text([dropDown GetValueStringWithRow:0 column:0]), "Gamma");
    EXPECT_TRUE(Events().empty());
}

TEST_F(ListWindowTest, ADropDownListShowsOneItemPerRowAndReportsEveryChoice)
{
    OpenWindow(NSMakeSize(300, 80));
    QDControl dropDownList = MakePlacedList(@"DropDownList", NSMakeRect(20, 30, 200, 26), {}, {{"A"}, {"B"}, {"A"}, {"C"}});
    NSPopUpButton* button = (NSPopUpButton*)[dropDownList GetView];
    ASSERT_TRUE([button isKindOfClass:[NSPopUpButton class]]);
    ASSERT_EQ([button numberOfItems], 4) << "repeated texts stay";
    for (NSInteger item = 0; item < 4; ++item)
    {
        EXPECT_EQ([[button itemAtIndex:item] tag], item);
        EXPECT_EQ(Text([button itemTitleAtIndex:item]), (Texts{"A", "B", "A", "C"}[static_cast<size_t>(item)]));
    }

    // The third item, the second "A", is row 2; choosing it again is reported again.
    ChooseFromList(button, 2);
    EXPECT_EQ(Selection(dropDownList), Indexes{2});
    EXPECT_EQ([button indexOfSelectedItem], 2);
    ChooseFromList(button, 2);
    EXPECT_EQ(Selection(dropDownList), Indexes{2});
    EXPECT_EQ(Events(), (SControlEvents{Event("SelectChanged", dropDownList), Event("SelectChanged", dropDownList)}));

    // The application's selection and texts reach the button at the next update.
    [m_objEvents Clear];
    [dropDownList SelectItemAtIndex:1];
    [dropDownList SetValueString:@"Z" row:1 column:0];
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", dropDownList)});
    [dropDownList UpdateUISettings];
    EXPECT_EQ([button numberOfItems], 4);
    EXPECT_EQ([button indexOfSelectedItem], 1);
    EXPECT_EQ(Text([button titleOfSelectedItem]), "Z");
    EXPECT_EQ([[button selectedItem] tag], 1);
    [dropDownList RemoveAll];
    [dropDownList UpdateUISettings];
    EXPECT_EQ([button numberOfItems], 0);
}

TEST_F(ListWindowTest, ColumnsFitTheContentAreaAndTheLongestTexts)
{
    OpenWindow(NSMakeSize(480, 200));
    const NSRect frame = NSMakeRect(20, 20, 200, 150);
    QDControl listBox = MakePlacedList(@"ListBox", frame, {}, {{"one"}, {"two"}});
    NSTableView* boxTable = TableOf(listBox);
    ASSERT_EQ([[boxTable tableColumns] count], 1u);
    NSScrollView* boxScroll = (NSScrollView*)[listBox GetView];
    EXPECT_GE([[[boxTable tableColumns] objectAtIndex:0] width], NSWidth([[boxScroll contentView] bounds]));
    EXPECT_EQ([boxTable headerView], nil);
    EXPECT_TRUE([boxScroll hasVerticalScroller]);
    EXPECT_FALSE([boxScroll autohidesScrollers]) << "the scroller of a list box is always shown";
    EXPECT_FALSE([boxScroll hasHorizontalScroller]);

    const std::string longText = "a text much longer than its column's caption";
    QDControl listView = MakePlacedList(@"ListView", NSMakeRect(240, 20, 220, 150), {"A", "B"}, {{longText, "b"}, {"short", "b"}});
    NSTableView* viewTable = TableOf(listView);
    ASSERT_NE([viewTable headerView], nil);
    NSTableColumn* wide = [[viewTable tableColumns] objectAtIndex:0];
    NSTableColumn* narrow = [[viewTable tableColumns] objectAtIndex:1];
    NSDictionary* font = [NSDictionary dictionaryWithObject:[[wide headerCell] font] forKey:NSFontAttributeName];
    const CGFloat textWidth = [Ns(longText) sizeWithAttributes:font].width;
    EXPECT_GE([wide width], textWidth + 16);
    EXPECT_LE([wide width], textWidth + 40);
    EXPECT_LT([narrow minWidth], 60) << "a short caption";
    EXPECT_GE([narrow width], 60) << "the width asked for";
}

TEST_F(ListWindowTest, HeaderClicksSortAscendingThenDescendingAndAnotherColumnStartsAgain)
{
    OpenWindow(NSMakeSize(400, 200));
    QDControl list = MakePlacedList(@"SortableListView", NSMakeRect(20, 20, 360, 160), {"Name", "Kind"},
                                    {{"b", "2"}, {"a", "3"}, {"B", "1"}});
    NSTableView* table = TableOf(list);
    NSCell* name = [[[table tableColumns] objectAtIndex:0] headerCell];
    NSCell* kind = [[[table tableColumns] objectAtIndex:1] headerCell];
    EXPECT_EQ([name tag], -1);
    EXPECT_EQ([kind tag], -1);

    // The selected row goes along with its texts.
    ClickRow(list, 0);
    EXPECT_EQ(Events(), SControlEvents{Event("SelectChanged", list)});
    [m_objEvents Clear];

    ClickHeader(list, 1);
    EXPECT_EQ(ColumnTexts(list, 0), (Texts{"B", "b", "a"}));
    EXPECT_EQ([kind tag], 1);
    EXPECT_NE([kind GetIndicatorImage], nil);
    EXPECT_EQ([name GetIndicatorImage], nil);
    EXPECT_EQ(Selection(list), Indexes{1});
    EXPECT_EQ(TableSelection(table), Indexes{1});
    EXPECT_EQ(Events(), (SControlEvents{Event("SelectChanged", list), Event("Sorted", list)}));

    [m_objEvents Clear];
    ClickHeader(list, 1);
    EXPECT_EQ(ColumnTexts(list, 0), (Texts{"a", "b", "B"}));
    EXPECT_EQ([kind tag], 0);
    EXPECT_NE([kind GetIndicatorImage], nil);
    EXPECT_EQ(TableSelection(table), Indexes{1});
    EXPECT_EQ(Events(), SControlEvents{Event("Sorted", list)}) << "the row stayed where it was";

    // Capitals before small letters; the other column's indicator goes, its tag stays.
    [m_objEvents Clear];
    ClickHeader(list, 0);
    EXPECT_EQ(ColumnTexts(list, 0), (Texts{"B", "a", "b"}));
    EXPECT_EQ([name tag], 1);
    EXPECT_NE([name GetIndicatorImage], nil);
    EXPECT_EQ([kind GetIndicatorImage], nil);
    EXPECT_EQ([kind tag], 0);
    EXPECT_EQ([table highlightedTableColumn], [[table tableColumns] objectAtIndex:0]);
    EXPECT_EQ(Selection(list), Indexes{2});
    EXPECT_EQ(TableSelection(table), Indexes{2});

    // Removing every row forgets the order.
    [list RemoveAll];
    EXPECT_EQ([name tag], -1);
    EXPECT_EQ([name GetIndicatorImage], nil);
}

TEST_F(ListWindowTest, AListThatIsNotSortableIgnoresHeaderClicks)
{
    OpenWindow(NSMakeSize(400, 200));
    QDControl list = MakePlacedList(@"MultiSelectListView", NSMakeRect(20, 20, 360, 160), {"Name"}, {{"b"}, {"a"}});
    ClickHeader(list, 0);
    EXPECT_EQ(ColumnTexts(list, 0), (Texts{"b", "a"}));
    NSCell* header = [[[TableOf(list) tableColumns] objectAtIndex:0] headerCell];
    EXPECT_EQ([header tag], -1);
    EXPECT_EQ([header GetIndicatorImage], nil);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ListWindowTest, TheModelsSelectionReachesTheTableAtTheUpdate)
{
    OpenWindow(NSMakeSize(400, 200));
    std::vector<Texts> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({"row " + std::to_string(i), std::to_string(i)});
    QDControl multiple = MakePlacedList(@"MultiSelectListView", NSMakeRect(20, 20, 170, 160), {"Row", "N"}, rows);
    QDControl single = MakePlacedList(@"ListView", NSMakeRect(210, 20, 170, 160), {"Row", "N"}, rows);
    for (QDControl list : {multiple, single})
    {
        [list SelectItemAtIndex:3];
        [list SelectItemAtIndex:25];
        [list SetEnabled:NO row:0 column:0];
        [list UpdateUISettings];
        NSTableView* table = TableOf(list);
        EXPECT_EQ(TableSelection(table), list == multiple ? (Indexes{3, 25}) : (Indexes{25}));
        EXPECT_EQ(Selection(list), TableSelection(table));
        EXPECT_TRUE(NSIntersectsRect([table visibleRect], [table rectOfRow:list == multiple ? 3 : 25])) << "scrolled to it";
        EXPECT_FALSE([[[[table tableColumns] objectAtIndex:1] headerCell] isEnabled]);
    }
}

TEST_F(ListWindowTest, ADisabledTableSelectsNothingAndDrawsItsTextsInTheDisabledColour)
{
    OpenWindow(NSMakeSize(400, 120));
    const std::vector<Texts> rows = {{"MMMMMMMMMMMM"}, {"WWWWWWWWWWWW"}};
    QDControl enabled = MakePlacedList(@"ListBox", NSMakeRect(20, 20, 170, 80), {}, rows);
    QDControl disabled = MakeControl(@"ListBox", NSMakeRect(210, 20, 170, 80), nil, m_objEvents);
    for (const Texts& row : rows)
        [disabled AddItemString:Ns(row[0])];
    [disabled SetEnabled:NO row:0 column:0];
    [disabled BuildView];
    Place(disabled);
    [m_objWindow display];

    ClickRow(disabled, 1);
    EXPECT_EQ(Selection(disabled), Indexes{});
    EXPECT_EQ(TableSelection(TableOf(disabled)), Indexes{});
    EXPECT_TRUE(Events().empty());

    const std::string shot = CXvfbSession::Shared().Screenshot("disabled-list-box");
    // The first 100 points of the first row.
    auto rowStats = [&](QDControl list) {
        NSTableView* table = TableOf(list);
        NSRect text = [table rectOfRow:0];
        text.size.width = 100;
        return MeasureRegion(shot, ScreenRectOfView(table, text));
    };
    const SRegionStats bright = rowStats(enabled);
    const SRegionStats dim = rowStats(disabled);
    EXPECT_GT(bright.deviation, 0) << "the enabled text is drawn";
    EXPECT_GT(dim.deviation, 0) << "the disabled text is drawn";
    EXPECT_LT(dim.deviation, bright.deviation) << "with less contrast";
}

TEST_F(ListWindowTest, ADoubleClickOnARowReportsItAndBelowTheRowsNothing)
{
    OpenWindow(NSMakeSize(300, 200));
    QDControl list = MakePlacedList(@"ListView", NSMakeRect(20, 20, 260, 160), {"Name"}, {{"a"}, {"b"}});
    NSTableView* table = TableOf(list);
    const NSRect below = NSOffsetRect([table rectOfRow:1], 0, [table isFlipped] ? 60 : -60);
    PostDoubleClick(m_objWindow, [m_objContent convertPoint:NSMakePoint(NSMidX(below), NSMidY(below)) fromView:table]);
    HandlePostedEvents();
    EXPECT_TRUE(Events().empty());

    const NSRect row = [table rectOfRow:1];
    PostDoubleClick(m_objWindow, [m_objContent convertPoint:NSMakePoint(NSMidX(row), NSMidY(row)) fromView:table]);
    HandlePostedEvents();
    EXPECT_EQ(Events(), (SControlEvents{Event("SelectChanged", list), Event("DoubleClick", list)}));
    EXPECT_EQ(Selection(list), Indexes{1});
}

TEST_F(ListWindowTest, EachKindIsDrawnAndASortedListShowsItsIndicator)
{
    OpenWindow(NSMakeSize(560, 300), NSMakePoint(60, 60));
    QDControl dropDown = MakeControl(@"DropDown", NSMakeRect(20, 250, 240, 26));
    for (NSString* item : {@"First choice", @"Second choice"})
        [dropDown AddItemString:item];
    [dropDown SetValueString:@"Typed text" row:0 column:0];
    [dropDown BuildView];
    Place(dropDown);
    QDControl dropDownList = MakePlacedList(@"DropDownList", NSMakeRect(290, 250, 240, 26), {}, {{"One"}, {"Two"}, {"Three"}});
    [dropDownList SelectItemAtIndex:1];
    [dropDownList UpdateUISettings];
    QDControl listBox = MakePlacedList(@"MultiSelectListBox", NSMakeRect(20, 20, 240, 210), {},
                                       {{"Printer"}, {"Scanner"}, {"Fax"}, {"Copier"}});
    [listBox SelectItemAtIndex:1];
    [listBox SelectItemAtIndex:2];
    [listBox UpdateUISettings];
    QDControl listView = MakePlacedList(@"SortableListView", NSMakeRect(290, 20, 240, 210), {"Device", "Address"},
                                        {{"Scanner", "192.168.0.12"}, {"Printer", "192.168.0.10"}, {"Fax", "192.168.0.11"}});
    ClickHeader(listView, 0);
    ASSERT_EQ(ColumnTexts(listView, 0), (Texts{"Fax", "Printer", "Scanner"}));
    [m_objWindow display];

    const std::string shot = CXvfbSession::Shared().Screenshot("list-controls");
    for (QDControl control : {dropDown, dropDownList, listBox, listView})
        EXPECT_GT(MeasureRegion(shot, ScreenRectOfView([control GetView])).deviation, 0) << Text([control GetControlType]);

    // The indicator at the sorted column's right end: darker than the header's ground at its left end.
    NSTableHeaderView* header = [TableOf(listView) headerView];
    const NSRect cell = [header headerRectOfColumn:0];
    const NSRect indicator = QDSortIndicatorFrame(cell, QDSortIndicatorImage(YES));
    auto spotStats = [&](NSRect spot) { return MeasureRegion(shot, ScreenRectOfView(header, spot)); };
    const SRegionStats shown = spotStats(indicator);
    const SRegionStats ground = spotStats(NSOffsetRect(indicator, NSMinX(cell) + 2 - NSMinX(indicator), 0));
    EXPECT_GT(shown.deviation, ground.deviation);
    EXPECT_LT(shown.red + shown.green + shown.blue, ground.red + ground.green + ground.blue);
}

TEST_F(ListWindowTest, ThreadsChangeRowsAndSelectionsWhileTheMainThreadUpdatesAndDrawsTheViews)
{
    OpenWindow(NSMakeSize(520, 200));
    std::vector<QDControl> lists = {
        MakePlacedList(@"DropDown", NSMakeRect(10, 160, 240, 26), {}, {{"a"}}),
        MakePlacedList(@"DropDownList", NSMakeRect(270, 160, 240, 26), {}, {{"a"}}),
        MakePlacedList(@"MultiSelectListBox", NSMakeRect(10, 10, 240, 140), {}, {{"a"}}),
        MakePlacedList(@"MultiSelectSortableListView", NSMakeRect(270, 10, 240, 140), {"A", "B"}, {{"a", "b"}}),
    };
    constexpr int kThreads = 4;
    constexpr int kRounds = 1500;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                QDControl list = lists[static_cast<size_t>(round + t) % lists.size()];
                NSString* text = [NSString stringWithFormat:@"%d-%d", t, round];
                switch (round % 8)
                {
                case 0: [list InsertString:text atIndex:round % 5]; break;
                case 1: [list AddItemString:text]; break;
                case 2: [list SelectItemAtIndex:round % 7]; break;
                case 3: [list UpSelected]; break;
                case 4: [list DownSelected]; break;
                case 5: [list SetValueString:text row:round % 4 column:round % 2]; break;
                case 6: [list RemoveAt:round % 6]; break;
                default:
                    if ([list GetCount] > 40)
                        [list RemoveAll];
                    [list SortWithColumn:round % 2 isAscend:round % 3 == 0];
                    break;
                }
                (void)[list GetValueStringWithRow:[list GetSelectedIndex:0] column:0];
                [pool release];
            }
            --running;
        });
    }
    UpdateAndDrawUntil(lists, [&] { return running.load() == 0; });
    for (std::thread& worker : workers)
        worker.join();
    for (QDControl list : lists)
    {
        const Indexes selection = Selection(list);
        EXPECT_TRUE(std::all_of(selection.begin(), selection.end(), [&](int row) { return row < [list GetCount]; }))
            << Text([list GetControlType]) << ": the selection names existing rows";
    }
}

TEST_F(ListWindowTest, SortingFromAWorkerWhileRowsAreClickedKeepsEveryRow)
{
    OpenWindow(NSMakeSize(300, 320));
    std::vector<Texts> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({"row " + std::to_string((i * 37) % 300), std::to_string(i % 7)});
    QDControl list = MakePlacedList(@"MultiSelectSortableListView", NSMakeRect(10, 10, 280, 300), {"Row", "Group"}, rows);
    NSTableView* table = [[TableOf(list) retain] autorelease];

    constexpr int kSorts = 200;
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        for (int i = 0; i < kSorts; ++i)
        {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            [list SortWithColumn:i % 2 isAscend:(i / 2) % 2 == 0];
            [list SelectItemAtIndex:i % 300];
            [pool release];
        }
        bDone = true;
    });
    // The main thread takes the clicks and, between them, serves the worker's view work: GNUstep
    // hands out queued events without running the run loop.
    int clicks = 0;
    while (!bDone.load())
    {
        ClickRow(list, clicks % 12);
        ++clicks;
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
    }
    worker.join();
    HandlePostedEvents();

    Texts keys = ColumnTexts(list, 0);
    std::sort(keys.begin(), keys.end());
    Texts expected;
    for (const Texts& row : rows)
        expected.push_back(row[0]);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    const SControlEvents events = Events();
    // The worker's sorts are reported on its thread (a click that met the header sorts too).
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const SControlEvent& event) { return event.strName == "Sorted" && !event.bOnMainThread; }),
              kSorts);
    EXPECT_GT(clicks, 0);
    [list UpdateUISettings];
    EXPECT_EQ(TableSelection(table), Selection(list));

    // Letting go of the view from a worker: the table no longer asks the control.
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] { [list CleanView]; }));
    EXPECT_FALSE([list HasView]);
    EXPECT_EQ([table dataSource], nil);
    EXPECT_EQ([table delegate], nil);
}

} // namespace
