// QDDUICA - controls bundle
// QDTextField: the text field of the no-display edit controls.
#import "QDTextField.h"

@implementation QDTextField

- (void)Setup
{
}

- (void)drawRect:(NSRect)rect
{
    if ([self isEnabled] || ![[self textColor] isEqual:[NSColor whiteColor]] || [self currentEditor] != nil)
    {
        [super drawRect:rect];
        return;
    }
    // The field as it is, without its text.
    NSCell* blank = [[[self cell] copy] autorelease];
    [blank setStringValue:@""];
    [blank drawWithFrame:[self bounds] inView:self];
}

@end
