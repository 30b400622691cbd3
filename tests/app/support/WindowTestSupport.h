// Window tests
// WindowTestSupport: the application object on the session's display, its run loop, input posted
// into windows, and where views lie on the screen.
#pragma once

#import <AppKit/AppKit.h>

#include <functional>

#include "XvfbSession.h"

// Starts, once, the shared application on the display of CXvfbSession::Shared(), without GNUstep's
// application icon (which would stand in the screen's lower left corner); main thread only.
void StartTestApplication();

// Runs the main thread's run loop in the mode until the condition holds; false when it still does
// not after the time-out.
bool RunMainLoopUntil(const std::function<bool()>& condition, NSString* mode = NSDefaultRunLoopMode, double seconds = 30);

// Runs the body on a thread of its own (with an autorelease pool) while the main thread runs its run
// loop in the mode, as in the running program, until the thread is done; false when it is not done
// within the time-out (the thread is still joined).
bool RunOnWorkerWhileMainRuns(const std::function<void()>& body, NSString* mode = NSDefaultRunLoopMode, double seconds = 30);

// Has the application handle every event posted before: posts a marker event behind them and
// dispatches events until the marker comes out. std::runtime_error when it does not within 30 s.
void HandlePostedEvents();

// Posts a press and a release of the mouse button (left, right or other) at a point of the
// window's content view, as the window system delivers them.
enum class EMouseButton
{
    Left,
    Right,
    Other
};
void PostClick(NSWindow* window, NSPoint point, EMouseButton button = EMouseButton::Left);
// Posts a double click of the left button (a click, then a press and release counted as the
// second click) at a point of the window's content view.
void PostDoubleClick(NSWindow* window, NSPoint point);
// Posts a key press and release of the characters to the window.
void PostKey(NSWindow* window, NSString* characters);
// Posts a scroll wheel step at a point of the window's content view; deltaY > 0 scrolls up.
void PostScroll(NSWindow* window, NSPoint point, CGFloat deltaY);

// A borderless window of the content rectangle (screen coordinates, from the lower left corner),
// ordered front, drawn and key, whose buttons answer Return and Escape (QDOfferBareKeyEquivalent);
// released by the caller.
NSWindow* MakeTestWindow(NSRect contentRect);
// Where the view lies on the screen, in X coordinates.
SScreenRect ScreenRectOfView(NSView* view);
// Where a rectangle of the view (in its coordinates) lies on the screen, in X coordinates.
SScreenRect ScreenRectOfView(NSView* view, NSRect rect);
