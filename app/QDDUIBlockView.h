// QDApp - window side
// QDDUIBlockView: a transparent view that swallows the input meant for the views under it.
#pragma once

#import <AppKit/AppKit.h>

// QDDUIBlockView: laid over a dialog's content while the dialog is locked. It draws nothing, takes
// the first responder, and ends mouse presses (left, right, other), scroll wheel and key presses
// itself, so they reach neither the views under it nor the next responder. Main thread only.
@interface QDDUIBlockView : NSView
@end
