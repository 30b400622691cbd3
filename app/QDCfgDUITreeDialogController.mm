// QDApp - window side
// QDCfgDUITreeDialogController: the window controller of a settings window with an outline of panes.
#import "QDCfgDUITreeDialogController.h"

#import "QDNotificationNames.h"
#import "QDNotificationTask.h"

namespace
{
// The outline's only column.
NSString* const kPaneNameColumn = @"PaneName";
// What each level of the outline indents its captions by, in points.
constexpr CGFloat kLevelIndent = 36;
// A new selection asks for its pane this much later.
constexpr NSTimeInterval kSelectionDelay = 0.05;

NSArray* ChildrenOf(id item)
{
    return [item isKindOfClass:[NSDictionary class]] ? [(NSDictionary*)item objectForKey:DUIPaneGroup] : nil;
}

BOOL IsGroupEntry(id item)
{
    return [[(NSDictionary*)item objectForKey:DUIGroupFlag] boolValue];
}
} // namespace

@implementation QDCfgDUITreeDialogController

- (void)awakeFromNib
{
    [super awakeFromNib];
    [m_ibOutlineView setDelegate:self];
}

- (void)dealloc
{
    [m_ibOutlineView setDelegate:nil];
    [m_ibOutlineView setDataSource:nil];
    [m_objRootPaneGroup release];
    // The outlets, retained as a nib's are.
    [m_ibContentBox release];
    [m_ibScrollView release];
    [m_ibOutlineView release];
    [super dealloc];
}

- (void)BuildWithRootPaneGroup:(NSArray*)rootPaneGroup controlMap:(QDDUIControlMap*)controlMap
{
    [super BuildWithRootPaneGroup:rootPaneGroup controlMap:controlMap];
    [rootPaneGroup retain];
    [m_objRootPaneGroup release];
    m_objRootPaneGroup = rootPaneGroup;
    m_objSelectionProperty = nil;
    [m_ibOutlineView reloadData];
    NSEnumerator* entries = [m_objRootPaneGroup objectEnumerator];
    for (NSDictionary* entry = [entries nextObject]; entry != nil; entry = [entries nextObject])
        [m_ibOutlineView expandItem:entry expandChildren:YES];
    entries = [m_objRootPaneGroup objectEnumerator];
    for (NSDictionary* entry = [entries nextObject]; entry != nil; entry = [entries nextObject])
        [self AdjustColumnSizeWithPaneGroupProperty:entry level:1];
    [m_ibOutlineView sizeToFit];
    [m_ibScrollView tile];
    m_bActionable = YES;
    if ([m_objRootPaneGroup count] == 0)
        return;
    NSDictionary* leaf = [self FindFirstChildWithPaneGroupProperty:[m_objRootPaneGroup objectAtIndex:0]];
    const NSInteger row = [m_ibOutlineView rowForItem:leaf];
    if (row < 0)
        return;
    [m_ibOutlineView selectRowIndexes:[NSIndexSet indexSetWithIndex:static_cast<NSUInteger>(row)] byExtendingSelection:NO];
    [m_ibOutlineView scrollRowToVisible:row];
}

- (NSInteger)outlineView:(NSOutlineView*)outlineView numberOfChildrenOfItem:(id)item
{
    return static_cast<NSInteger>(item == nil ? [m_objRootPaneGroup count] : [ChildrenOf(item) count]);
}

- (id)outlineView:(NSOutlineView*)outlineView child:(NSInteger)index ofItem:(id)item
{
    NSArray* children = item == nil ? m_objRootPaneGroup : ChildrenOf(item);
    if (index < 0 || static_cast<NSUInteger>(index) >= [children count])
        return nil;
    return [children objectAtIndex:static_cast<NSUInteger>(index)];
}

- (BOOL)outlineView:(NSOutlineView*)outlineView isItemExpandable:(id)item
{
    return [ChildrenOf(item) count] > 0;
}

- (id)outlineView:(NSOutlineView*)outlineView objectValueForTableColumn:(NSTableColumn*)tableColumn byItem:(id)item
{
    NSString* caption = [item isKindOfClass:[NSDictionary class]] ? [(NSDictionary*)item objectForKey:DUICaption] : nil;
    return caption != nil ? caption : @"";
}

- (BOOL)outlineView:(NSOutlineView*)outlineView shouldSelectItem:(id)item
{
    return item == nil || !IsGroupEntry(item);
}

