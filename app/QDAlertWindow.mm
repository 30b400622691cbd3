// QDApp - window side
// QDAlertWindow: the window of an alert, built in code.
#import "QDAlertWindow.h"

#include <algorithm>
#include <cmath>

#import "QDBackgroundView.h"
#import "QDSheetLayer.h"

namespace
{

// The alert's layout, in points.
constexpr CGFloat kContentWidth = 420;
constexpr CGFloat kMargin = 20;
constexpr CGFloat kIconSize = 48;
constexpr CGFloat kTextLeft = kMargin + kIconSize + 16;
constexpr CGFloat kTextWidth = kContentWidth - kTextLeft - kMargin;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kButtonMinWidth = 84;
constexpr CGFloat kButtonPadding = 28;
constexpr CGFloat kButtonSpacing = 12;
constexpr CGFloat kButtonGap = 18;
constexpr CGFloat kMessageFontSize = 13;

constexpr unichar kReturnKey = 13;
constexpr unichar kEscapeKey = 27;

} // namespace

// QDAlertIconView: the alert's icon, drawn in code.
@interface QDAlertIconView : NSView
{
    BOOL m_bCritical;
}
- (id)initWithFrame:(NSRect)frame critical:(BOOL)bCritical;
@end

@implementation QDAlertIconView

- (id)initWithFrame:(NSRect)frame critical:(BOOL)bCritical
{
    self = [super initWithFrame:frame];
    if (self != nil)
        m_bCritical = bCritical;
    return self;
}

- (void)drawRect:(NSRect)rect
{
    const NSRect bounds = NSInsetRect([self bounds], 2, 2);
    NSBezierPath* shape = [NSBezierPath bezierPath];
    NSString* sign = nil;
    NSColor* signColor = nil;
    if (m_bCritical)
    {
        // A caution sign: a yellow triangle with a black exclamation mark.
        [shape moveToPoint:NSMakePoint(NSMidX(bounds), NSMaxY(bounds))];
        [shape lineToPoint:NSMakePoint(NSMaxX(bounds), NSMinY(bounds))];
        [shape lineToPoint:NSMakePoint(NSMinX(bounds), NSMinY(bounds))];
        [shape closePath];
        [[NSColor colorWithCalibratedRed:0.98 green:0.78 blue:0.10 alpha:1.0] set];
        sign = @"!";
        signColor = [NSColor blackColor];
    }
    else
    {
        // An information sign: a blue disc with a white "i".
        [shape appendBezierPathWithOvalInRect:bounds];
        [[NSColor colorWithCalibratedRed:0.20 green:0.45 blue:0.85 alpha:1.0] set];
        sign = @"i";
        signColor = [NSColor whiteColor];
    }
    [shape fill];
    [[NSColor colorWithCalibratedWhite:0.25 alpha:1.0] set];
    [shape stroke];
    NSDictionary* attributes = [NSDictionary dictionaryWithObjectsAndKeys:[NSFont boldSystemFontOfSize:28],
                                                                           NSFontAttributeName, signColor,
                                                                           NSForegroundColorAttributeName, nil];
    const NSSize size = [sign sizeWithAttributes:attributes];
    const CGFloat lift = m_bCritical ? -4 : 0;
    [sign drawAtPoint:NSMakePoint(NSMidX(bounds) - size.width / 2, NSMidY(bounds) - size.height / 2 + lift)
       withAttributes:attributes];
}

@end

@interface QDAlertWindow (QDAlertWindowBuilding)
// A push button of the caption with the answer as its tag and the key as its key equivalent, its
// right edge at the given x.
- (NSButton*)AddButtonWithCaption:(NSString*)caption answer:(NSInteger)answer key:(unichar)key rightEdge:(CGFloat)right;
@end

@implementation QDAlertWindow

