// Window side: the application delegate's menus over a running core: where they stand and what
// they hold, the My Devices submenus as the main frame's group lists change them, the validation of
// each item with and without a selected device and with a sheet on the main window, the filter
// requests of the menu and the pop-up, the group name check and the help texts of highlighted items.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDCfgMainFrameMac.h"
#import "QDConfigHandle.h"
#import "QDConfigMacAppDelegate.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#import "QDNibBuilders.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"
#import "support/ControlsBundle.h"
#import "support/CoreOwnerSupport.h"
#import "support/WindowTestSupport.h"

// A main window whose Refresh button is enabled, without the device list behind it.
@interface QDRefreshableMainWindowController : QDMainWindowController
@end

@implementation QDRefreshableMainWindowController
- (BOOL)IsRefreshActionEnabled
{
    return YES;
}
@end

namespace
{

std::vector<std::string> Titles(NSMenu* menu)
{
    std::vector<std::string> titles;
    for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
        titles.push_back([[menu itemAtIndex:i] isSeparatorItem] ? "-" : Text([[menu itemAtIndex:i] title]));
    return titles;
}

class AppDelegateMenus : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        s_Handle = NewTestConfigHandle();
        s_Delegate = [[QDConfigMacAppDelegate alloc] init];
        [QDNibBuilders LoadNibNamed:@"MainMenu" owner:s_Delegate];
        [s_Delegate setValue:s_Handle forKey:@"m_objConfigHandle"];
        [s_Delegate SetupMenus];
        [s_Delegate RegisterRequestObservers];
        [pool release];
    }
    static void TearDownTestSuite()
    {
        [[NSNotificationCenter defaultCenter] removeObserver:s_Delegate];
        [s_Handle Terminate];
        [s_Delegate release];
        [s_Handle release];
    }
    void SetUp() override
    {
        m_Pool = [[NSAutoreleasePool alloc] init];
        ASSERT_NE(s_Handle, nil);
        m_pFrame = static_cast<IQDCfgWindowIF*>([s_Handle GetConfigManager]->GetMainWindow());
        m_Recorder = [[QDNotificationCounter alloc]
            initWithNames:[NSArray arrayWithObjects:QDNIFListFilterSelectionChangedNotification,
                                                    QDCheckNameCompletedNotification, QDOperationHelpUpdatedNotification,
                                                    nil]];
    }
    void TearDown() override
    {
        [m_Recorder release];
        [[s_Handle GetNIFList] ClearNIFList];
        [m_Pool release];
    }
    // Selects a device of the list, or none.
    void Select(bool bSelection)
    {
        if (bSelection && [[s_Handle GetNIFList] Total] == 0)
            m_pFrame->InsertNIFInfo(-1, &m_Device, false);
        [[s_Handle GetNIFList] SetSelectionAtIndex:bSelection ? 0 : -1];
    }
    NSMenuItem* Item(NSMenu* menu, SEL action)
    {
        for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
        {
            if ([[menu itemAtIndex:i] action] != NULL && sel_isEqual([[menu itemAtIndex:i] action], action))
                return [menu itemAtIndex:i];
        }
        return nil;
    }

    static QDConfigHandle* s_Handle;
    static QDConfigMacAppDelegate* s_Delegate;
    CFakeNIFInfo m_Device{"02:00:00:00:00:0a", "alpha"};
    IQDCfgWindowIF* m_pFrame = nullptr;
    QDNotificationCounter* m_Recorder = nil;
    NSAutoreleasePool* m_Pool = nil;
};
QDConfigHandle* AppDelegateMenus::s_Handle = nil;
QDConfigMacAppDelegate* AppDelegateMenus::s_Delegate = nil;

