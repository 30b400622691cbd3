// QDApp - window side
// QDMainWindowControllerTermination: closing the main window ends the application.
#import "QDMainWindowController.h"

#import "QDConfigHandle.h"
#import "QDNIFListViewController.h"
#import "QDSheetLayer.h"

namespace
{

// The menu-state id of Quit.
constexpr int kMenuQuit = 9999;

} // namespace

@implementation QDMainWindowController (QDMainWindowControllerTermination)

- (BOOL)ShouldClose
{
    NSNumber* quit = [m_objConfigHandle GetMenuState:kMenuQuit];
    if (quit != nil && ![quit boolValue])
        return NO;
    return [QDSheetLayer AttachedSheetOfWindow:[self window]] == nil;
}

- (void)QuitRequestWithApplicationDelegate:(id)delegate
{
    m_bIsTerminateLater = delegate != nil;
    [self Terminate];
}

- (void)Terminate
{
    [m_objNIFListViewController PrepareInvisible];
    [m_objConfigHandle Terminate];
    if (m_bIsTerminateLater)
        [NSApp replyToApplicationShouldTerminate:YES];
    else
        [NSApp terminate:nil];
}

- (BOOL)windowShouldClose:(id)sender
{
    if ([self ShouldClose])
        [self QuitRequestWithApplicationDelegate:nil];
    return NO;
}

- (void)WindowWillClose:(NSNotification*)notification
{
    int* tags[] = {&m_nRefreshTrackingRectTag, &m_nDetailTrackingRectTag, &m_nBrowserTrackingRectTag, &m_nFilterTrackingRectTag};
    NSArray* views = [self TrackedViews];
    for (NSUInteger i = 0; i < [views count]; ++i)
    {
        [[views objectAtIndex:i] removeTrackingRect:*tags[i]];
        *tags[i] = 0;
    }
}

@end
