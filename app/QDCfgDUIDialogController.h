// QDApp - window side
// QDCfgDUIDialogController: the window controller of a settings window that shows one pane at a time.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIDialogController.h"

class CQDCfgDUIDialogLogicsBase;
@class QDCfgDUIDialogControl;
@class QDConfigHandle;
@class QDDUIControlMap;

// QDCfgDUIDialogController: the window of a configuration dialog ("CfgDUIDialog", or through the tree
// controller "CfgDUITreeDialog"). Its OK and Cancel buttons are registered with the platform bridge
// as "DefaultButton" and "CancelButton" controls, so that the dialog logic enables and disables
// them; OK, Cancel and Help reach the logic's OnOK, OnCancel and OnHelp, and pane switches its
// SelectPane, on the controller's notification task, one request after the other and never on the
// main thread. A switch request is answered on the default centre with QDSwitchPaneCompletedNotification
// ({Result, DUIPlatformControl}), whose handling shows the pane on the main thread while the task
// waits. Closing the window posts QDPaneSheetWillCloseNotification ({DUIName: the dialog's name}).
@interface QDCfgDUIDialogController : QDDUIDialogController
{
    // Not owned.
    CQDCfgDUIDialogLogicsBase* m_poDialogLogics;
    QDConfigHandle* m_objConfigHandle;
    // The OK and Cancel buttons as platform controls; registered with the bridge while the window
    // lives.
    QDCfgDUIDialogControl* m_objOKBtnControl;
    QDCfgDUIDialogControl* m_objCancelBtnControl;
}

// The controller of the nib's window (not built yet) for the logic (not owned), the handle retained.
- (id)InitWithWindowNibName:(NSString*)nibName
               configHandle:(QDConfigHandle*)configHandle
               dialogLogics:(CQDCfgDUIDialogLogicsBase*)pDialogLogics;
// The nib's outlets exist: the base's set-up, the controller as the window's delegate, the OK and
// Cancel buttons registered and handed to the logic, a progress indicator animating, and the
// observers of the window's closing and of the controller's own requests in place.
- (void)awakeFromNib;

- (void)SetOKButtonName:(NSString*)name;
// The Cancel caption in its Mac form.
- (void)SetCancelButtonName:(NSString*)name;
- (void)SetOKButtonHidden:(BOOL)bHidden;
- (void)SetCancelButtonHidden:(BOOL)bHidden;
- (void)SetHelpButtonHidden:(BOOL)bHidden;
- (void)SetProgressIndicatorHidden:(BOOL)bHidden;
- (NSProgressIndicator*)GetProgressIndicator;

// The nib buttons' actions: QDOKButtonActionNotification (after the window's first responder has let
// go, so that an edit in progress ends first), QDCancelButtonActionNotification and
// QDHelpButtonActionNotification, through the notification task with the controller as object.
- (void)ActOKBtn:(id)sender;
- (void)ActCancelBtn:(id)sender;
- (void)ActHelpBtn:(id)sender;
// Task thread: the logic's OnOK, OnCancel and OnHelp.
- (void)OKButtonAction:(NSNotification*)notification;
- (void)CancelButtonAction:(NSNotification*)notification;
- (void)HelpButtonAction:(NSNotification*)notification;

// Task thread: the pane of the request ({DUIName, DUIGroupFlag NO, DUIPlatformControl}) made the
// logic's current one (SelectPane; its check of the pane shown may refuse); the answer posted at once
// on this thread: Result YES when the pane is shown now, with the request's DUIPlatformControl.
- (void)SwitchPaneRequest:(NSNotification*)notification;
// Any thread: SwitchPaneCompletedWithInfo: on the main thread, waiting until it is done.
- (void)SwitchPaneCompleted:(NSNotification*)notification;
// Main thread: an accepted switch shows its pane.
- (void)SwitchPaneCompletedWithInfo:(NSDictionary*)info;
// NSWindowWillCloseNotification of the window: QDPaneSheetWillCloseNotification.
- (void)WindowWillClose:(NSNotification*)notification;

// A pane view controller (not sizeable) for each pane control of the map without a parent. The
// outline is the tree controller's.
- (void)BuildWithRootPaneGroup:(NSArray*)rootPaneGroup controlMap:(QDDUIControlMap*)controlMap;
// The pane view controller (sizeable) of the one pane control of the key; none for another key.
- (void)BuildWithControlMap:(QDDUIControlMap*)controlMap paneControlKey:(NSValue*)paneKey;

- (CQDCfgDUIDialogLogicsBase*)GetDialogLogics;
- (QDCfgDUIDialogControl*)GetOKButtonControl;
- (QDCfgDUIDialogControl*)GetCancelButtonControl;

@end
