// QDApp - window side
// QDDUIDialogNib: the builder of the nib "DUIDialog", the window of a dialog of the framework.
#import "QDNibBuilders.h"

#include <initializer_list>

#import "QDDUIBackgroundView.h"
#import "QDDUIDialogController.h"
#import "QDDUIView.h"
#import "QDWindow.h"

namespace
{

// The window's layout, in points: the content area above a row of buttons at the bottom right,
// the third button between Cancel and OK (so that a Cancel button moved into its place stands
// next to OK).
constexpr CGFloat kWindowWidth = 600;
constexpr CGFloat kContentHeight = 352;
constexpr CGFloat kButtonRowHeight = 48;
constexpr CGFloat kButtonWidth = 96;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kButtonMargin = 12;
constexpr CGFloat kButtonSpacing = 8;
// A titled, closable window.
constexpr NSUInteger kStyleMask = NSTitledWindowMask | NSClosableWindowMask;

constexpr unichar kReturnKey = 13;
constexpr unichar kEscapeKey = 27;

// A push button of the row, the n-th from the right, that keeps to the bottom right corner.
NSButton* RowButton(int nFromRight, NSString* title, unichar key)
{
    const CGFloat x = kWindowWidth - kButtonMargin - (nFromRight + 1) * kButtonWidth - nFromRight * kButtonSpacing;
    return QDMakeNibPushButton(NSMakeRect(x, kButtonMargin, kButtonWidth, kButtonHeight), title, key,
                               NSViewMinXMargin | NSViewMaxYMargin);
}

} // namespace

BOOL QDBuildDUIDialogNib(id owner)
{
    if (![owner isKindOfClass:[QDDUIDialogController class]])
        return NO;
    const CGFloat height = kContentHeight + kButtonRowHeight;
    QDWindow* window = [[QDWindow alloc] initWithContentRect:NSMakeRect(0, 0, kWindowWidth, height) styleMask:kStyleMask
                                                     backing:NSBackingStoreBuffered defer:YES];
    QDDUIBackgroundView* background =
        [[[QDDUIBackgroundView alloc] initWithFrame:NSMakeRect(0, 0, kWindowWidth, height)] autorelease];
    [background setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [[window contentView] addSubview:background];
    QDDUIView* content =
        [[[QDDUIView alloc] initWithFrame:NSMakeRect(0, kButtonRowHeight, kWindowWidth, kContentHeight)] autorelease];
    [content setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [background addSubview:content];
    NSButton* ok = RowButton(0, @"OK", kReturnKey);
    NSButton* other = RowButton(1, @"", 0);
    NSButton* cancel = RowButton(2, @"Cancel", kEscapeKey);
    for (NSButton* button : {cancel, other, ok})
        [background addSubview:button];

    [owner setValue:background forKey:@"m_ibBackgroundView"];
    [owner setValue:ok forKey:@"m_ibOKBtn"];
    [owner setValue:cancel forKey:@"m_ibCancelBtn"];
    [owner setValue:other forKey:@"m_ibOtherBtn"];
    [owner setValue:content forKey:@"m_ibContentView"];
    [owner setWindow:window];
    [window release];
    [owner awakeFromNib];
    return YES;
}
