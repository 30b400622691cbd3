// QDApp - window side
// QDNibControls: the plain controls that the application's panel builders place.
#pragma once

#import <AppKit/AppKit.h>

#include <initializer_list>

// A rounded push button of the frame and title sending the action to the target; a key of 0 gives
// it no key equivalent. Autoreleased.
NSButton* QDNibPushButton(NSRect frame, NSString* title, unichar key, id target, SEL action);
// A text without border or background that the user cannot edit or select. Autoreleased.
NSTextField* QDNibLabel(NSRect frame, NSString* text);

// An image view of the class (NSImageView or a subclass) without frame, scaling or editing.
// Autoreleased.
NSImageView* QDNibImageView(Class viewClass, NSRect frame);
// A window of the content size for a sheet: titled (a window manager gives it a title bar), its
// content the window's colour framed by a line, so that it stands out from the window it lies on
// also where no window manager draws a frame. Retained: the builder hands it to QDNibFinishWindow.
NSWindow* QDNibSheetWindow(NSSize contentSize);

// A view of the nib and the owner's outlet that gets it (nil: none).
struct SQDNibOutlet
{
    NSView* view;
    NSString* outlet;
};
// Adds each view to the parent, in order, and sets the owner's outlet to it (retained, as a nib's
// outlets are).
void QDNibPlaceOutlets(id owner, NSView* parent, std::initializer_list<SQDNibOutlet> outlets);
// The end of a window's build: the window given to its controller owner (which keeps it; the
// builder's reference is released) and the owner's awakeFromNib when it has one; YES.
BOOL QDNibFinishWindow(id owner, NSWindow* window);

// The key equivalents of a default and a cancel button.
constexpr unichar kQDReturnKey = 13;
constexpr unichar kQDEscapeKey = 27;
