// QDApp - window side
// QDDUIPlatformAlert: warning, error and information alerts asked for by worker threads.
#pragma once

#import <AppKit/AppKit.h>

@class QDDUIModalModel;

// QDDUIPlatformAlert: shows an alert (the message as its headline, an OK button and for the
// confirmations a Cancel button; critical for warnings and errors, informational otherwise) and
// answers once the user has. With a window controller whose window is shown, the alert is a sheet
// on that window (QDSheetLayer; on its topmost sheet when it has one) and the worker waits in the
// alert's modal model; without one, or when asked on the main thread, it runs application-modal
// over the other windows inside the main-thread call, and its answer is there at once. The title is
// accepted and not shown. An alert that is showing answers a second request at once (NO for the
// confirmations). Each dialog window controller, the main window controller and the application
// delegate own one.
@interface QDDUIPlatformAlert : NSObject
{
    QDDUIModalModel* m_objDUIModalModel;
    NSString* m_objOKCaption;
    NSString* m_objCancelCaption;
}

// Captions "OK" and "Cancel"; nil when the modal model cannot be made.
- (id)init;
// Replaces both captions (nil keeps the caption as it is).
- (void)SetOKCaption:(NSString*)okCaption cancelCaption:(NSString*)cancelCaption;

// A critical alert with OK and Cancel; YES when it was answered with OK.
- (BOOL)ShowConfirmWarningMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController;
// A critical alert with OK.
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController;
// The same as ShowWarningMessage:titile:windowController:.
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController;
// An informational alert with OK and Cancel; YES when it was answered with OK.
- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController;
// An informational alert with OK.
- (void)ShowInformationMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController;

// Main thread, the alert sheet's end: the return code (1 for OK) goes to the modal model.
- (void)MessageEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;

@end

// The main-thread halves, each given the request dictionary (DUIMessage, DUITitle,
// DUIWindowController, each only when given).
@interface QDDUIPlatformAlert (QDDUIPlatformAlertPrivate)
- (void)ShowCriticalConfirmAlertWithInfo:(NSDictionary*)info;
- (void)ShowCriticalAlertWithInfo:(NSDictionary*)info;
- (void)ShowInformationalConfirmAlertWithInfo:(NSDictionary*)info;
- (void)ShowInformationalAlertWithInfo:(NSDictionary*)info;
@end
