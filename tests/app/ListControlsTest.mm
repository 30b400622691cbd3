// Controls bundle: the list model of the drop-downs and tables (rows, columns, selection, values by
// row and column) and the sorting of the tables' rows, without a window.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#import "support/ControlsBundle.h"

// What the tables answer besides the control protocol.
@interface NSObject (QDTableSortingForTests)
- (void)SortListWithIdentifier:(NSString*)identifier isAscend:(BOOL)bAscend;
@end

namespace
{

using Texts = std::vector<std::string>;
using Indexes = std::vector<int>;

// The column-0 texts of the rows.
Texts FirstTexts(QDControl list)
{
    Texts texts;
    NSEnumerator* rows = [[list GetRowList] objectEnumerator];
    for (NSArray* row = [rows nextObject]; row != nil; row = [rows nextObject])
        texts.push_back(Text([row objectAtIndex:0]));
    return texts;
}

// The texts of a row, all its entries.
Texts RowTexts(QDControl list, NSUInteger row)
{
    Texts texts;
    NSEnumerator* entries = [[[list GetRowList] objectAtIndex:row] objectEnumerator];
    for (NSString* entry = [entries nextObject]; entry != nil; entry = [entries nextObject])
        texts.push_back(Text(entry));
    return texts;
}

Indexes Selection(QDControl list)
{
    Indexes selection;
    for (int32_t n = 0; n < [list GetSelectedCount]; ++n)
        selection.push_back([list GetSelectedIndex:n]);
    return selection;
}

// A list control of the type with the column captions and rows of the first texts.
QDControl MakeList(NSString* type, const Texts& texts, const Texts& columns = {}, id<QDDUIControlEventIFProtocol> events = nil)
{
    QDControl list = MakeControl(type, NSMakeRect(0, 0, 300, 200), nil, events);
    for (const std::string& caption : columns)
        [list AddColumnWithCaption:[NSString stringWithUTF8String:caption.c_str()] width:60];
    for (const std::string& text : texts)
        [list AddItemString:[NSString stringWithUTF8String:text.c_str()]];
    return list;
}

// A list of each class and how it addresses values: the drop-down keeps column 0 as its text value.
NSString* const kListTypes[] = {@"DropDown", @"DropDownList", @"ListBox", @"ListView"};

using ListModelTest = ControlTest;

TEST_F(ListModelTest, InsertionWithinTheRowsPlacesTheRowOutsideAppendsAndEveryInsertionClearsTheSelection)
{
    struct SCase
    {
        int32_t nIndex;
        Texts expected;
    };
    const SCase cases[] = {{0, {"x", "a", "b", "c"}},  {1, {"a", "x", "b", "c"}},   {3, {"a", "b", "c", "x"}},
                           {-1, {"a", "b", "c", "x"}}, {4, {"a", "b", "c", "x"}},   {INT32_MIN, {"a", "b", "c", "x"}},
                           {INT32_MAX, {"a", "b", "c", "x"}}};
    for (NSString* type : kListTypes)
    {
        for (const SCase& row : cases)
        {
            SCOPED_TRACE(Text(type) + " at " + std::to_string(row.nIndex));
            QDControl list = MakeList(type, {"a", "b", "c"});
            [list SelectItemAtIndex:1];
            ASSERT_EQ(Selection(list), Indexes{1});
            [list InsertString:@"x" atIndex:row.nIndex];
            EXPECT_EQ(FirstTexts(list), row.expected);
            EXPECT_EQ([list GetCount], 4);
            EXPECT_EQ(Selection(list), Indexes{});
        }
        QDControl list = MakeList(type, {"a"});
        [list SelectItemAtIndex:0];
        [list AddItemString:nil];
        EXPECT_EQ(FirstTexts(list), (Texts{"a", ""})) << Text(type);
        EXPECT_EQ(Selection(list), Indexes{}) << Text(type);
    }
}

TEST_F(ListModelTest, ANewRowHasAnEntryPerColumnAndRowsMadeBeforeAColumnKeepTheirLength)
{
    for (NSString* type : kListTypes)
    {
        SCOPED_TRACE(Text(type));
        QDControl list = MakeList(type, {"without columns"});
        [list AddColumnWithCaption:@"A" width:50];
        [list AddColumnWithCaption:@"B" width:50];
        [list AddColumnWithCaption:nil width:50];
        [list InsertString:@"three" atIndex:0];
        EXPECT_EQ(RowTexts(list, 0), (Texts{"three", "", ""}));
        EXPECT_EQ(RowTexts(list, 1), Texts{"without columns"});
        EXPECT_EQ([[list GetColumnList] count], 3u);
    }
}

TEST_F(ListModelTest, RemovingARowMovesTheSelectionOfTheRowsBelowIt)
{
    struct SCase
    {
        int32_t nIndex;
        Texts rows;
        Indexes selection;
    };
    // Rows r0 to r4 with r1 and r3 selected.
    const SCase cases[] = {{3, {"r0", "r1", "r2", "r4"}, {1}},
                           {0, {"r1", "r2", "r3", "r4"}, {0, 2}},
                           {1, {"r0", "r2", "r3", "r4"}, {2}},
                           {4, {"r0", "r1", "r2", "r3"}, {1, 3}},
                           {5, {"r0", "r1", "r2", "r3", "r4"}, {1, 3}},
                           {-1, {"r0", "r1", "r2", "r3", "r4"}, {1, 3}}};
    for (NSString* type : {@"MultiSelectListBox", @"MultiSelectListView"})
    {
        for (const SCase& row : cases)
        {
            SCOPED_TRACE(Text(type) + " without " + std::to_string(row.nIndex));
            QDControl list = MakeList(type, {"r0", "r1", "r2", "r3", "r4"});
            [list SelectItemAtIndex:1];
            [list SelectItemAtIndex:3];
            [list RemoveAt:row.nIndex];
            EXPECT_EQ(FirstTexts(list), row.rows);
            EXPECT_EQ(Selection(list), row.selection);
        }
    }
}

TEST_F(ListModelTest, MovingTheSelectedRowUpOrDownWrapsAroundAndSelectsItsNewPlace)
{
    struct SCase
    {
        const char* szName;
        Indexes selected;
        bool bUp;
        Texts rows;
        Indexes selection;
    };
    const SCase cases[] = {
        {"the first up", {0}, true, {"r4", "r1", "r2", "r3", "r0"}, {4}},
        {"the last down", {4}, false, {"r4", "r1", "r2", "r3", "r0"}, {0}},
        {"a middle one up", {2}, true, {"r0", "r2", "r1", "r3", "r4"}, {1}},
        {"a middle one down", {2}, false, {"r0", "r1", "r3", "r2", "r4"}, {3}},
        {"of two, the first up", {1, 3}, true, {"r1", "r0", "r2", "r3", "r4"}, {0}},
        {"of two, the last down", {1, 3}, false, {"r0", "r1", "r2", "r4", "r3"}, {4}},
        {"the first and the last up", {0, 4}, true, {"r4", "r1", "r2", "r3", "r0"}, {4}},
        {"none up", {}, true, {"r0", "r1", "r2", "r3", "r4"}, {}},
        {"none down", {}, false, {"r0", "r1", "r2", "r3", "r4"}, {}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        QDControl list = MakeList(@"MultiSelectListView", {"r0", "r1", "r2", "r3", "r4"});
        for (int index : row.selected)
            [list SelectItemAtIndex:index];
        if (row.bUp)
            [list UpSelected];
        else
            [list DownSelected];
        EXPECT_EQ(FirstTexts(list), row.rows);
        EXPECT_EQ(Selection(list), row.selection);
    }
    QDControl single = MakeList(@"DropDownList", {"only"});
    [single SelectItemAtIndex:0];
    [single UpSelected];
    [single DownSelected];
    EXPECT_EQ(FirstTexts(single), Texts{"only"});
    EXPECT_EQ(Selection(single), Indexes{0});
}

TEST_F(ListModelTest, TheNthSelectedRowCountsInAscendingOrder)
{
    QDControl list = MakeList(@"MultiSelectListView", {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    [list SelectItemAtIndex:7];
    [list SelectItemAtIndex:2];
    EXPECT_EQ([list GetSelectedCount], 2);
    EXPECT_EQ([list GetSelectedIndex:0], 2);
    EXPECT_EQ([list GetSelectedIndex:1], 7);
    EXPECT_EQ([list GetSelectedIndex:2], -1);
    EXPECT_EQ([list GetSelectedIndex:-1], -1);
    EXPECT_EQ([list GetSelectedIndex:INT32_MIN], -1);
    [list ClearSelected];
    EXPECT_EQ([list GetSelectedCount], 0);
    EXPECT_EQ([list GetSelectedIndex:0], -1);
}

TEST_F(ListModelTest, SelectingAddsARowOnlyWhereSeveralMayBeSelectedAndAnIndexOutOfRangeClears)
{
    struct SCase
    {
        NSString* objType;
        Indexes afterThreeThenFive;
    };
    const SCase cases[] = {{@"MultiSelectListView", {3, 5}},         {@"MultiSelectSortableListView", {3, 5}},
                           {@"MultiSelectListBox", {3, 5}},          {@"ListView", {5}},
                           {@"SortableListView", {5}},               {@"ListBox", {5}},
                           {@"DropDown", {5}},                       {@"DropDownList", {5}}};
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(Text(row.objType));
        QDControl list = MakeList(row.objType, {"0", "1", "2", "3", "4", "5", "6"});
        [list SelectItemAtIndex:3];
        [list SelectItemAtIndex:5];
        EXPECT_EQ(Selection(list), row.afterThreeThenFive);
        for (int32_t outside : {7, -1, INT32_MAX})
        {
            [list SelectItemAtIndex:3];
            [list SelectItemAtIndex:outside];
            EXPECT_EQ(Selection(list), Indexes{}) << outside;
        }
    }
    QDControl empty = MakeList(@"MultiSelectListView", {});
    [empty SelectItemAtIndex:0];
    EXPECT_EQ(Selection(empty), Indexes{});
    [empty UpSelected];
    [empty RemoveAt:0];
    EXPECT_EQ([empty GetCount], 0);
}

TEST_F(ListModelTest, RemovingEveryRowClearsTheSelection)
{
    for (NSString* type : kListTypes)
    {
        QDControl list = MakeList(type, {"a", "b"}, {"A"});
        [list SelectItemAtIndex:1];
        [list RemoveAll];
        EXPECT_EQ([list GetCount], 0) << Text(type);
        EXPECT_EQ(Selection(list), Indexes{}) << Text(type);
        [list AddItemString:@"c"];
        [list SelectItemAtIndex:0];
        [list ClearEnumListWithRow:3 column:2];
        EXPECT_EQ([list GetCount], 0) << Text(type);
        EXPECT_EQ(Selection(list), Indexes{}) << Text(type);
        EXPECT_EQ([[list GetColumnList] count], 1u) << "the columns stay";
    }
}

TEST_F(ListModelTest, ValuesAreCellsByRowAndColumnExceptADropDownsTextAtColumnZero)
{
    struct SCase
    {
        NSString* objType;
        // What row 1, column 0 set to "new" changes: a cell, or the drop-down's text value.
        bool bCell;
    };
    const SCase cases[] = {{@"DropDown", false}, {@"DropDownList", true}, {@"ListBox", true}, {@"ListView", true}};
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(Text(row.objType));
        QDControl list = MakeList(row.objType, {"first", "second"}, {"A", "B"}, m_objEvents);
        [list BuildView];
        ASSERT_TRUE([list HasView]);
        [m_objEvents Clear];
        [list SetValueString:@"new" row:1 column:0];
        EXPECT_EQ(Events(), SControlEvents{Event("Changed", list)});
        EXPECT_EQ(FirstTexts(list), row.bCell ? (Texts{"first", "new"}) : (Texts{"first", "second"}));
        EXPECT_EQ(Text([list GetValueStringWithRow:1 column:0]), "new");
        EXPECT_EQ(Text([list GetValueStringWithRow:0 column:0]), row.bCell ? "first" : "new");
        // A negative column is the drop-down's text value too.
        EXPECT_EQ(Text([list GetValueStringWithRow:0 column:-1]), row.bCell ? "" : "new");

        // Column 1 is a cell for every kind.
        [list SetValueLong:42 row:0 column:1];
        EXPECT_EQ(RowTexts(list, 0), (Texts{"first", "42"}));
        EXPECT_EQ([list GetValueLongWithRow:0 column:1], 42);

        // A cell that does not exist takes nothing, answers the empty text and reports nothing.
        [m_objEvents Clear];
        for (const std::pair<int32_t, int32_t>& outside : {std::make_pair(2, 1), std::make_pair(-1, 1), std::make_pair(0, 2),
                                                          std::make_pair(INT32_MAX, 1)})
        {
            [list SetValueString:@"lost" row:outside.first column:outside.second];
            EXPECT_EQ(Text([list GetValueStringWithRow:outside.first column:outside.second]), "");
        }
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(RowTexts(list, 0), (Texts{"first", "42"}));
        EXPECT_EQ(RowTexts(list, 1), (Texts{row.bCell ? "new" : "second", ""}));

        // The same text again is no change; nil stores the empty text.
        [list SetValueString:@"new" row:1 column:0];
        EXPECT_TRUE(Events().empty());
        [list SetValueString:nil row:0 column:1];
        EXPECT_EQ(Text([list GetValueStringWithRow:0 column:1]), "");
        EXPECT_EQ(Events(), SControlEvents{Event("Changed", list)});
    }
}

// The comparison function of the tables' sorting, as the bundle exports it.
typedef NSComparisonResult (*TListingValuesSorter)(id, id, void*, BOOL);

TEST_F(ListModelTest, RowsCompareByTheTextsOfTheContextsColumnAndOtherwiseAsTheSame)
{
    ControlsBundle();
    auto sorter = reinterpret_cast<TListingValuesSorter>(dlsym(RTLD_DEFAULT, "ListingValuesSorter"));
    ASSERT_NE(sorter, nullptr) << dlerror();
    auto ascending = reinterpret_cast<NSComparisonResult (*)(id, id, void*)>(dlsym(RTLD_DEFAULT, "ListingValuesAscendingSorter"));
    auto descending = reinterpret_cast<NSComparisonResult (*)(id, id, void*)>(dlsym(RTLD_DEFAULT, "ListingValuesDescendingSorter"));
    ASSERT_NE(ascending, nullptr);
    ASSERT_NE(descending, nullptr);

    NSArray* aB = [NSArray arrayWithObjects:@"a", @"B", nil];
    NSArray* bA = [NSArray arrayWithObjects:@"b", @"A", nil];
    NSArray* capitalA = [NSArray arrayWithObjects:@"A", @"z", nil];
    NSArray* one = [NSArray arrayWithObject:@"a"];
    struct SCase
    {
        const char* szName;
        id objA;
        id objB;
        NSString* objContext;
        NSComparisonResult eAscending;
    };
    const SCase cases[] = {
        {"by column 0", aB, bA, @"0", NSOrderedAscending},
        {"by column 1", aB, bA, @"1", NSOrderedDescending},
        {"capitals first", capitalA, aB, @"0", NSOrderedAscending},
        {"equal texts", aB, [NSArray arrayWithObjects:@"a", @"C", nil], @"0", NSOrderedSame},
        {"no row A", nil, aB, @"0", NSOrderedSame},
        {"no row B", aB, nil, @"0", NSOrderedSame},
        {"no context", aB, bA, nil, NSOrderedSame},
        {"a row that is no array", @"ab", bA, @"0", NSOrderedSame},
        {"rows of other lengths", one, bA, @"0", NSOrderedSame},
        {"a negative column", aB, bA, @"-1", NSOrderedSame},
        {"a column past the entries", aB, bA, @"2", NSOrderedSame},
        {"a context that is no number", aB, bA, @"x", NSOrderedSame},
        {"a context with more than digits", aB, bA, @"1x", NSOrderedSame},
        {"an empty context", aB, bA, @"", NSOrderedSame},
    };
    for (const SCase& row : cases)
    {
        void* context = static_cast<void*>(row.objContext);
        EXPECT_EQ(sorter(row.objA, row.objB, context, YES), row.eAscending) << row.szName;
        EXPECT_EQ(ascending(row.objA, row.objB, context), row.eAscending) << row.szName;
        EXPECT_EQ(descending(row.objA, row.objB, context), -row.eAscending) << row.szName;
        EXPECT_EQ(sorter(row.objA, row.objB, context, NO), -row.eAscending) << row.szName;
    }
}

// A sortable list view with its view built (sorting needs the table) and two columns: rows of a
// key and a second text.
QDControl MakeSortable(NSString* type, const std::vector<Texts>& rows, id<QDDUIControlEventIFProtocol> events)
{
    QDControl list = MakeControl(type, NSMakeRect(0, 0, 300, 200), nil, events);
    [list AddColumnWithCaption:@"Key" width:100];
    [list AddColumnWithCaption:@"Other" width:100];
    for (const Texts& row : rows)
    {
        [list AddItemString:[NSString stringWithUTF8String:row[0].c_str()]];
        [list SetValueString:[NSString stringWithUTF8String:row[1].c_str()] row:[list GetCount] - 1 column:1];
    }
    [list BuildView];
    return list;
}

TEST_F(ListModelTest, SortingOrdersTheRowsByPlainTextOrderAndReselectsTheSameRows)
{
    const std::vector<Texts> rows = {{"b", "1"}, {"a", "2"}, {"B", "3"}, {"a", "2"}, {"c", "0"}};
    struct SCase
    {
        const char* szName;
        int32_t nColumn;
        BOOL bAscending;
        Indexes selected;
        Texts keys;
        Indexes selection;
    };
    const SCase cases[] = {
        {"ascending, capitals first", 0, YES, {0}, {"B", "a", "a", "b", "c"}, {3}},
        {"descending", 0, NO, {2}, {"c", "b", "a", "a", "B"}, {4}},
        {"by the second column", 1, YES, {1, 4}, {"c", "b", "a", "a", "B"}, {0, 2}},
        // Rows 1 and 3 have the same texts: both are found at the first of them.
        {"identical rows", 0, YES, {1, 3}, {"B", "a", "a", "b", "c"}, {1}},
        {"the later of two identical rows", 0, NO, {3}, {"c", "b", "a", "a", "B"}, {2}},
        {"nothing selected", 0, NO, {}, {"c", "b", "a", "a", "B"}, {}},
        {"a column past the last keeps the order", 2, YES, {2}, {"b", "a", "B", "a", "c"}, {2}},
        {"a negative column keeps the order", -1, YES, {2}, {"b", "a", "B", "a", "c"}, {2}},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        QDControl list = MakeSortable(@"MultiSelectSortableListView", rows, m_objEvents);
        for (int index : row.selected)
            [list SelectItemAtIndex:index];
        [m_objEvents Clear];
        [list SortWithColumn:row.nColumn isAscend:row.bAscending];
        EXPECT_EQ(FirstTexts(list), row.keys);
        EXPECT_EQ(Selection(list), row.selection);
        ASSERT_FALSE(Events().empty());
        EXPECT_EQ(Events().back(), Event("Sorted", list));
    }
}

TEST_F(ListModelTest, OnlyASortableTableSortsAndItReportsSortedAlsoWhenThereIsNothingToSort)
{
    const std::vector<Texts> rows = {{"b", "1"}, {"a", "2"}};
    struct SCase
    {
        const char* szName;
        NSString* objType;
        const std::vector<Texts> rows;
        bool bBuilt;
        Texts keys;
        SControlEvents (*events)(QDControl);
    };
    auto sorted = [](QDControl list) { return SControlEvents{SControlEvent{"Sorted", list, true}}; };
    auto none = [](QDControl) { return SControlEvents{}; };
    const SCase cases[] = {
        {"a list view", @"ListView", rows, true, {"b", "a"}, none},
        {"a list box", @"MultiSelectListBox", rows, true, {"b", "a"}, none},
        {"one row", @"SortableListView", {{"b", "1"}}, true, {"b"}, sorted},
        {"no rows", @"SortableListView", {}, true, {}, sorted},
        {"no view", @"SortableListView", rows, false, {"b", "a"}, sorted},
        {"a sortable one", @"SortableListView", rows, true, {"a", "b"}, sorted},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.szName);
        QDControl list = MakeSortable(row.objType, row.rows, m_objEvents);
        if (!row.bBuilt)
            [list CleanView];
        [m_objEvents Clear];
        [list SortWithColumn:0 isAscend:YES];
        EXPECT_EQ(FirstTexts(list), row.keys);
        EXPECT_EQ(Events(), row.events(list));
    }
    // An identifier that is no column index sorts nothing, and is still reported.
    QDControl list = MakeSortable(@"SortableListView", {{"b", "1"}, {"a", "2"}, {"B", "3"}}, m_objEvents);
    for (NSString* identifier : {@"x", @"0x", @"", @" 1"})
    {
        [m_objEvents Clear];
        [(NSObject*)list SortListWithIdentifier:identifier isAscend:YES];
        EXPECT_EQ(FirstTexts(list), (Texts{"b", "a", "B"})) << Text(identifier);
        EXPECT_EQ(Events(), SControlEvents{Event("Sorted", list)}) << Text(identifier);
    }
}

TEST_F(ListModelTest, RowsShorterThanTheColumnsSortWithoutHarm)
{
    // Rows made before the second column have one entry: they compare as the same as every row.
    QDControl list = MakeControl(@"SortableListView", NSMakeRect(0, 0, 300, 200), nil, m_objEvents);
    [list AddColumnWithCaption:@"Key" width:100];
    for (NSString* key : {@"d", @"b"})
        [list AddItemString:key];
    [list AddColumnWithCaption:@"Other" width:100];
    for (NSString* key : {@"c", @"a", @"e"})
        [list AddItemString:key];
    [list BuildView];
    [list SelectItemAtIndex:0];
    for (BOOL bAscending : {YES, NO})
    {
        for (int32_t column : {0, 1})
            [list SortWithColumn:column isAscend:bAscending];
    }
    Texts keys = FirstTexts(list);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (Texts{"a", "b", "c", "d", "e"}));
    ASSERT_EQ(Selection(list).size(), 1u);
    EXPECT_EQ(Text([list GetValueStringWithRow:Selection(list)[0] column:0]), "d");
}

} // namespace
