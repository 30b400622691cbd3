// QDApp - window side
// QDNIFListTableView: the device table of the main window's list pane.
#pragma once

#import <AppKit/AppKit.h>

// QDNIFListTableView: a table whose right click tells its delegate (when it answers them)
// DidBeginTrackingMenu: before and DidEndTrackingMenu: after the context menu runs, since GNUstep does not
// reliably post the menu-tracking notifications for a context menu: the menu runs inside
// rightMouseDown: until it closes. The notifications the delegate gets have the table's menu as
// object; the point clicked (in the table's coordinates) is kept for the delegate to read. Main
// thread only.
// What the table's delegate may answer around the context menu (an informal protocol).
@interface NSObject (QDNIFListTableViewMenuDelegate)
- (void)DidBeginTrackingMenu:(NSNotification*)notification;
- (void)DidEndTrackingMenu:(NSNotification*)notification;
@end

@interface QDNIFListTableView : NSTableView
{
    NSPoint m_ptContextMenuLocation;
}
// The point of the last right click, in the table's coordinates.
- (NSPoint)GetContextMenuLocation;
@end
