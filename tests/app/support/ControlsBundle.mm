// Window tests
// ControlsBundle: the controls bundle of the build, controls made from its classes as the
// application's control factory makes them, and an event object that records what they report.
#import "ControlsBundle.h"

#include <ostream>
#include <stdexcept>

#import "WindowTestSupport.h"

std::string Text(NSString* text)
{
    return text != nil ? [text UTF8String] : "(nil)";
}

std::vector<std::string> ClassNames(NSArray* classes)
{
    std::vector<std::string> names;
    NSEnumerator* each = [classes objectEnumerator];
    for (Class candidate = [each nextObject]; candidate != Nil; candidate = [each nextObject])
        names.push_back(Text(NSStringFromClass(candidate)));
    return names;
}

NSBundle* ControlsBundle()
{
    static NSBundle* bundle = nil;
    if (bundle != nil)
        return bundle;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSString* path = [NSString stringWithUTF8String:QD_TEST_BINARY_DIR "/plugins/QDDUICA.bundle"];
    NSBundle* loaded = [NSBundle bundleWithPath:path];
    if (loaded == nil || [loaded principalClass] == Nil)
    {
        [pool release];
        throw std::runtime_error("the controls bundle did not load from " QD_TEST_BINARY_DIR "/plugins/QDDUICA.bundle");
    }
    bundle = [loaded retain];
    [pool release];
    return bundle;
}

NSArray* ControlClasses()
{
    id<QDDUIControlClassesProtocol> controls = [[[[ControlsBundle() principalClass] alloc] init] autorelease];
    return [[[controls GetControlContents] retain] autorelease];
}

Class ControlClassForType(NSString* type)
{
    NSEnumerator* classes = [ControlClasses() objectEnumerator];
    for (Class candidate = [classes nextObject]; candidate != Nil; candidate = [classes nextObject])
    {
        if ([candidate IsSupportedType:type])
            return candidate;
    }
    return Nil;
}

QDControl MakeControl(NSString* type, NSRect frame, id parent, id<QDDUIControlEventIFProtocol> eventIF, uint32_t align)
{
    Class controlClass = ControlClassForType(type);
    if (controlClass == Nil)
        return nil;
    QDControl control = [[controlClass alloc] InitWithControlType:type parent:parent align:align
                                                                x:static_cast<int32_t>(frame.origin.x)
                                                                y:static_cast<int32_t>(frame.origin.y)
                                                            width:static_cast<int32_t>(frame.size.width)
                                                           height:static_cast<int32_t>(frame.size.height)
                                                          eventIF:eventIF];
    [control Setup];
    return [control autorelease];
}

QDControl MakeBuiltControl(NSString* type, NSRect frame, id parent, id<QDDUIControlEventIFProtocol> eventIF)
{
    QDControl control = MakeControl(type, frame, parent, eventIF);
    [control BuildView];
    return control;
}

void PrintTo(const SControlEvent& event, std::ostream* stream)
{
    *stream << event.strName << " of " << [NSStringFromClass([event.objControl class]) UTF8String] << " "
            << [[event.objControl GetControlType] UTF8String] << (event.bOnMainThread ? "" : " (worker)");
}

@interface QDRecordingControlEvents (QDRecording)
- (void)Record:(const char*)name about:(id)control;
@end

@implementation QDRecordingControlEvents

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objLock = [[NSLock alloc] init];
    m_objEvents = [[NSMutableArray alloc] init];
    return self;
}

- (void)dealloc
{
    [m_objEvents release];
    [m_objLock release];
    [super dealloc];
}

- (void)Clear
{
    [m_objLock lock];
    [m_objEvents removeAllObjects];
    [m_objLock unlock];
}

- (void)OnInitDialog:(id)dialog
{
    [self Record:"InitDialog" about:dialog];
}

- (void)OnFirstActive:(id)dialog
{
    [self Record:"FirstActive" about:dialog];
}

- (void)OnDUIChangedEvent:(id)control
{
    [self Record:"Changed" about:control];
}

- (void)OnDUISelectChangedEvent:(id)control
{
    [self Record:"SelectChanged" about:control];
}

- (void)OnDUIClickedEvent:(id)control
{
    [self Record:"Click" about:control];
}

- (void)OnDUIDoubleClickedEvent:(id)control
{
    [self Record:"DoubleClick" about:control];
}

- (void)OnDUILostFocusEvent:(id)control
{
    [self Record:"LostFocus" about:control];
}

- (void)OnDUISortedEvent:(id)control
{
    [self Record:"Sorted" about:control];
}

- (void)OnDUIControlEvent:(id)control eventID:(int32_t)eventID param:(void*)param
{
    [self Record:"ControlEvent" about:control];
}

@end

@implementation QDRecordingControlEvents (QDRecording)

- (void)Record:(const char*)name about:(id)control
{
    // The control is not retained: it retains this object.
    NSArray* event = [NSArray arrayWithObjects:[NSString stringWithUTF8String:name],
                                               [NSValue valueWithNonretainedObject:control],
                                               [NSNumber numberWithBool:[NSThread isMainThread]], nil];
    [m_objLock lock];
    [m_objEvents addObject:event];
    [m_objLock unlock];
}

@end

SControlEvents RecordedEvents(QDRecordingControlEvents* recorder)
{
    SControlEvents events;
    [recorder->m_objLock lock];
    NSEnumerator* records = [recorder->m_objEvents objectEnumerator];
    for (NSArray* record = [records nextObject]; record != nil; record = [records nextObject])
    {
        events.push_back(SControlEvent{[[record objectAtIndex:0] UTF8String], [[record objectAtIndex:1] nonretainedObjectValue],
                                       [[record objectAtIndex:2] boolValue] != NO});
    }
    [recorder->m_objLock unlock];
    return events;
}

void ControlTest::SetUpTestSuite()
{
    StartTestApplication();
}

void ControlTest::SetUp()
{
    m_objPool = [[NSAutoreleasePool alloc] init];
    m_objEvents = [[QDRecordingControlEvents alloc] init];
}

void ControlTest::TearDown()
{
    [m_objEvents release];
    [m_objPool release];
}

void ControlWindowTest::TearDown()
{
    [m_objWindow close];
    [m_objWindow release];
    ControlTest::TearDown();
}

void ControlWindowTest::OpenWindow(NSSize size, NSPoint origin)
{
    m_objWindow = MakeTestWindow(NSMakeRect(origin.x, origin.y, size.width, size.height));
    m_objContent = [m_objWindow contentView];
}

void ControlWindowTest::Place(QDControl control)
{
    [m_objContent addSubview:[control GetView]];
    [m_objContent setNeedsDisplay:YES];
}

void ControlWindowTest::ClickOn(NSView* view, NSRect rect)
{
    if (NSIsEmptyRect(rect))
        rect = [view bounds];
    const NSPoint centre = NSMakePoint(NSMidX(rect), NSMidY(rect));
    PostClick(m_objWindow, [m_objContent convertPoint:centre fromView:view]);
    HandlePostedEvents();
}

void ControlWindowTest::Type(NSString* characters)
{
    PostKey(m_objWindow, characters);
    HandlePostedEvents();
}

void ControlWindowTest::UpdateAndDrawUntil(const std::vector<QDControl>& controls, const std::function<bool()>& done)
{
    while (!done())
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        for (QDControl control : controls)
            [control UpdateUISettings];
        [m_objWindow display];
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]];
        [pool release];
    }
}
