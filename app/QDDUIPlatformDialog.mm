// QDApp - window side
// QDDUIPlatformDialog: a dialog of the dialog framework as the windows see it.
#import "QDDUIPlatformDialog.h"

#include <algorithm>

#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIModalModel.h"
#import "QDDUIPaneViewController.h"
#import "QDDUIView.h"
#import "QDNotificationNames.h"
#include "QDObjectMonitor.h"
#import "QDPerformOnMainThread.h"

namespace
{

// The style of the dialog's window: titled and closable.
constexpr NSUInteger kDialogStyleMask = NSTitledWindowMask | NSClosableWindowMask;

} // namespace

@implementation QDDUIPlatformDialog

- (id)InitWithParent:(NSValue*)parent eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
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
    m_objParent = [parent retain];
    m_objEventIF = [eventIF retain];
    return self;
}

- (void)dealloc
{
    [m_objParent release];
    [m_objEventIF release];
    [m_objCaption release];
    [m_objDUIDialogController release];
    [m_objDUIModalModel release];
    [super dealloc];
}

- (int)ShowDialog
{
    // Armed before the framework learns of the dialog, so that no end of this showing is lost.
    const BOOL bArmed = [m_objDUIModalModel ArmModal];
    if (bArmed)
    {
        CQDObjectMonitor monitor(self);
        m_bEndRequested = NO;
    }
    [self OnInitDialog];
    if (!bArmed)
        return -1;
    NSDictionary* info = [NSDictionary dictionaryWithObject:self forKey:DUIDialog];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDDUIShowDialogRequestNotification object:nil userInfo:info];
    [m_objDUIModalModel OnBegin];
    return [m_objDUIModalModel GetReturn];
}

- (void)EndDialogWithResult:(int)nResult
{
    {
        CQDObjectMonitor monitor(self);
        m_bEndRequested = YES;
    }
    NSDictionary* info = [NSDictionary dictionaryWithObject:self forKey:DUIDialog];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDDUICloseDialogRequestNotification object:nil userInfo:info];
    m_bFirstActiveFlag = NO;
    [m_objDUIModalModel OnEndWithReturn:nResult];
}

- (void)SetDialogCaption:(NSString*)caption
{
    CQDObjectMonitor monitor(self);
    [caption retain];
    [m_objCaption release];
    m_objCaption = caption;
}

- (void)ResizeDialogWithSize:(NSSize)size
{
    CQDObjectMonitor monitor(self);
    m_nsSize = size;
}

- (void)LockDialog
{
    QDDUIDialogController* controller = [self GetDUIDialogController];
    if (controller != nil)
        QDPerformOnMainThread([controller] { [controller LockDialog]; });
}

- (void)UnlockDialog
{
    QDDUIDialogController* controller = [self GetDUIDialogController];
    if (controller != nil)
        QDPerformOnMainThread([controller] { [controller UnlockDialog]; });
}

- (void)CleanupWhenClosed
{
    QDDUIDialogController* controller = [self GetDUIDialogController];
    if (controller != nil)
        QDPerformOnMainThread([controller] { [controller CleanupWhenClosed]; });
}

- (void)OnInitDialog
{
    [m_objEventIF OnInitDialog:self];
}

- (void)OnActive
{
    if (m_bFirstActiveFlag)
        return;
    m_bFirstActiveFlag = YES;
    [m_objEventIF OnFirstActive:self];
}

- (NSValue*)GetParent
{
    return m_objParent;
}

- (QDDUIDialogController*)GetDUIDialogController
{
    CQDObjectMonitor monitor(self);
    return [[m_objDUIDialogController retain] autorelease];
}

- (void)BuildDUIDialogControllerWithControlMap:(QDDUIControlMap*)controlMap
{
    QDDUIDialogController* controller = [[QDDUIDialogController alloc] InitWithWindowNibName:@"DUIDialog"];
    {
        CQDObjectMonitor monitor(self);
        [m_objDUIDialogController autorelease];
        m_objDUIDialogController = controller;
    }
    NSWindow* window = [controller window];
    if (window == nil)
        return;
    const NSRect contentFrame = [[controller GetContentView] frame];
    [controller BuildWithControlMap:controlMap parentControlKey:[NSValue valueWithPointer:self]];
    NSMutableDictionary* panes = [controller GetPaneViewControllerMap];
    NSValue* paneKey = [[panes allKeys] lastObject];
    if (paneKey != nil)
    {
        const NSRect paneFrame = [[[panes objectForKey:paneKey] GetContentView] frame];
        NSRect content = [window contentRectForFrameRect:[window frame]];
        // The content area stays at least 600 points wide (the window's buttons need the room);
        // a wider pane widens it.
        content.size.width += std::max<CGFloat>(0, paneFrame.size.width - contentFrame.size.width);
        content.size.height += paneFrame.size.height - contentFrame.size.height;
        [window setFrame:[NSWindow frameRectForContentRect:content styleMask:kDialogStyleMask] display:NO];
    }
    NSString* caption = nil;
    {
        CQDObjectMonitor monitor(self);
        caption = [[m_objCaption retain] autorelease];
    }
    if (caption != nil)
        [window setTitle:caption];
    [controller ChangeDUIPaneWithControlKey:paneKey];
}

@end

@implementation QDDUIPlatformDialog (QDDUIPlatformDialogAccess)

- (NSString*)GetDialogCaption
{
    CQDObjectMonitor monitor(self);
    return [[m_objCaption retain] autorelease];
}

- (NSSize)GetDialogSize
{
    CQDObjectMonitor monitor(self);
    return m_nsSize;
}

- (QDDUIModalModel*)GetDUIModalModel
{
    return m_objDUIModalModel;
}

- (BOOL)IsEndRequested
{
    CQDObjectMonitor monitor(self);
    return m_bEndRequested;
}

@end
