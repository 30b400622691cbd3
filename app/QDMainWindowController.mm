// QDApp - window side
// QDMainWindowController: the controller of the application's main window.
#import "QDMainWindowController.h"

#include <cstdint>

#import "DUIBasicPlatformMac.h"
#import "QDBackgroundView.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIPlatformAlert.h"
#import "QDNIFListViewController.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"

namespace
{

// The tracking areas of the tool bar's controls, by their user data.
enum ETrackingID : int
{
    kTrackingNone = 0,
    kTrackingRefresh = 1,
    kTrackingDetail = 2,
    kTrackingBrowser = 3,
    kTrackingFilter = 4,
};

// The help text of a tracking area.
const char* HelpStringID(int nTrackingID)
{
    switch (nTrackingID)
    {
    case kTrackingRefresh:
        return "HELP_VIEW_REFRESH";
    case kTrackingDetail:
        return "HELP_DEVICE_SETTING";
    case kTrackingBrowser:
        return "HELP_DEVICE_WEBBROWSER_SETTING";
    case kTrackingFilter:
        return "HELP_VIEW_FILTER";
    default:
        return "HELP_DEFAULT_MAC";
    }
}

int TrackingIDOfEvent(NSEvent* event)
{
    const auto nID = static_cast<int>(reinterpret_cast<intptr_t>([event userData]));
    return nID >= kTrackingRefresh && nID <= kTrackingFilter ? nID : kTrackingNone;
}

void PostHelp(const char* szStringID)
{
    [[NSNotificationCenter defaultCenter] postNotificationName:QDOperationHelpUpdatedNotification object:nil
        userInfo:[NSDictionary dictionaryWithObject:[NSString stringWithUTF8String:szStringID] forKey:StringID]];
}

} // namespace

@interface QDMainWindowController ()
// The parts of the window that need the core owner and the list pane: title, backgrounds, the
// alert's captions, the pane in the content area and the tracking rectangles.
- (void)SetupWindowContents;
@end

@implementation QDMainWindowController

- (id)initWithWindowNibName:(NSString*)nibName
{
    self = [super initWithWindowNibName:nibName];
    if (self == nil)
        return nil;
    m_objChildDialogControllerMap = [[NSMutableDictionary alloc] init];
    m_objDUIPlatformAlert = [[QDDUIPlatformAlert alloc] init];
    if (m_objChildDialogControllerMap == nil || m_objDUIPlatformAlert == nil)
    {
        [self release];
        return nil;
    }
    [self setWindowFrameAutosaveName:@"QDMainWindow"];
    return self;
}

- (BOOL)SetupWithConfigHandle:(QDConfigHandle*)handle contextMenu:(NSMenu*)contextMenu options:(NSDictionary*)options
{
    if (m_objConfigHandle != nil)
        return NO;
    m_objNotificationTask = [[QDNotificationTask alloc] init];
    if (m_objNotificationTask == nil)
        return NO;
    if (handle == nil)
    {
        [m_objNotificationTask Stop];
        [m_objNotificationTask release];
        m_objNotificationTask = nil;
        return NO;
    }
    m_objConfigHandle = [handle retain];
    CQDConfigManagerMac* pManager = [handle GetConfigManager];
    auto* pPlatform = pManager != nullptr ? dynamic_cast<CDUIBasicPlatformMac*>(pManager->GetPlatformIF()) : nullptr;
    if (pPlatform != nullptr)
        [self SetDUIControlMap:pPlatform->GetControlMap()];
    m_objNIFListViewController = [[QDNIFListViewController alloc] InitWithNIFList:[handle GetNIFList] contextMenu:contextMenu];
    if (m_objNIFListViewController == nil)
        return NO;
    // A window loaded before the core was there gets its contents now; otherwise loading it does.
    if (m_ibContentView != nil)
        [self SetupWindowContents];
    else
        [self window];
    return YES;
}

- (void)loadWindow
{
    // The window controller asks for it while it has no window.
    [QDNibBuilders LoadNibNamed:[self windowNibName] owner:self];
}

- (void)awakeFromNib
{
    NSWindow* window = [self window];
    [window setDelegate:self];
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserver:self selector:@selector(WindowDidEndSheet:) name:NSWindowDidEndSheetNotification object:window];
    [center addObserver:self selector:@selector(WindowWillClose:) name:NSWindowWillCloseNotification object:window];
    const struct
    {
        NSString* pName;
        SEL selector;
    } observers[] = {
        {QDMainWindowCloseRequestNotification, @selector(DoCloseMainWindow:)},
        {QDReprobeRequestNotification, @selector(DoReprobe:)},
        {QDLaunchBrowserRequestNotification, @selector(DoLaunchBrowser:)},
        {QDNIFListSelectionChangedNotification, @selector(NIFListSelectionChanged:)},
        {QDReceiveProgressRequestNotification, @selector(DoReceiveProgress:)},
        {QDReceiveProgressCompletedNotification, @selector(ReceiveProgressCompleted:)},
        {QDDeviceSettingRequestNotification, @selector(DoDeviceSetting:)},
        {QDShowStatusRequestNotification, @selector(DoShowStatus:)},
        {QDOptionSettingRequestNotification, @selector(DoOptionSetting:)},
        {QDDUIShowDialogRequestNotification, @selector(DoDUIShowDialog:)},
        {QDDUICloseDialogRequestNotification, @selector(DoDUICloseDialog:)},
        {QDPaneSheetWillCloseNotification, @selector(PaneSheetWillClose:)},
    };
    for (const auto& observer : observers)
        [center addObserver:self selector:observer.selector name:observer.pName object:nil];
    if (m_objConfigHandle != nil)
        [self SetupWindowContents];
}

