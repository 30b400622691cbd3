// QDApp - window side
// QDNIFListViewController: the device list pane of the main window.
#import "QDNIFListViewController.h"

#include <initializer_list>

#import "QDBackgroundView.h"
#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDNIFListTableView.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#import "QDPerformOnMainThread.h"

namespace
{

// The menu-state ids the tool bar's buttons follow.
constexpr int kMenuDeviceSetting = 2010;
constexpr int kMenuWebBrowser = 2020;
constexpr int kMenuRefresh = 3010;
// Refresh stays disabled this long after a search started.
constexpr NSTimeInterval kRefreshReenableDelay = 3.0;
// Gestalt's 'sysv' of the newest system the window side tells apart (10.6 and later).
constexpr int kNewestOSVersion = 0x10FF;

// The text of the string id through the core owner; @"" without one.
NSString* StringResource(QDConfigNIFList* list, const char* szStringID)
{
    NSString* text = [[list GetConfigHandle] GetStringResourceWithName:szStringID];
    return text != nil ? text : @"";
}

void Invalidate(NSTimer** ppTimer)
{
    [*ppTimer invalidate];
    *ppTimer = nil;
}

} // namespace

// The model's notifications, which the core posts from its threads: each is handled on the main
// thread, the posting thread waiting.
@interface QDNIFListViewController (QDNIFListViewControllerModel)
- (void)ColumnUpdated:(NSNotification*)notification;
- (void)ListUpdated:(NSNotification*)notification;
- (void)ControlUpdated:(NSNotification*)notification;
- (void)ProbeStatusUpdated:(NSNotification*)notification;
- (void)FilterUpdated:(NSNotification*)notification;
@end

@interface QDNIFListViewController ()
// The window's sheets take the context menu away while they show.
- (void)ObserveSheetsOfWindow:(NSWindow*)window;
@end

@implementation QDNIFListViewController

+ (int)GetOSVersion
{
    // No Gestalt here: the newest system's appearance and behaviour.
    return kNewestOSVersion;
}

- (id)InitWithNIFList:(QDConfigNIFList*)nifList contextMenu:(NSMenu*)contextMenu
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objNIFList = [nifList retain];
    m_objContextMenu = [contextMenu retain];
    m_bEnabledFlag = false;
    m_bColumnOrderCheckFlag = false;
    m_bTrackingContextMenuNow = false;
    m_bColumnRefreshSettingNow = false;
    m_nLastClickedRow = -1;
    if (![QDNibBuilders LoadNibNamed:@"NIFListView" owner:self])
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)awakeFromNib
{
    // The newest systems' look: the window's background shows through both bars.
    [m_ibToolBar SetColor:nil];
    [m_ibStatusBar SetColor:nil];

    [m_ibStatusLabel1TF setStringValue:StringResource(m_objNIFList, "HELP_DEFAULT_MAC")];
    [m_ibStatusLabel2TF setStringValue:@""];

    QDConfigHandle* handle = [m_objNIFList GetConfigHandle];
    const struct
    {
        NSButton* pButton;
        const char* szImage;
        const char* szTitle;
    } buttons[] = {{m_ibRefreshBtn, "qdres011.dat", "TOOLBAR_REFRESH"},
                   {m_ibDetailBtn, "qdres012.dat", "TOOLBAR_DEVICE_SETTING"},
                   {m_ibLaunchBrowserBtn, "qdres014.dat", "TOOLBAR_WEBBROWSER_SETTING"}};
    for (const auto& button : buttons)
    {
        [button.pButton setImage:[handle GetImageResourceWithName:button.szImage]];
        [button.pButton setTitle:StringResource(m_objNIFList, button.szTitle)];
    }

    // The label sized to its text; the pop-up keeps its right edge and gives or takes the change.
    const CGFloat oldLabelRight = NSMaxX([m_ibFilterLabelTF frame]);
    [m_ibFilterLabelTF setStringValue:StringResource(m_objNIFList, "TOOLBAR_FILTER")];
    [m_ibFilterLabelTF sizeToFit];
    const CGFloat shift = NSMaxX([m_ibFilterLabelTF frame]) - oldLabelRight;
    NSRect popUp = [m_ibFilterPopUpBtn frame];
    popUp.origin.x += shift;
    popUp.size.width -= shift;
    [m_ibFilterPopUpBtn setFrame:popUp];

    [m_ibTableView setAllowsColumnReordering:[QDNIFListViewController GetOSVersion] >= 0x1060];
    [m_ibTableView setDelegate:self];
    [m_ibTableView setDataSource:self];
    [m_ibTableView setTarget:self];
    [m_ibTableView setDoubleAction:@selector(ActDoublClick:)];
    [m_ibWaitProgressIndicator setHidden:YES];

    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserver:self selector:@selector(DoRefreshAction:) name:QDNIFListRefreshActionRequestNotification object:nil];
    [center addObserver:self selector:@selector(ColumnUpdated:) name:QDNIFListColumnUpdatedNotification object:nil];
    [center addObserver:self selector:@selector(ListUpdated:) name:QDNIFListUpdatedNotification object:nil];
    [center addObserver:self selector:@selector(ControlUpdated:) name:QDNIFListControlUpdatedNotification object:nil];
    [center addObserver:self selector:@selector(ProbeStatusUpdated:) name:QDNIFListProbeStatusUpdatedNotification object:nil];
    [center addObserver:self selector:@selector(FilterUpdated:) name:QDNIFListFilterUpdatedNotification object:nil];
    [center addObserver:self selector:@selector(OperationHelpUpdated:) name:QDOperationHelpUpdatedNotification object:nil];
    // The context menu's row tracking comes from the table itself (QDNIFListTableView).
    NSWindow* window = [m_ibTableView window];
    if (window != nil)
        [self ObserveSheetsOfWindow:window];
    // The core is set up before the pane: the model may hold its columns and filters already.
    [self RefreshColumns];
    [self RefreshFilter];
}

