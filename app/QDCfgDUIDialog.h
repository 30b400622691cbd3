// QDApp - window side
// QDCfgDUIDialog: the platform dialog of one configuration dialog of the configuration manager.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIPlatformDialog.h"

class CDUIManager;
class CDUIPaneGroup;
class CQDCfgDUIDialogLogicsBase;
@class QDConfigHandle;
@class QDDUIControlMap;

// QDCfgDUIDialog: a dialog of a CQDCfgDUIDialogLogicsBase (device settings, options, password,
// device state, send progress ...) as the platform bridge shows it: a QDDUIPlatformDialog whose
// window is one of the two settings windows. A dialog of a pane group gets the tree window
// ("CfgDUITreeDialog", QDCfgDUITreeDialogController: the outline of groups and panes beside the
// selected pane), any other the single-pane window ("CfgDUIDialog", QDCfgDUIDialogController,
// sized to its pane). Building the window hands the logic the dialog and its basic layout record
// (SetupInfos), has it make its controls (GenerateDUI) and describes its panes as pane properties
// (dictionaries under DUIName, DUICaption, DUIGroupFlag, DUIPaneGroup and DUIPlatformControl).
// Made on the worker thread that asks for the dialog; everything else runs on the main thread while
// that worker waits in ShowDialog.
@interface QDCfgDUIDialog : QDDUIPlatformDialog
{
    // Not owned.
    CQDCfgDUIDialogLogicsBase* m_poDialogLogics;
    QDConfigHandle* m_objConfigHandle;
    // The logic's dialog name, also the pane or pane group shown.
    NSString* m_objPaneName;
    // The outline of a tree dialog.
    NSMutableArray* m_objPaneGroupList;
    // The pane property of a single-pane dialog.
    NSMutableDictionary* m_objPaneProperty;
    // The OK button's title; nil: the string "BUTTON_OK".
    NSString* m_objDefaultButtonName;
    BOOL m_bIsGroup;
    BOOL m_bHasDefaultButton;
    BOOL m_bHasCancelButton;
    BOOL m_bHasHelpButton;
    BOOL m_bHasProgressIndicator;
    // While it has a window, its controller is the platform bridge's main window dialog controller.
    BOOL m_bIsMainWindow;
}

// The dialog of the logic (not owned) with the handle, the pane name and the default button name
// (nil for the "BUTTON_OK" string) retained, and the window's options; nil when the base cannot be
// made.
- (id)InitWithDialogLogics:(CQDCfgDUIDialogLogicsBase*)pDialogLogics
              configHandle:(QDConfigHandle*)configHandle
                  paneName:(NSString*)paneName
                   isGroup:(BOOL)bIsGroup
         defaultButtonName:(NSString*)defaultButtonName
          hasDefaultButton:(BOOL)bHasDefaultButton
           hasCancelButton:(BOOL)bHasCancelButton
             hasHelpButton:(BOOL)bHasHelpButton
      hasProgressIndicator:(BOOL)bHasProgressIndicator
              isMainWindow:(BOOL)bIsMainWindow;

// Main thread: a new window controller (MakeDialogController) replaces the one of an earlier
// showing; the send-progress and device-state dialogs start with their OK button disabled; a main
// window dialog registers its controller with the platform bridge. The map argument is not used:
// the dialog's controls are in the platform bridge's own map.
- (void)BuildDUIDialogControllerWithControlMap:(QDDUIControlMap*)controlMap;
// Main thread: the window controller, its window loaded, titled, its buttons shown as the options
// say, the logic's controls made and its panes built; a single-pane window sized to its pane and
// showing it. Autoreleased.
- (id)MakeDialogController;
// The pane property of the pane of that name among the group's own panes (sub-groups are not
// searched), its caption resolved by the manager when there is one; nil when there is none.
// Autoreleased.
- (NSMutableDictionary*)MakePanePropertyWithDUIManager:(CDUIManager*)pManager
                                             paneGroup:(CDUIPaneGroup*)pPaneGroup
                                              paneName:(NSString*)paneName;
// Appends the outline of the group, depth first in item order, to the list.
- (void)UpdatePaneGroupList:(NSMutableArray*)list manager:(CDUIManager*)pManager paneGroup:(CDUIPaneGroup*)pPaneGroup;
// Main thread: the first call of a showing calls the logic's OnActive; later ones do nothing.
- (void)OnActive;
// The window controller's clean-up; a main window dialog then unregisters its controller.
- (void)CleanupWhenClosed;

- (CQDCfgDUIDialogLogicsBase*)GetDialogLogics;
- (NSString*)GetPaneName;
- (NSArray*)GetPaneGroupList;
- (NSDictionary*)GetPaneProperty;

@end
