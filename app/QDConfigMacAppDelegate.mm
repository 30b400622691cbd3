// QDApp - window side
// QDConfigMacAppDelegate: the application's delegate: start-up, quitting, menus and their actions.
#import "QDConfigMacAppDelegate.h"

#include "QDAppPaths.h"
#include "QDCfgProcessCheck.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDDUIPlatformAlert.h"
#import "QDInputNamePanelController.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#include "QDPathUtility.h"
#import "QDSheetLayer.h"
#import "QDStartUpPanel.h"
#import "QDStringBridge.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigMacAppDelegate";

// The trace settings beside the resources, and the start-up image of the default resources.
const char* const kTraceOptionFile = "TraceOption.plist";
const char* const kStartupImagePath = "Settings/Resources/Default/qdres001.dat";

// The requests the delegate observes from any sender, with their handlers, in the order of
// registration.
struct SObserved
{
    NSString* const* pName;
    SEL selector;
};
} // namespace

@interface QDConfigMacAppDelegate (QDConfigMacAppDelegatePrivate)
// Main thread: keeps the core owner the initialise task made (nil: it failed), then Startup.
- (void)StartupWithConfigHandle:(QDConfigHandle*)handle;
- (void)TerminateNow;
@end

@implementation QDConfigMacAppDelegate

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    [self InitTrace];
    m_objConfigHandle = nil;
    m_bInitialized = NO;
    m_bAboutPanelShowed = NO;
    m_objNotificationTask = [[QDNotificationTask alloc] init];
    m_objDUIPlatformAlert = [[QDDUIPlatformAlert alloc] init];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(MainWindowSetupCompleted:)
                                                 name:QDMainWindowSetupCompletedNotification
                                               object:nil];
    return self;
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objNotificationTask Stop];
    [m_objNotificationTask release];
    [m_objDUIPlatformAlert release];
    [m_objMainWindowController release];
    [m_objConfigHandle release];
    [m_objDeviceMenu release];
    [m_objViewMenu release];
    [m_objFilteringMenu release];
    [m_objToolMenu release];
    [m_objDeviceContextMenu release];
    [m_ibHelpMenu release];
    [super dealloc];
}

- (void)awakeFromNib
{
    // The main menu's builder has set the Help menu; nothing else to do.
}

- (QDMainWindowController*)MainWindowController
{
    return m_bInitialized ? m_objMainWindowController : nil;
}

- (QDConfigHandle*)ConfigHandle
{
    return m_objConfigHandle;
}

- (NSMenu*)HelpMenu
{
    return m_ibHelpMenu;
}

- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title
{
    [m_objDUIPlatformAlert ShowErrorMessage:message titile:title windowController:nil];
}

- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title
{
    [m_objDUIPlatformAlert ShowWarningMessage:message titile:title windowController:nil];
}

- (void)InitTrace
{
    try
    {
        const CQDString strPath = AppendPath(GetAppResourcesFolder().GetBuffer(), kTraceOptionFile);
        const bool bExists = [[NSFileManager defaultManager] fileExistsAtPath:ToNSString(strPath)];
        TraceInitialize(kModule, kFile, __LINE__, "", "", 0, "", bExists ? strPath.GetBuffer() : nullptr, 0);
    }
    catch (...)
    {
        QDDropException();
    }
}

- (void)TerminateTrace
{
    TraceShutdown();
    TraceRelease();
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification
{
    (void)notification;
    if (![QDConfigHandle BootCheck])
    {
        [NSApp terminate:self];
        return;
    }
    [self SetupStartupPanel];
    m_objMainWindowController = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
    m_bInitializing = YES;
    [NSThread detachNewThreadSelector:@selector(InitializeTask) toTarget:self withObject:nil];

    const SObserved kObserved[] = {
        {&QDShowHelpRequestNotification, @selector(DoShowHelp:)},
        {&QDShowHomepageRequestNotification, @selector(DoShowHomepage:)},
        {&QDShowVersionRequestNotification, @selector(DoShowVersion:)},
        {&QDShowStartUpPanelRequestNotification, @selector(DoShowStartUpPanelRequest:)},
        {&QDHideStartUpPanelRequestNotification, @selector(DoHideStartUpPanelRequest:)},
        {&QDNIFListFilterUpdatedNotification, @selector(NIFListFilterUpdated:)},
        {&QDNIFListFilterSelectionChangedNotification, @selector(FilterSelectionChanged:)},
        {&QDMyDeviceMenuUpdatedNotification, @selector(MyDeviceMenuUpdated:)},
        {&QDMyAddNewGroupRequestNotification, @selector(DoAddNewGroup:)},
        {&QDMyAddGroupRequestNotification, @selector(DoAddGroup:)},
        {&QDMyDeleteAllGroupsRequestNotification, @selector(DoDeleteAllGroups:)},
        {&QDMyDeleteGroupRequestNotification, @selector(DoDeleteGroup:)},
        {&QDInputNameRequestNotification, @selector(DoInputGroupName:)},
    };
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    for (const SObserved& observed : kObserved)
        [center addObserver:self selector:observed.selector name:*observed.pName object:nil];
    QDInputNamePanelController* inputName = [QDInputNamePanelController SharedInputNamePanelController];
    [center addObserver:self selector:@selector(InputGroupNameCompleted:) name:QDInputNameCompletedNotification
                 object:inputName];
    [center addObserver:self selector:@selector(DoCheckGroupName:) name:QDCheckNameRequestNotification
                 object:inputName];
}

- (void)SetupStartupPanel
{
    const CQDString strPath = AppendPath(GetAppResourcesFolder().GetBuffer(), kStartupImagePath);
    NSData* bytes = [NSData dataWithContentsOfFile:ToNSString(strPath)];
    NSImage* image = bytes != nil ? [[[NSImage alloc] initWithData:bytes] autorelease] : nil;
    [[QDStartUpPanelController SharedStartUpPanelController] SetupStartUpPanelWithLabel:@"Initializing" image:image];
}

- (void)InitializeTask
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDConfigHandle* handle = [[QDConfigHandle alloc] init];
    [self performSelectorOnMainThread:@selector(StartupWithConfigHandle:) withObject:handle waitUntilDone:YES];
    [handle release];
    [pool release];
}

