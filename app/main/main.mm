// QuindaraConfig - the application program
// main: the core's process-wide objects, the application object with its delegate and main menu,
// and the run loop. The program takes no arguments.
#import <AppKit/AppKit.h>

#import "QDAppStaticInit.h"
#import "QDConfigApplication.h"
#import "QDConfigMacAppDelegate.h"
#import "QDNibBuilders.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    QDAppStaticInit();
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    // Before the application object: GNUstep's application icon window would otherwise stand in the
    // screen's lower left corner, and the main menu runs across the top of the screen.
    NSDictionary* defaults = [NSDictionary
        dictionaryWithObjectsAndKeys:[NSNumber numberWithBool:YES], @"GSSuppressAppIcon", @"NSMacintoshInterfaceStyle",
                                     @"NSInterfaceStyleDefault", nil];
    [[NSUserDefaults standardUserDefaults] registerDefaults:defaults];
    [QDConfigApplication sharedApplication];
    QDConfigMacAppDelegate* delegate = [[QDConfigMacAppDelegate alloc] init];
    [QDNibBuilders LoadNibNamed:@"MainMenu" owner:delegate];
    [NSApp setDelegate:delegate];
    [NSApp run];
    [delegate release];
    [pool release];
    return 0;
}
