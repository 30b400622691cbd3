// QDDUICA - controls bundle
// QDDUITableControl: the list model shown in a table, with sorting by column.
#import "QDDUITableControl.h"

#include <algorithm>
#include <unordered_map>

#include "QDDUIModelLock.h"
#import "QDDUITableHeaderCell.h"
#import "QDSortIndicator.h"

namespace
{

// Header tags: the sort direction of a column.
constexpr NSInteger kNotSorted = -1;
constexpr NSInteger kAscending = 1;
constexpr NSInteger kDescending = 0;

// What a column gets beyond the width of its widest text, and the widest it may be made.
constexpr CGFloat kColumnPadding = 16;
constexpr CGFloat kColumnMaxWidth = 800;

// The column index that an identifier names: its decimal digits, or -1 when it is no such text.
int32_t ColumnIndexOfIdentifier(id identifier)
{
    if (![identifier isKindOfClass:[NSString class]])
        return -1;
    NSString* text = identifier;
    const NSUInteger length = [text length];
    if (length == 0 || length > 9)
        return -1;
    int32_t index = 0;
    for (NSUInteger i = 0; i < length; ++i)
    {
        const unichar digit = [text characterAtIndex:i];
        if (digit < '0' || digit > '9')
            return -1;
        index = index * 10 + (digit - '0');
    }
    return index;
}

NSString* IdentifierOfColumnIndex(NSUInteger index)
{
    return [NSString stringWithFormat:@"%lu", static_cast<unsigned long>(index)];
}

// A hash of a row's texts: rows of equal texts have equal hashes.
NSUInteger HashOfRow(NSArray* row)
{
    NSUInteger hash = [row count];
    NSEnumerator* entries = [row objectEnumerator];
    for (id entry = [entries nextObject]; entry != nil; entry = [entries nextObject])
        hash = hash * 31 + [entry hash];
    return hash;
}

// Where each of the wanted rows stands in the rows: the first row whose texts equal its own (rows of
// equal texts therefore share one index). One pass that hashes each row until all are found, in
// place of a search through the rows for each wanted one.
NSIndexSet* IndexesOfFirstEqualRows(NSArray* rows, NSArray* wanted)
{
    std::unordered_multimap<NSUInteger, NSArray*> unfound;
    NSEnumerator* each = [wanted objectEnumerator];
    for (NSArray* row = [each nextObject]; row != nil; row = [each nextObject])
        unfound.emplace(HashOfRow(row), row);
    NSMutableIndexSet* found = [NSMutableIndexSet indexSet];
    const NSUInteger count = [rows count];
    for (NSUInteger index = 0; index < count && !unfound.empty(); ++index)
    {
        NSArray* row = [rows objectAtIndex:index];
        const auto candidates = unfound.equal_range(HashOfRow(row));
        for (auto candidate = candidates.first; candidate != candidates.second;)
        {
            if ([row isEqual:candidate->second])
            {
                [found addIndex:index];
                candidate = unfound.erase(candidate);
            }
            else
            {
                ++candidate;
            }
        }
    }
    return found;
}

// The header cell of a column, when it is one of the tables'.
QDDUITableHeaderCell* HeaderCellOfColumn(NSTableColumn* column)
{
    id cell = [column headerCell];
    return [cell isKindOfClass:[QDDUITableHeaderCell class]] ? cell : nil;
}

} // namespace

extern "C" NSComparisonResult ListingValuesSorter(id rowA, id rowB, void* context, BOOL bAscending)
{
    if (rowA == nil || rowB == nil || context == nullptr || ![rowA isKindOfClass:[NSArray class]] ||
        ![rowB isKindOfClass:[NSArray class]])
        return NSOrderedSame;
    NSArray* first = rowA;
    NSArray* second = rowB;
    const NSUInteger count = [first count];
    const int32_t column = ColumnIndexOfIdentifier(static_cast<id>(context));
    if ([second count] != count || column < 0 || static_cast<NSUInteger>(column) >= count)
        return NSOrderedSame;
    NSString* textA = [first objectAtIndex:static_cast<NSUInteger>(column)];
    NSString* textB = [second objectAtIndex:static_cast<NSUInteger>(column)];
    if (textA == nil || textB == nil)
        return NSOrderedSame;
    return bAscending ? [textA compare:textB] : [textB compare:textA];
}

