// QDApp - window side
// QDConfigMacAppDelegateMenu: the validation of the delegate's menu items and their help texts.
#import "QDConfigMacAppDelegate.h"

#include <cstring>

#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"

namespace
{
// Menu ids of the core owner's menu-state table.
constexpr int kNoMenuID = 0;
constexpr int kDetailMenuID = 2010;
constexpr int kLaunchBrowserMenuID = 2020;
constexpr int kAddNewGroupMenuID = 2031;
constexpr int kDeleteAllGroupsMenuID = 2041;
constexpr int kShowStatusMenuID = 2050;
constexpr int kRefreshMenuID = 3010;
constexpr int kPreferenceMenuID = 4010;
constexpr int kHelpMenuID = 5010;
constexpr int kHomepageMenuID = 5020;
constexpr int kVersionMenuID = 5040;

// The help text shown when no item (or no item of its own) is highlighted.
const char* const kDefaultHelpID = "HELP_DEFAULT_MAC";

// The action of an item, its help text id.
struct SActionHelp
{
    SEL action;
    const char* szHelpID;
};
} // namespace

@implementation QDConfigMacAppDelegate (QDConfigMacAppDelegateMenu)

// A sheet is shown on the main window.
- (BOOL)HasMainWindowSheet
{
    NSWindow* window = [[self MainWindowController] window];
    return window != nil && [QDSheetLayer AttachedSheetOfWindow:window] != nil;
}

- (BOOL)validateMenuItem:(NSMenuItem*)item
{
    if ([m_objConfigHandle GetMenuProperties] == nil)
        return NO;
    const SEL action = [item action];
    const BOOL bSheet = [self HasMainWindowSheet];
    if (action == @selector(ActFilteringNIFList:))
        return !bSheet;
    int nMenuID = kNoMenuID;
    if ([[m_objConfigHandle GetNIFList] HasSelection])
    {
        if (action == @selector(ActAddGroup:) || action == @selector(ActDeleteGroup:))
            return !bSheet;
        const struct
        {
            SEL action;
            int nMenuID;
        } kDeviceItems[] = {
            {@selector(ActDetail:), kDetailMenuID},
            {@selector(ActLaunchBrowser:), kLaunchBrowserMenuID},
            {@selector(ActShowStatus:), kShowStatusMenuID},
            {@selector(ActAddNewGroup:), kAddNewGroupMenuID},
            {@selector(ActDeleteAllGroups:), kDeleteAllGroupsMenuID},
        };
        for (const auto& entry : kDeviceItems)
        {
            if (action == entry.action)
            {
                if (bSheet)
                    return NO;
                nMenuID = entry.nMenuID;
            }
        }
    }
    if (action == @selector(ActRefresh:))
    {
        if (bSheet || ![[self MainWindowController] IsRefreshActionEnabled])
            return NO;
        nMenuID = kRefreshMenuID;
    }
    else if (action == @selector(ActShowPreference:))
    {
        if (bSheet)
            return NO;
        nMenuID = kPreferenceMenuID;
    }
    else if (action == @selector(ActShowHelpApp:))
    {
        nMenuID = kHelpMenuID;
    }
    else if (action == @selector(ActShowHelpHomepage:))
    {
        nMenuID = kHomepageMenuID;
    }
    else if (action == @selector(ActShowHelpVersion:))
    {
        nMenuID = kVersionMenuID;
    }
    if (nMenuID == kNoMenuID)
        return NO;
    return [m_objConfigHandle IsMenuEnabled:nMenuID];
}

- (void)menu:(NSMenu*)menu willHighlightItem:(NSMenuItem*)item
{
    (void)menu;
    const char* szHelpID = kDefaultHelpID;
    if (item != nil)
    {
        const SActionHelp kActionHelp[] = {
            {@selector(ActDetail:), "HELP_DEVICE_SETTING"},
            {@selector(ActLaunchBrowser:), "HELP_DEVICE_WEBBROWSER_SETTING"},
            {@selector(ActShowStatus:), "HELP_DEVICE_STATUSLIST"},
            {@selector(ActRefresh:), "HELP_VIEW_REFRESH"},
            {@selector(ActShowPreference:), "HELP_OPTION_SETTING"},
            {@selector(terminate:), "HELP_END_APP"},
            {@selector(ActShowHelpApp:), "HELP_SHOW_HELP"},
            {@selector(ActShowHelpHomepage:), "HELP_SHOW_KAVRO_HOME_PAGE"},
            {@selector(ActShowHelpVersion:), "HELP_SHOW_VERSION"},
            {@selector(ActAddNewGroup:), "HELP_DEVICE_MYDEVICE_ADD"},
            {@selector(ActAddGroup:), "HELP_DEVICE_MYDEVICE_ADD"},
            {@selector(ActDeleteAllGroups:), "HELP_DEVICE_MYDEVICE_REMOVE"},
            {@selector(ActDeleteGroup:), "HELP_DEVICE_MYDEVICE_REMOVE"},
        };
        const SEL action = [item action];
        NSMenu* submenu = [item submenu];
        for (const SActionHelp& entry : kActionHelp)
        {
            if (action != NULL && sel_isEqual(action, entry.action))
                szHelpID = entry.szHelpID;
        }
        if (submenu != nil)
        {
            if (submenu == [self AddGroupSubmenuOfMenu:m_objDeviceMenu] ||
                submenu == [self AddGroupSubmenuOfMenu:m_objDeviceContextMenu])
                szHelpID = "HELP_DEVICE_MYDEVICE_ADD";
            else if (submenu == [self RemoveGroupSubmenuOfMenu:m_objDeviceMenu] ||
                     submenu == [self RemoveGroupSubmenuOfMenu:m_objDeviceContextMenu])
                szHelpID = "HELP_DEVICE_MYDEVICE_REMOVE";
            else if (submenu == m_objFilteringMenu)
                szHelpID = "HELP_VIEW_FILTER";
        }
    }
    [[NSNotificationCenter defaultCenter]
        postNotificationName:QDOperationHelpUpdatedNotification
                      object:nil
                    userInfo:[NSDictionary dictionaryWithObject:[NSString stringWithUTF8String:szHelpID]
                                                         forKey:StringID]];
}

@end
