// QDApp - window side
// QDDUIDialogController: the window controller of a dialog of the dialog framework.
#pragma once

#import <AppKit/AppKit.h>

@class QDDUIBackgroundView;
@class QDDUIBlockView;
@class QDDUIControlMap;
@class QDDUIPlatformAlert;
@class QDDUIPlatformPanel;
@class QDDUIView;
@class QDNotificationTask;

// QDDUIDialogController: one dialog window: a background, a content area 600 points wide that
// shows one pane at a time, the OK, Cancel and third button (driven by the panes' button controls),
// one pane view controller per pane, a lock that stops input while the dialog's logic works, and
// the dialog's own alert, panel and notification task (the thread on which the dialog's work runs).
// Made with InitWithWindowNibName: ("DUIDialog", or a settings window's nib); its window is built by
// the nib's builder (QDNibBuilders), which sets the outlets and sends awakeFromNib. The alert and
// panel methods come from worker threads; everything else runs on the main thread.
@interface QDDUIDialogController : NSWindowController
{
    QDDUIBackgroundView* m_ibBackgroundView;
    NSButton* m_ibOKBtn;
    NSButton* m_ibCancelBtn;
    // The third button: a pane's plain "Button", Help in the settings windows.
    NSButton* m_ibOtherBtn;
    // Holds the shown pane's view.
    QDDUIView* m_ibContentView;
    // Optional (nil in "DUIDialog").
    NSProgressIndicator* m_ibProgressIndicator;
    // Control key of a pane -> its QDDUIPaneViewController.
    NSMutableDictionary* m_objPaneViewControllerMap;
    // Key of the shown pane; retained; nil when none.
    NSValue* m_objSelectionPaneControlKey;
    QDDUIControlMap* m_objControlMap;
    QDDUIPlatformAlert* m_objDUIPlatformAlert;
    QDDUIPlatformPanel* m_objDUIPlatformPanel;
    QDNotificationTask* m_objNotificationTask;
    // Laid over the background while the dialog is locked.
    QDDUIBlockView* m_objBlockView;
    // The enabled states of OK and Cancel before the lock.
    BOOL m_bOKEnabled;
    BOOL m_bCancelBEnabled;
    BOOL m_bLocked;
}

// The Cancel caption's Mac form: the entry for the text in the strings table "DUI" of the
// application's resources, the text itself without one.
+ (NSString*)MacCancelStringWithString:(NSString*)text;

// The controller of the nib's window (not built yet), with an empty pane map, its alert, panel and
// notification task (whose thread starts); nil when one of them cannot be made.
- (id)InitWithWindowNibName:(NSString*)nibName;
// The window's builder has made the outlets: the background takes the control colour, the window
// widens or narrows so that the content area is 600 points wide, and the block view is made.
- (void)awakeFromNib;

- (QDDUIView*)GetContentView;
- (NSMutableDictionary*)GetPaneViewControllerMap;
- (NSValue*)GetSelectionPaneControlKey;
- (QDDUIControlMap*)GetControlMap;
- (QDNotificationTask*)GetNotificationTask;
- (NSButton*)GetOKButton;
- (NSButton*)GetCancelButton;
- (NSButton*)GetOtherButton;
- (BOOL)IsLocked;

// Builds a pane view controller (sizeable) for each "Panel_Pane" control of the map whose parent is
// the parent key's, and gives the panes' button controls that have no view of their own the
// window's buttons: "DefaultButton" OK, "CancelButton" Cancel (its caption in the Mac form),
// "Button" the third one, each with the control's visible and enabled state and caption, the
// control as target and ActButton: as action. A shown Cancel button takes the place of a hidden
// third button.
- (void)BuildWithControlMap:(QDDUIControlMap*)controlMap parentControlKey:(NSValue*)parentKey;
// Shows the pane of the key in the content area (the shown one is hidden first); nil, or a key
// without a pane, shows none.
- (void)ChangeDUIPaneWithControlKey:(NSValue*)paneKey;
// Stops clicks and keys on the window (OK and Cancel disabled, the block view over everything, as
// first responder); nothing when locked already.
- (void)LockDialog;
// Takes the lock away and gives OK and Cancel back the enabled states they had; nothing when not
// locked.
- (void)UnlockDialog;
// The alert's captions; the Cancel caption in its Mac form.
- (void)SetAlertOKCaption:(NSString*)okCaption cancelCaption:(NSString*)cancelCaption;

// Worker threads: the dialog's panel on its window (QDDUIPlatformPanel); the chosen path or nil.
- (NSString*)ShowSavePanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types;
- (NSString*)ShowOpenPanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types;
- (NSString*)ShowChooseFolderPanelForDirectory:(NSString*)directory;
// Worker threads: the dialog's alert as a sheet on its window (QDDUIPlatformAlert).
- (BOOL)ShowConfirmWarningMessage:(NSString*)message titile:(NSString*)title;
- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowInformationMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title;

// The dialog is closing: every pane lets go of its controls' actions.
- (void)CleanupWhenClosed;

@end
