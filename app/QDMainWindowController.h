// QDApp - window side
// QDMainWindowController: the controller of the application's main window.
#pragma once

#import <AppKit/AppKit.h>

@class QDBackgroundView;
@class QDConfigHandle;
@class QDDUIControlMap;
@class QDDUIPlatformAlert;
@class QDNIFListViewController;
@class QDNotificationTask;

// QDMainWindowController: owns the main window ("MainWindow"): the device list pane in its content
// area, the request road to the configuration manager on its own notification task, the dialog
// framework's dialogs shown as sheets (category QDMainWindowControllerDUIDialog) and the
// application's messages on the window that owns them. The application delegate makes it with
// initWithWindowNibName: before the core exists.
@interface QDMainWindowController : NSWindowController
{
    QDBackgroundView* m_ibContentView;
    QDBackgroundView* m_ibLeftBGView;
    QDBackgroundView* m_ibCenterBGView;
    QDBackgroundView* m_ibRightBGView;
    int m_nRefreshTrackingRectTag;
    int m_nDetailTrackingRectTag;
    int m_nBrowserTrackingRectTag;
    int m_nFilterTrackingRectTag;
    int m_nLastTrackingID;
    QDNotificationTask* m_objNotificationTask;
    QDConfigHandle* m_objConfigHandle;
    QDNIFListViewController* m_objNIFListViewController;
    // The framework dialogs shown: NSValue of the platform dialog -> its window controller. Main
    // thread only.
    NSMutableDictionary* m_objChildDialogControllerMap;
    QDDUIPlatformAlert* m_objDUIPlatformAlert;
    bool m_bIsTerminateLater;
    NSTimer* m_objEnableShowWorkerProgressTimer;
    // The platform bridge's control map, from which the dialogs build their windows; retained.
    QDDUIControlMap* m_objDUIControlMap;
}

// The controller of the nib's window, with an empty child dialog map and its alert; the window's
// frame is saved under "QDMainWindow".
- (id)initWithWindowNibName:(NSString*)nibName;
// On the main thread once the core runs: the request task, the core owner (retained) and the device
// list pane over the owner's model with the device context menu; then the window is loaded and set
// up (awakeFromNib). NO without a handle or when the task or the pane cannot be made. The options
// are not used.
- (BOOL)SetupWithConfigHandle:(QDConfigHandle*)handle contextMenu:(NSMenu*)contextMenu options:(NSDictionary*)options;
// The builder has made the outlets: the window's title and backgrounds, the controller as its
// delegate, the observers, the alert's captions, the list pane in the content area (visible and
// enabled) and the tracking rectangles of the tool bar's controls.
- (void)awakeFromNib;
- (QDConfigHandle*)GetConfigHandle;
- (QDBackgroundView*)GetContentView;
- (QDNIFListViewController*)GetNIFListViewController;
- (QDNotificationTask*)GetNotificationTask;
// The tracking area the mouse entered last: 1 Refresh, 2 Device Settings, 3 Web Browser, 4 the
// filter label, 0 none.
- (int)GetLastTrackingID;
// Brings the window's controls up to date (the device list pane's).
- (void)UpdateControls;
// The list pane's Refresh button is enabled.
- (BOOL)IsRefreshActionEnabled;
// The tool bar's controls that have tracking areas, in the order of their ids (empty without the
// list pane).
- (NSArray*)TrackedViews;

// Mouse help: entering a tracking rectangle shows its help text in the status bar
// (QDOperationHelpUpdatedNotification {StringID: id}); leaving the rectangle entered last shows
// "HELP_DEFAULT_MAC".
- (void)mouseEntered:(NSEvent*)event;
- (void)mouseExited:(NSEvent*)event;

@end

