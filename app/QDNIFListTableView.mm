// QDApp - window side
// QDNIFListTableView: the device table of the main window's list pane.
#import "QDNIFListTableView.h"

@implementation QDNIFListTableView

- (NSPoint)GetContextMenuLocation
{
    return m_ptContextMenuLocation;
}

- (void)rightMouseDown:(NSEvent*)event
{
    m_ptContextMenuLocation = [self convertPoint:[event locationInWindow] fromView:nil];
    id delegate = [self delegate];
    NSMenu* menu = [self menu];
    const BOOL bTells = menu != nil && [delegate respondsToSelector:@selector(DidBeginTrackingMenu:)] &&
                        [delegate respondsToSelector:@selector(DidEndTrackingMenu:)];
    NSNotification* notification = bTells ? [NSNotification notificationWithName:NSMenuDidBeginTrackingNotification object:menu] : nil;
    if (bTells)
        [delegate DidBeginTrackingMenu:notification];
    // The menu runs here until it closes.
    [super rightMouseDown:event];
    if (bTells)
        [delegate DidEndTrackingMenu:[NSNotification notificationWithName:NSMenuDidEndTrackingNotification object:menu]];
}

@end
