// QDApp - window side
// QDMainWindow: the class of the application's main window.
#import "QDMainWindow.h"

#import "QDMainWindowController.h"

#include <objc/runtime.h>

@implementation QDMainWindow

- (BOOL)validateMenuItem:(NSMenuItem*)menuItem
{
    // Selectors are compared by name: the GNU runtime may give one selector two values.
    if (sel_isEqual([menuItem action], @selector(performClose:)))
    {
        id controller = [self windowController];
        return [controller isKindOfClass:[QDMainWindowController class]] && [controller ShouldClose];
    }
    return [super validateMenuItem:menuItem];
}

@end