TEST_F(AppDelegateMenus, TheMenusStandWhereTheyShould)
{
    NSMenu* mainMenu = [NSApp mainMenu];
    ASSERT_GE([mainMenu numberOfItems], 6);
    EXPECT_EQ("Device", Text([[mainMenu itemAtIndex:1] title]));
    EXPECT_EQ("Edit", Text([[mainMenu itemAtIndex:2] title]));
    EXPECT_EQ("View", Text([[mainMenu itemAtIndex:3] title]));
    EXPECT_EQ("Tools", Text([[mainMenu itemAtIndex:4] title]));
    EXPECT_EQ("Help", Text([[mainMenu itemAtIndex:5] title]));

    NSMenu* device = [s_Delegate DeviceMenu];
    EXPECT_EQ((std::vector<std::string>{"Device Settings...", "Open Web Page...", "Status List...", "Add to My Devices",
                                        "Remove from My Devices", "-", "Quit Quindara Config"}),
              Titles(device));
    const struct
    {
        SEL action;
        const char* szKey;
    } kKeys[] = {{@selector(ActDetail:), "g"}, {@selector(ActLaunchBrowser:), "b"}, {@selector(ActShowStatus:), "s"},
                 {@selector(terminate:), "e"}};
    for (const auto& key : kKeys)
    {
        EXPECT_EQ(key.szKey, Text([Item(device, key.action) keyEquivalent])) << key.szKey;
        NSMenuItem* context = Item([s_Delegate DeviceContextMenu], key.action);
        if (context != nil)
        {
            EXPECT_EQ("", Text([context keyEquivalent])) << key.szKey;
        }
    }
    EXPECT_EQ(5, [[s_Delegate DeviceContextMenu] numberOfItems]) << "no separator and no Quit";
    EXPECT_EQ("r", Text([Item([[mainMenu itemAtIndex:3] submenu], @selector(ActRefresh:)) keyEquivalent]));
    NSMenu* help = [s_Delegate HelpMenu];
    EXPECT_EQ((std::vector<std::string>{"Quindara Config Help", "Quindara Home Page", "About Quindara Config"}), Titles(help));
    EXPECT_EQ("3", Text([Item(help, @selector(ActShowHelpVersion:)) keyEquivalent]));
}

TEST_F(AppDelegateMenus, TheMyDevicesSubmenusFollowTheGroupLists)
{
    Select(true);
    const struct
    {
        const char* szName;
        // Groups 3000, 3001, ...; those below nRegistered hold the device.
        int nGroups;
        int nRegistered;
        std::vector<std::string> add;
        std::vector<std::string> remove;
    } kCases[] = {
        {"no groups", 0, 0, {"New Group...", "-", "(None)"}, {"Remove from All Groups", "-", "(None)"}},
        {"two groups, in none", 2, 0, {"New Group...", "-", "g0", "g1"}, {"Remove from All Groups", "-", "(None)"}},
        {"two groups, in the first", 2, 1, {"New Group...", "-", "g0", "g1"}, {"Remove from All Groups", "-", "g0"}},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        QDCFG_GROUP_MENU_MAP groups;
        for (int i = 0; i < row.nGroups; ++i)
            groups[i] = QDCFG_GROUP_MENU_INFO{CQDString(("g" + std::to_string(i)).c_str()), 3000 + i, i < row.nRegistered};
        // The frame posts from the core's threads; the menus change on the main thread.
        ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] { m_pFrame->SetGroupList(groups, true); }));
        for (NSMenu* menu : {[s_Delegate DeviceMenu], [s_Delegate DeviceContextMenu]})
        {
            NSMenu* add = [s_Delegate AddGroupSubmenuOfMenu:menu];
            NSMenu* remove = [s_Delegate RemoveGroupSubmenuOfMenu:menu];
            EXPECT_EQ(row.add, Titles(add));
            EXPECT_EQ(row.remove, Titles(remove));
            for (int i = 0; i < row.nGroups; ++i)
            {
                NSMenuItem* item = [add itemAtIndex:2 + i];
                const bool bIn = i < row.nRegistered;
                EXPECT_EQ(3000 + i, [item tag]);
                EXPECT_EQ(bIn ? NSOnState : NSOffState, [item state]) << "marked when the device is in it";
                EXPECT_EQ(bIn, [item action] == NULL) << "inert when it is";
            }
            if (row.nRegistered > 0)
            {
                EXPECT_TRUE(sel_isEqual(@selector(ActDeleteGroup:), [[remove itemAtIndex:2] action]));
            }
            EXPECT_TRUE([[menu itemAtIndex:3] isEnabled]);
        }
    }
    // Without a selection the manager's menu update leaves the placeholders, and the submenus are
    // disabled.
    Select(false);
    ASSERT_FALSE([[s_Handle GetNIFList] HasSelection]);
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] { [s_Handle GetConfigManager]->UpdateMenus(); }));
    NSMenu* device = [s_Delegate DeviceMenu];
    EXPECT_EQ((std::vector<std::string>{"New Group...", "-", "(None)"}), Titles([s_Delegate AddGroupSubmenuOfMenu:device]));
    // GNUstep enables an item that holds a submenu whatever it is told; the submenus' commands are
    // disabled by their validation (above).
    NSMenuItem* create = [[s_Delegate AddGroupSubmenuOfMenu:device] itemAtIndex:0];
    EXPECT_FALSE([s_Delegate validateMenuItem:create]);
}

