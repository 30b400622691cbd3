// Window tests
// ControlsBundle: the controls bundle of the build, controls made from its classes as the
// application's control factory makes them, and an event object that records what they report.
#pragma once

#import <AppKit/AppKit.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#import "QDDUIControlProtocols.h"

// <build>/plugins/QDDUICA.bundle, loaded once through NSBundle; std::runtime_error when it does not
// load or answers no principal class.
NSBundle* ControlsBundle();
// GetControlContents of a new instance of the bundle's principal class.
NSArray* ControlClasses();
// The first class of ControlClasses() that accepts the type name; Nil when none does.
Class ControlClassForType(NSString* type);

typedef id<QDDUIPlatformControlIFProtocol> QDControl;

// The UTF-8 text of a string, "(nil)" for nil, for comparisons and messages.
std::string Text(NSString* text);
// The names of the classes of the array, in its order.
std::vector<std::string> ClassNames(NSArray* classes);

// A new autoreleased control of the first class that accepts the type, initialised with the frame
// (x, y, width, height as integers) and sent Setup; nil when no class accepts the type.
QDControl MakeControl(NSString* type, NSRect frame, id parent = nil, id<QDDUIControlEventIFProtocol> eventIF = nil,
                      uint32_t align = 4);
// The same, with its view built.
QDControl MakeBuiltControl(NSString* type, NSRect frame, id parent = nil, id<QDDUIControlEventIFProtocol> eventIF = nil);

// One event a control reported.
struct SControlEvent
{
    // "Changed", "SelectChanged", "Click", "DoubleClick", "LostFocus", "Sorted", "ControlEvent",
    // "InitDialog" or "FirstActive".
    std::string strName;
    // The control (or dialog) it was about; not retained.
    id objControl;
    bool bOnMainThread;

    bool operator==(const SControlEvent& other) const
    {
        return strName == other.strName && objControl == other.objControl;
    }
};

typedef std::vector<SControlEvent> SControlEvents;

// What a GoogleTest failure prints of an event: its name and the type of its control.
void PrintTo(const SControlEvent& event, std::ostream* stream);

// QDRecordingControlEvents: an event object that keeps every event it gets, in order, from any thread.
@interface QDRecordingControlEvents : NSObject <QDDUIControlEventIFProtocol>
{
@public
    NSLock* m_objLock;
    NSMutableArray* m_objEvents;
}
- (void)Clear;
@end

// The events recorded so far, in order.
SControlEvents RecordedEvents(QDRecordingControlEvents* recorder);

#include <gtest/gtest.h>

// A test of controls: the application on the test display, an autorelease pool per test and a
// recorder of events for the controls it makes.
class ControlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The events recorded since the test began (or since the last Clear).
    SControlEvents Events() const { return RecordedEvents(m_objEvents); }
    SControlEvent Event(const char* name, id control) const { return SControlEvent{name, control, true}; }

    NSAutoreleasePool* m_objPool = nil;
    QDRecordingControlEvents* m_objEvents = nil;
};

// A test of controls in a window: a key window whose content view holds the controls' views.
class ControlWindowTest : public ControlTest
{
protected:
    void TearDown() override;

    // Opens the window with a content view of the size, at the screen point (from the lower left).
    void OpenWindow(NSSize size, NSPoint origin = NSMakePoint(100, 100));
    // Puts the control's view into the content view, as the application places it.
    void Place(QDControl control);
    // A click at the centre of a rectangle of the view (of its bounds when it is empty), and the
    // events it causes handled.
    void ClickOn(NSView* view, NSRect rect = NSZeroRect);
    // The key press posted to the window and handled.
    void Type(NSString* characters);
    // The main thread updates every control's view, draws the window and serves its run loop, as
    // the application does, until the condition holds (the workers setting models are done).
    void UpdateAndDrawUntil(const std::vector<QDControl>& controls, const std::function<bool()>& done);

    NSWindow* m_objWindow = nil;
    NSView* m_objContent = nil;
};
