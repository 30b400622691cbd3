// QDDUICA - controls bundle
// QDDUIListControl: the list model of the drop-downs and tables.
#import "QDDUIListControl.h"

#include "QDDUIModelLock.h"

// QDDUIListControlCells: rows and cells, under the model lock held by the caller.
@interface QDDUIListControl (QDDUIListControlCells)
// A new row for the text: one entry per column, at least one; the text first, empty strings after.
- (NSMutableArray*)NewRowWithString:(NSString*)string;
// Whether the value at the row and column is a cell rather than the control's text value.
- (BOOL)AddressesCellAtColumn:(int32_t)column;
// The row's entries when the row and column name an existing cell, else nil.
- (NSMutableArray*)RowOfCellAtRow:(int32_t)row column:(int32_t)column;
@end

@implementation QDDUIListControl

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
    m_objColumnList = [[NSMutableArray alloc] init];
    m_objRowList = [[NSMutableArray alloc] init];
    m_objSelectionSet = [[NSMutableIndexSet alloc] init];
    m_bEditable = NO;
    return self;
}

- (void)dealloc
{
    [m_objColumnList release];
    m_objColumnList = nil;
    [m_objRowList release];
    m_objRowList = nil;
    [m_objSelectionSet release];
    m_objSelectionSet = nil;
    [super dealloc];
}

- (NSMutableArray*)GetColumnList
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objColumnList retain] autorelease];
}

- (NSMutableArray*)GetRowList
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objRowList retain] autorelease];
}

- (void)AddColumnWithCaption:(NSString*)caption width:(int32_t)width
{
    NSString* text = caption != nil ? [[caption copy] autorelease] : @"";
    CQDDUIModelLock guard(m_objModelLock);
    [m_objColumnList addObject:text];
}

- (void)InsertString:(NSString*)string atIndex:(int32_t)index
{
    CQDDUIModelLock guard(m_objModelLock);
    NSMutableArray* row = [self NewRowWithString:string];
    if (index >= 0 && static_cast<NSUInteger>(index) <= [m_objRowList count])
        [m_objRowList insertObject:row atIndex:static_cast<NSUInteger>(index)];
    else
        [m_objRowList addObject:row];
    [m_objSelectionSet removeAllIndexes];
}

- (void)AddItemString:(NSString*)string
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objRowList addObject:[self NewRowWithString:string]];
    [m_objSelectionSet removeAllIndexes];
}

- (void)RemoveAt:(int32_t)index
{
    CQDDUIModelLock guard(m_objModelLock);
    if (index < 0 || static_cast<NSUInteger>(index) >= [m_objRowList count])
        return;
    const NSUInteger removed = static_cast<NSUInteger>(index);
    [m_objRowList removeObjectAtIndex:removed];
    // The rows below move up by one, and their selection with them.
    [m_objSelectionSet removeIndex:removed];
    [m_objSelectionSet shiftIndexesStartingAtIndex:removed + 1 by:-1];
}

- (void)RemoveAll
{
    [self RemoveAllRows];
}

- (void)ClearEnumListWithRow:(int32_t)row column:(int32_t)column
{
    [self RemoveAllRows];
}

- (int32_t)GetCount
{
    CQDDUIModelLock guard(m_objModelLock);
    return static_cast<int32_t>([m_objRowList count]);
}

- (void)SelectItemAtIndex:(int32_t)index
{
    CQDDUIModelLock guard(m_objModelLock);
    if (index >= 0 && static_cast<NSUInteger>(index) < [m_objRowList count])
        [m_objSelectionSet addIndex:static_cast<NSUInteger>(index)];
    else
        [m_objSelectionSet removeAllIndexes];
}

- (void)UpSelected
{
    CQDDUIModelLock guard(m_objModelLock);
    if ([m_objSelectionSet count] == 0)
        return;
    // The first selected row moves up; the first row wraps around to the end.
    const NSUInteger first = [m_objSelectionSet firstIndex];
    const NSUInteger target = first == 0 ? [m_objRowList count] - 1 : first - 1;
    [m_objRowList exchangeObjectAtIndex:first withObjectAtIndex:target];
    [m_objSelectionSet removeAllIndexes];
    [m_objSelectionSet addIndex:target];
}

- (void)DownSelected
{
    CQDDUIModelLock guard(m_objModelLock);
    if ([m_objSelectionSet count] == 0)
        return;
    // The last selected row moves down; the last row wraps around to the start.
    const NSUInteger last = [m_objSelectionSet lastIndex];
    const NSUInteger target = last + 1 >= [m_objRowList count] ? 0 : last + 1;
    [m_objRowList exchangeObjectAtIndex:last withObjectAtIndex:target];
    [m_objSelectionSet removeAllIndexes];
    [m_objSelectionSet addIndex:target];
}

