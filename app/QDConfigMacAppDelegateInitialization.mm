// QDApp - window side
// QDConfigMacAppDelegateInitialization: the application's own menus and the version panel's set-up.
#import "QDConfigMacAppDelegate.h"

#include <algorithm>
#include <initializer_list>

#import "QDApplicationVersionPanelController.h"
#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDNotificationNames.h"

namespace
{
// Where the delegate's menus stand in the main menu (the application menu is at 0, Edit and Help
// follow them).
constexpr NSInteger kDeviceMenuIndex = 1;
constexpr NSInteger kViewMenuIndex = 3;
constexpr NSInteger kToolMenuIndex = 4;
// Where the My Devices submenus stand in a Device menu, and how many items lead each of them (its
// command and a separator) before the groups.
constexpr NSInteger kAddGroupItemIndex = 3;
constexpr NSInteger kRemoveGroupItemIndex = 4;
constexpr NSInteger kGroupMenuLeadCount = 2;
// The group menu ids of the placeholder entries: no group to add to, in no group to remove from.
constexpr int kNoGroupToAddID = 2032;
constexpr int kNoGroupToRemoveID = 2042;

// Adds an item of the title, action (may be NULL), target and key equivalent to the menu.
NSMenuItem* AddItem(NSMenu* menu, NSString* title, SEL action, id target, NSString* key)
{
    NSMenuItem* item = [menu addItemWithTitle:title action:action keyEquivalent:(key != nil ? key : @"")];
    if (action != NULL)
        [item setTarget:target];
    return item;
}

// A group's entry: its name, its id as the tag, marked when the device is in it.
void AddGroupItem(NSMenu* menu, NSString* name, int nID, SEL action, id target, BOOL bMarked)
{
    NSMenuItem* item = AddItem(menu, name, action, target, nil);
    [item setTag:nID];
    if (bMarked)
        [item setState:NSOnState];
}

// Removes every item of the menu after its leading command and separator.
void ClearGroups(NSMenu* menu)
{
    while ([menu numberOfItems] > kGroupMenuLeadCount)
        [menu removeItemAtIndex:kGroupMenuLeadCount];
}
} // namespace

@implementation QDConfigMacAppDelegate (QDConfigMacAppDelegateInitialization)

- (NSString*)Text:(const char*)stringID
{
    return [m_objConfigHandle GetStringResourceWithName:stringID];
}

// An item of the main menu holding the submenu, inserted at the index.
- (void)InsertMenu:(NSMenu*)submenu title:(NSString*)title atIndex:(NSInteger)index
{
    NSMenu* mainMenu = [NSApp mainMenu];
    NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:title action:NULL keyEquivalent:@""] autorelease];
    [item setSubmenu:submenu];
    [mainMenu insertItem:item atIndex:std::min<NSInteger>(index, [mainMenu numberOfItems])];
}

- (void)SetupMenus
{
    m_objDeviceMenu = [[self MakeDeviceMenuWithContextFlag:NO] retain];
    [self InsertMenu:m_objDeviceMenu title:[self Text:"MENU_DEVICE"] atIndex:kDeviceMenuIndex];

    m_objViewMenu = [[NSMenu alloc] initWithTitle:[self Text:"MENU_VIEW"]];
    [m_objViewMenu setDelegate:self];
    AddItem(m_objViewMenu, [self Text:"MENU_VIEW_REFRESH"], @selector(ActRefresh:), self, @"r");
    NSMenuItem* filter = AddItem(m_objViewMenu, [self Text:"MENU_VIEW_FILTER"], NULL, nil, nil);
    m_objFilteringMenu = [[NSMenu alloc] initWithTitle:[self Text:"MENU_VIEW_FILTER"]];
    [m_objFilteringMenu setDelegate:self];
    AddItem(m_objFilteringMenu, [self Text:"FILTER_ALL"], NULL, nil, nil);
    [filter setSubmenu:m_objFilteringMenu];
    [self InsertMenu:m_objViewMenu title:[self Text:"MENU_VIEW"] atIndex:kViewMenuIndex];

    m_objToolMenu = [[NSMenu alloc] initWithTitle:[self Text:"MENU_TOOL"]];
    [m_objToolMenu setDelegate:self];
    AddItem(m_objToolMenu, [self Text:"MENU_OPTION_SETTING"], @selector(ActShowPreference:), self, nil);
    [self InsertMenu:m_objToolMenu title:[self Text:"MENU_TOOL"] atIndex:kToolMenuIndex];

    AddItem(m_ibHelpMenu, [self Text:"MENU_SHOW_HELP"], @selector(ActShowHelpApp:), self, @"1");
    AddItem(m_ibHelpMenu, [self Text:"MENU_SHOW_KAVRO_HOME_PAGE"], @selector(ActShowHelpHomepage:), self, @"2");
    AddItem(m_ibHelpMenu, [self Text:"MENU_SHOW_VERSION"], @selector(ActShowHelpVersion:), self, @"3");

    m_objDeviceContextMenu = [[self MakeDeviceMenuWithContextFlag:YES] retain];
    [self UpdateDeviceMenuWithInfo:nil];
}

