// QDApp - window side
// QDConfigApplication: the application object.
#pragma once

#import <AppKit/AppKit.h>

// QDConfigApplication: the application; Quit is enabled only once the main window controller may
// close (so not while the core starts). Main thread.
@interface QDConfigApplication : NSApplication
// terminate: items: the main window controller's ShouldClose, NO without a controller; others as
// NSApplication validates them.
- (BOOL)validateMenuItem:(NSMenuItem*)item;
@end
