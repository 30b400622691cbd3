// QDApp - window side
// QDCfgDUIDialogControl: a button of a settings dialog's own window as a platform control.
#import "QDCfgDUIDialogControl.h"

#import "QDPerformOnMainThread.h"

@implementation QDCfgDUIDialogControl

+ (BOOL)IsSupportedType:(NSString*)type
{
    return [type isEqualToString:@"Button"];
}

- (id)InitWithControlType:(NSString*)type
                   parent:(id)parent
                    align:(uint32_t)align
                        x:(int32_t)x
                        y:(int32_t)y
                    width:(int32_t)width
                   height:(int32_t)height
                  eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
{
    return [super InitWithControlType:type parent:parent align:NSNaturalTextAlignment x:0 y:0 width:0 height:0
                              eventIF:nil];
}

// The button's place is its window's: the frame stays zero.
- (void)MoveControlX:(int32_t)x y:(int32_t)y width:(int32_t)width height:(int32_t)height
{
}

// The view and the flag are read on the main thread, so that the last change made wins there.
- (void)SetEnabled:(BOOL)bEnabled row:(int32_t)row column:(int32_t)column
{
    [super SetEnabled:bEnabled row:row column:column];
    QDPerformOnMainThread([self] {
        NSView* view = [self GetView];
        if ([view isKindOfClass:[NSControl class]])
            [(NSControl*)view setEnabled:[self IsEnabledWithRow:0 column:0]];
    });
}

- (void)SetVisible:(BOOL)bVisible row:(int32_t)row column:(int32_t)column
{
    [super SetVisible:bVisible row:row column:column];
    QDPerformOnMainThread([self] {
        NSView* view = [self GetView];
        if (view != nil)
            [view setHidden:![self IsVisibleWithRow:0 column:0]];
    });
}

@end
