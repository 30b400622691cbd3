// QDApp - window side
// QDConfigMacAppDelegateAction: the menu actions, each a request posted on the default centre.
#import "QDConfigMacAppDelegate.h"

#import "QDNotificationNames.h"

namespace
{
// The tag of an entry that stands for no filter.
constexpr NSInteger kNoFilterTag = 0x7FFFFFFF;

void Post(NSString* name, NSDictionary* info = nil)
{
    [[NSNotificationCenter defaultCenter] postNotificationName:name object:nil userInfo:info];
}

// The request with {key: the menu item's tag}; nothing for a sender that is no menu item.
void PostWithItemTag(NSString* name, NSString* key, id sender)
{
    if (![sender isKindOfClass:[NSMenuItem class]])
        return;
    Post(name, [NSDictionary dictionaryWithObject:[NSNumber numberWithInteger:[sender tag]] forKey:key]);
}
} // namespace

@implementation QDConfigMacAppDelegate (QDConfigMacAppDelegateAction)

- (void)ActDetail:(id)sender
{
    (void)sender;
    Post(QDDeviceSettingRequestNotification);
}

- (void)ActLaunchBrowser:(id)sender
{
    (void)sender;
    Post(QDLaunchBrowserRequestNotification);
}

- (void)ActShowStatus:(id)sender
{
    (void)sender;
    Post(QDShowStatusRequestNotification);
}

- (void)ActRefresh:(id)sender
{
    (void)sender;
    Post(QDNIFListRefreshActionRequestNotification);
}

- (void)ActShowPreference:(id)sender
{
    (void)sender;
    Post(QDOptionSettingRequestNotification);
}

- (void)ActShowHelpApp:(id)sender
{
    (void)sender;
    Post(QDShowHelpRequestNotification);
}

- (void)ActShowHelpHomepage:(id)sender
{
    (void)sender;
    Post(QDShowHomepageRequestNotification);
}

- (void)ActShowHelpVersion:(id)sender
{
    (void)sender;
    Post(QDShowVersionRequestNotification);
}

- (void)ActAddNewGroup:(id)sender
{
    (void)sender;
    Post(QDInputNameRequestNotification);
}

- (void)ActAddGroup:(id)sender
{
    PostWithItemTag(QDMyAddGroupRequestNotification, MyDeviceMenuID, sender);
}

- (void)ActDeleteGroup:(id)sender
{
    PostWithItemTag(QDMyDeleteGroupRequestNotification, MyDeviceMenuID, sender);
}

- (void)ActDeleteAllGroups:(id)sender
{
    (void)sender;
    Post(QDMyDeleteAllGroupsRequestNotification);
}

- (void)ActFilteringNIFList:(id)sender
{
    NSMenuItem* item = nil;
    if ([sender isKindOfClass:[NSMenuItem class]])
        item = sender;
    else if ([sender isKindOfClass:[NSPopUpButton class]])
        item = [sender selectedItem];
    if (item == nil || [item tag] == kNoFilterTag)
        return;
    Post(QDNIFListFilterSelectionChangedNotification,
         [NSDictionary dictionaryWithObject:[NSNumber numberWithInteger:[item tag]] forKey:FilterID]);
}

@end
