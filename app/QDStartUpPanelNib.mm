// QDApp - window side
// QDStartUpPanelNib: the builder of the nib "StartUpPanel", the panel shown while the core starts.
#import "QDNibBuilders.h"

#import "QDNibControls.h"
#import "QDStartUpPanel.h"

namespace
{
// The panel's layout, in points: the product image above, the label and the bar in a row below it.
constexpr CGFloat kPanelWidth = 420;
constexpr CGFloat kPanelHeight = 236;
constexpr CGFloat kImageWidth = 256;
constexpr CGFloat kImageHeight = 160;
constexpr CGFloat kMargin = 20;
constexpr CGFloat kRowHeight = 20;
// The nib's label before its text is set, and the space between it and the bar.
constexpr CGFloat kLabelWidth = 90;
constexpr CGFloat kLabelBarGap = 10;
} // namespace

BOOL QDBuildStartUpPanelNib(id owner)
{
    if (![owner isKindOfClass:[QDStartUpPanelController class]])
        return NO;
    QDStartUpPanel* panel = [[QDStartUpPanel alloc] initWithContentRect:NSMakeRect(0, 0, kPanelWidth, kPanelHeight)
                                                              styleMask:NSBorderlessWindowMask
                                                                backing:NSBackingStoreBuffered
                                                                  defer:YES];
    [panel setBackgroundColor:[NSColor whiteColor]];
    NSView* root = [panel contentView];

    NSImageView* image = QDNibImageView([NSImageView class], NSMakeRect((kPanelWidth - kImageWidth) / 2,
                                                                        kPanelHeight - kMargin / 2 - kImageHeight,
                                                                        kImageWidth, kImageHeight));

    NSTextField* label = QDNibLabel(NSMakeRect(kMargin, kMargin, kLabelWidth, kRowHeight), nil);

    const CGFloat barX = kMargin + kLabelWidth + kLabelBarGap;
    NSProgressIndicator* bar = [[[NSProgressIndicator alloc]
        initWithFrame:NSMakeRect(barX, kMargin, kPanelWidth - kMargin - barX, kRowHeight)] autorelease];

    QDNibPlaceOutlets(owner, root,
                      {{image, @"m_ibImageView"}, {label, @"m_ibMessage1TF"}, {bar, @"m_ibWaitProgressIndicator"}});
    return QDNibFinishWindow(owner, panel);
}
