// QDApp - window side
// QDCfgDUIDialogController: the window controller of a settings window that shows one pane at a time.
#import "QDCfgDUIDialogController.h"

#include <cstdint>
#include <initializer_list>

#import "DUIBasicPlatformMac.h"
#include "DUIManager.h"
#import "QDCfgDUIDialogControl.h"
#include "QDCfgDUIDialogLogicsBase.h"
#include "QDCfgManagerBase.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#include "QDCoreCall.h"
#import "QDDUIControlMap.h"
#import "QDDUIPaneViewController.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#import "QDPerformOnMainThread.h"
#import "QDStringBridge.h"

namespace
{
constexpr const char* kModule = "QDConfig";
constexpr const char* kFile = "QDCfgDUIDialogController";

NSString* const kPaneControlType = @"Panel_Pane";

// The alignment the window's own buttons are registered with.
constexpr uint32_t kButtonAlignment = 4;

// The application's platform bridge, through the core owner; null before the core is up.
CDUIBasicPlatformMac* PlatformOf(QDConfigHandle* handle)
{
    CQDConfigManagerMac* pManager = [handle GetConfigManager];
    return pManager != nullptr ? dynamic_cast<CDUIBasicPlatformMac*>(pManager->GetPlatformIF()) : nullptr;
}

// The pane keys of the outline's entries and of their children.
void CollectPaneKeys(NSArray* entries, NSMutableSet* keys)
{
    NSEnumerator* walk = [entries objectEnumerator];
    for (NSDictionary* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
    {
        NSValue* key = [entry objectForKey:DUIPlatformControl];
        if (key != nil)
            [keys addObject:key];
        CollectPaneKeys([entry objectForKey:DUIPaneGroup], keys);
    }
}

DUI_PLATFORM_CONTROL HandleOfControl(id control)
{
    return reinterpret_cast<DUI_PLATFORM_CONTROL>(control);
}
} // namespace

@interface QDCfgDUIDialogController (QDCfgDUIDialogControllerPrivate)
// A window button as a platform control of the type, registered with the bridge; nil without the
// button.
- (QDCfgDUIDialogControl*)RegisterButton:(NSButton*)button type:(NSString*)type;
// Posts the request through the notification task with the controller as object.
- (void)PostRequest:(NSString*)name;
// The pane view controller of the pane control of the key, built and stored in the pane map.
- (void)BuildPaneWithKey:(NSValue*)key sizeable:(BOOL)bSizeable;
@end

@implementation QDCfgDUIDialogController

- (id)InitWithWindowNibName:(NSString*)nibName
               configHandle:(QDConfigHandle*)configHandle
               dialogLogics:(CQDCfgDUIDialogLogicsBase*)pDialogLogics
{
    self = [super InitWithWindowNibName:nibName];
    if (self == nil)
        return nil;
    m_objConfigHandle = [configHandle retain];
    m_poDialogLogics = pDialogLogics;
    return self;
}

- (void)awakeFromNib
{
    [super awakeFromNib];
    NSWindow* window = [self window];
    [window setDelegate:self];
    m_objOKBtnControl = [[self RegisterButton:m_ibOKBtn type:@"DefaultButton"] retain];
    m_objCancelBtnControl = [[self RegisterButton:m_ibCancelBtn type:@"CancelButton"] retain];
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
    {
        const DUI_PLATFORM_CONTROL hOK = m_objOKBtnControl != nil ? HandleOfControl(m_objOKBtnControl) : 0;
        const DUI_PLATFORM_CONTROL hCancel = m_objCancelBtnControl != nil ? HandleOfControl(m_objCancelBtnControl) : 0;
        QDCallCore(kModule, kFile, __LINE__, [&] {
            if (hOK != 0)
                pLogics->SetOKButtonHandle(hOK);
            if (hCancel != 0)
                pLogics->SetCancelButtonHandle(hCancel);
        });
    }
    [m_ibProgressIndicator startAnimation:nil];

    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserver:self selector:@selector(WindowWillClose:) name:NSWindowWillCloseNotification object:window];
    [center addObserver:self selector:@selector(OKButtonAction:) name:QDOKButtonActionNotification object:self];
    [center addObserver:self selector:@selector(CancelButtonAction:) name:QDCancelButtonActionNotification object:self];
    [center addObserver:self selector:@selector(HelpButtonAction:) name:QDHelpButtonActionNotification object:self];
    [center addObserver:self selector:@selector(SwitchPaneRequest:) name:QDSwitchPaneRequestNotification object:self];
    [center addObserver:self selector:@selector(SwitchPaneCompleted:) name:QDSwitchPaneCompletedNotification object:self];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    // The builder has made the window when it has set the outlets.
    if (m_ibContentView != nil)
        [[self window] setDelegate:nil];
    // The buttons go with their window: the bridge no longer finds them.
    CDUIBasicPlatformMac* pPlatform = PlatformOf(m_objConfigHandle);
    for (QDCfgDUIDialogControl* control : {m_objOKBtnControl, m_objCancelBtnControl})
    {
        if (control == nil)
            continue;
        [control SetView:nil];
        if (pPlatform != nullptr)
            pPlatform->RemovePlatformControl(control);
    }
    [m_objOKBtnControl release];
    [m_objCancelBtnControl release];
    [m_objConfigHandle release];
    [super dealloc];
}

