// QDApp - window side
// QDNIFListViewNib: the builder of the nib "NIFListView", the device list pane of the main window.
#import "QDNibBuilders.h"

#include <initializer_list>

#import "QDBackgroundView.h"
#import "QDNIFListHeaderCell.h"
#import "QDNIFListTableView.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"

namespace
{

// The pane's layout, in points: the tool bar across the top (the main window's background shows
// through it), the table, the status bar across the bottom.
constexpr CGFloat kPaneWidth = 800;
constexpr CGFloat kPaneHeight = 560;
constexpr CGFloat kToolBarHeight = 64;
constexpr CGFloat kStatusBarHeight = 24;
constexpr CGFloat kMargin = 8;
constexpr CGFloat kButtonWidth = 96;
constexpr CGFloat kButtonHeight = 56;
constexpr CGFloat kFilterLabelWidth = 56;
constexpr CGFloat kFilterPopUpWidth = 200;
constexpr CGFloat kFilterHeight = 24;
constexpr CGFloat kStateFieldWidth = 220;
constexpr CGFloat kIndicatorSize = 16;
constexpr CGFloat kIconColumnWidth = 22;

NSTextField* Label(NSRect frame, NSUInteger mask)
{
    NSTextField* field = [[[NSTextField alloc] initWithFrame:frame] autorelease];
    [field setEditable:NO];
    [field setSelectable:NO];
    [field setBordered:NO];
    [field setBezeled:NO];
    [field setDrawsBackground:NO];
    [field setAutoresizingMask:mask];
    return field;
}

NSButton* ToolButton(NSRect frame, id target, SEL action)
{
    NSButton* button = [[[NSButton alloc] initWithFrame:frame] autorelease];
    [button setButtonType:NSMomentaryChangeButton];
    [button setBordered:NO];
    [button setImagePosition:NSImageAbove];
    [button setTarget:target];
    [button setAction:action];
    [button setAutoresizingMask:NSViewMaxXMargin | NSViewMinYMargin];
    return button;
}

// The table with its state icon column; the model's columns follow when the pane refreshes them.
QDNIFListTableView* Table(NSRect frame)
{
    QDNIFListTableView* table = [[[QDNIFListTableView alloc] initWithFrame:frame] autorelease];
    [table setColumnAutoresizingStyle:NSTableViewNoColumnAutoresizing];
    [table setAllowsMultipleSelection:NO];
    // A header click sorts; it selects no column.
    [table setAllowsColumnSelection:NO];
    [table setBackgroundColor:[NSColor whiteColor]];
    [table setAllowsEmptySelection:YES];
    NSTableColumn* icon = [[[NSTableColumn alloc] initWithIdentifier:NIFStateIcon] autorelease];
    [icon setEditable:NO];
    [icon setResizable:NO];
    [icon setMinWidth:kIconColumnWidth];
    [icon setMaxWidth:kIconColumnWidth];
    [icon setWidth:kIconColumnWidth];
    [icon setDataCell:[[[NSImageCell alloc] initImageCell:nil] autorelease]];
    QDNIFListHeaderCell* header = [[[QDNIFListHeaderCell alloc] initTextCell:@""] autorelease];
    [header setTag:-1];
    [icon setHeaderCell:header];
    [table addTableColumn:icon];
    return table;
}

} // namespace

