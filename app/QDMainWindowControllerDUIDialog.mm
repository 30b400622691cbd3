// QDApp - window side
// QDMainWindowControllerDUIDialog: the dialog framework's dialogs as sheets on the main window,
// and the application's messages on the window that owns them.
#import "QDMainWindowController.h"

#import "QDConfigHandle.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIPlatformAlert.h"
#import "QDDUIPlatformDialog.h"
#import "QDNotificationNames.h"
#import "QDPerformOnMainThread.h"
#import "QDSheetLayer.h"

@interface QDMainWindowController (QDMainWindowControllerDUIDialogPrivate)
// Main thread: the window controller that owns a message now: this one while the main window shows
// no sheet, else the dialog's whose window is that sheet; nil when no dialog owns it.
- (NSWindowController*)MessageOwner;
// Worker threads: the owner, found on the main thread.
- (NSWindowController*)MessageOwnerFromAnyThread;
@end

@implementation QDMainWindowController (QDMainWindowControllerDUIDialog)

- (void)SetDUIControlMap:(QDDUIControlMap*)controlMap
{
    [controlMap retain];
    [m_objDUIControlMap release];
    m_objDUIControlMap = controlMap;
}

- (QDDUIControlMap*)GetDUIControlMap
{
    return m_objDUIControlMap;
}

- (NSMutableDictionary*)GetChildDialogControllerMap
{
    return m_objChildDialogControllerMap;
}

- (void)DoDUIShowDialog:(NSNotification*)notification
{
    QDMainWindowController* controller = self;
    NSDictionary* info = [notification userInfo];
    try
    {
        QDPerformOnMainThread([&] { [controller DUIShowDialogWithInfo:info]; });
    }
    catch (...)
    {
        // A dialog whose window could not come up ends at once, so that no one waits for it.
        [[info objectForKey:DUIDialog] EndDialogWithResult:-1];
    }
}

- (void)DoDUICloseDialog:(NSNotification*)notification
{
    QDMainWindowController* controller = self;
    NSDictionary* info = [notification userInfo];
    try
    {
        QDPerformOnMainThread([&] { [controller DUICloseDialogWithInfo:info]; });
    }
    catch (...)
    {
    }
}

- (void)DUIShowDialogWithInfo:(NSDictionary*)info
{
    QDDUIPlatformDialog* dialog = [info objectForKey:DUIDialog];
    // A dialog ended before its window came up stays hidden.
    if (dialog == nil || [dialog IsEndRequested])
        return;
    NSWindow* parentWindow = nil;
    NSValue* parent = [dialog GetParent];
    if (parent != nil)
        parentWindow = [[m_objChildDialogControllerMap objectForKey:parent] window];
    if (parentWindow == nil)
        parentWindow = [self window];
    NSWindow* attached = [QDSheetLayer AttachedSheetOfWindow:parentWindow];
    if (attached != nil)
        parentWindow = attached;

    [dialog BuildDUIDialogControllerWithControlMap:m_objDUIControlMap];
    QDDUIDialogController* dialogController = [dialog GetDUIDialogController];
    NSWindow* sheet = [dialogController window];
    if (sheet == nil)
        return;
    if (m_objConfigHandle != nil)
        [dialogController SetAlertOKCaption:[m_objConfigHandle GetStringResourceWithName:"BUTTON_OK"]
                              cancelCaption:[m_objConfigHandle GetStringResourceWithName:"BUTTON_CANCEL"]];
    [m_objChildDialogControllerMap setObject:dialogController forKey:[QDDUIControlMap KeyForHandle:dialog]];
    [QDSheetLayer BeginSheet:sheet modalForWindow:parentWindow modalDelegate:self didEndSelector:NULL contextInfo:NULL];
    [dialog OnActive];
    [self UpdateControls];
}

- (void)DUICloseDialogWithInfo:(NSDictionary*)info
{
    QDDUIPlatformDialog* dialog = [info objectForKey:DUIDialog];
    NSValue* key = [QDDUIControlMap KeyForHandle:dialog];
    QDDUIDialogController* dialogController = [[[m_objChildDialogControllerMap objectForKey:key] retain] autorelease];
    if (dialog == nil || dialogController == nil)
        return;
    [dialog CleanupWhenClosed];
    NSWindow* sheet = [dialogController window];
    [QDSheetLayer EndSheet:sheet];
    [sheet orderOut:nil];
    [dialogController close];
    [m_objChildDialogControllerMap removeObjectForKey:key];
    [self UpdateControls];
}

- (void)WindowDidEndSheet:(NSNotification*)notification
{
    [self UpdateControls];
}

- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title
{
    NSWindowController* owner = [self MessageOwnerFromAnyThread];
    if (owner == nil)
        return NO;
    return [m_objDUIPlatformAlert ShowConfirmInformationMessage:message titile:title windowController:owner];
}

- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title
{
    NSWindowController* owner = [self MessageOwnerFromAnyThread];
    if (owner != nil)
        [m_objDUIPlatformAlert ShowErrorMessage:message titile:title windowController:owner];
}

- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title
{
    NSWindowController* owner = [self MessageOwnerFromAnyThread];
    if (owner != nil)
        [m_objDUIPlatformAlert ShowWarningMessage:message titile:title windowController:owner];
}

@end

@implementation QDMainWindowController (QDMainWindowControllerDUIDialogPrivate)

- (NSWindowController*)MessageOwner
{
    NSWindow* sheet = [QDSheetLayer AttachedSheetOfWindow:[self window]];
    if (sheet == nil)
        return self;
    NSEnumerator* controllers = [m_objChildDialogControllerMap objectEnumerator];
    for (NSWindowController* controller = [controllers nextObject]; controller != nil; controller = [controllers nextObject])
    {
        if ([controller window] == sheet)
            return controller;
    }
    return nil;
}

- (NSWindowController*)MessageOwnerFromAnyThread
{
    QDMainWindowController* controller = self;
    NSWindowController* owner = nil;
    QDPerformOnMainThread([&] { owner = [[controller MessageOwner] retain]; });
    return [owner autorelease];
}

@end