// QDMainWindowControllerOperation: the request road. A request posted by anyone else (the list
// pane, the menus, a double click) is posted again through the controller's notification task with
// the controller as object; that copy calls the configuration manager on the task's thread, so the
// core's operations run one after another, never on the main thread.
@interface QDMainWindowController (QDMainWindowControllerOperation)
- (void)DoReprobe:(NSNotification*)notification;
- (void)DoLaunchBrowser:(NSNotification*)notification;
- (void)NIFListSelectionChanged:(NSNotification*)notification;
- (void)DoDeviceSetting:(NSNotification*)notification;
- (void)DoShowStatus:(NSNotification*)notification;
// Disables the list pane first, until the options dialog's sheet closes.
- (void)DoOptionSetting:(NSNotification*)notification;
// Receive-progress requests: ShowReceiveProgress: YES or NO on the main thread, the poster waiting.
- (void)DoReceiveProgress:(NSNotification*)notification;
- (void)ReceiveProgressCompleted:(NSNotification*)notification;
// Main thread: YES disables the list pane and shows the receive-progress sheet with the text
// "DLG_RECV_PROGRESS.Message"; NO hides it and enables the pane again.
- (void)ShowReceiveProgress:(NSNumber*)show;
// userInfo {DUIName}: the device and option settings dialogs enable the disabled list pane again.
- (void)PaneSheetWillClose:(NSNotification*)notification;
// QDMainWindowCloseRequestNotification: closes the window.
- (void)DoCloseMainWindow:(NSNotification*)notification;
@end

// QDMainWindowControllerTermination: closing the window ends the application.
@interface QDMainWindowController (QDMainWindowControllerTermination)
// NO when the menu-state entry of Quit (9999) is NO; otherwise YES exactly when the window shows no
// sheet.
- (BOOL)ShouldClose;
// Remembers whether an application delegate waits for the answer, then Terminate.
- (void)QuitRequestWithApplicationDelegate:(id)delegate;
// The list pane hidden, the core terminated (once: a second pass changes nothing); then the
// waiting terminate request is answered YES, else the application is told to terminate.
- (void)Terminate;
// The window's close button (performClose:): always NO; when ShouldClose, the application quits.
- (BOOL)windowShouldClose:(id)sender;
// The window's NSWindowWillCloseNotification: the tracking rectangles are removed.
- (void)WindowWillClose:(NSNotification*)notification;
@end

// QDMainWindowControllerDUIDialog: the dialog framework's dialogs as sheets, and the messages.
@interface QDMainWindowController (QDMainWindowControllerDUIDialog)
// The control map the dialogs build their windows from (the platform bridge's); retained.
- (void)SetDUIControlMap:(QDDUIControlMap*)controlMap;
- (QDDUIControlMap*)GetDUIControlMap;
// The open dialogs (NSValue of the platform dialog -> window controller); main thread only.
- (NSMutableDictionary*)GetChildDialogControllerMap;
// Observers of QDDUIShowDialogRequestNotification and QDDUICloseDialogRequestNotification, on the
// posting thread: the work below is performed on the main thread, the poster waiting.
- (void)DoDUIShowDialog:(NSNotification*)notification;
- (void)DoDUICloseDialog:(NSNotification*)notification;
// Main thread, userInfo {DUIDialog: the platform dialog}: builds the dialog's window controller
// from the control map and begins its window as a sheet on the parent dialog's window (else the main
// window), on top of the sheet that window shows already; then the dialog's OnActive.
- (void)DUIShowDialogWithInfo:(NSDictionary*)info;
// Main thread: the dialog's CleanupWhenClosed, its sheet ended and ordered out, the controller
// closed and forgotten. Nothing for a dialog that is not shown.
- (void)DUICloseDialogWithInfo:(NSDictionary*)info;
// NSWindowDidEndSheetNotification of the main window: UpdateControls.
- (void)WindowDidEndSheet:(NSNotification*)notification;
// Worker threads: the message on the window that owns it: the main window when it shows no sheet,
// else the dialog whose window is that sheet; with a sheet that no dialog owns, nothing is shown
// (the confirmation answers NO).
- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title;
@end
