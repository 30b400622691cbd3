// QDApp - window side
// QDMainWindowControllerPending: what the application delegate asks of the main window controller.
#pragma once

#import "QDMainWindowController.h"

@class QDConfigHandle;

@interface QDMainWindowController (QDMainWindowControllerPending)
- (BOOL)SetupWithConfigHandle:(QDConfigHandle*)handle contextMenu:(NSMenu*)menu options:(NSDictionary*)options;
- (BOOL)ShouldClose;
- (BOOL)IsRefreshActionEnabled;
- (void)QuitRequestWithApplicationDelegate:(id)delegate;
@end
