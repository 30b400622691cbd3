// QDApp - window side
// QDKeyEquivalents: Return and Escape for the default and cancel buttons of a window.
#import "QDKeyEquivalents.h"

namespace
{

constexpr unichar kEnterKey = 3;
constexpr unichar kReturnKey = 13;
constexpr unichar kEscapeKey = 27;

} // namespace

BOOL QDOfferBareKeyEquivalent(NSWindow* window, NSEvent* event)
{
    if ([event type] != NSKeyDown)
        return NO;
    const NSUInteger modifiers = NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask;
    if (([event modifierFlags] & modifiers) != 0)
        return NO;
    NSString* characters = [event charactersIgnoringModifiers];
    if ([characters length] != 1)
        return NO;
    const unichar key = [characters characterAtIndex:0];
    if (key != kReturnKey && key != kEnterKey && key != kEscapeKey)
        return NO;
    return [window performKeyEquivalent:event];
}