- (void)ObserveSheetsOfWindow:(NSWindow*)window
{
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center removeObserver:self name:NSWindowWillBeginSheetNotification object:nil];
    [center removeObserver:self name:NSWindowDidEndSheetNotification object:nil];
    [center addObserver:self selector:@selector(WindowWillBeginSheet:) name:NSWindowWillBeginSheetNotification object:window];
    [center addObserver:self selector:@selector(WindowDidEndSheet:) name:NSWindowDidEndSheetNotification object:window];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    Invalidate(&m_objEnableRefreshButtonTimer);
    Invalidate(&m_objWorkerProgressTimer);
    [m_ibTableView setDelegate:nil];
    [m_ibTableView setDataSource:nil];
    [m_ibTableView setTarget:nil];
    for (NSControl* control : {(NSControl*)m_ibRefreshBtn, (NSControl*)m_ibDetailBtn, (NSControl*)m_ibLaunchBrowserBtn})
        [control setTarget:nil];
    [m_ibContentView removeFromSuperview];
    [m_objContextMenu release];
    [m_objNIFList release];
    // The outlets, retained as a nib's are.
    for (id outlet : {(id)m_ibContentView, (id)m_ibToolBar, (id)m_ibStatusBar, (id)m_ibStatusLabel1TF,
                      (id)m_ibStatusLabel2TF, (id)m_ibTableScrollView, (id)m_ibTableView, (id)m_ibRefreshBtn,
                      (id)m_ibDetailBtn, (id)m_ibLaunchBrowserBtn, (id)m_ibFilterLabelTF, (id)m_ibFilterPopUpBtn,
                      (id)m_ibWaitProgressIndicator})
        [outlet release];
    [super dealloc];
}

- (NSView*)GetContentView { return m_ibContentView; }
- (NSMenu*)GetContextMenu { return m_objContextMenu; }
- (NSButton*)GetRefreshBtn { return m_ibRefreshBtn; }
- (NSButton*)GetDetailBtn { return m_ibDetailBtn; }
- (NSButton*)GetLaunchBrowserBtn { return m_ibLaunchBrowserBtn; }
- (NSTextField*)GetFilterLabel { return m_ibFilterLabelTF; }
- (NSPopUpButton*)GetFilterPopUpBtn { return m_ibFilterPopUpBtn; }
- (NSTableView*)GetTableView { return m_ibTableView; }
- (NSTextField*)GetStatusLabel1 { return m_ibStatusLabel1TF; }
- (NSTextField*)GetStatusLabel2 { return m_ibStatusLabel2TF; }
- (QDConfigNIFList*)GetNIFList { return m_objNIFList; }
- (NSTimer*)GetEnableRefreshButtonTimer { return m_objEnableRefreshButtonTimer; }

- (BOOL)IsEnabled
{
    return m_bEnabledFlag ? YES : NO;
}

- (void)SetEnabled:(BOOL)enabled
{
    m_bEnabledFlag = enabled;
    [self UpdateControls];
}

- (BOOL)IsVisible
{
    return [m_ibContentView superview] != nil;
}

- (void)PrepareVisible
{
    NSWindow* window = [m_ibTableView window];
    [window makeFirstResponder:m_ibTableView];
    [self ObserveSheetsOfWindow:window];
    m_objEnableRefreshButtonTimer = nil;
    m_objWorkerProgressTimer = nil;
    m_bColumnOrderCheckFlag = true;
    [self UpdateControls];
    if ([m_ibTableView menu] == nil)
        [m_ibTableView setMenu:m_objContextMenu];
}

