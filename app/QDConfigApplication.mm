// QDApp - window side
// QDConfigApplication: the application object.
#import "QDConfigApplication.h"

#import "QDConfigMacAppDelegate.h"
#import "QDMainWindowController.h"

@implementation QDConfigApplication

- (BOOL)validateMenuItem:(NSMenuItem*)item
{
    if ([item action] == @selector(terminate:))
    {
        id delegate = [self delegate];
        QDMainWindowController* controller =
            [delegate respondsToSelector:@selector(MainWindowController)] ? [delegate MainWindowController] : nil;
        return controller != nil && [controller ShouldClose];
    }
    if ([NSApplication instancesRespondToSelector:@selector(validateMenuItem:)])
        return [super validateMenuItem:item];
    return YES;
}

@end
