// QDApp - window side
// QDMainWindow: the class of the application's main window.
#pragma once

#import "QDWindow.h"

// QDMainWindow: the main window; its Close menu item (performClose:) is enabled exactly when its
// window controller's ShouldClose answers YES. Main thread only.
@interface QDMainWindow : QDWindow
- (BOOL)validateMenuItem:(NSMenuItem*)menuItem;
@end