TEST_F(AppDelegateMenus, ItemsFollowTheMenuStatesAndTheSelection)
{
    const struct
    {
        SEL action;
        int nMenuID;
        bool bNeedsSelection;
    } kItems[] = {
        {@selector(ActDetail:), 2010, true},          {@selector(ActLaunchBrowser:), 2020, true},
        {@selector(ActShowStatus:), 2050, true},      {@selector(ActAddNewGroup:), 2031, true},
        {@selector(ActDeleteAllGroups:), 2041, true}, {@selector(ActShowPreference:), 4010, false},
        {@selector(ActShowHelpApp:), 5010, false},    {@selector(ActShowHelpHomepage:), 5020, false},
        {@selector(ActShowHelpVersion:), 5040, false},
    };
    NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:@"x" action:NULL keyEquivalent:@""] autorelease];
    for (const bool bSelection : {false, true})
    {
        Select(bSelection);
        for (const auto& row : kItems)
        {
            [item setAction:row.action];
            for (const bool bEnabled : {false, true})
            {
                [s_Handle SetMenuEnabled:(bEnabled ? YES : NO) menuID:row.nMenuID];
                const bool bExpected = bEnabled && (bSelection || !row.bNeedsSelection);
                EXPECT_EQ(bExpected, [s_Delegate validateMenuItem:item] == YES)
                    << NSStringFromSelector(row.action).UTF8String << " selection " << bSelection << " enabled " << bEnabled;
            }
        }
        // Group entries need only a selection; filters never need one.
        [item setAction:@selector(ActAddGroup:)];
        EXPECT_EQ(bSelection, [s_Delegate validateMenuItem:item] == YES);
        [item setAction:@selector(ActFilteringNIFList:)];
        EXPECT_TRUE([s_Delegate validateMenuItem:item]);
    }
    // Refresh needs the main window's Refresh, which there is not here.
    [s_Handle SetMenuEnabled:YES menuID:3010];
    [item setAction:@selector(ActRefresh:)];
    EXPECT_FALSE([s_Delegate validateMenuItem:item]);
}

