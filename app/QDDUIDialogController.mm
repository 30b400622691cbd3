// QDApp - window side
// QDDUIDialogController: the window controller of a dialog of the dialog framework.
#import "QDDUIDialogController.h"

#import "QDAppPaths.h"
#import "QDDUIBackgroundView.h"
#import "QDDUIBlockView.h"
#import "QDDUIControlMap.h"
#import "QDDUIPaneViewController.h"
#import "QDDUIPlatformAlert.h"
#import "QDDUIPlatformPanel.h"
#import "QDDUIView.h"
#import "QDNibBuilders.h"
#import "QDNotificationTask.h"
#import "QDStringBridge.h"

namespace
{

// Dialog windows and pane views are 600 points wide.
constexpr CGFloat kContentWidth = 600;

// The application's folder as a bundle: its strings tables lie in Resources/<language>.lproj.
NSBundle* ApplicationResourcesBundle()
{
    static NSBundle* bundle = [[NSBundle alloc]
        initWithPath:[ToNSString(GetAppResourcesFolder()) stringByDeletingLastPathComponent]];
    return bundle;
}

} // namespace

@implementation QDDUIDialogController

+ (NSString*)MacCancelStringWithString:(NSString*)text
{
    if (text == nil)
        return nil;
    NSBundle* bundle = ApplicationResourcesBundle();
    NSString* found = bundle != nil ? [bundle localizedStringForKey:text value:text table:@"DUI"] : nil;
    return found != nil ? found : text;
}

- (id)InitWithWindowNibName:(NSString*)nibName
{
    self = [super initWithWindowNibName:nibName];
    if (self == nil)
        return nil;
    m_objPaneViewControllerMap = [[NSMutableDictionary alloc] init];
    m_objDUIPlatformAlert = [[QDDUIPlatformAlert alloc] init];
    m_objDUIPlatformPanel = [[QDDUIPlatformPanel alloc] init];
    m_objNotificationTask = [[QDNotificationTask alloc] init];
    if (m_objPaneViewControllerMap == nil || m_objDUIPlatformAlert == nil || m_objDUIPlatformPanel == nil
        || m_objNotificationTask == nil)
    {
        [self release];
        return nil;
    }
    return self;
}

