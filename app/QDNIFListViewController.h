// QDApp - window side
// QDNIFListViewController: the device list pane of the main window.
#pragma once

#import <AppKit/AppKit.h>

@class QDBackgroundView;
@class QDConfigNIFList;

// QDNIFListViewController: runs the device list pane ("NIFListView"): the tool bar with the Refresh,
// Device Settings and Web Browser buttons and the filter pop-up, the table of the devices that the
// device table model holds, and the status bar with the help text, the search state and a busy
// indicator. It turns clicks into requests (a new search, device settings, selection changes, the
// column order, widths and sorting) and keeps Refresh disabled for 3 s after a search starts.
//
// Table column 0 shows the state icon (identifier "NIFStateIcon"); column i + 1 shows the model's
// column i, its identifier the column's data name. A column's sort state is the tag of its header
// cell: 1 ascending, 0 descending, -1 not sorted.
//
// Everything runs on the main thread: the model's notifications from the core's threads are handed
// to it, the posting thread waiting until the view is up to date.
@interface QDNIFListViewController : NSObject
{
    NSView* m_ibContentView;
    QDBackgroundView* m_ibToolBar;
    QDBackgroundView* m_ibStatusBar;
    NSTextField* m_ibStatusLabel1TF;
    NSTextField* m_ibStatusLabel2TF;
    NSScrollView* m_ibTableScrollView;
    NSTableView* m_ibTableView;
    NSButton* m_ibRefreshBtn;
    NSButton* m_ibDetailBtn;
    NSButton* m_ibLaunchBrowserBtn;
    NSTextField* m_ibFilterLabelTF;
    NSPopUpButton* m_ibFilterPopUpBtn;
    NSProgressIndicator* m_ibWaitProgressIndicator;
    NSMenu* m_objContextMenu;
    bool m_bEnabledFlag;
    bool m_bColumnOrderCheckFlag;
    QDConfigNIFList* m_objNIFList;
    NSTimer* m_objEnableRefreshButtonTimer;
    NSTimer* m_objWorkerProgressTimer;
    int m_nLastClickedRow;
    bool m_bTrackingContextMenuNow;
    bool m_bColumnRefreshSettingNow;
}

// The system version as Gestalt's 'sysv' gives it (0x1060 for 10.6.0); this system answers as the
// newest one the window side knows.
+ (int)GetOSVersion;

// Retains the model and the device context menu, clears the flags and builds "NIFListView" with
// itself as the owner; nil when the pane cannot be built.
- (id)InitWithNIFList:(QDConfigNIFList*)nifList contextMenu:(NSMenu*)contextMenu;

- (NSView*)GetContentView;
- (NSMenu*)GetContextMenu;
- (NSButton*)GetRefreshBtn;
- (NSButton*)GetDetailBtn;
- (NSButton*)GetLaunchBrowserBtn;
- (NSTextField*)GetFilterLabel;
- (NSPopUpButton*)GetFilterPopUpBtn;
- (NSTableView*)GetTableView;
// The status bar's help text and search state fields.
- (NSTextField*)GetStatusLabel1;
- (NSTextField*)GetStatusLabel2;
- (QDConfigNIFList*)GetNIFList;
// The pending re-enable of Refresh after a search started, nil when none.
- (NSTimer*)GetEnableRefreshButtonTimer;

- (BOOL)IsEnabled;
// Stores the flag and brings the controls up to date.
- (void)SetEnabled:(BOOL)enabled;
// The content view has a superview.
- (BOOL)IsVisible;
// The pane is shown: the table takes the focus, the timers are forgotten, column moves are checked,
// the controls are brought up to date, and the table gets the context menu when it has none.
- (void)PrepareVisible;
// The pane is hidden: the timers are invalidated, the busy indicator hidden, the column settings
// stored (only when it was shown: a second call stores nothing), and column moves no longer checked.
- (void)PrepareInvisible;

