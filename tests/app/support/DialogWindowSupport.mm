// Window tests
// DialogWindowSupport: dialogs of the dialog framework as the window side shows them: panes of real
// controls in a control map, what their sheets post, and a person answering a modal window.
#import "DialogWindowSupport.h"

#import "QDDUIControlMap.h"
#import "QDDUIPlatformControlFactory.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

QDControl AddControl(QDDUIControlMap* map, NSString* type, id parent, NSRect frame, NSString* text,
                     id<QDDUIControlEventIFProtocol> eventIF)
{
    QDControl control = [[QDDUIPlatformControlFactory SharedPlatformControlFactory]
        MakeControlWithControlType:type parent:parent align:4 x:static_cast<int32_t>(frame.origin.x)
                                 y:static_cast<int32_t>(frame.origin.y) width:static_cast<int32_t>(frame.size.width)
                            height:static_cast<int32_t>(frame.size.height) eventIF:eventIF];
    if (control == nil)
        return nil;
    if (text != nil)
    {
        [control SetCaption:text row:0 column:0];
        [control SetValueString:text row:0 column:0];
    }
    [map SetControl:control forKey:[QDDUIControlMap KeyForHandle:control]];
    return control;
}

SSettingsPane AddSettingsPane(QDDUIControlMap* map, id dialog, id<QDDUIControlEventIFProtocol> eventIF)
{
    SSettingsPane pane;
    pane.pane = AddControl(map, @"Panel_Pane", dialog, NSMakeRect(0, 0, 600, 120), @"General", eventIF);
    pane.label = AddControl(map, @"Static", pane.pane, NSMakeRect(10, 10, 120, 20), @"Device name:", eventIF);
    pane.edit = AddControl(map, @"Edit", pane.pane, NSMakeRect(140, 10, 300, 22), @"Printer 1", eventIF);
    pane.buttonRow = AddControl(map, @"Panel_CtrlGroup", pane.pane, NSMakeRect(0, 60, 600, 30), nil, eventIF);
    pane.okButton = AddControl(map, @"DefaultButton", pane.buttonRow, NSMakeRect(400, 0, 90, 24), @"OK", eventIF);
    pane.cancelButton = AddControl(map, @"CancelButton", pane.buttonRow, NSMakeRect(500, 0, 90, 24), @"Cancel", eventIF);
    return pane;
}

@implementation QDNotificationRecorder

- (id)InitObserving:(NSArray*)names
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objLock = [[NSLock alloc] init];
    m_objNames = [[NSMutableArray alloc] init];
    m_objObjects = [[NSMutableArray alloc] init];
    NSEnumerator* each = [names objectEnumerator];
    for (NSString* name = [each nextObject]; name != nil; name = [each nextObject])
        [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(Record:) name:name object:nil];
    return self;
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objLock release];
    [m_objNames release];
    [m_objObjects release];
    [super dealloc];
}

- (void)Record:(NSNotification*)notification
{
    [m_objLock lock];
    [m_objNames addObject:[notification name]];
    id object = [notification object];
    [m_objObjects addObject:[NSValue valueWithNonretainedObject:object]];
    [m_objLock unlock];
}

- (int)CountOf:(NSString*)name object:(id)object
{
    int count = 0;
    [m_objLock lock];
    for (NSUInteger i = 0; i < [m_objNames count]; ++i)
    {
        if ([[m_objNames objectAtIndex:i] isEqualToString:name]
            && (object == nil || [[m_objObjects objectAtIndex:i] nonretainedObjectValue] == object))
            ++count;
    }
    [m_objLock unlock];
    return count;
}

@end

void ClickView(NSView* view)
{
    NSWindow* window = [view window];
    const NSRect bounds = [view bounds];
    NSView* content = [window contentView];
    PostClick(window, [content convertPoint:NSMakePoint(NSMidX(bounds), NSMidY(bounds)) fromView:view]);
    HandlePostedEvents();
}

std::string ScreenshotOfWindows(const std::string& name)
{
    NSEnumerator* windows = [[NSApp orderedWindows] reverseObjectEnumerator];
    for (NSWindow* window = [windows nextObject]; window != nil; window = [windows nextObject])
    {
        if ([window isVisible])
            [window display];
    }
    HandlePostedEvents();
    return CXvfbSession::Shared().Screenshot(name);
}

NSWindow* VisibleWindowOfClass(Class windowClass)
{
    NSEnumerator* windows = [[NSApp windows] objectEnumerator];
    for (NSWindow* window = [windows nextObject]; window != nil; window = [windows nextObject])
    {
        if ([window isKindOfClass:windowClass] && [window isVisible])
            return window;
    }
    return nil;
}

NSButton* TextsAndOKButtonOf(NSWindow* window, std::vector<std::string>& texts)
{
    NSButton* ok = nil;
    NSMutableArray* views = [NSMutableArray arrayWithObject:[window contentView]];
    while ([views count] > 0)
    {
        NSView* view = [views lastObject];
        [views removeLastObject];
        [views addObjectsFromArray:[view subviews]];
        if ([view isKindOfClass:[NSTextField class]] && [[(NSTextField*)view stringValue] length] > 0)
            texts.push_back(Text([(NSTextField*)view stringValue]));
        if ([view isKindOfClass:[NSButton class]] && [[(NSButton*)view title] isEqualToString:@"OK"])
            ok = (NSButton*)view;
    }
    return ok;
}

void WakeModalLoop()
{
    RunProgram({"xdotool", "mousemove_relative", "--", "1", "0"});
    RunProgram({"xdotool", "mousemove_relative", "--", "-1", "0"});
}

// The step of a modal person (Objective-C fields hold no C++ objects).
struct SModalStep
{
    std::function<bool(NSWindow*)> step;
};

@implementation QDModalPerson

- (void)dealloc
{
    [self Stop];
    delete static_cast<SModalStep*>(m_pStep);
    [super dealloc];
}

- (void)Look:(NSTimer*)timer
{
    NSWindow* modal = [NSApp modalWindow];
    if (modal != nil && ![modal isKeyWindow])
        [modal makeKeyWindow];
    if (m_bDone || modal == nil || ![modal isKeyWindow])
    {
        // The loop waits for the display: it is woken to look again.
        WakeModalLoop();
        return;
    }
    m_bDone = static_cast<SModalStep*>(m_pStep)->step(modal) ? YES : NO;
    WakeModalLoop();
}

- (void)Stop
{
    [m_objTimer invalidate];
    [m_objTimer release];
    m_objTimer = nil;
}

@end

QDModalPerson* StartModalPerson(const std::function<bool(NSWindow*)>& step)
{
    QDModalPerson* person = [[[QDModalPerson alloc] init] autorelease];
    person->m_pStep = new SModalStep{step};
    person->m_objTimer =
        [[NSTimer timerWithTimeInterval:0.05 target:person selector:@selector(Look:) userInfo:nil repeats:YES] retain];
    [[NSRunLoop currentRunLoop] addTimer:person->m_objTimer forMode:NSModalPanelRunLoopMode];
    return person;
}
