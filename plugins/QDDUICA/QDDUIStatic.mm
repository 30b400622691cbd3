// QDDUICA - controls bundle
// QDDUIStatic: labels.
#import "QDDUIStatic.h"

namespace
{

NSString* const kMultiLineStatic = @"MultiLineStatic";

} // namespace

@implementation QDDUIStatic

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:@"Static", @"Static_Prefix", @"Static_Suffix", @"Static_Caption", kMultiLineStatic, nil];
}

- (void)BuildView
{
    [super BuildView];
    const NSRect frame = [self GetFrame];
    if (![self BuildsOwnType])
        return;
    NSTextField* field = [[[NSTextField alloc] initWithFrame:frame] autorelease];
    if (field == nil)
        return;
    const BOOL bEnabled = [self IsEnabledWithRow:0 column:0];
    [field setBordered:NO];
    [field setBezeled:NO];
    [field setEditable:NO];
    [field setSelectable:NO];
    [field setAlignment:static_cast<NSTextAlignment>([self GetAlignment])];
    [field setEnabled:bEnabled];
    if (!bEnabled)
        [field setTextColor:[NSColor disabledControlTextColor]];
    [field setBackgroundColor:[NSColor controlColor]];
    if ([[self GetControlType] isEqualToString:kMultiLineStatic])
        [field setFont:[NSFont controlContentFontOfSize:[[field font] pointSize] - 1.0]];
    NSString* text = [self StoredValue];
    if (text != nil)
        [field setStringValue:text];
    [self KeepBuiltView:field];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[NSTextField class]] || [(NSTextField*)view isEditable])
        return;
    NSTextField* field = (NSTextField*)view;
    [field setTextColor:[field isEnabled] ? [NSColor controlTextColor] : [NSColor disabledControlTextColor]];
}

@end
