// QDDUICA - controls bundle
// QDDUIDropDown: editable drop-down lists.
#import "QDDUIDropDown.h"

#include "QDDUIModelLock.h"

@implementation QDDUIDropDown

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"DropDown"];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bFocusable = YES;
    m_bActionable = YES;
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    NSComboBox* box = [[[NSComboBox alloc] initWithFrame:[self GetFrame]] autorelease];
    if (box == nil)
        return;
    NSArray* items = [self MakeRowContentsWithColumn:0];
    if ([items count] > 0)
        [box addItemsWithObjectValues:items];
    [box setUsesDataSource:NO];
    [box setEnabled:[self IsEnabledWithRow:0 column:0]];
    [box setTarget:self];
    [box setAction:@selector(ActComboBox:)];
    [[box cell] setSendsActionOnEndEditing:YES];
    NSString* text = [self StoredValue];
    if (text != nil)
        [box setStringValue:text];
    [self KeepBuiltView:box];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[NSComboBox class]])
        return;
    NSComboBox* box = (NSComboBox*)view;
    [box removeAllItems];
    NSArray* items = [self MakeRowContentsWithColumn:0];
    if ([items count] > 0)
        [box addItemsWithObjectValues:items];
    // The selected row's item is shown, and its text becomes the value without a report.
    const int32_t selected = [self GetSelectedIndex:0];
    if (selected < 0 || selected >= [box numberOfItems])
        return;
    [box selectItemAtIndex:selected];
    NSString* item = [box itemObjectValueAtIndex:selected];
    if (![item isEqual:[self GetValueWithRow:0 column:0]])
        [self SetValue:item row:0 column:0];
    // GNUstep's selection leaves the box's text as it was: the box shows the item, unless the user is
    // typing into it.
    if ([box currentEditor] == nil)
        [box setStringValue:item];
}

- (void)SelectItemAtIndex:(int32_t)index
{
    [self SelectOnlyItemAtIndex:index];
}

@end

@implementation QDDUIDropDown (QDDUIDropDownAction)

- (void)ActComboBox:(id)sender
{
    if (![self IsOwnView:sender])
        return;
    NSComboBox* box = (NSComboBox*)sender;
    [self SetValueString:[box stringValue] row:0 column:0];
    [self SelectItemAtIndex:static_cast<int32_t>([box indexOfSelectedItem])];
}

@end
