// QDApp - window side
// QDApplicationVersionPanelNib: the builder of the nib "ApplicationVersionPanel", the version panel.
#import "QDNibBuilders.h"

#import "QDApplicationVersionPanelController.h"
#import "QDNibControls.h"
#import "QDWindow.h"

namespace
{
// The panel's layout, in points: the product image, the version text, a row of the two legal-text
// buttons.
constexpr CGFloat kPanelWidth = 400;
constexpr CGFloat kPanelHeight = 268;
constexpr CGFloat kVersionHeight = 20;
constexpr CGFloat kImageWidth = 256;
constexpr CGFloat kImageHeight = 160;
constexpr CGFloat kMargin = 16;
constexpr CGFloat kButtonWidth = 160;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kButtonSpacing = 16;
constexpr NSUInteger kStyleMask = NSTitledWindowMask | NSClosableWindowMask;
} // namespace

BOOL QDBuildApplicationVersionPanelNib(id owner)
{
    if (![owner isKindOfClass:[QDApplicationVersionPanelController class]])
        return NO;
    QDWindow* panel = [[QDWindow alloc] initWithContentRect:NSMakeRect(0, 0, kPanelWidth, kPanelHeight)
                                                  styleMask:kStyleMask
                                                    backing:NSBackingStoreBuffered
                                                      defer:YES];
    [panel setBackgroundColor:[NSColor whiteColor]];
    NSView* root = [panel contentView];
    QDSplashImageView* image = (QDSplashImageView*)QDNibImageView(
        [QDSplashImageView class],
        NSMakeRect((kPanelWidth - kImageWidth) / 2, kPanelHeight - kMargin - kImageHeight, kImageWidth, kImageHeight));
    const CGFloat rowX = (kPanelWidth - 2 * kButtonWidth - kButtonSpacing) / 2;
    NSButton* trademark = QDNibPushButton(NSMakeRect(rowX, kMargin, kButtonWidth, kButtonHeight), nil, 0, owner,
                                          @selector(ActTrademarkBtn:));
    NSButton* license =
        QDNibPushButton(NSMakeRect(rowX + kButtonWidth + kButtonSpacing, kMargin, kButtonWidth, kButtonHeight), nil, 0,
                        owner, @selector(ActLicenseBtn:));
    NSTextField* version = QDNibLabel(
        NSMakeRect(kMargin, 2 * kMargin + kButtonHeight, kPanelWidth - 2 * kMargin, kVersionHeight), nil);
    [version setAlignment:NSCenterTextAlignment];
    QDNibPlaceOutlets(owner, root,
                      {{image, @"m_ibImageView"},
                       {version, @"m_ibVersionTF"},
                       {trademark, @"m_ibTrademarkBtn"},
                       {license, @"m_ibLicenseBtn"}});
    return QDNibFinishWindow(owner, panel);
}
