// QDApp - window side
// QDMainWindowController: the controller of the application's main window.
#import "QDMainWindowController.h"

#import "QDBackgroundView.h"
#import "QDDUIControlMap.h"
#import "QDDUIPlatformAlert.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"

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
    [center addObserver:self selector:@selector(DoDUIShowDialog:) name:QDDUIShowDialogRequestNotification object:nil];
    [center addObserver:self selector:@selector(DoDUICloseDialog:) name:QDDUICloseDialogRequestNotification object:nil];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    // The builder has made the window when it has set the outlets.
    if (m_ibContentView != nil)
        [[self window] setDelegate:nil];
    [m_objChildDialogControllerMap release];
    [m_objDUIPlatformAlert release];
    [m_objDUIControlMap release];
    [m_objNotificationTask Stop];
    [m_objNotificationTask release];
    // The outlets, retained as a nib's are.
    [m_ibContentView release];
    [m_ibLeftBGView release];
    [m_ibCenterBGView release];
    [m_ibRightBGView release];
    [super dealloc];
}

- (QDBackgroundView*)GetContentView
{
    return m_ibContentView;
}

- (void)UpdateControls
{
    // TODO: the device list pane's UpdateControls, once the main window holds the pane.
}

@end