BOOL QDBuildNIFListViewNib(id owner)
{
    if (![owner isKindOfClass:[QDNIFListViewController class]])
        return NO;
    NSView* content = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, kPaneWidth, kPaneHeight)] autorelease];
    [content setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];

    const CGFloat toolBarY = kPaneHeight - kToolBarHeight;
    QDBackgroundView* toolBar = [[[QDBackgroundView alloc] initWithFrame:NSMakeRect(0, toolBarY, kPaneWidth, kToolBarHeight)] autorelease];
    [toolBar setAutoresizingMask:NSViewWidthSizable | NSViewMinYMargin];
    const CGFloat buttonY = (kToolBarHeight - kButtonHeight) / 2;
    NSButton* refresh = ToolButton(NSMakeRect(kMargin, buttonY, kButtonWidth, kButtonHeight), owner, @selector(ActRefreshBtn:));
    NSButton* detail = ToolButton(NSMakeRect(kMargin + kButtonWidth, buttonY, kButtonWidth, kButtonHeight), owner, @selector(ActDetailBtn:));
    NSButton* browser =
        ToolButton(NSMakeRect(kMargin + 2 * kButtonWidth, buttonY, kButtonWidth, kButtonHeight), owner, @selector(ActLaunchBrowserBtn:));
    const CGFloat filterY = (kToolBarHeight - kFilterHeight) / 2;
    const CGFloat popUpX = kPaneWidth - kMargin - kFilterPopUpWidth;
    NSTextField* filterLabel = Label(NSMakeRect(popUpX - kMargin - kFilterLabelWidth, filterY, kFilterLabelWidth, kFilterHeight - 4),
                                     NSViewMinXMargin | NSViewMinYMargin);
    [filterLabel setAlignment:NSRightTextAlignment];
    NSPopUpButton* filter = [[[NSPopUpButton alloc] initWithFrame:NSMakeRect(popUpX, filterY, kFilterPopUpWidth, kFilterHeight)
                                                        pullsDown:NO] autorelease];
    [filter setAutoresizingMask:NSViewMinXMargin | NSViewMinYMargin];
    // The choice goes to the application delegate's filtering action (nil target: the responder chain).
    [filter setAction:NSSelectorFromString(@"ActFilteringNIFList:")];
    for (NSView* view : {(NSView*)refresh, (NSView*)detail, (NSView*)browser, (NSView*)filterLabel, (NSView*)filter})
        [toolBar addSubview:view];

    QDBackgroundView* statusBar = [[[QDBackgroundView alloc] initWithFrame:NSMakeRect(0, 0, kPaneWidth, kStatusBarHeight)] autorelease];
    [statusBar setAutoresizingMask:NSViewWidthSizable | NSViewMaxYMargin];
    const CGFloat fieldY = 3;
    const CGFloat fieldHeight = kStatusBarHeight - 6;
    const CGFloat indicatorX = kPaneWidth - kMargin - kIndicatorSize;
    const CGFloat stateX = indicatorX - kMargin - kStateFieldWidth;
    NSTextField* help = Label(NSMakeRect(kMargin, fieldY, stateX - 2 * kMargin, fieldHeight), NSViewWidthSizable);
    NSTextField* state = Label(NSMakeRect(stateX, fieldY, kStateFieldWidth, fieldHeight), NSViewMinXMargin);
    [state setAlignment:NSRightTextAlignment];
    NSProgressIndicator* indicator = [[[NSProgressIndicator alloc]
        initWithFrame:NSMakeRect(indicatorX, (kStatusBarHeight - kIndicatorSize) / 2, kIndicatorSize, kIndicatorSize)] autorelease];
    [indicator setStyle:NSProgressIndicatorSpinningStyle];
    [indicator setIndeterminate:YES];
    [indicator setDisplayedWhenStopped:NO];
    [indicator setAutoresizingMask:NSViewMinXMargin];
    for (NSView* view : {(NSView*)help, (NSView*)state, (NSView*)indicator})
        [statusBar addSubview:view];

    const NSRect tableFrame = NSMakeRect(0, kStatusBarHeight, kPaneWidth, toolBarY - kStatusBarHeight);
    NSScrollView* scroll = [[[NSScrollView alloc] initWithFrame:tableFrame] autorelease];
    [scroll setHasVerticalScroller:YES];
    [scroll setHasHorizontalScroller:YES];
    [scroll setBorderType:NSBezelBorder];
    // Right of the last column the list's white goes on.
    [scroll setBackgroundColor:[NSColor whiteColor]];
    [scroll setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    QDNIFListTableView* table = Table(NSMakeRect(0, 0, [scroll contentSize].width, [scroll contentSize].height));
    [scroll setDocumentView:table];

    for (NSView* view : {(NSView*)toolBar, (NSView*)scroll, (NSView*)statusBar})
        [content addSubview:view];

    const struct
    {
        const char* szOutlet;
        id object;
    } outlets[] = {{"m_ibContentView", content},    {"m_ibToolBar", toolBar},
                   {"m_ibStatusBar", statusBar},    {"m_ibStatusLabel1TF", help},
                   {"m_ibStatusLabel2TF", state},   {"m_ibTableScrollView", scroll},
                   {"m_ibTableView", table},        {"m_ibRefreshBtn", refresh},
                   {"m_ibDetailBtn", detail},       {"m_ibLaunchBrowserBtn", browser},
                   {"m_ibFilterLabelTF", filterLabel}, {"m_ibFilterPopUpBtn", filter},
                   {"m_ibWaitProgressIndicator", indicator}};
    for (const auto& outlet : outlets)
        [owner setValue:outlet.object forKey:[NSString stringWithUTF8String:outlet.szOutlet]];
    [owner awakeFromNib];
    return YES;
}
