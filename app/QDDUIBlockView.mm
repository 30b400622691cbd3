// QDApp - window side
// QDDUIBlockView: a transparent view that swallows the input meant for the views under it.
#import "QDDUIBlockView.h"

@implementation QDDUIBlockView

- (BOOL)acceptsFirstResponder
{
    return YES;
}

- (void)drawRect:(NSRect)rect
{
}

- (void)mouseDown:(NSEvent*)event
{
}

- (void)rightMouseDown:(NSEvent*)event
{
}

- (void)otherMouseDown:(NSEvent*)event
{
}

- (void)scrollWheel:(NSEvent*)event
{
}

- (void)keyDown:(NSEvent*)event
{
}

@end
