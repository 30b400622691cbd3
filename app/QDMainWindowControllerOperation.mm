// QDApp - window side
// QDMainWindowControllerOperation: the main window's request road to the configuration manager,
// the receive-progress sheet and the panes' sheet ends.
#import "QDMainWindowController.h"

#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#include "QDException.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"
#import "QDPerformOnMainThread.h"
#import "QDReceiveProgressController.h"
#import "QDSheetLayer.h"
#import "QDStringBridge.h"

namespace
{

// A manager operation, run on the request task's thread.
using TManagerOperation = void (CQDConfigManagerMac::*)();

// On the task's thread: the manager's operation; what it throws ends here. The controls are brought
// up to date on the main thread afterwards when asked.
void RunManagerOperation(QDMainWindowController* controller, TManagerOperation operation, bool bUpdateControls)
{
    CQDConfigManagerMac* pManager = [[controller GetConfigHandle] GetConfigManager];
    if (pManager == nullptr)
        return;
    try
    {
        (pManager->*operation)();
    }
    catch (EQDException* pException)
    {
        if (pException != nullptr)
            pException->Delete();
    }
    catch (...)
    {
    }
    if (bUpdateControls)
        [controller performSelectorOnMainThread:@selector(UpdateControls) withObject:nil waitUntilDone:NO];
}

} // namespace

@interface QDMainWindowController (QDMainWindowControllerOperationPrivate)
// YES when the request is this controller's own copy from its task; otherwise the request is posted
// again through the task (with this controller as object, no user info), unless the window shows a
// sheet, and NO.
- (BOOL)IsOwnRequest:(NSNotification*)notification;
@end

@implementation QDMainWindowController (QDMainWindowControllerOperation)

- (void)DoReprobe:(NSNotification*)notification
{
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::Reprobe, true);
}

- (void)DoLaunchBrowser:(NSNotification*)notification
{
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::StartDeviceWebBrowserSetting, true);
}

- (void)NIFListSelectionChanged:(NSNotification*)notification
{
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::UpdateMenus, true);
}

- (void)DoDeviceSetting:(NSNotification*)notification
{
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::StartDeviceSetting, false);
}

- (void)DoShowStatus:(NSNotification*)notification
{
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::StartDeviceStatusList, false);
}

- (void)DoOptionSetting:(NSNotification*)notification
{
    const BOOL bShowsSheet = [NSThread isMainThread] && [QDSheetLayer AttachedSheetOfWindow:[self window]] != nil;
    if ([notification object] != self && !bShowsSheet && [m_objNIFListViewController IsEnabled])
        [m_objNIFListViewController SetEnabled:NO];
    if ([self IsOwnRequest:notification])
        RunManagerOperation(self, &CQDConfigManagerMac::ShowOptionSetting, false);
}

- (void)DoReceiveProgress:(NSNotification*)notification
{
    QDMainWindowController* controller = self;
    QDPerformOnMainThread([controller] { [controller ShowReceiveProgress:[NSNumber numberWithBool:YES]]; });
}

- (void)ReceiveProgressCompleted:(NSNotification*)notification
{
    QDMainWindowController* controller = self;
    QDPerformOnMainThread([controller] { [controller ShowReceiveProgress:[NSNumber numberWithBool:NO]]; });
}

- (void)ShowReceiveProgress:(NSNumber*)show
{
    QDReceiveProgressController* progress = [QDReceiveProgressController SharedReceiveProgressController];
    if ([show boolValue])
    {
        if ([m_objNIFListViewController IsEnabled])
            [m_objNIFListViewController SetEnabled:NO];
        [progress SetMessage:[m_objConfigHandle GetStringResourceWithName:"DLG_RECV_PROGRESS.Message"]];
        [progress ShowReceiveProgress:[self window]];
    }
    else
    {
        [progress HideReceiveProgress];
        if (![m_objNIFListViewController IsEnabled])
            [m_objNIFListViewController SetEnabled:YES];
    }
}

- (void)PaneSheetWillClose:(NSNotification*)notification
{
    NSString* name = [[notification userInfo] objectForKey:DUIName];
    if (([name isEqualToString:@"DLG_DEVICE_SETTING"] || [name isEqualToString:@"DLG_OPTION_SETTING"]) &&
        ![m_objNIFListViewController IsEnabled])
        [m_objNIFListViewController SetEnabled:YES];
}

- (void)DoCloseMainWindow:(NSNotification*)notification
{
    [self close];
}

@end

@implementation QDMainWindowController (QDMainWindowControllerOperationPrivate)

- (BOOL)IsOwnRequest:(NSNotification*)notification
{
    if ([notification object] == self)
        return YES;
    // While the window shows a sheet (a dialog, the receive progress) its requests wait for nothing:
    // they are dropped. The sheets are known on the main thread, where the requests come from.
    if ([NSThread isMainThread] && [QDSheetLayer AttachedSheetOfWindow:[self window]] != nil)
        return NO;
    [m_objNotificationTask PostRequestName:[notification name] object:self userInfo:nil];
    return NO;
}

@end