- (void)loadWindow
{
    // The window controller asks for it while it has no window.
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)awakeFromNib
{
    [m_ibBackgroundView SetColor:[NSColor controlColor]];
    const CGFloat width = [m_ibContentView frame].size.width;
    NSWindow* window = [self window];
    if (width != kContentWidth && window != nil)
    {
        NSRect frame = [window frame];
        frame.size.width += kContentWidth - width;
        [window setFrame:frame display:NO];
    }
    [m_objBlockView release];
    m_objBlockView = [[QDDUIBlockView alloc] initWithFrame:[m_ibContentView bounds]];
    [m_objBlockView setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
}

- (void)dealloc
{
    [m_objBlockView removeFromSuperview];
    [m_objBlockView release];
    [m_objNotificationTask Stop];
    [m_objNotificationTask release];
    [m_objControlMap release];
    [m_objPaneViewControllerMap release];
    [m_objSelectionPaneControlKey release];
    [m_objDUIPlatformAlert release];
    [m_objDUIPlatformPanel release];
    // The outlets, retained as a nib's are.
    [m_ibBackgroundView release];
    [m_ibOKBtn release];
    [m_ibCancelBtn release];
    [m_ibOtherBtn release];
    [m_ibContentView release];
    [m_ibProgressIndicator release];
    [super dealloc];
}

- (QDDUIView*)GetContentView
{
    return m_ibContentView;
}

- (NSMutableDictionary*)GetPaneViewControllerMap
{
    return m_objPaneViewControllerMap;
}

- (NSValue*)GetSelectionPaneControlKey
{
    return m_objSelectionPaneControlKey;
}

- (QDDUIControlMap*)GetControlMap
{
    return m_objControlMap;
}

- (QDNotificationTask*)GetNotificationTask
{
    return m_objNotificationTask;
}

- (NSButton*)GetOKButton
{
    return m_ibOKBtn;
}

- (NSButton*)GetCancelButton
{
    return m_ibCancelBtn;
}

- (NSButton*)GetOtherButton
{
    return m_ibOtherBtn;
}

- (BOOL)IsLocked
{
    return m_bLocked;
}

- (void)BuildWithControlMap:(QDDUIControlMap*)controlMap parentControlKey:(NSValue*)parentKey
{
    [controlMap retain];
    [m_objControlMap release];
    m_objControlMap = controlMap;
    [m_ibOKBtn setHidden:YES];
    [m_ibCancelBtn setHidden:YES];
    [m_ibOtherBtn setHidden:YES];
    const void* parentHandle = [parentKey pointerValue];
    NSEnumerator* keys = [controlMap GetKeyEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
    {
        id<QDDUIPlatformControlIFProtocol> control = [controlMap ControlForKey:key];
        if (control == nil || [control GetParentHandle] != parentHandle
            || ![[control GetControlType] isEqualToString:@"Panel_Pane"])
            continue;
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        QDDUIPaneViewController* pane = [[[QDDUIPaneViewController alloc] InitWithControlMap:controlMap] autorelease];
        [pane BuildWithPaneControlKey:key sizeable:YES];
        if (pane != nil)
            [m_objPaneViewControllerMap setObject:pane forKey:key];
        NSEnumerator* buttons = [[pane GetButtons] objectEnumerator];
        for (id<QDDUIPlatformControlIFProtocol> button = [buttons nextObject]; button != nil; button = [buttons nextObject])
        {
            if ([button GetView] != nil)
                continue;
            const BOOL bVisible = [button IsVisibleWithRow:0 column:0];
            const BOOL bEnabled = [button IsEnabledWithRow:0 column:0];
            NSString* title = [button GetValueStringWithRow:0 column:0];
            NSString* type = [button GetControlType];
            NSButton* windowButton = nil;
            if ([type isEqualToString:@"DefaultButton"])
            {
                windowButton = m_ibOKBtn;
            }
            else if ([type isEqualToString:@"CancelButton"])
            {
                windowButton = m_ibCancelBtn;
                title = [QDDUIDialogController MacCancelStringWithString:title];
            }
            else if ([type isEqualToString:@"Button"])
            {
                windowButton = m_ibOtherBtn;
            }
            if (windowButton == nil)
                continue;
            [windowButton setHidden:!bVisible];
            [windowButton setEnabled:bEnabled];
            [windowButton setTitle:title];
            [windowButton setTarget:button];
            [windowButton setAction:@selector(ActButton:)];
            [button SetView:windowButton];
        }
        [pool release];
    }
    if (m_ibCancelBtn != nil && m_ibOtherBtn != nil && ![m_ibCancelBtn isHidden] && [m_ibOtherBtn isHidden])
    {
        [m_ibCancelBtn setAutoresizingMask:[m_ibOtherBtn autoresizingMask]];
        [m_ibCancelBtn setFrameOrigin:[m_ibOtherBtn frame].origin];
    }
}

- (void)ChangeDUIPaneWithControlKey:(NSValue*)paneKey
{
    if (m_objSelectionPaneControlKey != nil)
    {
        QDDUIPaneViewController* shown = [m_objPaneViewControllerMap objectForKey:m_objSelectionPaneControlKey];
        [shown PrepareInvisible];
        [[shown GetContentView] removeFromSuperview];
        [m_objSelectionPaneControlKey release];
        m_objSelectionPaneControlKey = nil;
    }
    m_objSelectionPaneControlKey = [paneKey retain];
    if (paneKey != nil)
    {
        QDDUIPaneViewController* pane = [m_objPaneViewControllerMap objectForKey:paneKey];
        if (pane != nil)
        {
            [m_ibContentView addSubview:[pane GetContentView]];
            [pane PrepareVisible];
        }
    }
    NSWindow* window = [self window];
    if ([window respondsToSelector:@selector(recalculateKeyViewLoop)])
        [window recalculateKeyViewLoop];
}

- (void)LockDialog
{
    if (m_bLocked)
        return;
    m_bLocked = YES;
    if (m_ibOKBtn != nil)
    {
        m_bOKEnabled = [m_ibOKBtn isEnabled];
        [m_ibOKBtn setEnabled:NO];
    }
    if (m_ibCancelBtn != nil)
    {
        m_bCancelBEnabled = [m_ibCancelBtn isEnabled];
        [m_ibCancelBtn setEnabled:NO];
    }
    [m_objBlockView setFrame:[m_ibBackgroundView bounds]];
    if ([m_objBlockView superview] == nil)
        [m_ibBackgroundView addSubview:m_objBlockView positioned:NSWindowAbove relativeTo:nil];
    [[self window] makeFirstResponder:m_objBlockView];
}

- (void)UnlockDialog
{
    if (!m_bLocked)
        return;
    m_bLocked = NO;
    if ([m_objBlockView superview] != nil)
        [m_objBlockView removeFromSuperview];
    [m_ibOKBtn setEnabled:m_bOKEnabled];
    [m_ibCancelBtn setEnabled:m_bCancelBEnabled];
}

- (void)SetAlertOKCaption:(NSString*)okCaption cancelCaption:(NSString*)cancelCaption
{
    [m_objDUIPlatformAlert SetOKCaption:okCaption cancelCaption:[QDDUIDialogController MacCancelStringWithString:cancelCaption]];
}

- (NSString*)ShowSavePanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types
{
    return [m_objDUIPlatformPanel ShowSavePanelForDirectory:directory caption:caption types:types windowController:self];
}

- (NSString*)ShowOpenPanelForDirectory:(NSString*)directory caption:(NSString*)caption types:(NSArray*)types
{
    return [m_objDUIPlatformPanel ShowOpenPanelForDirectory:directory caption:caption types:types windowController:self];
}

- (NSString*)ShowChooseFolderPanelForDirectory:(NSString*)directory
{
    return [m_objDUIPlatformPanel ShowChooseFolderPanelForDirectory:directory windowController:self];
}

- (BOOL)ShowConfirmWarningMessage:(NSString*)message titile:(NSString*)title
{
    return [m_objDUIPlatformAlert ShowConfirmWarningMessage:message titile:title windowController:self];
}

- (BOOL)ShowConfirmInformationMessage:(NSString*)message titile:(NSString*)title
{
    return [m_objDUIPlatformAlert ShowConfirmInformationMessage:message titile:title windowController:self];
}

- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title
{
    [m_objDUIPlatformAlert ShowWarningMessage:message titile:title windowController:self];
}

- (void)ShowInformationMessage:(NSString*)message titile:(NSString*)title
{
    [m_objDUIPlatformAlert ShowInformationMessage:message titile:title windowController:self];
}

- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title
{
    [m_objDUIPlatformAlert ShowErrorMessage:message titile:title windowController:self];
}

- (void)CleanupWhenClosed
{
    NSEnumerator* panes = [m_objPaneViewControllerMap objectEnumerator];
    for (QDDUIPaneViewController* pane = [panes nextObject]; pane != nil; pane = [panes nextObject])
        [pane CleanupWhenClosed];
}

@end