TEST_F(AppDelegateMenus, ASheetOnTheMainWindowDisablesAllButHelp)
{
    NSWindow* window = [[[NSWindow alloc] initWithContentRect:NSMakeRect(100, 100, 480, 320)
                                                    styleMask:NSTitledWindowMask
                                                      backing:NSBackingStoreBuffered
                                                        defer:NO] autorelease];
    [window setReleasedWhenClosed:NO];
    QDMainWindowController* controller = [[[QDRefreshableMainWindowController alloc] initWithWindow:window] autorelease];
    [s_Delegate setValue:controller forKey:@"m_objMainWindowController"];
    [s_Delegate setValue:[NSNumber numberWithBool:YES] forKey:@"m_bInitialized"];
    ASSERT_EQ(controller, [s_Delegate MainWindowController]);
    [window orderFront:nil];
    NSWindow* sheet = [[[NSWindow alloc] initWithContentRect:NSMakeRect(0, 0, 200, 80)
                                                   styleMask:NSTitledWindowMask
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO] autorelease];
    [sheet setReleasedWhenClosed:NO];

    const struct
    {
        SEL action;
        int nMenuID;
        bool bNeedsSelection;
        bool bHelp;
    } kItems[] = {
        {@selector(ActDetail:), 2010, true, false},
        {@selector(ActLaunchBrowser:), 2020, true, false},
        {@selector(ActShowStatus:), 2050, true, false},
        {@selector(ActAddNewGroup:), 2031, true, false},
        {@selector(ActDeleteAllGroups:), 2041, true, false},
        {@selector(ActAddGroup:), 0, true, false},
        {@selector(ActDeleteGroup:), 0, true, false},
        {@selector(ActRefresh:), 3010, false, false},
        {@selector(ActShowPreference:), 4010, false, false},
        {@selector(ActFilteringNIFList:), 0, false, false},
        {@selector(ActShowHelpApp:), 5010, false, true},
        {@selector(ActShowHelpHomepage:), 5020, false, true},
        {@selector(ActShowHelpVersion:), 5040, false, true},
    };
    for (const auto& row : kItems)
    {
        if (row.nMenuID != 0)
            [s_Handle SetMenuEnabled:YES menuID:row.nMenuID];
    }
    NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:@"x" action:NULL keyEquivalent:@""] autorelease];
    for (const bool bSheet : {false, true})
    {
        if (bSheet)
            [QDSheetLayer BeginSheet:sheet modalForWindow:window modalDelegate:nil didEndSelector:NULL contextInfo:nullptr];
        ASSERT_EQ(bSheet, [QDSheetLayer AttachedSheetOfWindow:window] != nil);
        for (const bool bSelection : {false, true})
        {
            Select(bSelection);
            for (const auto& row : kItems)
            {
                [item setAction:row.action];
                const bool bExpected = (bSelection || !row.bNeedsSelection) && (row.bHelp || !bSheet);
                EXPECT_EQ(bExpected, [s_Delegate validateMenuItem:item] == YES)
                    << NSStringFromSelector(row.action).UTF8String << " selection " << bSelection << " sheet " << bSheet;
            }
        }
    }
    [QDSheetLayer EndSheet:sheet];
    [sheet orderOut:nil];
    [window orderOut:nil];
    [s_Delegate setValue:[NSNumber numberWithBool:NO] forKey:@"m_bInitialized"];
    [s_Delegate setValue:nil forKey:@"m_objMainWindowController"];
}

TEST_F(AppDelegateMenus, AFilterFromThePopUpAndFromTheMenuPostsTheSameRequest)
{
    // Only the actions' own posts are counted, not the delegate's copies on its task.
    [[NSNotificationCenter defaultCenter] removeObserver:s_Delegate name:QDNIFListFilterSelectionChangedNotification
                                                  object:nil];
    NSMenuItem* item = [[[NSMenuItem alloc] initWithTitle:@"USB" action:@selector(ActFilteringNIFList:) keyEquivalent:@""]
        autorelease];
    [item setTag:7];
    NSPopUpButton* popUp = [[[NSPopUpButton alloc] initWithFrame:NSMakeRect(0, 0, 120, 24) pullsDown:NO] autorelease];
    [popUp addItemWithTitle:@"USB"];
    [popUp addItemWithTitle:@"none"];
    [[popUp itemAtIndex:0] setTag:7];
    [[popUp itemAtIndex:1] setTag:0x7FFFFFFF];
    [popUp selectItemAtIndex:0];
    [s_Delegate ActFilteringNIFList:item];
    NSDictionary* fromMenu = [[[m_Recorder LastInfoOf:QDNIFListFilterSelectionChangedNotification] retain] autorelease];
    [s_Delegate ActFilteringNIFList:popUp];
    EXPECT_EQ(2, [m_Recorder CountOf:QDNIFListFilterSelectionChangedNotification]);
    EXPECT_TRUE([fromMenu isEqual:[m_Recorder LastInfoOf:QDNIFListFilterSelectionChangedNotification]]);
    EXPECT_EQ(7, [[fromMenu objectForKey:FilterID] intValue]);
    // The entry of no filter, or another sender, posts nothing.
    [popUp selectItemAtIndex:1];
    ASSERT_EQ(0x7FFFFFFF, [[popUp selectedItem] tag]);
    [s_Delegate ActFilteringNIFList:popUp];
    [item setTag:0x7FFFFFFF];
    [s_Delegate ActFilteringNIFList:item];
    [s_Delegate ActFilteringNIFList:@"USB"];
    EXPECT_EQ(2, [m_Recorder CountOf:QDNIFListFilterSelectionChangedNotification]);
}

