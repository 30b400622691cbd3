// QDApp - window side
// QDConfigHandle: the owner of the application's core and its road to the windows.
#pragma once

#import <AppKit/AppKit.h>

class CQDCMWrapper;
class CQDCfgMainFrame;
class CQDConfigManagerMac;
class CQDConfigOptions;
class CDUIBasicPlatformMac;
@class QDConfigNIFList;

// QDConfigHandle: creates the options store, the CM wrapper, the dialog framework's platform, the
// main frame and the configuration manager, initialises the manager over the resource root
// ("<root>/Resources/Settings") and starts its thread; carries each core callback to a notification
// task thread of its own (so callbacks run concurrently); answers the windows' string, path and
// image look-ups; and keeps the menu-state table that the core sets and the menus read. One exists;
// it is made on the initialise task's thread and terminated on the main thread.
@interface QDConfigHandle : NSObject
{
    CQDConfigOptions* m_poCfgOptions;
    CQDCMWrapper* m_poCMWrapper;
    CDUIBasicPlatformMac* m_poPlatform;
    CQDCfgMainFrame* m_poCfgMainFrame;
    CQDConfigManagerMac* m_poConfigManager;
    QDConfigNIFList* m_objNIFList;
    // Menu id (NSNumber int) -> enabled (NSNumber BOOL); guarded by m_objLockableContents.
    NSMutableDictionary* m_objMenuProperties;
    NSLock* m_objLockableContents;
    // Terminate has run (it works once).
    BOOL m_bTerminated;
}

// The handle with its core running (Setup), or nil when Setup fails.
- (id)init;
// Stops the core: no more callbacks, the manager's CloseAll, the frame's and the manager's
// Terminate, the model released, the single-instance lock released. Works once; always YES.
- (BOOL)Terminate;

- (CQDConfigManagerMac*)GetConfigManager;
- (QDConfigNIFList*)GetNIFList;
- (NSMutableDictionary*)GetMenuProperties;
// Whether the menu id is enabled; a menu id never set is not.
- (BOOL)IsMenuEnabled:(int)menuID;
// The menu id's entry (NSNumber BOOL, autoreleased), nil when it was never set.
- (NSNumber*)GetMenuState:(int)menuID;
- (void)SetMenuEnabled:(BOOL)enabled menuID:(int)menuID;
// The resource file's path, as the manager finds it.
- (NSString*)GetResourcePathWithName:(const char*)fileName;
// The image of the resource file's bytes (autoreleased), or nil when it cannot be read.
- (NSImage*)GetImageResourceWithName:(const char*)fileName;
// The localised text of the string id, without its first "$((shortcut))"; never nil.
- (NSString*)GetStringResourceWithName:(const char*)stringID;

@end

// QDConfigHandleBootCheck: the start-up checks, made before anything of the core exists; each
// failure shows its alert once.
@interface QDConfigHandle (QDConfigHandleBootCheck)
// The resource root handed to the core: "Settings" in the application's resources.
+ (NSString*)DefaultResourceRoot;
// The check of the installed resources, the system, the single-instance lock (CQDCfgProcessCheck),
// then CheckNeedFiles ("ERROR_DEFAULT_FILE_LOAD"; the lock is given up again), then the warning
// "WARNING_DEFAULT_FILE_LOAD" when the language lacks its own strings; YES when the application may
// start. Main thread.
+ (BOOL)BootCheck;
// The controls bundle "QDDUICA.bundle" is in the plug-ins folder and "libQDBoost.so" in the
// library folder.
+ (BOOL)CheckNeedFiles;
// The same over the given folders.
+ (BOOL)BootCheckWithResourceRoot:(NSString*)root pluginsFolder:(NSString*)plugins libraryFolder:(NSString*)library;
+ (BOOL)CheckNeedFilesInPluginsFolder:(NSString*)plugins libraryFolder:(NSString*)library;
@end

@interface QDConfigHandle (QDConfigHandleInitialization)
// Builds the core; YES when the manager thread runs. On NO nothing is observed.
- (BOOL)Setup;
@end

@interface QDConfigHandle (QDConfigHandleNotification)
// On the manager thread: a new notification task dispatches the callback.
- (void)DoPostCallback:(NSNotification*)notification;
// On the task's thread: stops the task after this item, then runs one queued callback.
- (void)DoDispatchCallback:(NSNotification*)notification;
@end
