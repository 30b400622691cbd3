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
    // Through a local: g++ 12 fails (an internal error at -O2) on the struct stored straight into
    // the field; app/CMakeLists.txt turns off the pass that still fails at -O3.
    const NSPoint inWindow = [event locationInWindow];
    const NSPoint location = [self convertPoint:inWindow fromView:nil];
    m_ptContextMenuLocation.x = location.x;
    m_ptContextMenuLocation.y = location.y;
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
