// QDApp - window side
// QDNIFListHeaderCell: a column header of the device table that shows its sort indicator.
#pragma once

#import <AppKit/AppKit.h>

// QDNIFListHeaderCell: draws its indicator image, when it has one, at its right end beside the title
// (GNUstep's tables do not draw the indicator images they are given). The image is the cell's
// represented object. Its tag is the column's sort state: 1 ascending, 0 descending, -1 not sorted.
@interface QDNIFListHeaderCell : NSTableHeaderCell
// The indicator image, nil for none.
- (void)SetIndicatorImage:(NSImage*)image;
- (NSImage*)GetIndicatorImage;
@end
