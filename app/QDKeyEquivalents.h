// QDApp - window side
// QDKeyEquivalents: Return and Escape for the default and cancel buttons of a window.
#pragma once

#import <AppKit/AppKit.h>

// Cocoa offers every key press to the key window's views as a key equivalent before the first
// responder sees it, so that Return clicks the button whose key equivalent is Return (a dialog's
// default button) and Escape the one of Escape (its cancel button), also while a text field is
// being edited. GNUstep offers only presses with Command or Control. A window whose buttons answer
// Return or Escape calls this first in its sendEvent: and passes the event on only when it answers
// NO: a key-down of Return, Enter or Escape without modifiers is offered to the window's views, and
// the answer is whether one of them took it.
BOOL QDOfferBareKeyEquivalent(NSWindow* window, NSEvent* event);
