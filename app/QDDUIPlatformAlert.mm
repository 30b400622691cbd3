// QDApp - window side
// QDDUIPlatformAlert: warning, error and information alerts asked for by worker threads.
#import "QDDUIPlatformAlert.h"

#import "QDAlertWindow.h"
#import "QDDUIModalModel.h"
#import "QDNotificationNames.h"
#include "QDObjectMonitor.h"
#import "QDPerformOnMainThread.h"
#import "QDSheetLayer.h"

@interface QDDUIPlatformAlert (QDDUIPlatformAlertShowing)
// The request: armed, shown by the main-thread method, waited for; the answer, or busy when the
// alert is showing already.
- (NSInteger)AskWithMessage:(NSString*)message
                      title:(NSString*)title
           windowController:(NSWindowController*)windowController
                     method:(SEL)method
                       busy:(NSInteger)busy;
// Main thread: the alert of the request, as a sheet on the window controller's window when there is
// one that is shown, else application-modal.
- (void)ShowAlertWithInfo:(NSDictionary*)info critical:(BOOL)bCritical confirm:(BOOL)bConfirm;
@end

namespace
{

// The answer of a request that the alert could not take.
constexpr NSInteger kBusy = -1;

} // namespace

@implementation QDDUIPlatformAlert

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objDUIModalModel = [[QDDUIModalModel alloc] init];
    if (m_objDUIModalModel == nil)
    {
        [self release];
        return nil;
    }
    m_objOKCaption = [@"OK" retain];
    m_objCancelCaption = [@"Cancel" retain];
    return self;
}

- (void)dealloc
{
    [m_objDUIModalModel release];
    [m_objOKCaption release];
    [m_objCancelCaption release];
    [super dealloc];
}

- (void)SetOKCaption:(NSString*)okCaption cancelCaption:(NSString*)cancelCaption
{
    CQDObjectMonitor monitor(self);
    if (okCaption != nil)
    {
        [m_objOKCaption release];
        m_objOKCaption = [okCaption copy];
    }
    if (cancelCaption != nil)
    {
        [m_objCancelCaption release];
        m_objCancelCaption = [cancelCaption copy];
    }
}

- (BOOL)ShowConfirmWarningMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController
{
    return [self AskWithMessage:message title:title windowController:windowController
                         method:@selector(ShowCriticalConfirmAlertWithInfo:) busy:kBusy] == NSAlertDefaultReturn;
}

- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController
{
    [self AskWithMessage:message title:title windowController:windowController
                  method:@selector(ShowCriticalAlertWithInfo:) busy:kBusy];
}

- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController
{
    [self ShowWarningMessage:message titile:title windowController:windowController];
}

- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController
{
    return [self AskWithMessage:message title:title windowController:windowController
                         method:@selector(ShowInformationalConfirmAlertWithInfo:) busy:kBusy] == NSAlertDefaultReturn;
}

- (void)ShowInformationMessage:(NSString*)message titile:(NSString*)title windowController:(NSWindowController*)windowController
{
    [self AskWithMessage:message title:title windowController:windowController
                  method:@selector(ShowInformationalAlertWithInfo:) busy:kBusy];
}

- (void)MessageEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo
{
    [sheet orderOut:nil];
    // The alert was made for this sheet; it goes once the event that ended it is done.
    [sheet autorelease];
    [m_objDUIModalModel OnEndWithReturn:static_cast<int>(returnCode)];
}

@end

@implementation QDDUIPlatformAlert (QDDUIPlatformAlertPrivate)

- (void)ShowCriticalConfirmAlertWithInfo:(NSDictionary*)info
{
    [self ShowAlertWithInfo:info critical:YES confirm:YES];
}

- (void)ShowCriticalAlertWithInfo:(NSDictionary*)info
{
    [self ShowAlertWithInfo:info critical:YES confirm:NO];
}

- (void)ShowInformationalConfirmAlertWithInfo:(NSDictionary*)info
{
    [self ShowAlertWithInfo:info critical:NO confirm:YES];
}

- (void)ShowInformationalAlertWithInfo:(NSDictionary*)info
{
    [self ShowAlertWithInfo:info critical:NO confirm:NO];
}

@end

@implementation QDDUIPlatformAlert (QDDUIPlatformAlertShowing)

- (NSInteger)AskWithMessage:(NSString*)message
                      title:(NSString*)title
           windowController:(NSWindowController*)windowController
                     method:(SEL)method
                       busy:(NSInteger)busy
{
    NSMutableDictionary* info = [NSMutableDictionary dictionary];
    if (message != nil)
        [info setObject:message forKey:DUIMessage];
    if (title != nil)
        [info setObject:title forKey:DUITitle];
    // On the main thread no one could answer a sheet while this thread waits: the alert runs
    // application-modal there.
    if (windowController != nil && ![NSThread isMainThread])
        [info setObject:windowController forKey:DUIWindowController];
    if (![m_objDUIModalModel ArmModal])
        return busy;
    try
    {
        QDDUIPlatformAlert* alert = self;
        QDPerformOnMainThread([&] { [alert performSelector:method withObject:info]; });
    }
    catch (...)
    {
        // Not shown: the wait ends as if it had been cancelled.
        [m_objDUIModalModel OnEndWithReturn:NSAlertAlternateReturn];
    }
    [m_objDUIModalModel OnBegin];
    return [m_objDUIModalModel GetReturn];
}

- (void)ShowAlertWithInfo:(NSDictionary*)info critical:(BOOL)bCritical confirm:(BOOL)bConfirm
{
    NSString* message = [info objectForKey:DUIMessage];
    NSWindowController* windowController = [info objectForKey:DUIWindowController];
    NSWindow* window = [windowController window];
    NSString* okCaption = nil;
    NSString* cancelCaption = nil;
    {
        CQDObjectMonitor monitor(self);
        okCaption = [[m_objOKCaption retain] autorelease];
        cancelCaption = bConfirm ? [[m_objCancelCaption retain] autorelease] : nil;
    }
    QDAlertWindow* alert = [[QDAlertWindow alloc] InitWithMessage:(message != nil ? message : @"") critical:bCritical
                                                        okCaption:okCaption cancelCaption:cancelCaption];
    if (alert == nil)
    {
        [m_objDUIModalModel OnEndWithReturn:NSAlertAlternateReturn];
        return;
    }
    if (window != nil && [window isVisible])
    {
        // Released by MessageEnded:returnCode:contextInfo:.
        [QDSheetLayer BeginSheet:alert modalForWindow:window modalDelegate:self
                  didEndSelector:@selector(MessageEnded:returnCode:contextInfo:) contextInfo:NULL];
        return;
    }
    const NSInteger answer = [alert RunModal];
    [alert autorelease];
    [m_objDUIModalModel OnEndWithReturn:static_cast<int>(answer)];
}

@end
