// QDApp - window side
// QDDUIPlatformDialog: a dialog of the dialog framework as the windows see it.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIControlProtocols.h"

@class QDDUIControlMap;
@class QDDUIDialogController;
@class QDDUIModalModel;

// QDDUIPlatformDialog: the platform bridge makes one for each dialog the framework shows, and the
// application's own dialogs derive from it. ShowDialog, on a worker thread, posts
// QDDUIShowDialogRequestNotification ({DUIDialog: the dialog}); the main window controller observes
// it and, on the main thread, has the dialog build its window controller, shows the window as a
// sheet and reports the first activation. The worker then waits in the dialog's modal model until
// EndDialogWithResult:, from any thread, posts QDDUICloseDialogRequestNotification (the sheet is
// closed) and hands over the result. The model is armed before anything is posted, so an end that
// comes before the worker waits is kept. A dialog can be shown again once it has ended.
@interface QDDUIPlatformDialog : NSObject
{
    // The parent dialog's handle (nil for none); retained.
    NSValue* m_objParent;
    // Where the dialog reports OnInitDialog: and OnFirstActive:; retained, may be nil.
    id<QDDUIControlEventIFProtocol> m_objEventIF;
    // The caption the framework set, shown as the window's title.
    NSString* m_objCaption;
    // The canvas size the framework set; kept, the window takes its pane's size.
    NSSize m_nsSize;
    QDDUIModalModel* m_objDUIModalModel;
    // Built on the main thread for each showing; nil before the first.
    QDDUIDialogController* m_objDUIDialogController;
    // Set at the first activation of a showing, cleared when it ends.
    BOOL m_bFirstActiveFlag;
    // The showing was ended before its window came up (it is then not shown); cleared by the next
    // ShowDialog.
    BOOL m_bEndRequested;
}

// The dialog with the parent (an NSValue of the parent dialog's handle, or nil) and the event
// interface (or nil), both retained; nil when its modal model cannot be made.
- (id)InitWithParent:(NSValue*)parent eventIF:(id<QDDUIControlEventIFProtocol>)eventIF;
// Worker thread: sends OnInitDialog first, then shows the dialog and waits until it ends; the
// result given to EndDialogWithResult:. -1 at once, with nothing posted, while the dialog is being
// shown already.
- (int)ShowDialog;
// Any thread but the waiting one: closes the dialog's sheet and hands the result to the waiting
// ShowDialog (kept when it has not begun to wait yet). For a dialog never shown only the result is
// stored and nothing else happens.
- (void)EndDialogWithResult:(int)nResult;
// Keeps the caption; the window shows it as its title when it is built.
- (void)SetDialogCaption:(NSString*)caption;
// Keeps the size.
- (void)ResizeDialogWithSize:(NSSize)size;
// Passed on to the window controller, on the main thread (the caller waiting); nothing while there
// is none.
- (void)LockDialog;
- (void)UnlockDialog;
- (void)CleanupWhenClosed;
// Sends OnInitDialog: with the dialog to the event interface, when there is one.
- (void)OnInitDialog;
// Main thread: the first call of a showing sends OnFirstActive: with the dialog to the event
// interface; later calls do nothing.
- (void)OnActive;
- (NSValue*)GetParent;
// The window controller (retained and autoreleased, for any thread), or nil.
- (QDDUIDialogController*)GetDUIDialogController;
// Main thread: builds the dialog's window from the nib "DUIDialog" and the panes of the control map
// whose parent is this dialog (releasing the controller of an earlier showing), sizes the window to
// its pane and shows the pane. Subclasses build their own windows.
- (void)BuildDUIDialogControllerWithControlMap:(QDDUIControlMap*)controlMap;

@end

@interface QDDUIPlatformDialog (QDDUIPlatformDialogAccess)
// The caption (nil before SetDialogCaption:) and the size the framework set.
- (NSString*)GetDialogCaption;
- (NSSize)GetDialogSize;
// The dialog's modal model.
- (QDDUIModalModel*)GetDUIModalModel;
// Whether EndDialogWithResult: has been called since the last ShowDialog began: its window is then
// not to be shown any more.
- (BOOL)IsEndRequested;
@end