- (NSMenu*)MakeDeviceMenuWithContextFlag:(BOOL)bContext
{
    // The key equivalent of the main menu's item; none in the context menu.
    const auto key = [bContext](NSString* equivalent) { return bContext ? @"" : equivalent; };
    NSMenu* menu = [[[NSMenu alloc] initWithTitle:[self Text:"MENU_DEVICE"]] autorelease];
    [menu setDelegate:self];
    AddItem(menu, [self Text:"MENU_DEVICE_OPEN"], @selector(ActDetail:), self, key(@"g"));
    AddItem(menu, [self Text:"MENU_DEVICE_WEB_CFG"], @selector(ActLaunchBrowser:), self, key(@"b"));
    AddItem(menu, [self Text:"MENU_DEVICE_STATUSLIST"], @selector(ActShowStatus:), self, key(@"s"));

    NSMenu* add = [[[NSMenu alloc] initWithTitle:[self Text:"MENU_DEVICE_MYDEVICE_ADD"]] autorelease];
    [add setDelegate:self];
    AddItem(add, [self Text:"MENU_DEVICE_MYDEVICE_CREATEGROUP"], @selector(ActAddNewGroup:), self, nil);
    [add addItem:[NSMenuItem separatorItem]];
    [AddItem(menu, [self Text:"MENU_DEVICE_MYDEVICE_ADD"], NULL, nil, nil) setSubmenu:add];

    NSMenu* remove = [[[NSMenu alloc] initWithTitle:[self Text:"MENU_DEVICE_MYDEVICE_REMOVE"]] autorelease];
    [remove setDelegate:self];
    AddItem(remove, [self Text:"MENU_DEVICE_MYDEVICE_REMOVEALL"], @selector(ActDeleteAllGroups:), self, nil);
    [remove addItem:[NSMenuItem separatorItem]];
    [AddItem(menu, [self Text:"MENU_DEVICE_MYDEVICE_REMOVE"], NULL, nil, nil) setSubmenu:remove];

    if (!bContext)
    {
        [menu addItem:[NSMenuItem separatorItem]];
        AddItem(menu, [self Text:"MENU_END_APP"], @selector(terminate:), NSApp, @"e");
    }
    return menu;
}

