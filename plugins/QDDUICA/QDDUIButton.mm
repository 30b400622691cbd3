// QDDUICA - controls bundle
// QDDUIButton: push buttons.
#import "QDDUIButton.h"

#include "QDDUIModelLock.h"

namespace
{

NSString* const kDefaultButton = @"DefaultButton";
NSString* const kCancelButton = @"CancelButton";

// The key codes of the default and the cancel button's key equivalents.
constexpr unichar kReturnKey = 13;
constexpr unichar kEscapeKey = 27;

} // namespace

@implementation QDDUIButton

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:kDefaultButton, kCancelButton, @"Button", nil];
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
    NSButton* button = [self BuildButtonOfType:NSMomentaryPushInButton action:@selector(ActButton:)];
    if (button == nil)
        return;
    [button setBezelStyle:NSRoundedBezelStyle];
    [[button cell] setLineBreakMode:NSLineBreakByTruncatingMiddle];
    NSString* type = [self GetControlType];
    if ([type isEqualToString:kDefaultButton])
        [button setKeyEquivalent:[NSString stringWithCharacters:&kReturnKey length:1]];
    else if ([type isEqualToString:kCancelButton])
        [button setKeyEquivalent:[NSString stringWithCharacters:&kEscapeKey length:1]];
    [self KeepBuiltView:button];
}

@end

@implementation QDDUIButton (QDDUIButtonAction)

- (void)ActButton:(id)sender
{
    if (![self IsOwnView:sender] || ![self IsActionable])
        return;
    // Ends the editing of a text field, which stores and reports its value before the click.
    if (![[self GetControlType] isEqualToString:kCancelButton])
        [[sender window] makeFirstResponder:nil];
    [[self GetControlEventIF] OnDUIClickedEvent:self];
}

@end
