// QDApp - window side
// QDConfigHandle: the owner of the application's core and its road to the windows.
#import "QDConfigHandle.h"


#include "DUIBasicPlatformMac.h"
#include "QDCfgMainFrameMac.h"
#include "QDCfgProcessCheck.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDInstallAddressBook.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#import "QDStringBridge.h"
#include "QDTrace.h"
#include "QDWebCfgTrust.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigHandle";

// The marker of a text's shortcut, removed from the texts the windows show.
NSString* const kShortcutMarker = @"$((shortcut))";

// Makes the object with new; null when that throws.
template <class T>
T* NewOrNull()
{
    try
    {
        return new T();
    }
    catch (...)
    {
        return nullptr;
    }
}

void DeleteException(EQDException* pException)
{
    if (pException != nullptr)
        pException->Delete();
}
} // namespace

@implementation QDConfigHandle

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    if (![self Setup])
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)dealloc
{
    [m_objLockableContents release];
    [m_objMenuProperties release];
    // In reverse order of their creation: the manager holds the others.
    delete m_poConfigManager;
    m_poConfigManager = nullptr;
    delete m_poCfgMainFrame;
    m_poCfgMainFrame = nullptr;
    delete m_poPlatform;
    m_poPlatform = nullptr;
    QDDeleteCMWrapper(m_poCMWrapper);
    m_poCMWrapper = nullptr;
    delete m_poCfgOptions;
    m_poCfgOptions = nullptr;
    [m_objNIFList release];
    [super dealloc];
}

- (BOOL)Terminate
{
    if (m_bTerminated)
        return YES;
    m_bTerminated = YES;
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    if (m_poConfigManager != nullptr)
    {
        m_poConfigManager->CloseAll();
        if (m_poCfgMainFrame != nullptr)
            m_poCfgMainFrame->Terminate();
        m_poConfigManager->Terminate();
        [m_objNIFList release];
        m_objNIFList = nil;
    }
    // Also without a core (a failed start-up).
    [self ReleaseInstanceLock];
    TraceLog(kModule, kFile, __LINE__, 0, "Terminate: the core is stopped");
    return YES;
}

- (CQDConfigManagerMac*)GetConfigManager
{
    return m_poConfigManager;
}

- (QDConfigNIFList*)GetNIFList
{
    return m_poCfgMainFrame != nullptr ? (QDConfigNIFList*)m_poCfgMainFrame->GetNIFListObject() : nil;
}

- (NSMutableDictionary*)GetMenuProperties
{
    return m_objMenuProperties;
}

- (BOOL)IsMenuEnabled:(int)menuID
{
    return [[self GetMenuState:menuID] boolValue];
}

- (NSNumber*)GetMenuState:(int)menuID
{
    [m_objLockableContents lock];
    NSNumber* state = [[[m_objMenuProperties objectForKey:[NSNumber numberWithInt:menuID]] retain] autorelease];
    [m_objLockableContents unlock];
    return state;
}

- (void)SetMenuEnabled:(BOOL)enabled menuID:(int)menuID
{
    [m_objLockableContents lock];
    [m_objMenuProperties setObject:[NSNumber numberWithBool:enabled] forKey:[NSNumber numberWithInt:menuID]];
    [m_objLockableContents unlock];
}

- (NSString*)GetResourcePathWithName:(const char*)fileName
{
    if (m_poConfigManager == nullptr || fileName == nullptr)
        return @"";
    try
    {
        return ToNSString(m_poConfigManager->GetResourceFilePath(fileName));
    }
    catch (EQDException* pException)
    {
        DeleteException(pException);
    }
    catch (...)
    {
    }
    return @"";
}

- (NSImage*)GetImageResourceWithName:(const char*)fileName
{
    NSString* path = [self GetResourcePathWithName:fileName];
    NSData* bytes = [path length] > 0 ? [NSData dataWithContentsOfFile:path] : nil;
    if (bytes == nil)
        return nil;
    return [[[NSImage alloc] initWithData:bytes] autorelease];
}

- (NSString*)GetStringResourceWithName:(const char*)stringID
{
    if (m_poConfigManager == nullptr || stringID == nullptr)
        return @"";
    NSString* text = @"";
    try
    {
        text = ToNSString(m_poConfigManager->GetString(stringID));
    }
    catch (EQDException* pException)
    {
        DeleteException(pException);
    }
    catch (...)
    {
    }
    const NSRange marker = [text rangeOfString:kShortcutMarker];
    if (marker.location != NSNotFound)
        text = [text stringByReplacingCharactersInRange:marker withString:@""];
    return text;
}

@end

@implementation QDConfigHandle (QDConfigHandleInitialization)

