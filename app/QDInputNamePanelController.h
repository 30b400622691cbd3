// QDApp - window side
// QDInputNamePanelController: the sheet that asks for a name (of a new My Devices group).
#pragma once

#import <AppKit/AppKit.h>

// QDInputNamePanelController: the input-name sheet ("InputNamePanel"): a message, a name field, OK
// and Cancel. OK does not end the sheet: it asks for the name to be checked
// (QDCheckNameRequestNotification) and the answer (QDCheckNameCompletedNotification) either ends it
// or shows its error as an alert sheet on it. The end is reported with
// QDInputNameCompletedNotification. One per process. Main thread.
@interface QDInputNamePanelController : NSWindowController
{
    NSTextField* m_ibMessageTF;
    NSTextField* m_ibNameTF;
    NSButton* m_ibOKBtn;
    NSButton* m_ibCancelBtn;
}

// The shared controller, made with its window on first use.
+ (QDInputNamePanelController*)SharedInputNamePanelController;
// The controller of the nib "InputNamePanel", its window loaded.
- (id)init;

// The message, an empty name field, the buttons' titles; the panel begun as a sheet on the parent.
- (void)ShowInputNamePanel:(NSWindow*)parentWindow
                   message:(NSString*)message
                    okName:(NSString*)okName
                cancelName:(NSString*)cancelName;
// Posts QDCheckNameRequestNotification {StringValue: the name}, the controller as sender.
- (void)ActOKBtn:(id)sender;
// Ends the sheet with return code 0.
- (void)ActCancelBtn:(id)sender;
// The check's answer, while the sheet shows: Result NO shows the StringValue as an alert sheet on the
// panel (0.05 s later); otherwise the sheet ends with return code 1.
- (void)CheckNameCompleted:(NSNotification*)notification;
// The sheet's end: the panel ordered out; QDInputNameCompletedNotification {Result: the return
// code, and for 1 StringValue: the name}.
- (void)InputNameEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;

- (NSTextField*)GetMessageField;
- (NSTextField*)GetNameField;
- (NSButton*)GetOKButton;
- (NSButton*)GetCancelButton;

@end

@interface QDInputNamePanelController (QDInputNamePanelControllerPrivate)
// The timer's step: the critical alert of the check's message (the user info) as a sheet on the
// panel, with one button titled like the panel's OK.
- (void)ShowErrorMessageForTimer:(NSTimer*)timer;
// The alert sheet's end: the alert ordered out and released, the name field focused again.
- (void)ErrorMessageEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;
@end
