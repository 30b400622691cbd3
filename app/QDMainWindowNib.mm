// QDApp - window side
// QDMainWindowNib: the builder of the nib "MainWindow", the application's main window.
#import "QDNibBuilders.h"

#include <initializer_list>

#import "QDBackgroundView.h"
#import "QDMainWindowController.h"
#import "QDMainWindow.h"

namespace
{

// The window's layout, in points: the three background pieces of the tool bar across the top (its
// ends and the stretched middle), and over the whole window the transparent content area that holds
// the device list pane, whose tool bar lies on the background pieces.
constexpr CGFloat kWindowWidth = 800;
constexpr CGFloat kWindowHeight = 560;
constexpr CGFloat kToolbarHeight = 64;
constexpr CGFloat kToolbarSideWidth = 16;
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
    QDMainWindow* window = [[QDMainWindow alloc] initWithContentRect:NSMakeRect(60, 80, kWindowWidth, kWindowHeight)
                                                   styleMask:kStyleMask backing:NSBackingStoreBuffered defer:YES];
    NSView* root = [window contentView];
    const CGFloat toolbarY = kWindowHeight - kToolbarHeight;
    QDBackgroundView* left = Piece(NSMakeRect(0, toolbarY, kToolbarSideWidth, kToolbarHeight), NSViewMinYMargin);
    QDBackgroundView* center =
        Piece(NSMakeRect(kToolbarSideWidth, toolbarY, kWindowWidth - 2 * kToolbarSideWidth, kToolbarHeight),
              NSViewWidthSizable | NSViewMinYMargin);
    QDBackgroundView* right = Piece(NSMakeRect(kWindowWidth - kToolbarSideWidth, toolbarY, kToolbarSideWidth, kToolbarHeight),
                                    NSViewMinXMargin | NSViewMinYMargin);
    QDBackgroundView* content = Piece(NSMakeRect(0, 0, kWindowWidth, kWindowHeight), NSViewWidthSizable | NSViewHeightSizable);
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
