// QDDUICA - controls bundle
// QDDUIDropDownList: drop-down lists that only offer their items.
#import "QDDUIDropDownList.h"

#include "QDDUIModelLock.h"

// QDDUIDropDownListItems: the button's items from the model.
@interface QDDUIDropDownList (QDDUIDropDownListItems)
// The rows' items, tagged with their rows, into the empty button, and the selected row's item
// selected.
- (void)AddItemsToButton:(NSPopUpButton*)button;
@end

@implementation QDDUIDropDownList

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"DropDownList"];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bEditable = YES;
    m_bActionable = YES;
    m_bFocusable = NO;
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    NSPopUpButton* button = [[[NSPopUpButton alloc] initWithFrame:[self GetFrame] pullsDown:NO] autorelease];
    if (button == nil)
        return;
    [self AddItemsToButton:button];
    [button setEnabled:[self IsEnabledWithRow:0 column:0]];
    [button setTarget:self];
    [button setAction:@selector(ActPopUpButton:)];
    [self KeepBuiltView:button];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[NSPopUpButton class]])
        return;
    NSPopUpButton* button = (NSPopUpButton*)view;
    [button removeAllItems];
    [self AddItemsToButton:button];
}

- (void)SelectItemAtIndex:(int32_t)index
{
    [self SelectOnlyItemAtIndex:index];
}

@end

@implementation QDDUIDropDownList (QDDUIDropDownListAction)

- (void)ActPopUpButton:(id)sender
{
    if (![self IsOwnView:sender])
        return;
    [self SelectOnlyItemAtIndex:static_cast<int32_t>([[sender selectedItem] tag])];
    [[self EventIFToReportChange:YES] OnDUISelectChangedEvent:self];
}

@end

@implementation QDDUIDropDownList (QDDUIDropDownListItems)

- (void)AddItemsToButton:(NSPopUpButton*)button
{
    NSArray* titles = [self MakeRowContentsWithColumn:0];
    if ([titles count] == 0)
        return;
    // Through the menu: the button's own way of adding items drops an item whose title it already
    // has, and the items would no longer stand for their rows.
    NSMenu* menu = [button menu];
    for (NSUInteger row = 0; row < [titles count]; ++row)
        [[menu addItemWithTitle:[titles objectAtIndex:row] action:NULL keyEquivalent:@""] setTag:static_cast<NSInteger>(row)];
    const int32_t selected = [self GetSelectedIndex:0];
    if (selected >= 0 && selected < [button numberOfItems])
        [button selectItemAtIndex:selected];
}

@end
