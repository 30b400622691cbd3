// QDApp - window side
// QDNIFListHeaderCell: a column header of the device table that shows its sort indicator.
#import "QDNIFListHeaderCell.h"

#import "QDSortIndicator.h"

@implementation QDNIFListHeaderCell

- (void)SetIndicatorImage:(NSImage*)image
{
    [self setRepresentedObject:image];
}

- (NSImage*)GetIndicatorImage
{
    id image = [self representedObject];
    return [image isKindOfClass:[NSImage class]] ? image : nil;
}

- (void)drawInteriorWithFrame:(NSRect)cellFrame inView:(NSView*)controlView
{
    NSImage* image = [self GetIndicatorImage];
    [super drawInteriorWithFrame:QDSortIndicatorTitleFrame(cellFrame, image) inView:controlView];
    QDDrawSortIndicator(image, cellFrame);
}

@end
