// QDDUICA - controls bundle
// QDDUICheckBox: check boxes.
#import "QDDUICheckBox.h"

#include "QDDUIModelLock.h"

@implementation QDDUICheckBox

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"CheckBox"];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bActionable = YES;
    m_bFocusable = NO;
}

- (void)BuildView
{
    [super BuildView];
    NSButton* button = [self BuildButtonOfType:NSSwitchButton action:@selector(ActCheckBox:)];
    if (button == nil)
        return;
    [button setState:[self GetStateWithRow:0 column:0]];
    [self KeepBuiltView:button];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if ([view isKindOfClass:[NSButton class]])
        [(NSButton*)view setState:[self GetStateWithRow:0 column:0]];
}

@end

@implementation QDDUICheckBox (QDDUICheckBoxAction)

- (void)ActCheckBox:(id)sender
{
    if (![self IsOwnView:sender])
        return;
    [[sender window] makeFirstResponder:nil];
    [self SetState:static_cast<int32_t>([sender state]) row:0 column:0];
}

@end
