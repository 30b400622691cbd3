// QDApp - window side
// QDNibBuilders: the windows and views that the application's nibs name, built in code.
#pragma once

#import <AppKit/AppKit.h>

// A nib builder makes the window or view of one nib for its owner, as loading the nib would: it
// creates the objects, sets each of the owner's outlets through key-value coding (the outlets are
// retained, as a nib's are: the owner releases them), gives a window to a window controller owner
// (setWindow:), and then sends awakeFromNib to the owner once. NO when the owner is not of the kind
// the nib is made for; nothing is set then. Main thread only.
typedef BOOL (*QDNibBuilder)(id owner);

// QDNibBuilders: one builder per nib name. A window controller made with initWithWindowNibName:
// loads its window through LoadNibNamed:owner: in its loadWindow, and a view controller (the owner
// of "DUIPaneView" or "NIFListView") calls it when it is made.
@interface QDNibBuilders : NSObject
// The builder of the nib; NULL for a name without one.
+ (QDNibBuilder)BuilderForNibName:(NSString*)nibName;
// Builds the nib for the owner; NO for a name without a builder or an owner it is not made for.
+ (BOOL)LoadNibNamed:(NSString*)nibName owner:(id)owner;
@end

// The builders, by nib name.
// "ApplicationVersionPanel": for a QDApplicationVersionPanelController; the product image above the
// legal-notice and licence buttons.
BOOL QDBuildApplicationVersionPanelNib(id owner);
// "DUIDialog": for a QDDUIDialogController; a titled dialog window with the background, the content
// area and the OK, Cancel and third buttons at its bottom right.
BOOL QDBuildDUIDialogNib(id owner);
// "DUIPaneView": for a QDDUIPaneViewController; its content view.
BOOL QDBuildDUIPaneViewNib(id owner);
// "InputNamePanel": for a QDInputNamePanelController; a message, the name field, Cancel and OK.
BOOL QDBuildInputNamePanelNib(id owner);
// "LicenseTextPanel": for a QDLicenseTextPanelController; a scrolling text view above OK.
BOOL QDBuildLicenseTextPanelNib(id owner);
// "MainMenu": for a QDConfigMacAppDelegate; the application's main menu (the application menu,
// Edit and Help, the Help menu as the delegate's outlet), set as the application's main menu.
BOOL QDBuildMainMenuNib(id owner);
// "MainWindow": for a QDMainWindowController; the main window (a QDMainWindow): the tool bar's
// background pieces across its top and the content area over the whole window.
BOOL QDBuildMainWindowNib(id owner);
// "NIFListView": for a QDNIFListViewController; the device list pane: tool bar, table, status bar.
BOOL QDBuildNIFListViewNib(id owner);
// "ReceiveProgress": for a QDReceiveProgressController; a sheet with a message and a running bar.
BOOL QDBuildReceiveProgressNib(id owner);
// "StartUpPanel": for a QDStartUpPanelController; a borderless panel with the product image, a label
// and a progress bar.
BOOL QDBuildStartUpPanelNib(id owner);
// "CfgDUIDialog": for a QDCfgDUIDialogController; a settings window of one pane: the pane area above
// a row of Help (at the left), Cancel and OK (at the right) and a progress indicator.
BOOL QDBuildCfgDUIDialogNib(id owner);
// "CfgDUITreeDialog": for a QDCfgDUITreeDialogController; a settings window with the outline of the
// panes at the left of the pane area, over the same row of buttons.
BOOL QDBuildCfgDUITreeDialogNib(id owner);

// A push button of a window's button row: the title, the key it answers as a key equivalent (0 for
// none), keeping to the window's corner of the autoresizing mask. Autoreleased.
NSButton* QDMakeNibPushButton(NSRect frame, NSString* title, unichar key, NSUInteger autoresizingMask);