- (void)SetOKButtonName:(NSString*)name
{
    [m_ibOKBtn setTitle:name != nil ? name : @""];
}

- (void)SetCancelButtonName:(NSString*)name
{
    NSString* title = [QDDUIDialogController MacCancelStringWithString:name];
    [m_ibCancelBtn setTitle:title != nil ? title : @""];
}

- (void)SetOKButtonHidden:(BOOL)bHidden
{
    [m_ibOKBtn setHidden:bHidden];
}

- (void)SetCancelButtonHidden:(BOOL)bHidden
{
    [m_ibCancelBtn setHidden:bHidden];
}

- (void)SetHelpButtonHidden:(BOOL)bHidden
{
    [m_ibOtherBtn setHidden:bHidden];
}

- (void)SetProgressIndicatorHidden:(BOOL)bHidden
{
    [m_ibProgressIndicator setHidden:bHidden];
}

- (NSProgressIndicator*)GetProgressIndicator
{
    return m_ibProgressIndicator;
}

- (void)ActOKBtn:(id)sender
{
    // An edit in progress ends, and its value reaches its control, before the logic reads it.
    [[self window] makeFirstResponder:nil];
    [self PostRequest:QDOKButtonActionNotification];
}

- (void)ActCancelBtn:(id)sender
{
    [self PostRequest:QDCancelButtonActionNotification];
}

- (void)ActHelpBtn:(id)sender
{
    [self PostRequest:QDHelpButtonActionNotification];
}

- (void)OKButtonAction:(NSNotification*)notification
{
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
        QDCallCore(kModule, kFile, __LINE__, [pLogics] { pLogics->OnOK(); });
}

- (void)CancelButtonAction:(NSNotification*)notification
{
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
        QDCallCore(kModule, kFile, __LINE__, [pLogics] { pLogics->OnCancel(); });
}

- (void)HelpButtonAction:(NSNotification*)notification
{
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
        QDCallCore(kModule, kFile, __LINE__, [pLogics] { pLogics->OnHelp(); });
}

- (void)SwitchPaneRequest:(NSNotification*)notification
{
    NSDictionary* request = [notification userInfo];
    NSValue* paneKey = [request objectForKey:DUIPlatformControl];
    NSNumber* groupFlag = [request objectForKey:DUIGroupFlag];
    NSString* name = [request objectForKey:DUIName];
    bool bResult = false;
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr && groupFlag != nil && ![groupFlag boolValue] && paneKey != nil && name != nil)
    {
        const CQDString strName = FromNSString(name);
        QDCallCore(kModule, kFile, __LINE__, [&] {
            CDUIManager* pManager = pLogics->GetDUIManager();
            CDUIPane* pPane = pManager != nullptr ? pManager->GetPane(strName.GetBuffer()) : nullptr;
            if (pPane != nullptr)
                bResult = pLogics->SelectPane(pPane);
        });
    }
    NSMutableDictionary* answer = [NSMutableDictionary dictionaryWithObject:[NSNumber numberWithBool:bResult ? YES : NO]
                                                                     forKey:Result];
    if (paneKey != nil)
        [answer setObject:paneKey forKey:DUIPlatformControl];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDSwitchPaneCompletedNotification object:self
                                                      userInfo:answer];
}