extern "C" NSComparisonResult ListingValuesAscendingSorter(id rowA, id rowB, void* context)
{
    return ListingValuesSorter(rowA, rowB, context, YES);
}

extern "C" NSComparisonResult ListingValuesDescendingSorter(id rowA, id rowB, void* context)
{
    return ListingValuesSorter(rowA, rowB, context, NO);
}

// QDDUITableControlView: the table and what is done to it, on the main thread.
@interface QDDUITableControl (QDDUITableControlView)
// The table of the view, nil without one.
- (NSTableView*)OwnTable;
// Whether the table is the control's own (not a stale one of an earlier view).
- (BOOL)IsOwnTable:(NSTableView*)tableView;
// The request holds the caption and the width (NSNumber): a new table column appended to the model.
- (void)AddTableColumn:(NSArray*)request;
// Every column widened to the widest of its texts plus the padding; whether any grew.
- (BOOL)WidenColumnsOfTable:(NSTableView*)table;
// The table selects exactly the model's rows and shows the first of them.
- (void)SelectModelRowsInTable:(NSTableView*)table;
// After sorting: the table reloaded and, when the argument (NSNumber) says so, the model's rows
// selected in it.
- (void)ShowSortedRows:(NSNumber*)reselect;
- (void)ClearSortIndicators;
// The scroll view and the table let go of the table and of the control.
- (void)DetachTable;
- (void)SetIndicatorImage:(NSImage*)image ofColumn:(NSTableColumn*)column inTable:(NSTableView*)table;
@end

@implementation QDDUITableControl

- (id)InitWithControlType:(NSString*)type
                   parent:(id)parent
                    align:(uint32_t)align
                        x:(int32_t)x
                        y:(int32_t)y
                    width:(int32_t)width
                   height:(int32_t)height
                  eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
{
    self = [super InitWithControlType:type parent:parent align:align x:x y:y width:width height:height eventIF:eventIF];
    if (self == nil)
        return nil;
    m_bSortable = NO;
    m_bMultiSelectable = NO;
    m_bHasHeaderView = YES;
    m_bActionable = YES;
    m_bEditable = YES;
    m_objTableView = nil;
    return self;
}

- (void)dealloc
{
    [m_objTableView release];
    m_objTableView = nil;
    [super dealloc];
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    const NSRect frame = [self GetFrame];
    const NSSize content = [NSScrollView contentSizeForFrameSize:frame.size hasHorizontalScroller:NO
                                             hasVerticalScroller:NO borderType:NSBezelBorder];
    NSTableView* table = [[[NSTableView alloc] initWithFrame:NSMakeRect(0, 0, content.width, content.height)] autorelease];
    NSScrollView* scroll = [[[NSScrollView alloc] initWithFrame:frame] autorelease];
    if (table == nil || scroll == nil)
        return;
    BOOL bHeader = NO;
    BOOL bMultiple = NO;
    BOOL bEnabled = NO;
    {
        CQDDUIModelLock guard(m_objModelLock);
        bHeader = m_bHasHeaderView;
        bMultiple = m_bMultiSelectable;
        bEnabled = m_bEnabled;
    }
    [scroll setBorderType:NSBezelBorder];
    [scroll setHasVerticalScroller:YES];
    [scroll setHasHorizontalScroller:bHeader];
    [scroll setAutohidesScrollers:bHeader];
    [scroll setDocumentView:table];

    if ([[self GetColumnList] count] == 0)
        [self AddTableColumn:[NSArray arrayWithObjects:@"", [NSNumber numberWithInt:static_cast<int>(content.width)], nil]];
    NSArray* columns = [NSArray arrayWithArray:[self GetColumnList]];
    NSEnumerator* each = [columns objectEnumerator];
    for (NSTableColumn* column = [each nextObject]; column != nil; column = [each nextObject])
    {
        [[column headerCell] setEnabled:bEnabled];
        [table addTableColumn:column];
    }
    if (!bHeader)
    {
        [table setHeaderView:nil];
        [table setCornerView:nil];
    }
    [table setAllowsEmptySelection:YES];
    [table setAllowsColumnReordering:NO];
    // GNUstep selects a column whose header is clicked, which clears the rows' selection; here a
    // header click only sorts.
    [table setAllowsColumnSelection:NO];
    [table sizeLastColumnToFit];
    [table setUsesAlternatingRowBackgroundColors:YES];
    [table setDataSource:self];
    [table setDelegate:self];
    [table setTarget:self];
    [table setDoubleAction:@selector(ActDoubleClick:)];
    [table setEnabled:bEnabled];
    [table sizeToFit];
    [scroll setFrameSize:content];
    [scroll tile];
    [table setAllowsMultipleSelection:bMultiple];
    // GNUstep's sizeToFit would shrink the widened columns back into the visible width: the table
    // grows to its columns instead, and scrolls sideways.
    if ([self WidenColumnsOfTable:table])
    {
        [table tile];
        [scroll tile];
    }
    {
        CQDDUIModelLock guard(m_objModelLock);
        [m_objTableView release];
        m_objTableView = [table retain];
    }
    // GNUstep's table asks for its rows only when it reloads.
    [table reloadData];
    [self KeepBuiltView:scroll];
}