- (void)ClearSelected
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objSelectionSet removeAllIndexes];
}

- (int32_t)GetSelectedIndex:(int32_t)n
{
    CQDDUIModelLock guard(m_objModelLock);
    if (n < 0 || static_cast<NSUInteger>(n) >= [m_objSelectionSet count])
        return -1;
    NSUInteger index = [m_objSelectionSet firstIndex];
    for (int32_t skipped = 0; skipped < n; ++skipped)
        index = [m_objSelectionSet indexGreaterThanIndex:index];
    return static_cast<int32_t>(index);
}

- (int32_t)GetSelectedCount
{
    CQDDUIModelLock guard(m_objModelLock);
    return static_cast<int32_t>([m_objSelectionSet count]);
}

- (void)SetValueString:(NSString*)value row:(int32_t)row column:(int32_t)column
{
    // A cell that does not exist takes no value, so nothing changed and nothing is reported.
    {
        CQDDUIModelLock guard(m_objModelLock);
        if ([self AddressesCellAtColumn:column] && [self RowOfCellAtRow:row column:column] == nil)
            return;
    }
    [super SetValueString:value row:row column:column];
}

@end

@implementation QDDUIListControl (QDDUIListControlSelection)

- (NSMutableArray*)MakeRowContentsWithColumn:(int32_t)column
{
    NSMutableArray* contents = [NSMutableArray array];
    if (column < 0)
        return contents;
    CQDDUIModelLock guard(m_objModelLock);
    NSEnumerator* rows = [m_objRowList objectEnumerator];
    for (NSArray* row = [rows nextObject]; row != nil; row = [rows nextObject])
    {
        if (static_cast<NSUInteger>(column) < [row count])
            [contents addObject:[row objectAtIndex:static_cast<NSUInteger>(column)]];
    }
    return contents;
}

- (void)SelectRowIndexes:(NSIndexSet*)indexes
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objSelectionSet removeAllIndexes];
    const NSUInteger count = [m_objRowList count];
    if (indexes != nil && count > 0)
        [m_objSelectionSet addIndexes:indexes];
    // A table that has not yet reloaded may name rows that are gone.
    if ([m_objSelectionSet count] > 0 && [m_objSelectionSet lastIndex] >= count)
        [m_objSelectionSet removeIndexesInRange:NSMakeRange(count, [m_objSelectionSet lastIndex] - count + 1)];
}

- (void)SelectOnlyItemAtIndex:(int32_t)index
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objSelectionSet removeAllIndexes];
    if (index >= 0 && static_cast<NSUInteger>(index) < [m_objRowList count])
        [m_objSelectionSet addIndex:static_cast<NSUInteger>(index)];
}

- (NSIndexSet*)SelectedRowIndexes
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objSelectionSet copy] autorelease];
}

- (void)RemoveAllRows
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objRowList removeAllObjects];
    [m_objSelectionSet removeAllIndexes];
}

@end

@implementation QDDUIListControl (QDDUIPlatformControlSetting)

- (void)SetValue:(NSString*)value row:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    if (![self AddressesCellAtColumn:column])
    {
        [super SetValue:value row:row column:column];
        return;
    }
    NSMutableArray* cells = [self RowOfCellAtRow:row column:column];
    if (cells == nil)
        return;
    NSString* text = value != nil ? [[value copy] autorelease] : @"";
    [cells replaceObjectAtIndex:static_cast<NSUInteger>(column) withObject:text];
}

- (NSString*)GetValueWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    if (![self AddressesCellAtColumn:column])
        return [super GetValueWithRow:row column:column];
    NSMutableArray* cells = [self RowOfCellAtRow:row column:column];
    if (cells == nil)
        return @"";
    return [[[cells objectAtIndex:static_cast<NSUInteger>(column)] retain] autorelease];
}

@end

@implementation QDDUIListControl (QDDUIListControlCells)

- (NSMutableArray*)NewRowWithString:(NSString*)string
{
    const NSUInteger entries = [m_objColumnList count] > 0 ? [m_objColumnList count] : 1;
    NSMutableArray* row = [NSMutableArray arrayWithCapacity:entries];
    [row addObject:string != nil ? [[string copy] autorelease] : @""];
    while ([row count] < entries)
        [row addObject:@""];
    return row;
}

- (BOOL)AddressesCellAtColumn:(int32_t)column
{
    return m_bEditable || column > 0;
}

- (NSMutableArray*)RowOfCellAtRow:(int32_t)row column:(int32_t)column
{
    if (row < 0 || column < 0 || static_cast<NSUInteger>(row) >= [m_objRowList count])
        return nil;
    NSMutableArray* cells = [m_objRowList objectAtIndex:static_cast<NSUInteger>(row)];
    return static_cast<NSUInteger>(column) < [cells count] ? cells : nil;
}

@end
