// QDApp - window side
// QDCfgDUIDialogControl: a button of a settings dialog's own window as a platform control.
#pragma once

#import <AppKit/AppKit.h>

#import "QDDUIPlainControl.h"

// QDCfgDUIDialogControl: makes a button that a dialog window already holds (its default or cancel
// button) answer the control protocol, so that the dialog logics enable, disable, show and hide it
// through the platform bridge like a control the framework made. The settings dialog window
// controller makes one per button ("DefaultButton" or "CancelButton", no parent, alignment 4, zero
// geometry, no event object), gives it the button with SetView: and registers it with the bridge's
// AddPlatformControl. Only "Button" is a supported type. Its model is the enabled and visible flags
// of a plain control, for any cell; the geometry and alignment it is made with are not kept (zero
// frame, natural alignment), nor any caption (its text stays empty). SetEnabled: and SetVisible:
// store the flag on any thread and carry it to the button on the main thread, the caller waiting:
// the enabled state to an NSControl, the hidden state to any view. BuildView and CleanView only let
// go of the button, which stays in its window.
@interface QDCfgDUIDialogControl : QDDUIPlainControl
@end
