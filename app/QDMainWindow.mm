// QDApp - window side
// QDMainWindow: the class of the application's main window.
#import "QDMainWindow.h"

#import "QDMainWindowController.h"

@implementation QDMainWindow

- (BOOL)validateMenuItem:(NSMenuItem*)menuItem
{
    if ([menuItem action] == @selector(performClose:))
    {
        id controller = [self windowController];
        return [controller isKindOfClass:[QDMainWindowController class]] && [controller ShouldClose];
    }
    return [super validateMenuItem:menuItem];
}

@end
