// QDApp - window side
// QDLicenseTextPanelNib: the builder of the nib "LicenseTextPanel", the sheet of a legal text.
#import "QDNibBuilders.h"

#import "QDLicenseTextPanelController.h"
#import "QDNibControls.h"

namespace
{
// The sheet's layout, in points: the scrolling text above the OK button at the bottom right.
constexpr CGFloat kPanelWidth = 680;
constexpr CGFloat kPanelHeight = 360;
constexpr CGFloat kMargin = 12;
constexpr CGFloat kButtonWidth = 96;
constexpr CGFloat kButtonHeight = 24;
} // namespace

BOOL QDBuildLicenseTextPanelNib(id owner)
{
    if (![owner isKindOfClass:[QDLicenseTextPanelController class]])
        return NO;
    NSWindow* panel = QDNibSheetWindow(NSMakeSize(kPanelWidth, kPanelHeight));
    NSView* root = [panel contentView];
    const CGFloat textY = 2 * kMargin + kButtonHeight;
    NSScrollView* scroll = [[[NSScrollView alloc]
        initWithFrame:NSMakeRect(kMargin, textY, kPanelWidth - 2 * kMargin, kPanelHeight - textY - kMargin)]
        autorelease];
    [scroll setHasVerticalScroller:YES];
    [scroll setHasHorizontalScroller:NO];
    [scroll setBorderType:NSBezelBorder];
    const NSSize textSize = [scroll contentSize];
    NSTextView* text =
        [[[NSTextView alloc] initWithFrame:NSMakeRect(0, 0, textSize.width, textSize.height)] autorelease];
    [text setEditable:NO];
    [text setSelectable:YES];
    [text setVerticallyResizable:YES];
    [text setHorizontallyResizable:NO];
    [text setAutoresizingMask:NSViewWidthSizable];
    [[text textContainer] setWidthTracksTextView:YES];
    [scroll setDocumentView:text];
    NSButton* ok =
        QDNibPushButton(NSMakeRect(kPanelWidth - kMargin - kButtonWidth, kMargin, kButtonWidth, kButtonHeight), @"OK",
                        kQDReturnKey, owner, @selector(ActOKBtn:));
    QDNibPlaceOutlets(owner, root, {{scroll, nil}, {ok, @"m_ibOKBtn"}});
    [owner setValue:text forKey:@"m_ibTextView"];
    return QDNibFinishWindow(owner, panel);
}
