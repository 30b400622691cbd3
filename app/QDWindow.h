// QDApp - window side
// QDWindow: the class of the application's own windows.
#pragma once

#import <AppKit/AppKit.h>

// QDWindow: a window that can become the key and the main window also without a window manager
// (under GNUstep a window without a title bar otherwise cannot), and whose buttons answer Return
// and Escape as in Cocoa (QDOfferBareKeyEquivalent in sendEvent:). Not released when closed: its
// controller owns it. Main thread only.
@interface QDWindow : NSWindow
@end
