// QDApp - window side
// QDWindow: the class of the application's own windows.
#import "QDWindow.h"

#import "QDKeyEquivalents.h"

@implementation QDWindow

// GNUstep's designated initialiser (the one with a screen calls it).
- (id)initWithContentRect:(NSRect)contentRect
                styleMask:(NSUInteger)styleMask
                  backing:(NSBackingStoreType)backing
                    defer:(BOOL)bDefer
{
    self = [super initWithContentRect:contentRect styleMask:styleMask backing:backing defer:bDefer];
    if (self != nil)
        [self setReleasedWhenClosed:NO];
    return self;
}

- (BOOL)canBecomeKeyWindow
{
    return YES;
}

- (BOOL)canBecomeMainWindow
{
    return YES;
}

- (void)sendEvent:(NSEvent*)event
{
    if (!QDOfferBareKeyEquivalent(self, event))
        [super sendEvent:event];
}

@end