- (void)StartupWithConfigHandle:(QDConfigHandle*)handle
{
    m_objConfigHandle = [handle retain];
    [self Startup];
}

- (void)Startup
{
    m_bInitializing = NO;
    if (m_objConfigHandle == nil || m_objMainWindowController == nil)
    {
        [self TerminateNow];
        return;
    }
    [self SetupMenus];
    if (![m_objMainWindowController SetupWithConfigHandle:m_objConfigHandle contextMenu:m_objDeviceContextMenu
                                                  options:[NSDictionary dictionary]])
    {
        [m_objMainWindowController autorelease];
        m_objMainWindowController = nil;
        [self TerminateNow];
        return;
    }
    [m_objNotificationTask PostRequestName:QDMainWindowSetupCompletedNotification object:self userInfo:nil];
    [m_objMainWindowController showWindow:self];
    m_bInitialized = YES;
    [[NSNotificationCenter defaultCenter] postNotificationName:QDReprobeRequestNotification object:nil userInfo:nil];
    [self SetupVersionPanel];
    if (m_bTerminatePending)
    {
        // The quit asked for during the start-up goes the normal way now.
        m_bTerminatePending = NO;
        const NSApplicationTerminateReply reply = [self applicationShouldTerminate:NSApp];
        if (reply != NSTerminateLater)
            [NSApp replyToApplicationShouldTerminate:(reply == NSTerminateNow ? YES : NO)];
    }
}

- (void)TerminateNow
{
    if (m_bTerminatePending)
    {
        m_bTerminatePending = NO;
        [NSApp replyToApplicationShouldTerminate:YES];
        return;
    }
    [NSApp terminate:self];
}

- (void)MainWindowSetupCompleted:(NSNotification*)notification
{
    (void)notification;
    CQDConfigManagerMac* pManager = [m_objConfigHandle GetConfigManager];
    try
    {
        if (pManager != nullptr)
            pManager->RefreshFilterMenus();
    }
    catch (...)
    {
        QDDropException();
    }
}

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender
{
    (void)sender;
    if (m_bInitializing)
    {
        // The core is being built on its own thread: the answer comes when it is up.
        m_bTerminatePending = YES;
        return NSTerminateLater;
    }
    QDMainWindowController* controller = m_objMainWindowController;
    NSWindow* window = m_bInitialized ? [controller window] : nil;
    if (window == nil)
        return NSTerminateNow;
    if (![NSApp isHidden] && ![window isVisible] && ![window isMiniaturized])
        return NSTerminateNow;
    if (![controller ShouldClose])
        return NSTerminateCancel;
    [controller QuitRequestWithApplicationDelegate:self];
    return NSTerminateLater;
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender
{
    (void)sender;
    return m_bAboutPanelShowed;
}

- (void)applicationWillTerminate:(NSNotification*)notification
{
    (void)notification;
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objMainWindowController release];
    m_objMainWindowController = nil;
    m_bInitialized = NO;
    // A quit answered at once has not stopped the core yet (Terminate works once).
    [m_objConfigHandle Terminate];
    [m_objConfigHandle release];
    m_objConfigHandle = nil;
    // Given up by the core owner's Terminate; also when the core never came up.
    CQDCfgProcessCheck().ReleaseInstanceLock();
    [self TerminateTrace];
}

- (BOOL)application:(NSApplication*)sender openFile:(NSString*)filename
{
    (void)sender;
    (void)filename;
    return NO;
}

@end
