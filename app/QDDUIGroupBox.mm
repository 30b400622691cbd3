// QDApp - window side
// QDDUIGroupBox: the platform control of the dialog framework's containers.
#import "QDDUIGroupBox.h"

#import "QDDUIView.h"

namespace
{

NSString* const kPaneType = @"Panel_Pane";
NSString* const kControlGroupType = @"Panel_CtrlGroup";
NSString* const kGroupBoxType = @"GroupBox";

// Flexible margins, width and height on every side.
constexpr NSUInteger kResizesWithBox = NSViewMinXMargin | NSViewWidthSizable | NSViewMaxXMargin | NSViewMinYMargin |
                                       NSViewHeightSizable | NSViewMaxYMargin;

// The view that a child's view goes into: the content view of a box.
NSView* ContainerOfView(NSView* view)
{
    return [view isKindOfClass:[NSBox class]] ? [(NSBox*)view contentView] : view;
}

} // namespace

@interface QDDUIGroupBox (QDDUIGroupBoxBuilding)
- (NSView*)BuildControlGroupView;
- (void)DecorateBox:(NSBox*)box;
- (NSView*)BuildPaneView;
@end

@implementation QDDUIGroupBox

+ (BOOL)IsSupportedType:(NSString*)type
{
    return [type isEqualToString:kControlGroupType] || [type isEqualToString:kPaneType] ||
           [type isEqualToString:kGroupBoxType];
}

- (void)BuildView
{
    [self CleanView];
    NSView* parentView = [[self GetParentPlatformControlHandle] GetView];
    NSView* view = nil;
    if ([m_objControlType isEqualToString:kControlGroupType])
        view = [self BuildControlGroupView];
    else if ([m_objControlType isEqualToString:kGroupBoxType])
    {
        if ([parentView isKindOfClass:[NSBox class]])
            [self DecorateBox:(NSBox*)parentView];
    }
    else if ([m_objControlType isEqualToString:kPaneType])
        view = [self BuildPaneView];
    if (view == nil)
        return;
    [view setHidden:![self IsVisibleWithRow:0 column:0]];
    [self SetView:view];
}

- (void)UpdateUISettings
{
    NSView* view = [self GetView];
    if (view == nil)
        return;
    const BOOL bVisible = [self IsVisibleWithRow:0 column:0];
    [view setHidden:!bVisible];
    if (!bVisible)
    {
        if ([view superview] != nil)
            [view removeFromSuperview];
    }
    else if ([view superview] == nil)
    {
        NSView* parentView = ContainerOfView([[self GetParentPlatformControlHandle] GetView]);
        if (parentView != nil && ![parentView isDescendantOf:view])
            [parentView addSubview:view];
    }
    NSWindow* window = [view window];
    if (bVisible && [window respondsToSelector:@selector(recalculateKeyViewLoop)])
        [window recalculateKeyViewLoop];
}

- (void)SetCaption:(NSString*)caption row:(int32_t)row column:(int32_t)column
{
    NSString* text = caption != nil ? [caption copy] : [@"" retain];
    NSString* previous = nil;
    @synchronized(self)
    {
        previous = m_objStringValue;
        m_objStringValue = text;
    }
    [previous release];
}

@end

@implementation QDDUIGroupBox (QDDUIGroupBoxBuilding)

// A borderless, untitled box whose content is a QDDUIView that follows the box's size.
- (NSView*)BuildControlGroupView
{
    NSBox* box = [[[NSBox alloc] initWithFrame:[self GetFrame]] autorelease];
    [box setBoxType:NSBoxPrimary];
    [box setBorderType:NSNoBorder];
    [box setTitlePosition:NSNoTitle];
    [box setContentViewMargins:NSMakeSize(0, 0)];
    QDDUIView* content = [[[QDDUIView alloc] initWithFrame:[[box contentView] frame]] autorelease];
    [content setAutoresizingMask:kResizesWithBox];
    [box setContentView:content];
    return box;
}

// The control group's box gets a line border and the caption, when there is one, as its title.
- (void)DecorateBox:(NSBox*)box
{
    [box setBoxType:NSBoxPrimary];
    [box setBorderType:NSLineBorder];
    [box setContentViewMargins:NSMakeSize(3, 3)];
    NSString* caption = [self GetValueStringWithRow:0 column:0];
    if ([caption length] > 0)
    {
        [box setTitle:caption];
        [box setTitlePosition:NSAtTop];
    }
}

// A grey label of the caption.
- (NSView*)BuildPaneView
{
    NSTextField* field = [[[NSTextField alloc] initWithFrame:[self GetFrame]] autorelease];
    [field setBordered:NO];
    [field setBezeled:NO];
    [field setEditable:NO];
    [field setSelectable:NO];
    [field setAlignment:NSNaturalTextAlignment];
    [field setEnabled:[self IsEnabledWithRow:0 column:0]];
    [field setBackgroundColor:[NSColor grayColor]];
    @synchronized(self)
    {
        if (m_objStringValue != nil)
            [field setStringValue:m_objStringValue];
    }
    return field;
}

@end
