// QDApp - window side
// QDBackgroundView: a view that paints its whole bounds with a colour, a border and an image.
#import "QDBackgroundView.h"

@interface QDBackgroundView (QDBackgroundViewPrivate)
- (void)DrawBox:(NSRect)rect;
- (void)DrawLineBoder:(NSRect)rect;
- (void)DrawImage:(NSRect)rect;
@end

@implementation QDBackgroundView

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self != nil)
    {
        m_objColor = nil;
        m_objImage = nil;
        m_objLineColor = nil;
        m_bHasLineBorder = NO;
    }
    return self;
}

- (void)dealloc
{
    [m_objColor release];
    [m_objImage release];
    [m_objLineColor release];
    [super dealloc];
}

- (NSColor*)Color
{
    return m_objColor;
}

- (void)SetColor:(NSColor*)color
{
    [m_objColor autorelease];
    m_objColor = [color retain];
}

- (NSImage*)Image
{
    return m_objImage;
}

- (void)SetImage:(NSImage*)image
{
    [m_objImage autorelease];
    m_objImage = [image retain];
}

- (NSColor*)LineColor
{
    return m_objLineColor;
}

- (void)SetLineColor:(NSColor*)color
{
    [m_objLineColor autorelease];
    m_objLineColor = [color retain];
}

- (BOOL)HasLineBorder
{
    return m_bHasLineBorder;
}

- (void)SetLineBorder:(BOOL)bHasLineBorder
{
    m_bHasLineBorder = bHasLineBorder;
}

- (BOOL)isOpaque
{
    return m_objColor != nil || m_objImage != nil;
}

- (void)drawRect:(NSRect)rect
{
    if (m_objColor == nil && m_objImage == nil)
        return;
    // The whole bounds are painted, whatever part asks for a redraw.
    const NSRect bounds = [self bounds];
    if (NSIsEmptyRect(NSIntersectionRect(bounds, rect)))
        return;
    if (m_objColor != nil)
    {
        [self DrawBox:bounds];
        if (m_bHasLineBorder && m_objLineColor != nil)
            [self DrawLineBoder:bounds];
    }
    if (m_objImage != nil)
        [self DrawImage:bounds];
}

@end

@implementation QDBackgroundView (QDBackgroundViewPrivate)

- (void)DrawBox:(NSRect)rect
{
    [m_objColor set];
    NSRectFill(rect);
}

- (void)DrawLineBoder:(NSRect)rect
{
    [m_objLineColor set];
    NSFrameRect(rect);
}

- (void)DrawImage:(NSRect)rect
{
    const NSSize size = [m_objImage size];
    [m_objImage drawInRect:rect fromRect:NSMakeRect(0, 0, size.width, size.height) operation:NSCompositeSourceOver
                  fraction:1.0];
}

@end