// The five core objects, those that could be made.
- (void)CreateCore
{
    m_poCfgOptions = NewOrNull<CQDConfigOptions>();
    try
    {
        m_poCMWrapper = QDNewCMWrapper();
    }
    catch (...)
    {
        m_poCMWrapper = nullptr;
    }
    m_poPlatform = NewOrNull<CDUIBasicPlatformMac>();
    m_poCfgMainFrame = NewOrNull<CQDCfgMainFrame>();
    m_poConfigManager = NewOrNull<CQDConfigManagerMac>();
}

// Deletes the core objects of a failed set-up, the manager terminated first.
- (void)DiscardCore
{
    if (m_poConfigManager != nullptr)
    {
        try
        {
            m_poConfigManager->Terminate();
        }
        catch (EQDException* pException)
        {
            DeleteException(pException);
        }
        catch (...)
        {
        }
    }
    if (m_poCfgMainFrame != nullptr)
        m_poCfgMainFrame->Terminate();
    delete m_poConfigManager;
    delete m_poCfgMainFrame;
    delete m_poPlatform;
    QDDeleteCMWrapper(m_poCMWrapper);
    delete m_poCfgOptions;
    m_poConfigManager = nullptr;
    m_poCfgMainFrame = nullptr;
    m_poPlatform = nullptr;
    m_poCMWrapper = nullptr;
    m_poCfgOptions = nullptr;
    [m_objNIFList release];
    m_objNIFList = nil;
}

// Initialises the manager and starts its thread; false when a step failed, an exception left one.
- (bool)StartCore
{
    if (m_poCfgOptions == nullptr || m_poCMWrapper == nullptr || m_poPlatform == nullptr ||
        m_poCfgMainFrame == nullptr || m_poConfigManager == nullptr)
        return false;
    QDInstallAddressBook();
    const std::shared_ptr<CQDWebCfgTrust> pTrust = CQDWebCfgTrust::InstallOn(*m_poCMWrapper);
    const CQDString strRoot = FromNSString([QDConfigHandle DefaultResourceRoot]);
    m_poConfigManager->Initialize(strRoot.GetBuffer(), m_poCMWrapper, m_poCfgOptions, m_poPlatform,
                                  static_cast<IQDCfgWindowIF*>(m_poCfgMainFrame),
                                  static_cast<IQDCfgSplashIF*>(m_poCfgMainFrame));
    pTrust->ApplyOptions(*m_poCfgOptions);
    m_objNIFList = [[QDConfigNIFList alloc] InitWithConfigHandle:self];
    if (m_objNIFList == nil || !m_poCfgMainFrame->Setup(m_objNIFList))
        return false;
    m_poConfigManager->StartThread();
    return true;
}

- (BOOL)Setup
{
    m_objLockableContents = [[NSLock alloc] init];
    m_objMenuProperties = [[NSMutableDictionary alloc] init];
    if (m_objLockableContents == nil || m_objMenuProperties == nil)
    {
        [m_objLockableContents release];
        [m_objMenuProperties release];
        m_objLockableContents = nil;
        m_objMenuProperties = nil;
        return NO;
    }
    m_poCfgOptions = nullptr;
    m_poCMWrapper = nullptr;
    m_poPlatform = nullptr;
    m_poCfgMainFrame = nullptr;
    m_poConfigManager = nullptr;
    m_objNIFList = nil;
    bool bStarted = false;
    try
    {
        [self CreateCore];
        bStarted = [self StartCore];
    }
    catch (EQDException* pException)
    {
        DeleteException(pException);
    }
    catch (...)
    {
    }
    if (!bStarted)
    {
        [self DiscardCore];
        return NO;
    }
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserver:self selector:@selector(DoPostCallback:) name:QDPostCallbackRequestNotification object:nil];
    [center addObserver:self
               selector:@selector(DoDispatchCallback:)
                   name:QDDispatchCallbackRequestNotification
                 object:nil];
    return YES;
}

@end

@implementation QDConfigHandle (QDConfigHandleInstanceLock)

- (void)ReleaseInstanceLock
{
    // The lock that the start-up checks took; nothing when this run holds none.
    CQDCfgProcessCheck().ReleaseInstanceLock();
}

@end

@implementation QDConfigHandle (QDConfigHandleNotification)

- (void)DoPostCallback:(NSNotification*)notification
{
    (void)notification;
    QDNotificationTask* task = [[QDNotificationTask alloc] init];
    if (task == nil)
        return;
    [task PostRequestName:QDDispatchCallbackRequestNotification
                   object:self
                 userInfo:[NSDictionary dictionaryWithObject:task forKey:TaskObject]];
    [task release];
}

- (void)DoDispatchCallback:(NSNotification*)notification
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    [[[notification userInfo] objectForKey:TaskObject] Stop];
    try
    {
        if (m_poConfigManager != nullptr)
            m_poConfigManager->DispatchCallback();
    }
    catch (EQDException* pException)
    {
        DeleteException(pException);
    }
    catch (...)
    {
    }
    [pool release];
}

@end
