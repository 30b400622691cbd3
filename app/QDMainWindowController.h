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
// The builder has made the outlets: the controller becomes the window's delegate and observes the
// dialog show and close requests and the window's sheet ends.
- (void)awakeFromNib;
- (QDBackgroundView*)GetContentView;
// Brings the window's controls up to date (the device list pane's, when there is one).
- (void)UpdateControls;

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