- (void)UpdateDeviceMenuWithInfo:(NSDictionary*)info
{
    NSMenu* add = [self AddGroupSubmenuOfMenu:m_objDeviceMenu];
    NSMenu* remove = [self RemoveGroupSubmenuOfMenu:m_objDeviceMenu];
    NSMenu* contextAdd = [self AddGroupSubmenuOfMenu:m_objDeviceContextMenu];
    NSMenu* contextRemove = [self RemoveGroupSubmenuOfMenu:m_objDeviceContextMenu];
    for (NSMenu* menu : {add, remove, contextAdd, contextRemove})
        ClearGroups(menu);

    NSEnumerator* walk = [[info objectForKey:MyDeviceMenuInfo] objectEnumerator];
    NSDictionary* entry = nil;
    while ((entry = [walk nextObject]) != nil)
    {
        if (![entry isKindOfClass:[NSDictionary class]])
            continue;
        NSString* name = [entry objectForKey:MyDeviceGroupName];
        NSNumber* menuID = [entry objectForKey:MyDeviceMenuID];
        if (![name isKindOfClass:[NSString class]] || ![menuID respondsToSelector:@selector(intValue)])
            continue;
        const int nID = [menuID intValue];
        const BOOL bRegistered = [[entry objectForKey:MyDeviceRegisterdFlag] boolValue];
        if (nID == kNoGroupToRemoveID)
        {
            for (NSMenu* menu : {remove, contextRemove})
                AddGroupItem(menu, name, nID, NULL, nil, bRegistered);
        }
        else if (bRegistered)
        {
            for (NSMenu* menu : {add, contextAdd})
                AddGroupItem(menu, name, nID, NULL, nil, YES);
            for (NSMenu* menu : {remove, contextRemove})
                AddGroupItem(menu, name, nID, @selector(ActDeleteGroup:), self, YES);
        }
        else if (nID == kNoGroupToAddID)
        {
            for (NSMenu* menu : {add, contextAdd})
                AddGroupItem(menu, name, nID, NULL, nil, NO);
        }
        else
        {
            for (NSMenu* menu : {add, contextAdd})
                AddGroupItem(menu, name, nID, @selector(ActAddGroup:), self, NO);
        }
    }

    const BOOL bSelection = [[m_objConfigHandle GetNIFList] HasSelection];
    for (NSMenu* menu : {m_objDeviceMenu, m_objDeviceContextMenu})
    {
        [[menu itemAtIndex:kAddGroupItemIndex] setEnabled:bSelection];
        [[menu itemAtIndex:kRemoveGroupItemIndex] setEnabled:bSelection];
    }
}

- (void)UpdateFilterMenu
{
    QDConfigNIFList* list = [m_objConfigHandle GetNIFList];
    while ([m_objFilteringMenu numberOfItems] > 0)
        [m_objFilteringMenu removeItemAtIndex:0];
    const int nSelected = [list GetSelectionFilterID];
    NSEnumerator* walk = [[list GetFilterList] objectEnumerator];
    NSDictionary* entry = nil;
    while ((entry = [walk nextObject]) != nil)
    {
        NSString* name = [entry objectForKey:FilterName];
        NSNumber* filterID = [entry objectForKey:FilterID];
        if (name == nil || filterID == nil)
            continue;
        NSMenuItem* item = AddItem(m_objFilteringMenu, name, @selector(ActFilteringNIFList:), self, nil);
        [item setTag:[filterID intValue]];
        if ([filterID intValue] == nSelected)
            [item setState:NSOnState];
    }
}

- (void)SetupVersionPanel
{
    QDApplicationVersionPanelController* panel = [QDApplicationVersionPanelController SharedApplicationVersionPanelController];
    [panel SetVersionText:[self Text:"DLG_SHOW_VERSION.lbl_Version"]];
    [panel
        SetupTrademarkName:[self Text:"BUTTON_LEGALNOTICE_DIALOG"]
               licenseName:[self Text:"BUTTON_LICENSE_DIALOG"]
                    okName:[self Text:"BUTTON_OK"]
             trademarkPath:[m_objConfigHandle GetResourcePathWithName:"CP.txt"]
               licensePath:[m_objConfigHandle GetResourcePathWithName:"LA.txt"]
                     image:[m_objConfigHandle GetImageResourceWithName:"qdres001.dat"]];
}

- (NSMenu*)AddGroupSubmenuOfMenu:(NSMenu*)deviceMenu
{
    return [deviceMenu numberOfItems] > kAddGroupItemIndex ? [[deviceMenu itemAtIndex:kAddGroupItemIndex] submenu]
                                                           : nil;
}

- (NSMenu*)RemoveGroupSubmenuOfMenu:(NSMenu*)deviceMenu
{
    return [deviceMenu numberOfItems] > kRemoveGroupItemIndex ? [[deviceMenu itemAtIndex:kRemoveGroupItemIndex] submenu]
                                                              : nil;
}

- (NSMenu*)DeviceMenu
{
    return m_objDeviceMenu;
}

- (NSMenu*)DeviceContextMenu
{
    return m_objDeviceContextMenu;
}

- (NSMenu*)FilteringMenu
{
    return m_objFilteringMenu;
}

@end
