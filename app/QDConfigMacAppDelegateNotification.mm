// QDApp - window side
// QDConfigMacAppDelegateNotification: the requests that the application delegate carries out.
#import "QDConfigMacAppDelegate.h"

#include <functional>

#import "QDApplicationVersionPanelController.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDInputNamePanelController.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#import "QDPerformOnMainThread.h"
#import "QDStartUpPanel.h"
#import "QDStringBridge.h"

namespace
{
// A valid group name has 1 to this many characters.
constexpr NSUInteger kMaxGroupNameLength = 64;

// The characters of the text (a pair of UTF-16 surrogates counts once).
NSUInteger CharacterCount(NSString* text)
{
    NSUInteger nCount = 0;
    const NSUInteger nUnits = [text length];
    for (NSUInteger i = 0; i < nUnits; ++i)
    {
        const unichar unit = [text characterAtIndex:i];
        if (unit < 0xDC00 || unit > 0xDFFF)
            ++nCount;
    }
    return nCount;
}

// Runs the manager operation; what it throws is dropped (the manager reports its own errors).
void WithManager(QDConfigHandle* handle, const std::function<void(CQDConfigManagerMac&)>& operation)
{
    CQDConfigManagerMac* pManager = [handle GetConfigManager];
    if (pManager == nullptr)
        return;
    try
    {
        operation(*pManager);
    }
    catch (...)
    {
        QDDropException();
    }
}
// The manager operation with the number under the key of the user info; nothing without one.
void WithManagerNumber(QDConfigHandle* handle, NSDictionary* info, NSString* key,
                       void (CQDConfigManager::*operation)(int))
{
    NSNumber* number = [info objectForKey:key];
    if (![number respondsToSelector:@selector(intValue)])
        return;
    const int nValue = [number intValue];
    WithManager(handle, [&](CQDConfigManagerMac& manager) { (manager.*operation)(nValue); });
}
} // namespace

@implementation QDConfigMacAppDelegate (QDConfigMacAppDelegateNotification)

// The re-post rule: a request from anyone else is queued again on the delegate's notification task
// with the delegate as sender (YES: nothing more to do now); the copy runs on the task's thread.
- (BOOL)RequeueUnlessOwn:(NSNotification*)notification
{
    if ([notification object] == self)
        return NO;
    [m_objNotificationTask PostRequestName:[notification name] object:self userInfo:[notification userInfo]];
    return YES;
}

- (void)DoShowHelp:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    WithManager(m_objConfigHandle, [](CQDConfigManagerMac& manager) { manager.ShowHelp(); });
}

- (void)DoShowHomepage:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    WithManager(m_objConfigHandle, [](CQDConfigManagerMac& manager) { manager.ShowKAVROHomePage(); });
}

- (void)DoShowVersion:(NSNotification*)notification
{
    (void)notification;
    [[QDApplicationVersionPanelController SharedApplicationVersionPanelController] ShowApplicationVersionPanel];
    m_bAboutPanelShowed = YES;
}

- (void)DoShowStartUpPanelRequest:(NSNotification*)notification
{
    (void)notification;
    QDPerformOnMainThread([] { [[QDStartUpPanelController SharedStartUpPanelController] ShowStartUpPanel]; });
}

- (void)DoHideStartUpPanelRequest:(NSNotification*)notification
{
    [[QDStartUpPanelController SharedStartUpPanelController] StopAction:self];
}

- (void)NIFListFilterUpdated:(NSNotification*)notification
{
    (void)notification;
    QDPerformOnMainThread([self] { [self UpdateFilterMenu]; });
}

- (void)FilterSelectionChanged:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    WithManagerNumber(m_objConfigHandle, [notification userInfo], FilterID, &CQDConfigManager::SetFilter);
}

- (void)MyDeviceMenuUpdated:(NSNotification*)notification
{
    NSDictionary* info = [notification userInfo];
    QDPerformOnMainThread([&] { [self UpdateDeviceMenuWithInfo:info]; });
}

- (void)DoAddNewGroup:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    NSString* name = [[notification userInfo] objectForKey:MyDeviceGroupName];
    if (name == nil)
        return;
    const CQDString strName = FromNSString(name);
    WithManager(m_objConfigHandle,
                [&strName](CQDConfigManagerMac& manager) { manager.CreateGroup(strName.GetBuffer()); });
}

- (void)DoAddGroup:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    WithManagerNumber(m_objConfigHandle, [notification userInfo], MyDeviceMenuID, &CQDConfigManager::AddDeviceToGroup);
}

- (void)DoDeleteGroup:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    WithManagerNumber(m_objConfigHandle, [notification userInfo], MyDeviceMenuID,
                      &CQDConfigManager::RemoveDeviceFromGroup);
}

- (void)DoDeleteAllGroups:(NSNotification*)notification
{
    if ([self RequeueUnlessOwn:notification])
        return;
    QDMainWindowController* controller = [self MainWindowController];
    NSString* message = [m_objConfigHandle GetStringResourceWithName:"MENU_DEVICE_MYDEVICE_REMOVEALL.ConfirmMessage"];
    if (controller == nil || ![controller ShowConfirmInformationMessage:message titile:@""])
        return;
    WithManager(m_objConfigHandle, [](CQDConfigManagerMac& manager) { manager.RemoveDeviceFromAllGroups(); });
}

- (void)DoInputGroupName:(NSNotification*)notification
{
    (void)notification;
    NSWindow* window = [[self MainWindowController] window];
    if (window == nil)
        return;
    [[QDInputNamePanelController SharedInputNamePanelController]
        ShowInputNamePanel:window
                   message:[m_objConfigHandle GetStringResourceWithName:"MYDEVICE.GroupName"]
                    okName:[m_objConfigHandle GetStringResourceWithName:"BUTTON_OK"]
                cancelName:[m_objConfigHandle GetStringResourceWithName:"BUTTON_CANCEL"]];
}

- (void)DoCheckGroupName:(NSNotification*)notification
{
    NSString* name = [[notification userInfo] objectForKey:StringValue];
    const NSUInteger nLength = [name isKindOfClass:[NSString class]] ? CharacterCount(name) : 0;
    const char* szError = nullptr;
    if (nLength == 0 || nLength > kMaxGroupNameLength)
        szError = "ERROR_GOURPNAME_LENGTH";
    else if ([[self AddGroupSubmenuOfMenu:m_objDeviceMenu] itemWithTitle:name] != nil)
        szError = "OPT_MYDEVICE.Error";
    NSMutableDictionary* info = [NSMutableDictionary dictionaryWithObject:[NSNumber numberWithBool:(szError == nullptr)]
                                                                   forKey:Result];
    if (szError != nullptr)
        [info setObject:[m_objConfigHandle GetStringResourceWithName:szError] forKey:StringValue];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDCheckNameCompletedNotification object:self
                                                      userInfo:info];
}

- (void)InputGroupNameCompleted:(NSNotification*)notification
{
    NSDictionary* info = [notification userInfo];
    NSString* name = [info objectForKey:StringValue];
    if ([[info objectForKey:Result] intValue] != 1 || name == nil)
        return;
    [[NSNotificationCenter defaultCenter] postNotificationName:QDMyAddNewGroupRequestNotification object:nil
                                                      userInfo:[NSDictionary dictionaryWithObject:name
                                                                                           forKey:MyDeviceGroupName]];
}

@end
