// QDDUICA - controls bundle
// QDDUITableHeaderCell: a table column header that shows a sort indicator.
#pragma once

#import <AppKit/AppKit.h>

// QDDUITableHeaderCell: the header cell of the tables' columns. It draws its indicator image, when
// it has one, at its right end beside the title (GNUstep's tables do not draw the indicator images
// they are given). Its tag is the column's sort direction: -1 not sorted, 1 ascending, 0 descending.
@interface QDDUITableHeaderCell : NSTableHeaderCell
{
    NSImage* m_objIndicatorImage;
}
// The indicator image (retained), nil for none.
- (void)SetIndicatorImage:(NSImage*)image;
- (NSImage*)GetIndicatorImage;
@end
