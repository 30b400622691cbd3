// QDApp - window side
// QDReceiveProgressNib: the builder of the nib "ReceiveProgress", the receive-progress sheet.
#import "QDNibBuilders.h"

#import "QDReceiveProgressController.h"
#import "QDWindow.h"

namespace
{

// The sheet's layout, in points: the message above a bar that runs while the data comes in.
constexpr CGFloat kPanelWidth = 360;
constexpr CGFloat kPanelHeight = 96;
constexpr CGFloat kMargin = 20;
constexpr CGFloat kMessageHeight = 36;
constexpr CGFloat kBarHeight = 16;

} // namespace

BOOL QDBuildReceiveProgressNib(id owner)
{
    if (![owner isKindOfClass:[QDReceiveProgressController class]])
        return NO;
    QDWindow* window = [[QDWindow alloc] initWithContentRect:NSMakeRect(0, 0, kPanelWidth, kPanelHeight)
                                                   styleMask:NSBorderlessWindowMask backing:NSBackingStoreBuffered defer:YES];
    NSView* root = [window contentView];
    NSTextField* message = [[[NSTextField alloc] initWithFrame:NSMakeRect(kMargin, kPanelHeight - kMargin - kMessageHeight,
                                                                          kPanelWidth - 2 * kMargin, kMessageHeight)] autorelease];
    [message setEditable:NO];
    [message setSelectable:NO];
    [message setBordered:NO];
    [message setBezeled:NO];
    [message setDrawsBackground:NO];
    NSProgressIndicator* bar =
        [[[NSProgressIndicator alloc] initWithFrame:NSMakeRect(kMargin, kMargin, kPanelWidth - 2 * kMargin, kBarHeight)] autorelease];
    [root addSubview:message];
    [root addSubview:bar];

    [owner setValue:message forKey:@"m_ibMessageTF"];
    [owner setValue:bar forKey:@"m_ibProgressIndicator"];
    [owner setWindow:window];
    [window release];
    [owner awakeFromNib];
    return YES;
}
