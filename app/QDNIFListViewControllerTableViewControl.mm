// QDApp - window side
// QDNIFListViewControllerTableViewControl: the device table's data source and delegate, its sorting,
// column order and widths.
#import "QDNIFListViewController.h"

#import "QDConfigNIFList.h"
#import "QDNIFListHeaderCell.h"
#import "QDNotificationNames.h"
#import "QDSortIndicator.h"

namespace
{

// A fixed column is undone this long after it was moved.
constexpr NSTimeInterval kFixedColumnUndoDelay = 0.05;
// A column is this much wider than its caption, and never wider than the maximum.
constexpr CGFloat kColumnCaptionPadding = 16;
constexpr CGFloat kColumnMaxWidth = 500;

QDNIFListHeaderCell* HeaderCellOfColumn(NSTableColumn* column)
{
    id cell = [column headerCell];
    return [cell isKindOfClass:[QDNIFListHeaderCell class]] ? cell : nil;
}

// The sort state of a column: its header cell's tag (-1 without one of ours).
NSInteger SortTagOfColumn(NSTableColumn* column)
{
    QDNIFListHeaderCell* header = HeaderCellOfColumn(column);
    return header != nil ? [header tag] : -1;
}

void SetSortIndicator(NSTableColumn* column, NSImage* image)
{
    [HeaderCellOfColumn(column) SetIndicatorImage:image];
}

// The old and the new position of a column move's notification.
struct SColumnMove
{
    NSInteger nFrom;
    NSInteger nTo;
};

SColumnMove ColumnMoveOf(NSDictionary* info)
{
    return {[[info objectForKey:@"NSOldColumn"] integerValue], [[info objectForKey:@"NSNewColumn"] integerValue]};
}

} // namespace

@interface QDNIFListViewController (QDNIFListViewControllerTableViewControlPrivate)
// The model's column at the table position (position 1 is the model's column 0) is fixed;
// positions outside the model's list are not.
- (BOOL)IsFixedColumnAtPosition:(NSInteger)position;
// The model's column dictionary of the data name, or nil.
- (NSMutableDictionary*)ModelColumnWithName:(NSString*)name;
@end

@implementation QDNIFListViewController (QDNIFListViewControllerTableViewControl)

- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView
{
    return m_objNIFList != nil ? [m_objNIFList Total] : 0;
}

- (id)tableView:(NSTableView*)tableView objectValueForTableColumn:(NSTableColumn*)tableColumn row:(NSInteger)row
{
    if (row < 0 || row >= [m_objNIFList Total])
        return nil;
    NSArray* contents = [m_objNIFList GetContents];
    if (row >= static_cast<NSInteger>([contents count]))
        return nil;
    return [[contents objectAtIndex:row] objectForKey:[tableColumn identifier]];
}

- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row
{
    return [self IsEnabled];
}

- (void)tableView:(NSTableView*)tableView didClickTableColumn:(NSTableColumn*)tableColumn
{
    NSString* identifier = [tableColumn identifier];
    if (identifier == nil || [identifier isEqual:NIFStateIcon])
        return;
    NSEnumerator* walk = [[tableView tableColumns] objectEnumerator];
    for (NSTableColumn* other = [walk nextObject]; other != nil; other = [walk nextObject])
    {
        if (other != tableColumn)
            SetSortIndicator(other, nil);
    }
    [tableView setHighlightedTableColumn:tableColumn];
    QDNIFListHeaderCell* header = HeaderCellOfColumn(tableColumn);
    const bool bAscending = SortTagOfColumn(tableColumn) != 1;
    SetSortIndicator(tableColumn, QDSortIndicatorImage(bAscending));
    [header setTag:bAscending ? 1 : 0];
    [[tableView headerView] setNeedsDisplay:YES];

    if ([m_objNIFList Total] > 1)
        [m_objNIFList SortNIFListWithIdentifier:identifier isAscend:bAscending];
    const int selection = [m_objNIFList GetSelectionIndex];
    const NSInteger row = [m_objNIFList HasSelection] ? selection : -1;
    if (row != [tableView selectedRow])
    {
        if (row < 0)
            [tableView deselectAll:nil];
        else
        {
            [tableView selectRowIndexes:[NSIndexSet indexSetWithIndex:row] byExtendingSelection:NO];
            [tableView scrollRowToVisible:row];
        }
    }
}

- (BOOL)tableView:(NSTableView*)tableView shouldReorderColumn:(NSInteger)columnIndex toColumn:(NSInteger)newColumnIndex
{
    if (!m_bColumnOrderCheckFlag || columnIndex == 0 || newColumnIndex == 0)
        return NO;
    return ![self IsFixedColumnAtPosition:columnIndex] && ![self IsFixedColumnAtPosition:newColumnIndex];
}

- (void)tableViewColumnDidMove:(NSNotification*)notification
{
    if (!m_bColumnOrderCheckFlag)
        return;
    NSDictionary* info = [notification userInfo];
    const SColumnMove move = ColumnMoveOf(info);
    // GNUstep never asks tableView:shouldReorderColumn:toColumn:, so a refused move is undone here.
    if (move.nFrom == 0 || move.nTo == 0 || [self IsFixedColumnAtPosition:move.nFrom] || [self IsFixedColumnAtPosition:move.nTo])
        [NSTimer scheduledTimerWithTimeInterval:kFixedColumnUndoDelay target:self
                                       selector:@selector(FixedColumnDidMoveForTimer:) userInfo:info repeats:NO];
    else
        [self AcceptColumnSettings];
}

