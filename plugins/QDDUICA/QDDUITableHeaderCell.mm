// QDDUICA - controls bundle
// QDDUITableHeaderCell: a table column header that shows a sort indicator.
#import "QDDUITableHeaderCell.h"

#import "QDSortIndicator.h"

@implementation QDDUITableHeaderCell

- (void)dealloc
{
    [m_objIndicatorImage release];
    m_objIndicatorImage = nil;
    [super dealloc];
}

- (id)copyWithZone:(NSZone*)zone
{
    QDDUITableHeaderCell* copy = [super copyWithZone:zone];
    copy->m_objIndicatorImage = [m_objIndicatorImage retain];
    return copy;
}

- (void)SetIndicatorImage:(NSImage*)image
{
    [image retain];
    [m_objIndicatorImage release];
    m_objIndicatorImage = image;
}

- (NSImage*)GetIndicatorImage
{
    return m_objIndicatorImage;
}

- (void)drawInteriorWithFrame:(NSRect)cellFrame inView:(NSView*)controlView
{
    [super drawInteriorWithFrame:QDSortIndicatorTitleFrame(cellFrame, m_objIndicatorImage) inView:controlView];
    QDDrawSortIndicator(m_objIndicatorImage, cellFrame);
}

@end
