// QDApp - window side
// QDNibBuilders: the windows and views that the application's nibs name, built in code.
#import "QDNibBuilders.h"

#include <cstring>

namespace
{

struct SNibBuilder
{
    const char* szNibName;
    QDNibBuilder pBuilder;
};

// Every nib of the application and its builder.
const SNibBuilder kNibBuilders[] = {
    {"ApplicationVersionPanel", QDBuildApplicationVersionPanelNib},
    {"CfgDUIDialog", QDBuildCfgDUIDialogNib},
    {"CfgDUITreeDialog", QDBuildCfgDUITreeDialogNib},
    {"DUIDialog", QDBuildDUIDialogNib},
    {"DUIPaneView", QDBuildDUIPaneViewNib},
    {"InputNamePanel", QDBuildInputNamePanelNib},
    {"LicenseTextPanel", QDBuildLicenseTextPanelNib},
    {"MainMenu", QDBuildMainMenuNib},
    {"MainWindow", QDBuildMainWindowNib},
    {"NIFListView", QDBuildNIFListViewNib},
    {"ReceiveProgress", QDBuildReceiveProgressNib},
    {"StartUpPanel", QDBuildStartUpPanelNib},
};

} // namespace

@implementation QDNibBuilders

+ (QDNibBuilder)BuilderForNibName:(NSString*)nibName
{
    const char* name = [nibName UTF8String];
    if (name == nullptr)
        return nullptr;
    for (const SNibBuilder& entry : kNibBuilders)
    {
        if (std::strcmp(entry.szNibName, name) == 0)
            return entry.pBuilder;
    }
    return nullptr;
}

+ (BOOL)LoadNibNamed:(NSString*)nibName owner:(id)owner
{
    const QDNibBuilder builder = [self BuilderForNibName:nibName];
    if (builder == nullptr || owner == nil)
        return NO;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const BOOL bBuilt = builder(owner);
    [pool release];
    return bBuilt;
}

@end

NSButton* QDMakeNibPushButton(NSRect frame, NSString* title, unichar key, NSUInteger autoresizingMask)
{
    NSButton* button = [[[NSButton alloc] initWithFrame:frame] autorelease];
    [button setButtonType:NSMomentaryPushInButton];
    [button setBezelStyle:NSRoundedBezelStyle];
    [button setTitle:title];
    if (key != 0)
        [button setKeyEquivalent:[NSString stringWithCharacters:&key length:1]];
    [button setAutoresizingMask:autoresizingMask];
    return button;
}