- (void)FixedColumnDidMoveForTimer:(NSTimer*)timer
{
    if (!m_bColumnOrderCheckFlag)
        return;
    const SColumnMove move = ColumnMoveOf([timer userInfo]);
    const NSInteger count = [m_ibTableView numberOfColumns];
    m_bColumnOrderCheckFlag = false;
    if (move.nFrom >= 0 && move.nFrom < count && move.nTo >= 0 && move.nTo < count)
        [m_ibTableView moveColumn:move.nTo toColumn:move.nFrom];
    m_bColumnOrderCheckFlag = true;
    [self AcceptColumnSettings];
}

- (void)tableViewColumnDidResize:(NSNotification*)notification
{
    if (!m_bColumnRefreshSettingNow)
        [self AcceptColumnSettings];
}

- (void)tableViewSelectionDidChange:(NSNotification*)notification
{
    [self SelectionChangedWithTargetIndex:static_cast<int>([m_ibTableView selectedRow])];
}

- (void)ClearColumnSortIndicator
{
    if ([m_ibTableView highlightedTableColumn] != nil)
        [m_ibTableView setHighlightedTableColumn:nil];
    NSEnumerator* walk = [[m_ibTableView tableColumns] objectEnumerator];
    for (NSTableColumn* column = [walk nextObject]; column != nil; column = [walk nextObject])
    {
        SetSortIndicator(column, nil);
        [HeaderCellOfColumn(column) setTag:-1];
    }
    [[m_ibTableView headerView] setNeedsDisplay:YES];
}

- (void)AcceptColumnSettings
{
    NSArray* tableColumns = [m_ibTableView tableColumns];
    NSMutableArray* columns = [NSMutableArray array];
    const NSUInteger count = [tableColumns count];
    for (NSUInteger i = 1; i < count; ++i)
    {
        NSTableColumn* column = [tableColumns objectAtIndex:i];
        NSMutableDictionary* entry = [self ModelColumnWithName:[column identifier]];
        if (entry == nil)
            continue;
        [entry setObject:[NSNumber numberWithInt:static_cast<int>([column width])] forKey:Width];
        const NSInteger tag = SortTagOfColumn(column);
        if (tag == 1)
            [entry setObject:[NSNumber numberWithInt:-1] forKey:SortTag];
        else if (tag == 0)
            [entry setObject:[NSNumber numberWithInt:1] forKey:SortTag];
        else
            [entry removeObjectForKey:SortTag];
        [columns addObject:entry];
    }
    // A table that does not show the model's columns (not built yet, or being rebuilt) would store
    // fewer columns than the user has: the stored list is kept then.
    if ([columns count] != [[m_objNIFList GetColumnList] count])
        return;
    [m_objNIFList ResetColumnSettings:columns];
}

- (void)RefreshColumns
{
    m_bColumnRefreshSettingNow = true;
    NSArray* modelColumns = [[[m_objNIFList GetColumnList] copy] autorelease];
    const NSUInteger count = [modelColumns count];
    for (NSUInteger i = 0; i < count; ++i)
    {
        NSDictionary* entry = [modelColumns objectAtIndex:i];
        NSArray* tableColumns = [m_ibTableView tableColumns];
        NSTableColumn* column = i + 1 < [tableColumns count] ? [tableColumns objectAtIndex:i + 1] : nil;
        if (column == nil)
        {
            column = [[[NSTableColumn alloc] initWithIdentifier:@"dummy"] autorelease];
            [column setEditable:NO];
            QDNIFListHeaderCell* header = [[[QDNIFListHeaderCell alloc] initTextCell:@""] autorelease];
            [header setTag:-1];
            [column setHeaderCell:header];
            [m_ibTableView addTableColumn:column];
        }
        NSString* identifier = [entry objectForKey:PropertyName];
        if (identifier != nil && ![identifier isEqual:[column identifier]])
            [column setIdentifier:identifier];
        NSString* caption = [entry objectForKey:Caption];
        [[column headerCell] setStringValue:caption != nil ? caption : @""];
        [column sizeToFit];
        const CGFloat minWidth = [column width] + kColumnCaptionPadding;
        [column setMinWidth:minWidth];
        [column setMaxWidth:kColumnMaxWidth];
        [column setWidth:minWidth];
        const CGFloat width = [[entry objectForKey:Width] doubleValue];
        if (width > minWidth)
            [column setWidth:width];
    }
    while (static_cast<NSUInteger>([m_ibTableView numberOfColumns]) > count + 1)
        [m_ibTableView removeTableColumn:[[m_ibTableView tableColumns] lastObject]];
    [m_ibTableScrollView tile];
    m_bColumnRefreshSettingNow = false;
    [self RefreshList];
}

@end

@implementation QDNIFListViewController (QDNIFListViewControllerTableViewControlPrivate)

- (BOOL)IsFixedColumnAtPosition:(NSInteger)position
{
    NSArray* columns = [m_objNIFList GetColumnList];
    if (position < 1 || position > static_cast<NSInteger>([columns count]))
        return NO;
    return [[[columns objectAtIndex:position - 1] objectForKey:FixedFlag] boolValue];
}

- (NSMutableDictionary*)ModelColumnWithName:(NSString*)name
{
    if (name == nil)
        return nil;
    NSEnumerator* walk = [[m_objNIFList GetColumnList] objectEnumerator];
    for (NSMutableDictionary* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
    {
        if ([name isEqual:[entry objectForKey:PropertyName]])
            return entry;
    }
    return nil;
}

@end