- (void)PrepareInvisible
{
    Invalidate(&m_objEnableRefreshButtonTimer);
    Invalidate(&m_objWorkerProgressTimer);
    [self HideWorkerProgress];
    if (m_bColumnOrderCheckFlag)
        [self AcceptColumnSettings];
    m_bColumnOrderCheckFlag = false;
}

- (void)UpdateControls
{
    for (NSControl* control : {(NSControl*)m_ibRefreshBtn, (NSControl*)m_ibDetailBtn, (NSControl*)m_ibLaunchBrowserBtn,
                               (NSControl*)m_ibFilterPopUpBtn})
        [control setEnabled:NO];
    if (!m_bEnabledFlag)
        return;
    [m_ibFilterPopUpBtn setEnabled:YES];
    // A menu id without an entry leaves its button disabled.
    QDConfigHandle* handle = [m_objNIFList GetConfigHandle];
    [m_ibDetailBtn setEnabled:[handle IsMenuEnabled:kMenuDeviceSetting]];
    [m_ibLaunchBrowserBtn setEnabled:[handle IsMenuEnabled:kMenuWebBrowser]];
    [m_ibRefreshBtn setEnabled:[handle IsMenuEnabled:kMenuRefresh]];
    if (m_objEnableRefreshButtonTimer != nil)
        [m_ibRefreshBtn setEnabled:NO];
    if (([m_ibDetailBtn isEnabled] || [m_ibLaunchBrowserBtn isEnabled]) && ![m_objNIFList HasSelection])
    {
        [m_ibDetailBtn setEnabled:NO];
        [m_ibLaunchBrowserBtn setEnabled:NO];
    }
    if (m_bTrackingContextMenuNow)
        [m_objContextMenu update];
}

- (void)RefreshList
{
    [m_ibTableView reloadData];
    [self UpdateControls];
}

- (void)RefreshProbeStatus
{
    Invalidate(&m_objWorkerProgressTimer);
    if ([m_objNIFList GetProbeStatusFlag])
    {
        [m_ibStatusLabel2TF setStringValue:StringResource(m_objNIFList, "APPSTATE_ALREADY")];
        [self HideWorkerProgress];
    }
    else
    {
        [m_ibStatusLabel2TF setStringValue:StringResource(m_objNIFList, "APPSTATE_PROBE")];
        Invalidate(&m_objEnableRefreshButtonTimer);
        m_objEnableRefreshButtonTimer = [NSTimer scheduledTimerWithTimeInterval:kRefreshReenableDelay target:self
                                                                       selector:@selector(EnableRefreshButtonForTimer:)
                                                                       userInfo:nil repeats:NO];
    }
    [self UpdateControls];
}

- (void)RefreshFilter
{
    [m_ibFilterPopUpBtn removeAllItems];
    // Items go in through the menu: the pop-up's own adding drops repeated titles.
    NSMenu* menu = [m_ibFilterPopUpBtn menu];
    NSEnumerator* walk = [[m_objNIFList GetFilterList] objectEnumerator];
    const int selected = [m_objNIFList GetSelectionFilterID];
    for (NSDictionary* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
    {
        NSString* name = [entry objectForKey:FilterName];
        NSNumber* filterID = [entry objectForKey:FilterID];
        if (name == nil || filterID == nil)
            continue;
        NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:name action:NULL keyEquivalent:@""] autorelease];
        [item setTag:[filterID intValue]];
        [menu addItem:item];
    }
    if (selected != kQDNIFListNoSelection)
    {
        const NSInteger index = [m_ibFilterPopUpBtn indexOfItemWithTag:selected];
        if (index >= 0)
            [m_ibFilterPopUpBtn selectItemAtIndex:index];
    }
    [m_ibFilterPopUpBtn synchronizeTitleAndSelectedItem];
}

- (void)SelectionChangedWithTargetIndex:(int)row
{
    [m_objNIFList SetSelectionAtIndex:row];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDNIFListSelectionChangedNotification object:self
        userInfo:[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:row] forKey:NIFListSelectionIndex]];
}

@end

@implementation QDNIFListViewController (QDNIFListViewControllerModel)

- (void)ColumnUpdated:(NSNotification*)notification
{
    QDNIFListViewController* pane = self;
    QDPerformOnMainThread([pane] { [pane RefreshColumns]; });
}

- (void)ListUpdated:(NSNotification*)notification
{
    QDNIFListViewController* pane = self;
    QDPerformOnMainThread([pane] { [pane RefreshList]; });
}

- (void)ControlUpdated:(NSNotification*)notification
{
    QDNIFListViewController* pane = self;
    QDPerformOnMainThread([pane] { [pane UpdateControls]; });
}