- (void)SwitchPaneCompleted:(NSNotification*)notification
{
    QDCfgDUIDialogController* controller = self;
    NSDictionary* info = [notification userInfo];
    try
    {
        QDPerformOnMainThread([&] { [controller SwitchPaneCompletedWithInfo:info]; });
    }
    catch (...)
    {
    }
}

- (void)SwitchPaneCompletedWithInfo:(NSDictionary*)info
{
    if (info == nil)
        return;
    NSValue* paneKey = [info objectForKey:DUIPlatformControl];
    if ([[info objectForKey:Result] boolValue] && paneKey != nil)
        [self ChangeDUIPaneWithControlKey:paneKey];
}

- (void)WindowWillClose:(NSNotification*)notification
{
    NSString* name = @"";
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
        QDCallCore(kModule, kFile, __LINE__, [&] { name = ToNSString(pLogics->GetPaneName()); });
    [[NSNotificationCenter defaultCenter] postNotificationName:QDPaneSheetWillCloseNotification object:nil
                                                      userInfo:[NSDictionary dictionaryWithObject:name forKey:DUIName]];
}

- (void)BuildWithRootPaneGroup:(NSArray*)rootPaneGroup controlMap:(QDDUIControlMap*)controlMap
{
    [controlMap retain];
    [m_objControlMap release];
    m_objControlMap = controlMap;
    // Only the outline's panes: the map also holds the panes of other dialogs, whose controls this
    // window must not take over.
    NSMutableSet* outlineKeys = [NSMutableSet set];
    CollectPaneKeys(rootPaneGroup, outlineKeys);
    NSEnumerator* keys = [controlMap GetKeyEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
    {
        id<QDDUIPlatformControlIFProtocol> control = [controlMap ControlForKey:key];
        if (control == nil || [control GetParentHandle] != nil || ![[control GetControlType] isEqualToString:kPaneControlType]
            || ![outlineKeys containsObject:key])
            continue;
        [self BuildPaneWithKey:key sizeable:NO];
    }
}

- (void)BuildWithControlMap:(QDDUIControlMap*)controlMap paneControlKey:(NSValue*)paneKey
{
    [controlMap retain];
    [m_objControlMap release];
    m_objControlMap = controlMap;
    if (paneKey == nil || [paneKey pointerValue] == nullptr)
        return;
    id<QDDUIPlatformControlIFProtocol> control = [controlMap ControlForKey:paneKey];
    if (control != nil && [[control GetControlType] isEqualToString:kPaneControlType])
        [self BuildPaneWithKey:paneKey sizeable:YES];
}

- (CQDCfgDUIDialogLogicsBase*)GetDialogLogics
{
    return m_poDialogLogics;
}

- (QDCfgDUIDialogControl*)GetOKButtonControl
{
    return m_objOKBtnControl;
}

- (QDCfgDUIDialogControl*)GetCancelButtonControl
{
    return m_objCancelBtnControl;
}

@end

@implementation QDCfgDUIDialogController (QDCfgDUIDialogControllerPrivate)

- (QDCfgDUIDialogControl*)RegisterButton:(NSButton*)button type:(NSString*)type
{
    if (button == nil)
        return nil;
    QDCfgDUIDialogControl* control = [[[QDCfgDUIDialogControl alloc] InitWithControlType:type parent:nil
                                                                                   align:kButtonAlignment x:0 y:0
                                                                                   width:0 height:0 eventIF:nil] autorelease];
    if (control == nil)
        return nil;
    [control SetView:button];
    CDUIBasicPlatformMac* pPlatform = PlatformOf(m_objConfigHandle);
    if (pPlatform != nullptr)
        pPlatform->AddPlatformControl(control);
    return control;
}

- (void)PostRequest:(NSString*)name
{
    [m_objNotificationTask PostRequestName:name object:self userInfo:nil];
}

- (void)BuildPaneWithKey:(NSValue*)key sizeable:(BOOL)bSizeable
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDDUIPaneViewController* pane = [[QDDUIPaneViewController alloc] InitWithControlMap:m_objControlMap];
    [pane BuildWithPaneControlKey:key sizeable:bSizeable];
    if (pane != nil)
        [m_objPaneViewControllerMap setObject:pane forKey:key];
    [pane release];
    [pool release];
}

@end