- (BOOL)selectionShouldChangeInOutlineView:(NSOutlineView*)outlineView
{
    const NSInteger row = [m_ibOutlineView selectedRow];
    if (row < 0)
        return YES;
    id item = [m_ibOutlineView itemAtRow:row];
    return item == nil || !IsGroupEntry(item);
}

- (BOOL)selectionShouldChangeInTableView:(NSTableView*)tableView
{
    return [self selectionShouldChangeInOutlineView:m_ibOutlineView];
}

- (BOOL)outlineView:(NSOutlineView*)outlineView shouldCollapseItem:(id)item
{
    return m_objSelectionProperty != nil && ![self HasChild:m_objSelectionProperty parent:item];
}

- (void)outlineViewSelectionDidChange:(NSNotification*)notification
{
    [NSTimer scheduledTimerWithTimeInterval:kSelectionDelay target:self
                                   selector:@selector(PaneSelectionChangedForTimer:) userInfo:nil repeats:NO];
}

- (void)PaneSelectionChangedForTimer:(NSTimer*)timer
{
    const NSInteger row = [m_ibOutlineView selectedRow];
    NSDictionary* item = row != -1 ? [m_ibOutlineView itemAtRow:row] : nil;
    NSNumber* groupFlag = [item objectForKey:DUIGroupFlag];
    if (item != nil && groupFlag != nil && ![groupFlag boolValue] && m_bActionable
        && [item objectForKey:DUIPlatformControl] != nil)
        [m_objNotificationTask PostRequestName:QDSwitchPaneRequestNotification object:self userInfo:item];
    m_bActionable = YES;
}

- (BOOL)HasChild:(NSDictionary*)child parent:(NSDictionary*)parent
{
    if (child == nil || parent == nil)
        return NO;
    NSArray* children = ChildrenOf(parent);
    if ([children count] == 0)
        return child == parent;
    NSEnumerator* walk = [children objectEnumerator];
    for (NSDictionary* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
    {
        if ([self HasChild:child parent:entry])
            return YES;
    }
    return NO;
}

- (NSDictionary*)FindFirstChildWithPaneGroupProperty:(NSDictionary*)property
{
    NSDictionary* entry = property;
    while ([ChildrenOf(entry) count] > 0)
        entry = [ChildrenOf(entry) objectAtIndex:0];
    return entry;
}

- (void)AdjustColumnSizeWithPaneGroupProperty:(NSDictionary*)property level:(int)level
{
    if (property == nil)
        return;
    NSEnumerator* walk = [ChildrenOf(property) objectEnumerator];
    for (NSDictionary* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
        [self AdjustColumnSizeWithPaneGroupProperty:entry level:level + 1];
    NSTableColumn* measure = [[[NSTableColumn alloc] initWithIdentifier:@"dummy"] autorelease];
    NSString* caption = [property objectForKey:DUICaption];
    [[measure headerCell] setStringValue:caption != nil ? caption : @""];
    [measure sizeToFit];
    const CGFloat needed = [measure width] + level * kLevelIndent;
    NSTableColumn* column = [m_ibOutlineView tableColumnWithIdentifier:kPaneNameColumn];
    if (column != nil && needed > [column width])
    {
        [column setWidth:needed];
        [column setMinWidth:[column width]];
    }
}

- (void)SwitchPaneCompletedWithInfo:(NSDictionary*)info
{
    [super SwitchPaneCompletedWithInfo:info];
    if (info == nil)
        return;
    NSInteger target = m_objSelectionProperty != nil ? [m_ibOutlineView rowForItem:m_objSelectionProperty] : -1;
    const NSInteger selected = [m_ibOutlineView selectedRow];
    if ([[info objectForKey:Result] boolValue])
    {
        target = selected;
        if (selected < 0)
        {
            m_objSelectionProperty = nil;
            return;
        }
        m_objSelectionProperty = [m_ibOutlineView itemAtRow:selected];
    }
    if (target < 0 || target == selected)
        return;
    // The selection moved away from the pane still shown: back to it, and that change asks nothing.
    m_bActionable = NO;
    [m_ibOutlineView selectRowIndexes:[NSIndexSet indexSetWithIndex:static_cast<NSUInteger>(target)] byExtendingSelection:NO];
    [m_ibOutlineView scrollRowToVisible:target];
}

- (void)CleanupWhenClosed
{
    [super CleanupWhenClosed];
    [m_ibOutlineView setDelegate:nil];
    [m_ibOutlineView setDataSource:nil];
}

- (NSOutlineView*)GetOutlineView
{
    return m_ibOutlineView;
}

- (NSDictionary*)GetSelectionProperty
{
    return m_objSelectionProperty;
}

@end