- (void)ProbeStatusUpdated:(NSNotification*)notification
{
    QDNIFListViewController* pane = self;
    QDPerformOnMainThread([pane] { [pane RefreshProbeStatus]; });
}

- (void)FilterUpdated:(NSNotification*)notification
{
    QDNIFListViewController* pane = self;
    QDPerformOnMainThread([pane] { [pane ClearColumnSortIndicator]; });
    QDPerformOnMainThread([pane] { [pane RefreshFilter]; });
}

@end

@implementation QDNIFListViewController (QDNIFListViewControllerAction)

- (void)ActRefreshBtn:(id)sender
{
    [[NSNotificationCenter defaultCenter] postNotificationName:QDNIFListRefreshActionRequestNotification object:self];
}

- (void)ActDetailBtn:(id)sender
{
    [[NSNotificationCenter defaultCenter] postNotificationName:QDDeviceSettingRequestNotification object:self];
}

- (void)ActLaunchBrowserBtn:(id)sender
{
    [[NSNotificationCenter defaultCenter] postNotificationName:QDLaunchBrowserRequestNotification object:self];
}

- (void)ActDoublClick:(id)sender
{
    if ([m_ibDetailBtn isEnabled] && [m_ibTableView clickedRow] >= 0)
        [[NSNotificationCenter defaultCenter] postNotificationName:QDDeviceSettingRequestNotification object:self];
}

- (void)DoRefreshAction:(NSNotification*)notification
{
    [m_ibRefreshBtn setEnabled:NO];
    [self ClearColumnSortIndicator];
    [self RefreshList];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDReprobeRequestNotification object:nil];
    [self UpdateControls];
}

- (void)EnableRefreshButtonForTimer:(NSTimer*)timer
{
    m_objEnableRefreshButtonTimer = nil;
    [self UpdateControls];
}

- (void)OperationHelpUpdated:(NSNotification*)notification
{
    NSString* stringID = [[notification userInfo] objectForKey:StringID];
    if (stringID != nil)
        [m_ibStatusLabel1TF setStringValue:StringResource(m_objNIFList, [stringID UTF8String])];
}

@end

@implementation QDNIFListViewController (QDNIFListViewControllerContextMenu)

- (void)DidBeginTrackingMenu:(NSNotification*)notification
{
    m_bTrackingContextMenuNow = true;
    NSPoint point;
    if ([m_ibTableView isKindOfClass:[QDNIFListTableView class]])
        point = [(QDNIFListTableView*)m_ibTableView GetContextMenuLocation];
    else
        point = [m_ibTableView convertPoint:[[m_ibTableView window] mouseLocationOutsideOfEventStream] fromView:nil];
    const NSInteger row = [m_ibTableView rowAtPoint:point];
    m_nLastClickedRow = row >= 0 ? static_cast<int>(row) : -1;
    if (m_nLastClickedRow < 0)
        [self SelectionChangedWithTargetIndex:-1];
    else
        [m_ibTableView selectRowIndexes:[NSIndexSet indexSetWithIndex:m_nLastClickedRow] byExtendingSelection:NO];
}

- (void)DidEndTrackingMenu:(NSNotification*)notification
{
    m_bTrackingContextMenuNow = false;
    const NSInteger selected = [m_ibTableView selectedRow];
    if (m_nLastClickedRow < 0)
    {
        if (selected >= 0)
            [self SelectionChangedWithTargetIndex:static_cast<int>(selected)];
    }
    else if (selected != m_nLastClickedRow)
        [m_ibTableView selectRowIndexes:[NSIndexSet indexSetWithIndex:m_nLastClickedRow] byExtendingSelection:NO];
}

- (void)WindowWillBeginSheet:(NSNotification*)notification
{
    if ([self IsVisible])
        [m_ibTableView setMenu:nil];
}

- (void)WindowDidEndSheet:(NSNotification*)notification
{
    if ([self IsVisible])
        [m_ibTableView setMenu:m_objContextMenu];
}

- (BOOL)IsTrackingContextMenu
{
    return m_bTrackingContextMenuNow ? YES : NO;
}

- (int)GetLastClickedRow
{
    return m_nLastClickedRow;
}

@end

@implementation QDNIFListViewController (QDNIFListViewControllerWorking)

- (void)HideWorkerProgress
{
    if ([self IsShowWorkerProgress])
    {
        [m_ibWaitProgressIndicator setHidden:YES];
        [m_ibWaitProgressIndicator stopAnimation:nil];
    }
}

- (BOOL)IsShowWorkerProgress
{
    return m_ibWaitProgressIndicator != nil && ![m_ibWaitProgressIndicator isHidden];
}

@end