- (void)CleanView
{
    if ([self OwnTable] != nil)
        [self PerformOnMainThread:@selector(DetachTable) withObject:nil];
    [super CleanView];
}

- (void)PrepareVisible
{
    [super PrepareVisible];
    [[self OwnTable] reloadData];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSTableView* table = [self OwnTable];
    if (table == nil)
        return;
    NSIndexSet* selection = [self SelectedRowIndexes];
    NSArray* columns = [table tableColumns];
    for (NSUInteger index = 0; index < [columns count]; ++index)
        [[[columns objectAtIndex:index] headerCell] setEnabled:[self IsEnabledWithRow:0 column:static_cast<int32_t>(index)]];
    [table reloadData];
    // Reloading may have changed the model's selection through the table's.
    [self SelectRowIndexes:selection];
    [self SelectModelRowsInTable:table];
}

- (void)AddColumnWithCaption:(NSString*)caption width:(int32_t)width
{
    NSArray* request = [NSArray arrayWithObjects:caption != nil ? caption : @"", [NSNumber numberWithInt:width], nil];
    [self PerformOnMainThread:@selector(AddTableColumn:) withObject:request];
}

- (void)SortWithColumn:(int32_t)column isAscend:(BOOL)bAscend
{
    [self SortListWithIdentifier:[NSString stringWithFormat:@"%d", column] isAscend:bAscend];
}

- (void)RemoveAll
{
    [super RemoveAll];
    if ([self OwnTable] != nil)
        [self PerformOnMainThread:@selector(ClearSortIndicators) withObject:nil];
}

- (void)SelectItemAtIndex:(int32_t)index
{
    CQDDUIModelLock guard(m_objModelLock);
    if (m_bMultiSelectable)
        [super SelectItemAtIndex:index];
    else
        [self SelectOnlyItemAtIndex:index];
}

@end

@implementation QDDUITableControl (QDDUIPlatformControlTable)

- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView
{
    CQDDUIModelLock guard(m_objModelLock);
    return tableView != nil && tableView == m_objTableView ? static_cast<NSInteger>([m_objRowList count]) : 0;
}

- (id)tableView:(NSTableView*)tableView objectValueForTableColumn:(NSTableColumn*)tableColumn row:(NSInteger)row
{
    if (![self IsOwnTable:tableView])
        return @"";
    const BOOL bEnabled = [self IsEnabledWithRow:static_cast<int32_t>(row) column:0];
    const int32_t column = ColumnIndexOfIdentifier([tableColumn identifier]);
    NSString* text = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (row >= 0 && static_cast<NSUInteger>(row) < [m_objRowList count] && column >= 0)
        {
            NSArray* cells = [m_objRowList objectAtIndex:static_cast<NSUInteger>(row)];
            if (static_cast<NSUInteger>(column) < [cells count])
                text = [[[cells objectAtIndex:static_cast<NSUInteger>(column)] retain] autorelease];
        }
    }
    if (text == nil)
        return @"";
    if (bEnabled)
        return text;
    NSDictionary* disabled = [NSDictionary dictionaryWithObject:[NSColor disabledControlTextColor] forKey:NSForegroundColorAttributeName];
    return [[[NSAttributedString alloc] initWithString:text attributes:disabled] autorelease];
}

- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row
{
    return [self IsOwnTable:tableView] && [self IsEnabledWithRow:static_cast<int32_t>(row) column:0];
}

- (void)tableViewSelectionDidChange:(NSNotification*)notification
{
    NSTableView* table = [notification object];
    if (![self IsOwnTable:table])
        return;
    [self SelectRowIndexes:[table selectedRowIndexes]];
    id<QDDUIControlEventIFProtocol> eventIF = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (m_bActionable)
            eventIF = [[m_objControlEventIF retain] autorelease];
    }
    [eventIF OnDUISelectChangedEvent:self];
}

- (void)tableView:(NSTableView*)tableView didClickTableColumn:(NSTableColumn*)tableColumn
{
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (!m_bSortable)
            return;
    }
    if (![self IsOwnTable:tableView] || [tableColumn identifier] == nil)
        return;
    NSArray* columns = [tableView tableColumns];
    for (NSUInteger index = 0; index < [columns count]; ++index)
    {
        NSTableColumn* other = [columns objectAtIndex:index];
        if (other == tableColumn)
            continue;
        if (![self IsEnabledWithRow:0 column:static_cast<int32_t>(index)])
            return;
        [self SetIndicatorImage:nil ofColumn:other inTable:tableView];
    }
    [tableView setHighlightedTableColumn:tableColumn];
    // The first click sorts ascending, each further one toggles.
    NSCell* header = [tableColumn headerCell];
    const BOOL bAscending = [header tag] != kAscending;
    [self SetIndicatorImage:QDSortIndicatorImage(bAscending) ofColumn:tableColumn inTable:tableView];
    [header setTag:bAscending ? kAscending : kDescending];
    [self SortListWithIdentifier:[tableColumn identifier] isAscend:bAscending];
}

- (void)ActDoubleClick:(id)sender
{
    NSTableView* table = [self OwnTable];
    if (table == nil || [table clickedRow] == -1 || [table numberOfSelectedRows] == 0)
        return;
    id<QDDUIControlEventIFProtocol> eventIF = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (m_bActionable)
            eventIF = [[m_objControlEventIF retain] autorelease];
    }
    [eventIF OnDUIDoubleClickedEvent:self];
}

@end

@implementation QDDUITableControl (QDDUITableControlSorting)

- (void)SortListWithIdentifier:(NSString*)identifier isAscend:(BOOL)bAscend
{
    BOOL bSorted = NO;
    BOOL bReselect = NO;
    id<QDDUIControlEventIFProtocol> eventIF = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (!m_bSortable)
            return;
        if (m_objTableView != nil && [m_objRowList count] >= 2)
        {
            NSArray* selected = [m_objRowList objectsAtIndexes:m_objSelectionSet];
            [m_objRowList sortUsingFunction:bAscend ? ListingValuesAscendingSorter : ListingValuesDescendingSorter
                                    context:identifier];
            bSorted = YES;
            if ([selected count] > 0)
            {
                [self SelectRowIndexes:IndexesOfFirstEqualRows(m_objRowList, selected)];
                bReselect = YES;
            }
        }
        if (m_bActionable)
            eventIF = [[m_objControlEventIF retain] autorelease];
    }
    if (bSorted)
        [self PerformOnMainThread:@selector(ShowSortedRows:) withObject:[NSNumber numberWithBool:bReselect]];
    [eventIF OnDUISortedEvent:self];
}

@end

@implementation QDDUITableControl (QDDUITableControlView)

- (NSTableView*)OwnTable
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objTableView retain] autorelease];
}

- (BOOL)IsOwnTable:(NSTableView*)tableView
{
    CQDDUIModelLock guard(m_objModelLock);
    return tableView != nil && tableView == m_objTableView;
}

