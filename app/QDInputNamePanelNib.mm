// QDApp - window side
// QDInputNamePanelNib: the builder of the nib "InputNamePanel", the sheet that asks for a name.
#import "QDNibBuilders.h"

#import "QDInputNamePanelController.h"
#import "QDNibControls.h"

namespace
{
// The sheet's layout, in points: the message, the name field below it, Cancel and OK at the bottom
// right.
constexpr CGFloat kPanelWidth = 400;
constexpr CGFloat kPanelHeight = 124;
constexpr CGFloat kMargin = 16;
constexpr CGFloat kRowHeight = 22;
constexpr CGFloat kButtonWidth = 96;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kButtonSpacing = 8;
} // namespace

BOOL QDBuildInputNamePanelNib(id owner)
{
    if (![owner isKindOfClass:[QDInputNamePanelController class]])
        return NO;
    NSWindow* panel = QDNibSheetWindow(NSMakeSize(kPanelWidth, kPanelHeight));
    NSView* root = [panel contentView];
    const CGFloat width = kPanelWidth - 2 * kMargin;
    const CGFloat nameY = kPanelHeight - kMargin - 2 * kRowHeight - kButtonSpacing;
    NSTextField* message = QDNibLabel(NSMakeRect(kMargin, kPanelHeight - kMargin - kRowHeight, width, kRowHeight), nil);
    NSTextField* name = [[[NSTextField alloc] initWithFrame:NSMakeRect(kMargin, nameY, width, kRowHeight)] autorelease];
    [name setEditable:YES];
    [name setBezeled:YES];
    const CGFloat okX = kPanelWidth - kMargin - kButtonWidth;
    NSButton* ok = QDNibPushButton(NSMakeRect(okX, kMargin, kButtonWidth, kButtonHeight), @"OK", kQDReturnKey, owner,
                                   @selector(ActOKBtn:));
    NSButton* cancel =
        QDNibPushButton(NSMakeRect(okX - kButtonSpacing - kButtonWidth, kMargin, kButtonWidth, kButtonHeight),
                        @"Cancel", kQDEscapeKey, owner, @selector(ActCancelBtn:));
    QDNibPlaceOutlets(
        owner, root,
        {{message, @"m_ibMessageTF"}, {name, @"m_ibNameTF"}, {cancel, @"m_ibCancelBtn"}, {ok, @"m_ibOKBtn"}});
    return QDNibFinishWindow(owner, panel);
}
