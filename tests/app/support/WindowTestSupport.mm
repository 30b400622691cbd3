// Window tests
// WindowTestSupport: the application object on the session's display, its run loop, input posted
// into windows, and where views lie on the screen.
#import "WindowTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#import "QDWindow.h"

namespace
{

// The subtype of the marker event of HandlePostedEvents.
constexpr short kMarkerSubtype = 0x5144;

NSEvent* MouseEvent(NSEventType type, NSWindow* window, NSPoint point, int clickCount, CGFloat deltaY)
{
    const NSPoint location = [[window contentView] convertPoint:point toView:nil];
    return [NSEvent mouseEventWithType:type location:location modifierFlags:0 timestamp:0
                          windowNumber:[window windowNumber] context:nil eventNumber:0 clickCount:clickCount
                              pressure:1.0 buttonNumber:0 deltaX:0 deltaY:deltaY deltaZ:0];
}

} // namespace

void StartTestApplication()
{
    if (NSApp != nil)
        return;
    CXvfbSession::Shared();
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    [[NSUserDefaults standardUserDefaults]
        registerDefaults:[NSDictionary dictionaryWithObject:[NSNumber numberWithBool:YES] forKey:@"GSSuppressAppIcon"]];
    [NSApplication sharedApplication];
    [pool release];
}

bool RunMainLoopUntil(const std::function<bool()>& condition, NSString* mode, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [[NSRunLoop currentRunLoop] runMode:mode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
        [pool release];
    }
    return true;
}

bool RunOnWorkerWhileMainRuns(const std::function<void()>& body, NSString* mode, double seconds)
{
    std::atomic<bool> bDone{false};
    std::thread worker([&] {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        body();
        [pool release];
        bDone = true;
    });
    const bool bFinished = RunMainLoopUntil([&] { return bDone.load(); }, mode, seconds);
    worker.join();
    return bFinished;
}

void HandlePostedEvents()
{
    NSEvent* marker = [NSEvent otherEventWithType:NSApplicationDefined location:NSZeroPoint modifierFlags:0
                                        timestamp:0 windowNumber:0 context:nil subtype:kMarkerSubtype data1:0 data2:0];
    [NSApp postEvent:marker atStart:NO];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("posted events were not handled");
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSEvent* event = [NSApp nextEventMatchingMask:NSAnyEventMask untilDate:[NSDate dateWithTimeIntervalSinceNow:1.0]
                                               inMode:NSDefaultRunLoopMode dequeue:YES];
        const bool bMarker = event != nil && [event type] == NSApplicationDefined && [event subtype] == kMarkerSubtype;
        if (event != nil && !bMarker)
            [NSApp sendEvent:event];
        [pool release];
        if (bMarker)
            return;
    }
}

void PostClick(NSWindow* window, NSPoint point, EMouseButton button)
{
    NSEventType down = NSLeftMouseDown;
    NSEventType up = NSLeftMouseUp;
    if (button == EMouseButton::Right)
    {
        down = NSRightMouseDown;
        up = NSRightMouseUp;
    }
    else if (button == EMouseButton::Other)
    {
        down = NSOtherMouseDown;
        up = NSOtherMouseUp;
    }
    [NSApp postEvent:MouseEvent(down, window, point, 1, 0) atStart:NO];
    [NSApp postEvent:MouseEvent(up, window, point, 1, 0) atStart:NO];
}

void PostDoubleClick(NSWindow* window, NSPoint point)
{
    for (int clickCount = 1; clickCount <= 2; ++clickCount)
    {
        [NSApp postEvent:MouseEvent(NSLeftMouseDown, window, point, clickCount, 0) atStart:NO];
        [NSApp postEvent:MouseEvent(NSLeftMouseUp, window, point, clickCount, 0) atStart:NO];
    }
}

void PostKey(NSWindow* window, NSString* characters)
{
    for (NSEventType type : {NSKeyDown, NSKeyUp})
    {
        [NSApp postEvent:[NSEvent keyEventWithType:type location:NSZeroPoint modifierFlags:0 timestamp:0
                                      windowNumber:[window windowNumber] context:nil characters:characters
                       charactersIgnoringModifiers:characters isARepeat:NO keyCode:0]
                 atStart:NO];
    }
}

void PostScroll(NSWindow* window, NSPoint point, CGFloat deltaY)
{
    [NSApp postEvent:MouseEvent(NSScrollWheel, window, point, 0, deltaY) atStart:NO];
}

NSWindow* MakeTestWindow(NSRect contentRect)
{
    // A window of the application's own class, as the dialogs' windows are.
    NSWindow* window = [[QDWindow alloc] initWithContentRect:contentRect styleMask:NSBorderlessWindowMask
                                                     backing:NSBackingStoreBuffered defer:NO];
    [window makeKeyAndOrderFront:nil];
    [window display];
    // Without a window manager the window becomes key once the display has given it the focus; a
    // first click into a window that is not key would only make it key.
    if (!RunMainLoopUntil([window] { return [window isKeyWindow] != NO; }))
        throw std::runtime_error("the test window did not become the key window");
    return window;
}

SScreenRect ScreenRectOfView(NSView* view)
{
    return ScreenRectOfView(view, [view bounds]);
}

SScreenRect ScreenRectOfView(NSView* view, NSRect rect)
{
    const NSRect inWindow = [view convertRect:rect toView:nil];
    const NSRect frame = [[view window] frame];
    const CGFloat screenHeight = CXvfbSession::Shared().GetHeight();
    const CGFloat left = frame.origin.x + inWindow.origin.x;
    const CGFloat bottom = frame.origin.y + inWindow.origin.y;
    return SScreenRect{static_cast<int>(std::lround(left)),
                       static_cast<int>(std::lround(screenHeight - bottom - inWindow.size.height)),
                       static_cast<int>(std::lround(inWindow.size.width)), static_cast<int>(std::lround(inWindow.size.height))};
}
