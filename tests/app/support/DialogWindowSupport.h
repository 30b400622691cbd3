// Window tests
// DialogWindowSupport: dialogs of the dialog framework as the window side shows them: panes of real
// controls in a control map, what their sheets post, and a person answering a modal window.
#pragma once

#import <AppKit/AppKit.h>

#include <functional>
#include <string>
#include <vector>

#import "QDDUIControlProtocols.h"
#import "support/ControlsBundle.h"

@class QDDUIControlMap;

// A control of the type made by the application's control factory with the parent and frame,
// registered in the map under its own handle, its caption and value set when text is given.
QDControl AddControl(QDDUIControlMap* map, NSString* type, id parent, NSRect frame, NSString* text = nil,
                     id<QDDUIControlEventIFProtocol> eventIF = nil);

// The controls of a small settings pane under the parent dialog: a label, an edit field and a row of
// an OK ("DefaultButton") and a Cancel button ("CancelButton") in a control group.
struct SSettingsPane
{
    QDControl pane;
    QDControl label;
    QDControl edit;
    QDControl buttonRow;
    QDControl okButton;
    QDControl cancelButton;
};
SSettingsPane AddSettingsPane(QDDUIControlMap* map, id dialog, id<QDDUIControlEventIFProtocol> eventIF);

// QDNotificationRecorder: keeps the names and objects of the notifications it observes, from any
// thread.
@interface QDNotificationRecorder : NSObject
{
@public
    NSLock* m_objLock;
    NSMutableArray* m_objNames;
    NSMutableArray* m_objObjects;
}
// Observes the names (object nil) on the default centre until released.
- (id)InitObserving:(NSArray*)names;
- (void)Record:(NSNotification*)notification;
// How often the name was posted with the object (any object when nil).
- (int)CountOf:(NSString*)name object:(id)object;
@end

// A press and release of the left button posted at the centre of the view (a button of a window),
// and dispatched.
void ClickView(NSView* view);

// Every visible window of the application drawn, then a screenshot of the screen under the name; its
// path.
std::string ScreenshotOfWindows(const std::string& name);

// The visible window of the class, other than the given windows; nil when there is none.
NSWindow* VisibleWindowOfClass(Class windowClass);

// QDModalPerson: while a modal window of the application runs its own loop, a person looks at the
// window that is modal (a timer in the modal run loop mode), and once it is the key window answers it
// with the given step (which may post events into it). The X pointer is moved a little after each
// step, so that the modal loop, which sleeps until the display sends something, takes the posted
// events. Install before the modal window runs; Stop after.
@interface QDModalPerson : NSObject
{
@public
    // The step, a C++ object (an SModalStep) that the Objective-C field only points to.
    void* m_pStep;
    NSTimer* m_objTimer;
    BOOL m_bDone;
    int m_nWiggle;
}
- (void)Look:(NSTimer*)timer;
- (void)Stop;
@end

// A new person (autoreleased) looking from now on: the step is called with the modal window until it
// answers true (it has answered the window).
QDModalPerson* StartModalPerson(const std::function<bool(NSWindow*)>& step);

// The non-empty texts of the window's text fields, in the order of a walk of its views, added to
// texts; the button titled "OK", or nil.
NSButton* TextsAndOKButtonOf(NSWindow* window, std::vector<std::string>& texts);

// The X pointer moved by one point and back, which wakes a modal loop of GNUstep.
void WakeModalLoop();