// The buttons and the pop-up from the enabled flag, the core owner's menu-state table (Device
// Settings 2010, Web Browser 2020, Refresh 3010), the pending Refresh timer and the selection.
- (void)UpdateControls;
// Reloads the table, then UpdateControls.
- (void)RefreshList;
// The filter pop-up from the model's filter entries and selected filter.
- (void)RefreshFilter;
// The search state text; while a search runs, Refresh stays disabled for 3.0 s.
- (void)RefreshProbeStatus;
// The model's selection, then QDNIFListSelectionChangedNotification {NIFListSelectionIndex: row}.
- (void)SelectionChangedWithTargetIndex:(int)row;

@end

// QDNIFListViewControllerAction: the pane's actions and request handlers.
@interface QDNIFListViewController (QDNIFListViewControllerAction)
// Refresh: QDNIFListRefreshActionRequestNotification, handled by DoRefreshAction:.
- (void)ActRefreshBtn:(id)sender;
// Device Settings: QDDeviceSettingRequestNotification.
- (void)ActDetailBtn:(id)sender;
// Web Browser: QDLaunchBrowserRequestNotification.
- (void)ActLaunchBrowserBtn:(id)sender;
// The table's double action: QDDeviceSettingRequestNotification when Device Settings is enabled
// and a row was clicked.
- (void)ActDoublClick:(id)sender;
// Refresh disabled, no sort, the list reloaded, QDReprobeRequestNotification posted.
- (void)DoRefreshAction:(NSNotification*)notification;
// The timer's end: Refresh may be enabled again.
- (void)EnableRefreshButtonForTimer:(NSTimer*)timer;
// QDOperationHelpUpdatedNotification {StringID}: the help text in status field 1.
- (void)OperationHelpUpdated:(NSNotification*)notification;
@end

// QDNIFListViewControllerContextMenu: the row the device context menu acts on. The table tells
// DidBeginTrackingMenu: before the menu runs (the row under the mouse is selected alone; with none
// the selection is reported as -1) and DidEndTrackingMenu: after it closed (the remembered row is
// selected again if the selection moved meanwhile; with none the table's selection is reported).
@interface QDNIFListViewController (QDNIFListViewControllerContextMenu)
- (void)WindowWillBeginSheet:(NSNotification*)notification;
- (void)WindowDidEndSheet:(NSNotification*)notification;
- (BOOL)IsTrackingContextMenu;
- (int)GetLastClickedRow;
@end

// QDNIFListViewControllerWorking: the busy indicator, which stays hidden.
@interface QDNIFListViewController (QDNIFListViewControllerWorking)
- (void)HideWorkerProgress;
- (BOOL)IsShowWorkerProgress;
@end

// QDNIFListViewControllerTableViewControl: the table's data source and delegate.
@interface QDNIFListViewController (QDNIFListViewControllerTableViewControl)
// The model's columns into the table (identifiers, captions, widths), then RefreshList.
- (void)RefreshColumns;
// No column is sorted.
- (void)ClearColumnSortIndicator;
// The table's column order, widths and sort directions into the model (and so the options); a
// table that does not show all of the model's columns stores nothing.
- (void)AcceptColumnSettings;
- (NSInteger)numberOfRowsInTableView:(NSTableView*)tableView;
- (id)tableView:(NSTableView*)tableView objectValueForTableColumn:(NSTableColumn*)tableColumn row:(NSInteger)row;
- (BOOL)tableView:(NSTableView*)tableView shouldSelectRow:(NSInteger)row;
// Sorting: ascending, then descending, then ascending again; the icon column does nothing.
- (void)tableView:(NSTableView*)tableView didClickTableColumn:(NSTableColumn*)tableColumn;
// Refused for position 0 and for fixed columns (GNUstep does not ask; the move is undone instead).
- (BOOL)tableView:(NSTableView*)tableView shouldReorderColumn:(NSInteger)columnIndex toColumn:(NSInteger)newColumnIndex;
- (void)tableViewColumnDidMove:(NSNotification*)notification;
- (void)FixedColumnDidMoveForTimer:(NSTimer*)timer;
- (void)tableViewColumnDidResize:(NSNotification*)notification;
- (void)tableViewSelectionDidChange:(NSNotification*)notification;
@end
