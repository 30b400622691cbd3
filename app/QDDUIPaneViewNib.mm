// QDApp - window side
// QDDUIPaneViewNib: the builder of the nib "DUIPaneView", the root view of a pane.
#import "QDNibBuilders.h"

#import "QDDUIPaneViewController.h"
#import "QDDUIView.h"

namespace
{

// The size of a dialog's content area ("DUIDialog").
constexpr CGFloat kPaneWidth = 600;
constexpr CGFloat kPaneHeight = 352;

} // namespace

BOOL QDBuildDUIPaneViewNib(id owner)
{
    if (![owner isKindOfClass:[QDDUIPaneViewController class]])
        return NO;
    QDDUIView* content = [[[QDDUIView alloc] initWithFrame:NSMakeRect(0, 0, kPaneWidth, kPaneHeight)] autorelease];
    [owner setValue:content forKey:@"m_ibContentView"];
    [owner awakeFromNib];
    return YES;
}
