// QDApp - window side
// QDCfgDUIDialogNib: the builders of the nibs "CfgDUIDialog" and "CfgDUITreeDialog", the settings
// windows.
#import "QDNibBuilders.h"

#include <initializer_list>

#import "QDCfgDUIDialogController.h"
#import "QDCfgDUITreeDialogController.h"
#import "QDDUIBackgroundView.h"
#import "QDDUIView.h"
#import "QDWindow.h"

namespace
{

// The windows' layout, in points. The pane area is 600 wide above a button row of 40 (which a
// window without buttons gives up); a tree window has its outline at the left of the pane area.
constexpr CGFloat kPaneWidth = 600;
constexpr CGFloat kPaneHeight = 352;
constexpr CGFloat kTreePaneHeight = 420;
constexpr CGFloat kButtonRowHeight = 40;
constexpr CGFloat kButtonWidth = 96;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kMargin = 12;
constexpr CGFloat kButtonY = 8;
constexpr CGFloat kButtonSpacing = 8;
constexpr CGFloat kProgressSize = 16;
constexpr CGFloat kOutlineWidth = 180;
constexpr CGFloat kOutlineSpacing = 8;
// A titled, closable window.
constexpr NSUInteger kStyleMask = NSTitledWindowMask | NSClosableWindowMask;

constexpr unichar kReturnKey = 13;
constexpr unichar kEscapeKey = 27;

NSString* const kPaneNameColumn = @"PaneName";

// The window with its background over the whole content.
QDWindow* MakeWindow(CGFloat width, CGFloat height, QDDUIBackgroundView** pBackground)
{
    QDWindow* window = [[QDWindow alloc] initWithContentRect:NSMakeRect(0, 0, width, height) styleMask:kStyleMask
                                                     backing:NSBackingStoreBuffered defer:YES];
    QDDUIBackgroundView* background = [[[QDDUIBackgroundView alloc] initWithFrame:NSMakeRect(0, 0, width, height)] autorelease];
    [background setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [[window contentView] addSubview:background];
    *pBackground = background;
    return window;
}

// The button row of a settings window of that width: Help and the progress indicator at the left,
// Cancel and OK at the right, each wired to its action of the owner; the outlets set.
void AddButtonRow(id owner, QDDUIBackgroundView* background, CGFloat width)
{
    const NSUInteger right = NSViewMinXMargin | NSViewMaxYMargin;
    NSButton* ok = QDMakeNibPushButton(NSMakeRect(width - kMargin - kButtonWidth, kButtonY, kButtonWidth, kButtonHeight),
                                       @"OK", kReturnKey, right);
    NSButton* cancel = QDMakeNibPushButton(
        NSMakeRect(width - kMargin - 2 * kButtonWidth - kButtonSpacing, kButtonY, kButtonWidth, kButtonHeight), @"Cancel",
        kEscapeKey, right);
    NSButton* help = QDMakeNibPushButton(NSMakeRect(kMargin, kButtonY, kButtonWidth, kButtonHeight), @"Help", 0,
                                         NSViewMaxXMargin | NSViewMaxYMargin);
    [ok setAction:@selector(ActOKBtn:)];
    [cancel setAction:@selector(ActCancelBtn:)];
    [help setAction:@selector(ActHelpBtn:)];
    for (NSButton* button : {help, cancel, ok})
    {
        [button setTarget:owner];
        [background addSubview:button];
    }
    NSProgressIndicator* progress = [[[NSProgressIndicator alloc]
        initWithFrame:NSMakeRect(kMargin + kButtonWidth + kButtonSpacing, kButtonY + (kButtonHeight - kProgressSize) / 2,
                                 kProgressSize, kProgressSize)] autorelease];
    [progress setStyle:NSProgressIndicatorSpinningStyle];
    [progress setIndeterminate:YES];
    [progress setDisplayedWhenStopped:NO];
    [progress setAutoresizingMask:NSViewMaxXMargin | NSViewMaxYMargin];
    [background addSubview:progress];

    [owner setValue:background forKey:@"m_ibBackgroundView"];
    [owner setValue:ok forKey:@"m_ibOKBtn"];
    [owner setValue:cancel forKey:@"m_ibCancelBtn"];
    [owner setValue:help forKey:@"m_ibOtherBtn"];
    [owner setValue:progress forKey:@"m_ibProgressIndicator"];
}

// The pane area at the point, growing with the window.
QDDUIView* MakePaneArea(NSPoint origin, CGFloat height)
{
    QDDUIView* content = [[[QDDUIView alloc] initWithFrame:NSMakeRect(origin.x, origin.y, kPaneWidth, height)] autorelease];
    [content setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    return content;
}

// Gives the owner its window and the nib's end.
void FinishNib(id owner, QDWindow* window)
{
    [owner setWindow:window];
    [window release];
    [owner awakeFromNib];
}

} // namespace

BOOL QDBuildCfgDUIDialogNib(id owner)
{
    if (![owner isKindOfClass:[QDCfgDUIDialogController class]] || [owner isKindOfClass:[QDCfgDUITreeDialogController class]])
        return NO;
    const CGFloat width = kPaneWidth;
    QDDUIBackgroundView* background = nil;
    QDWindow* window = MakeWindow(width, kButtonRowHeight + kPaneHeight, &background);
    QDDUIView* content = MakePaneArea(NSMakePoint(0, kButtonRowHeight), kPaneHeight);
    [background addSubview:content];
    AddButtonRow(owner, background, width);
    [owner setValue:content forKey:@"m_ibContentView"];
    FinishNib(owner, window);
    return YES;
}

BOOL QDBuildCfgDUITreeDialogNib(id owner)
{
    if (![owner isKindOfClass:[QDCfgDUITreeDialogController class]])
        return NO;
    const CGFloat paneX = kMargin + kOutlineWidth + kOutlineSpacing;
    const CGFloat width = paneX + kPaneWidth + kMargin;
    QDDUIBackgroundView* background = nil;
    QDWindow* window = MakeWindow(width, kButtonRowHeight + kTreePaneHeight + kMargin, &background);

    NSScrollView* scroll =
        [[[NSScrollView alloc] initWithFrame:NSMakeRect(kMargin, kButtonRowHeight, kOutlineWidth, kTreePaneHeight)] autorelease];
    [scroll setHasVerticalScroller:YES];
    [scroll setHasHorizontalScroller:YES];
    [scroll setAutohidesScrollers:YES];
    [scroll setBorderType:NSBezelBorder];
    [scroll setAutoresizingMask:NSViewMaxXMargin | NSViewHeightSizable];
    const NSSize outlineSize = [scroll contentSize];
    NSOutlineView* outline =
        [[[NSOutlineView alloc] initWithFrame:NSMakeRect(0, 0, outlineSize.width, outlineSize.height)] autorelease];
    NSTableColumn* column = [[[NSTableColumn alloc] initWithIdentifier:kPaneNameColumn] autorelease];
    [column setEditable:NO];
    [column setWidth:outlineSize.width];
    [outline addTableColumn:column];
    [outline setOutlineTableColumn:column];
    [outline setHeaderView:nil];
    [outline setAllowsMultipleSelection:NO];
    [outline setAllowsEmptySelection:YES];
    [outline setDataSource:owner];
    [scroll setDocumentView:outline];
    [background addSubview:scroll];

    NSBox* box = [[[NSBox alloc] initWithFrame:NSMakeRect(paneX, kButtonRowHeight, kPaneWidth, kTreePaneHeight)] autorelease];
    [box setTitlePosition:NSNoTitle];
    [box setBorderType:NSNoBorder];
    [box setContentViewMargins:NSMakeSize(0, 0)];
    [box setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    QDDUIView* content = MakePaneArea(NSZeroPoint, kTreePaneHeight);
    [box setContentView:content];
    [background addSubview:box];
    AddButtonRow(owner, background, width);

    [owner setValue:content forKey:@"m_ibContentView"];
    [owner setValue:box forKey:@"m_ibContentBox"];
    [owner setValue:scroll forKey:@"m_ibScrollView"];
    [owner setValue:outline forKey:@"m_ibOutlineView"];
    FinishNib(owner, window);
    return YES;
}
