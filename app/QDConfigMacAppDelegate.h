// QDApp - window side
// QDConfigMacAppDelegate: the application's delegate: start-up, quitting, menus and their actions.
#pragma once

#import <AppKit/AppKit.h>

@class QDConfigHandle;
@class QDDUIPlatformAlert;
@class QDMainWindowController;
@class QDNotificationTask;

// QDConfigMacAppDelegate: checks the environment at launch (QDConfigHandle BootCheck), builds the
// core on an initialise task of its own while the start-up panel shows, then the menus and the main
// window, and asks for the first device search; turns menu choices into request notifications and
// carries out those that belong to it (help, home page, version panel, start-up panel, filters, My
// Devices groups) on its notification task; validates its menu items from the core owner's
// menu-state table; negotiates quitting with the main window controller. A quit asked for while the
// core is still being built waits until it is up (NSTerminateLater). Made in main with the main menu
// ("MainMenu"), before the application runs.
@interface QDConfigMacAppDelegate : NSObject
{
    // The Help menu of the main menu; its items are added by SetupMenus.
    NSMenu* m_ibHelpMenu;
    QDNotificationTask* m_objNotificationTask;
    QDConfigHandle* m_objConfigHandle;
    QDMainWindowController* m_objMainWindowController;
    QDDUIPlatformAlert* m_objDUIPlatformAlert;
    BOOL m_bInitialized;
    BOOL m_bAboutPanelShowed;
    NSMenu* m_objDeviceMenu;
    NSMenu* m_objViewMenu;
    NSMenu* m_objFilteringMenu;
    NSMenu* m_objToolMenu;
    NSMenu* m_objDeviceContextMenu;
    // The initialise task runs; a quit request is answered once it has ended.
    BOOL m_bInitializing;
    // A quit was answered NSTerminateLater while the initialise task ran.
    BOOL m_bTerminatePending;
}

- (id)init;
// The main menu is built ("MainMenu").
- (void)awakeFromNib;
// The main window controller once the main window is set up and shown; nil before. Any thread.
- (QDMainWindowController*)MainWindowController;
// The core owner; nil until the initialise task has made it.
- (QDConfigHandle*)ConfigHandle;
- (NSMenu*)HelpMenu;
// Application-modal alerts for messages that have no window controller.
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title;

// NSApplication's delegate.
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender;
- (void)applicationWillTerminate:(NSNotification*)notification;
// The program opens no documents: NO, so that an argument is never taken for one.
- (BOOL)application:(NSApplication*)sender openFile:(NSString*)filename;

// The start-up steps.
- (void)InitTrace;
- (void)TerminateTrace;
// The start-up panel's label and image ("qdres001.dat" of the default resources); not shown here.
- (void)SetupStartupPanel;
// The initialise task's thread: the core owner made, then Startup on the main thread.
- (void)InitializeTask;
// Main thread: the menus, the main window set up and shown, the first device search.
- (void)Startup;
// The delegate's notification task: the filter menus rebuilt by the core.
- (void)MainWindowSetupCompleted:(NSNotification*)notification;
@end

// QDConfigMacAppDelegateInitialization: the application's own menus. Main thread.
@interface QDConfigMacAppDelegate (QDConfigMacAppDelegateInitialization)
// Device at index 1, View at 3, Tools at 4 of the main menu, the Help menu's items, the device
// context menu, and empty My Devices submenus.
- (void)SetupMenus;
// The Device menu: open, web page, status list, the add and remove submenus of My Devices, and for
// the main menu (NO) a separator and Quit; the main menu's items have their key equivalents.
- (NSMenu*)MakeDeviceMenuWithContextFlag:(BOOL)bContext;
// The My Devices submenus from the user info's MyDeviceMenuInfo (nil: none), the two submenu items
// enabled only with a selected device.
- (void)UpdateDeviceMenuWithInfo:(NSDictionary*)info;
// The filter menu from the device table model's filters, the selected one marked.
- (void)UpdateFilterMenu;
// The version panel's buttons, legal texts and image.
- (void)SetupVersionPanel;
// The My Devices add and remove submenus of the Device menu or the context menu.
- (NSMenu*)AddGroupSubmenuOfMenu:(NSMenu*)deviceMenu;
- (NSMenu*)RemoveGroupSubmenuOfMenu:(NSMenu*)deviceMenu;
- (NSMenu*)DeviceMenu;
- (NSMenu*)DeviceContextMenu;
- (NSMenu*)FilteringMenu;
@end

// QDConfigMacAppDelegateAction: the menu actions; each posts its request on the default centre.
@interface QDConfigMacAppDelegate (QDConfigMacAppDelegateAction)
- (void)ActDetail:(id)sender;
- (void)ActLaunchBrowser:(id)sender;
- (void)ActShowStatus:(id)sender;
- (void)ActRefresh:(id)sender;
- (void)ActShowPreference:(id)sender;
- (void)ActShowHelpApp:(id)sender;
- (void)ActShowHelpHomepage:(id)sender;
- (void)ActShowHelpVersion:(id)sender;
- (void)ActAddNewGroup:(id)sender;
// With the menu item's tag as MyDeviceMenuID; nothing for another sender.
- (void)ActAddGroup:(id)sender;
- (void)ActDeleteGroup:(id)sender;
- (void)ActDeleteAllGroups:(id)sender;
// With FilterID the tag of the menu item or of a pop-up button's selected item; nothing for another
// sender or the tag of no filter (0x7FFFFFFF).
- (void)ActFilteringNIFList:(id)sender;
@end

// QDConfigMacAppDelegateNotification: the requests the delegate carries out. Those that reach the
// core are queued again on the delegate's notification task and do their work there.
@interface QDConfigMacAppDelegate (QDConfigMacAppDelegateNotification)
- (void)DoShowHelp:(NSNotification*)notification;
- (void)DoShowHomepage:(NSNotification*)notification;
- (void)DoShowVersion:(NSNotification*)notification;
- (void)DoShowStartUpPanelRequest:(NSNotification*)notification;
- (void)DoHideStartUpPanelRequest:(NSNotification*)notification;
- (void)NIFListFilterUpdated:(NSNotification*)notification;
- (void)FilterSelectionChanged:(NSNotification*)notification;
- (void)MyDeviceMenuUpdated:(NSNotification*)notification;
- (void)DoAddNewGroup:(NSNotification*)notification;
- (void)DoAddGroup:(NSNotification*)notification;
- (void)DoDeleteGroup:(NSNotification*)notification;
- (void)DoDeleteAllGroups:(NSNotification*)notification;
- (void)DoInputGroupName:(NSNotification*)notification;
// Main thread: a name of 1 to 64 characters that no group has yet is valid; the answer is
// QDCheckNameCompletedNotification.
- (void)DoCheckGroupName:(NSNotification*)notification;
- (void)InputGroupNameCompleted:(NSNotification*)notification;
@end

// NSMenuDelegate and menu validation.
@interface QDConfigMacAppDelegate (QDConfigMacAppDelegateMenu)
// The items whose target is the delegate, from the core owner's menu-state table, the selection and
// the main window's sheet.
- (BOOL)validateMenuItem:(NSMenuItem*)item;
// Posts QDOperationHelpUpdatedNotification with the help text id of the item (nil: the menu was
// left). GNUstep does not send it; the status bar's help follows the toolbar there.
- (void)menu:(NSMenu*)menu willHighlightItem:(NSMenuItem*)item;
@end