- (id)InitWithMessage:(NSString*)message
             critical:(BOOL)bCritical
            okCaption:(NSString*)okCaption
        cancelCaption:(NSString*)cancelCaption
{
    NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(0, 0, kTextWidth, 20)] autorelease];
    [field setEditable:NO];
    [field setSelectable:NO];
    [field setBezeled:NO];
    [field setBordered:NO];
    [field setDrawsBackground:NO];
    [field setFont:[NSFont boldSystemFontOfSize:kMessageFontSize]];
    [[field cell] setWraps:YES];
    [[field cell] setLineBreakMode:NSLineBreakByWordWrapping];
    [field setStringValue:message != nil ? message : @""];
    const CGFloat textHeight = std::ceil([[field cell] cellSizeForBounds:NSMakeRect(0, 0, kTextWidth, 10000)].height);
    const CGFloat bodyHeight = std::max(kIconSize, textHeight);
    const CGFloat buttonsTop = kMargin + kButtonHeight;
    const CGFloat height = buttonsTop + kButtonGap + bodyHeight + kMargin;
    self = [super initWithContentRect:NSMakeRect(0, 0, kContentWidth, height) styleMask:NSTitledWindowMask
                              backing:NSBackingStoreBuffered defer:NO];
    if (self == nil)
        return nil;
    // The window's colour framed by a line, so that the alert stands out from the window it lies on
    // also where no window manager draws a frame.
    QDBackgroundView* content = [[[QDBackgroundView alloc] initWithFrame:NSMakeRect(0, 0, kContentWidth, height)] autorelease];
    [content SetColor:[self backgroundColor]];
    [content SetLineColor:[NSColor darkGrayColor]];
    [content SetLineBorder:YES];
    [self setContentView:content];
    const CGFloat bodyTop = height - kMargin;
    QDAlertIconView* icon = [[[QDAlertIconView alloc]
        initWithFrame:NSMakeRect(kMargin, bodyTop - kIconSize, kIconSize, kIconSize) critical:bCritical] autorelease];
    [content addSubview:icon];
    [field setFrame:NSMakeRect(kTextLeft, bodyTop - textHeight, kTextWidth, textHeight)];
    [content addSubview:field];
    m_objMessageField = [field retain];
    m_objOKButton = [[self AddButtonWithCaption:(okCaption != nil ? okCaption : @"OK") answer:NSAlertDefaultReturn
                                            key:kReturnKey rightEdge:kContentWidth - kMargin] retain];
    if (cancelCaption != nil)
    {
        m_objCancelButton = [[self AddButtonWithCaption:cancelCaption answer:NSAlertAlternateReturn key:kEscapeKey
                                              rightEdge:NSMinX([m_objOKButton frame]) - kButtonSpacing] retain];
    }
    [self setInitialFirstResponder:m_objOKButton];
    return self;
}

- (void)dealloc
{
    [m_objMessageField release];
    [m_objOKButton release];
    [m_objCancelButton release];
    [super dealloc];
}

- (NSInteger)RunModal
{
    [self center];
    // It waits for the user: the application comes to the front with it.
    [NSApp activateIgnoringOtherApps:YES];
    const NSInteger answer = [NSApp runModalForWindow:self];
    [self orderOut:nil];
    return answer;
}

- (NSTextField*)GetMessageField
{
    return m_objMessageField;
}

- (NSButton*)GetOKButton
{
    return m_objOKButton;
}

- (NSButton*)GetCancelButton
{
    return m_objCancelButton;
}

- (void)Answer:(id)sender
{
    const NSInteger answer = [sender tag];
    if ([NSApp modalWindow] == self)
        [NSApp stopModalWithCode:answer];
    else
        [QDSheetLayer EndSheet:self returnCode:answer];
}

@end

@implementation QDAlertWindow (QDAlertWindowBuilding)

- (NSButton*)AddButtonWithCaption:(NSString*)caption answer:(NSInteger)answer key:(unichar)key rightEdge:(CGFloat)right
{
    NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(0, kMargin, kButtonMinWidth, kButtonHeight)] autorelease];
    [button setButtonType:NSMomentaryPushInButton];
    [button setBezelStyle:NSRoundedBezelStyle];
    [button setTitle:caption];
    [button sizeToFit];
    const CGFloat width = std::max(kButtonMinWidth, [button frame].size.width + kButtonPadding);
    [button setFrame:NSMakeRect(right - width, kMargin, width, kButtonHeight)];
    [button setKeyEquivalent:[NSString stringWithCharacters:&key length:1]];
    [button setTag:answer];
    [button setTarget:self];
    [button setAction:@selector(Answer:)];
    [[self contentView] addSubview:button];
    return button;
}

@end