TEST_F(AppDelegateMenus, GroupNamesOfOneToSixtyFourNewCharactersAreAccepted)
{
    Select(true);
    QDCFG_GROUP_MENU_MAP groups;
    groups[0] = QDCFG_GROUP_MENU_INFO{CQDString("Office"), 3000, false};
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] { m_pFrame->SetGroupList(groups, true); }));
    const std::string strLength = Text([s_Handle GetStringResourceWithName:"ERROR_GOURPNAME_LENGTH"]);
    const std::string strTaken = Text([s_Handle GetStringResourceWithName:"OPT_MYDEVICE.Error"]);
    const struct
    {
        const char* szName;
        NSString* name;
        bool bValid;
        std::string strError;
    } kCases[] = {
        {"empty", @"", false, strLength},
        {"one character", @"L", true, ""},
        {"64 characters", [@"" stringByPaddingToLength:64 withString:@"x" startingAtIndex:0], true, ""},
        {"65 characters", [@"" stringByPaddingToLength:65 withString:@"x" startingAtIndex:0], false, strLength},
        {"a group's name", @"Office", false, strTaken},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        [m_Recorder Clear];
        [s_Delegate DoCheckGroupName:[NSNotification notificationWithName:QDCheckNameRequestNotification object:nil
                                                                 userInfo:[NSDictionary dictionaryWithObject:row.name
                                                                                                      forKey:StringValue]]];
        NSDictionary* answer = [m_Recorder LastInfoOf:QDCheckNameCompletedNotification];
        ASSERT_NE(answer, nil);
        EXPECT_EQ(row.bValid, [[answer objectForKey:Result] boolValue] == YES);
        if (!row.bValid)
        {
            EXPECT_EQ(row.strError, Text([answer objectForKey:StringValue]));
        }
    }
}

TEST_F(AppDelegateMenus, AHighlightedItemPostsItsHelpText)
{
    NSMenu* device = [s_Delegate DeviceMenu];
    const struct
    {
        NSMenuItem* item;
        const char* szHelpID;
    } kCases[] = {
        {nil, "HELP_DEFAULT_MAC"},
        {Item(device, @selector(ActDetail:)), "HELP_DEVICE_SETTING"},
        {Item(device, @selector(terminate:)), "HELP_END_APP"},
        {[device itemAtIndex:3], "HELP_DEVICE_MYDEVICE_ADD"},
        {[device itemAtIndex:4], "HELP_DEVICE_MYDEVICE_REMOVE"},
        {[[[NSApp mainMenu] itemAtIndex:3] submenu] != nil ? [[[[NSApp mainMenu] itemAtIndex:3] submenu] itemAtIndex:1] : nil,
         "HELP_VIEW_FILTER"},
        {[device itemAtIndex:5], "HELP_DEFAULT_MAC"},
    };
    for (const auto& row : kCases)
    {
        [s_Delegate menu:device willHighlightItem:row.item];
        EXPECT_EQ(row.szHelpID, Text([[m_Recorder LastInfoOf:QDOperationHelpUpdatedNotification] objectForKey:StringID]));
    }
}

} // namespace
