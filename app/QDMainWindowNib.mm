// QDApp - window side
// QDMainWindowNib: the builder of the nib "MainWindow", the application's main window.
#import "QDNibBuilders.h"

#include <initializer_list>

#import "QDBackgroundView.h"
#import "QDMainWindowController.h"
#import "QDWindow.h"

namespace
{

// The window's layout, in points: the toolbar's three background pieces across the top, the
// content area (the device list pane) below them.
constexpr CGFloat kWindowWidth = 800;
constexpr CGFloat kWindowHeight = 560;
constexpr CGFloat kToolbarHeight = 64;
constexpr CGFloat kToolbarSideWidth = 200;
// Titled, closable, miniaturizable and resizable.
constexpr NSUInteger kStyleMask = NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask | NSResizableWindowMask;

QDBackgroundView* Piece(NSRect frame, NSUInteger mask)
{
    QDBackgroundView* view = [[[QDBackgroundView alloc] initWithFrame:frame] autorelease];
    [view setAutoresizingMask:mask];
    return view;
}

} // namespace

BOOL QDBuildMainWindowNib(id owner)
{
    if (![owner isKindOfClass:[QDMainWindowController class]])
        return NO;
    QDWindow* window = [[QDWindow alloc] initWithContentRect:NSMakeRect(60, 80, kWindowWidth, kWindowHeight)
                                                   styleMask:kStyleMask backing:NSBackingStoreBuffered defer:YES];
    NSView* root = [window contentView];
    const CGFloat toolbarY = kWindowHeight - kToolbarHeight;
    QDBackgroundView* left = Piece(NSMakeRect(0, toolbarY, kToolbarSideWidth, kToolbarHeight), NSViewMinYMargin);
    QDBackgroundView* center =
        Piece(NSMakeRect(kToolbarSideWidth, toolbarY, kWindowWidth - 2 * kToolbarSideWidth, kToolbarHeight),
              NSViewWidthSizable | NSViewMinYMargin);
    QDBackgroundView* right = Piece(NSMakeRect(kWindowWidth - kToolbarSideWidth, toolbarY, kToolbarSideWidth, kToolbarHeight),
                                    NSViewMinXMargin | NSViewMinYMargin);
    QDBackgroundView* content = Piece(NSMakeRect(0, 0, kWindowWidth, toolbarY), NSViewWidthSizable | NSViewHeightSizable);
    // The device list's white, under the list pane.
    [content SetColor:[NSColor whiteColor]];
    for (QDBackgroundView* view : {left, center, right, content})
        [root addSubview:view];

    [owner setValue:content forKey:@"m_ibContentView"];
    [owner setValue:left forKey:@"m_ibLeftBGView"];
    [owner setValue:center forKey:@"m_ibCenterBGView"];
    [owner setValue:right forKey:@"m_ibRightBGView"];
    [owner setWindow:window];
    [window release];
    [owner awakeFromNib];
    return YES;
}
