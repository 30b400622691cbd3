// QDApp - window side
// QDMainMenuNib: the builder of the nib "MainMenu", the application's main menu.
#import "QDNibBuilders.h"

#import "QDConfigMacAppDelegate.h"

namespace
{
// The titles the menu has before the core's texts exist; the application menu stands first, then
// Edit and Help, so that the delegate's Device, View and Tools menus go in at 1, 3 and 4.
NSString* const kApplicationTitle = @"Quindara Config";
NSString* const kQuitTitle = @"Quit Quindara Config";

NSMenu* Submenu(NSMenu* mainMenu, NSString* title)
{
    NSMenu* menu = [[[NSMenu alloc] initWithTitle:title] autorelease];
    NSMenuItem* item = [mainMenu addItemWithTitle:title action:NULL keyEquivalent:@""];
    [item setSubmenu:menu];
    return menu;
}
} // namespace

BOOL QDBuildMainMenuNib(id owner)
{
    if (![owner isKindOfClass:[QDConfigMacAppDelegate class]] || NSApp == nil)
        return NO;
    NSMenu* mainMenu = [[[NSMenu alloc] initWithTitle:kApplicationTitle] autorelease];
    NSMenu* edit = Submenu(mainMenu, @"Edit");
    [edit addItemWithTitle:@"Cut" action:@selector(cut:) keyEquivalent:@"x"];
    [edit addItemWithTitle:@"Copy" action:@selector(copy:) keyEquivalent:@"c"];
    [edit addItemWithTitle:@"Paste" action:@selector(paste:) keyEquivalent:@"v"];
    [edit addItemWithTitle:@"Select All" action:@selector(selectAll:) keyEquivalent:@"a"];
    NSMenu* help = Submenu(mainMenu, @"Help");
    [owner setValue:help forKey:@"m_ibHelpMenu"];
    [NSApp setMainMenu:mainMenu];
    // In the Macintosh style GNUstep puts an application menu of its own first; elsewhere it is
    // made here.
    NSMenu* application = [mainMenu numberOfItems] > 2 ? [[mainMenu itemAtIndex:0] submenu] : nil;
    if (application == nil)
    {
        NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:kApplicationTitle action:NULL keyEquivalent:@""] autorelease];
        application = [[[NSMenu alloc] initWithTitle:kApplicationTitle] autorelease];
        [item setSubmenu:application];
        [mainMenu insertItem:item atIndex:0];
    }
    [[application addItemWithTitle:kQuitTitle action:@selector(terminate:) keyEquivalent:@"q"] setTarget:NSApp];
    if ([owner respondsToSelector:@selector(awakeFromNib)])
        [owner awakeFromNib];
    return YES;
}