- (void)SetupWindowContents
{
    NSWindow* window = [self window];
    CQDConfigManagerMac* pManager = [m_objConfigHandle GetConfigManager];
    const bool bPortable = pManager != nullptr && pManager->IsPortable();
    [window setTitle:[m_objConfigHandle GetStringResourceWithName:bPortable ? "APP_CAPTION_PORTABLE" : "APP_CAPTION"]];
    [m_ibLeftBGView SetImage:[m_objConfigHandle GetImageResourceWithName:"qdres002.dat"]];
    [m_ibCenterBGView SetImage:[m_objConfigHandle GetImageResourceWithName:"qdres003.dat"]];
    [m_ibRightBGView SetImage:[m_objConfigHandle GetImageResourceWithName:"qdres004.dat"]];
    [m_objDUIPlatformAlert SetOKCaption:[m_objConfigHandle GetStringResourceWithName:"BUTTON_OK"]
                          cancelCaption:[QDDUIDialogController MacCancelStringWithString:
                                                                  [m_objConfigHandle GetStringResourceWithName:"BUTTON_CANCEL"]]];

    NSView* pane = [m_objNIFListViewController GetContentView];
    if (pane != nil && [pane superview] != m_ibContentView)
    {
        [pane setFrame:[m_ibContentView bounds]];
        [m_ibContentView addSubview:pane];
    }
    [m_objNIFListViewController PrepareVisible];
    if (![m_objNIFListViewController IsEnabled])
        [m_objNIFListViewController SetEnabled:YES];

    int* tags[] = {&m_nRefreshTrackingRectTag, &m_nDetailTrackingRectTag, &m_nBrowserTrackingRectTag, &m_nFilterTrackingRectTag};
    NSArray* views = [self TrackedViews];
    for (NSUInteger i = 0; i < [views count]; ++i)
    {
        NSView* view = [views objectAtIndex:i];
        *tags[i] = static_cast<int>([view addTrackingRect:[view bounds] owner:self
                                                 userData:reinterpret_cast<void*>(static_cast<intptr_t>(i + 1))
                                             assumeInside:NO]);
    }
}

- (NSArray*)TrackedViews
{
    QDNIFListViewController* pane = m_objNIFListViewController;
    if ([pane GetRefreshBtn] == nil || [pane GetDetailBtn] == nil || [pane GetLaunchBrowserBtn] == nil || [pane GetFilterLabel] == nil)
        return [NSArray array];
    return [NSArray arrayWithObjects:[pane GetRefreshBtn], [pane GetDetailBtn], [pane GetLaunchBrowserBtn], [pane GetFilterLabel], nil];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    // The builder has made the window when it has set the outlets.
    if (m_ibContentView != nil)
        [[self window] setDelegate:nil];
    [m_objNIFListViewController release];
    [m_objChildDialogControllerMap release];
    [m_objConfigHandle release];
    [m_objNotificationTask Stop];
    [m_objNotificationTask release];
    [m_objDUIPlatformAlert release];
    [m_objDUIControlMap release];
    // The outlets, retained as a nib's are.
    [m_ibContentView release];
    [m_ibLeftBGView release];
    [m_ibCenterBGView release];
    [m_ibRightBGView release];
    [super dealloc];
}

- (QDConfigHandle*)GetConfigHandle
{
    return m_objConfigHandle;
}

- (QDBackgroundView*)GetContentView
{
    return m_ibContentView;
}

- (QDNIFListViewController*)GetNIFListViewController
{
    return m_objNIFListViewController;
}

- (QDNotificationTask*)GetNotificationTask
{
    return m_objNotificationTask;
}

- (int)GetLastTrackingID
{
    return m_nLastTrackingID;
}

- (void)UpdateControls
{
    [m_objNIFListViewController UpdateControls];
}

- (BOOL)IsRefreshActionEnabled
{
    return [[m_objNIFListViewController GetRefreshBtn] isEnabled];
}

- (void)mouseEntered:(NSEvent*)event
{
    m_nLastTrackingID = TrackingIDOfEvent(event);
    PostHelp(HelpStringID(m_nLastTrackingID));
}

- (void)mouseExited:(NSEvent*)event
{
    // Leaving an area entered before the last one changes nothing.
    const int nID = TrackingIDOfEvent(event);
    if (nID == kTrackingNone || nID != m_nLastTrackingID)
        return;
    m_nLastTrackingID = kTrackingNone;
    PostHelp(HelpStringID(kTrackingNone));
}

@end