- (void)AddTableColumn:(NSArray*)request
{
    NSString* caption = [request objectAtIndex:0];
    const CGFloat width = [[request objectAtIndex:1] intValue];
    CQDDUIModelLock guard(m_objModelLock);
    NSTableColumn* column = [[[NSTableColumn alloc] initWithIdentifier:IdentifierOfColumnIndex([m_objColumnList count])] autorelease];
    QDDUITableHeaderCell* header = [[[QDDUITableHeaderCell alloc] initTextCell:caption] autorelease];
    [header setTag:kNotSorted];
    [column setHeaderCell:header];
    [column sizeToFit];
    const CGFloat fitted = [column width] + kColumnPadding;
    [column setMinWidth:fitted];
    [column setMaxWidth:kColumnMaxWidth];
    [column setWidth:width > fitted ? width : fitted];
    if ([[column dataCell] isKindOfClass:[NSTextFieldCell class]])
        [(NSTextFieldCell*)[column dataCell] setDrawsBackground:NO];
    [column setEditable:NO];
    [m_objColumnList addObject:column];
}

- (BOOL)WidenColumnsOfTable:(NSTableView*)table
{
    NSArray* columns = [table tableColumns];
    NSArray* rows = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        rows = [NSArray arrayWithArray:m_objRowList];
    }
    if ([rows count] == 0 || [columns count] == 0)
        return NO;
    // Each text measured as the title of a scratch column.
    NSTableColumn* scratch = [[[NSTableColumn alloc] initWithIdentifier:@"dummy"] autorelease];
    BOOL bWidened = NO;
    NSEnumerator* each = [rows objectEnumerator];
    for (NSArray* row = [each nextObject]; row != nil; row = [each nextObject])
    {
        const NSUInteger entries = std::min([row count], [columns count]);
        for (NSUInteger k = 0; k < entries; ++k)
        {
            [[scratch headerCell] setStringValue:[row objectAtIndex:k]];
            [scratch sizeToFit];
            const CGFloat width = [scratch width] + kColumnPadding;
            NSTableColumn* column = [columns objectAtIndex:k];
            if (width > [column width])
            {
                [column setWidth:width];
                bWidened = YES;
            }
        }
    }
    return bWidened;
}

- (void)SelectModelRowsInTable:(NSTableView*)table
{
    NSIndexSet* selection = [self SelectedRowIndexes];
    BOOL bMultiple = NO;
    {
        CQDDUIModelLock guard(m_objModelLock);
        bMultiple = m_bMultiSelectable;
    }
    // A table of single selection takes one row.
    if (!bMultiple && [selection count] > 1)
        selection = [NSIndexSet indexSetWithIndex:[selection firstIndex]];
    [table selectRowIndexes:selection byExtendingSelection:NO];
    if ([selection count] > 0)
        [table scrollRowToVisible:static_cast<NSInteger>([selection firstIndex])];
}

- (void)ShowSortedRows:(NSNumber*)reselect
{
    NSTableView* table = [self OwnTable];
    [table reloadData];
    if (table != nil && [reselect boolValue])
        [self SelectModelRowsInTable:table];
}

- (void)ClearSortIndicators
{
    NSTableView* table = [self OwnTable];
    NSEnumerator* each = [[table tableColumns] objectEnumerator];
    for (NSTableColumn* column = [each nextObject]; column != nil; column = [each nextObject])
    {
        [self SetIndicatorImage:nil ofColumn:column inTable:table];
        [[column headerCell] setTag:kNotSorted];
    }
}

- (void)DetachTable
{
    NSTableView* table = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        table = [m_objTableView autorelease];
        m_objTableView = nil;
    }
    // First: GNUstep raises when a table of rows without columns lets go of its data source.
    [table setDelegate:nil];
    [table setDataSource:nil];
    [table setTarget:nil];
    // The columns are the model's: a table built later takes them.
    NSArray* columns = [NSArray arrayWithArray:[table tableColumns]];
    NSEnumerator* each = [columns objectEnumerator];
    for (NSTableColumn* column = [each nextObject]; column != nil; column = [each nextObject])
        [table removeTableColumn:column];
    NSScrollView* scroll = [table enclosingScrollView];
    if ([scroll documentView] == table)
        [scroll setDocumentView:nil];
}

- (void)SetIndicatorImage:(NSImage*)image ofColumn:(NSTableColumn*)column inTable:(NSTableView*)table
{
    QDDUITableHeaderCell* header = HeaderCellOfColumn(column);
    if (header == nil || [header GetIndicatorImage] == image)
        return;
    [header SetIndicatorImage:image];
    [[table headerView] setNeedsDisplay:YES];
}

@end
