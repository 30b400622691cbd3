// QDApp - window side
// QDDUIView: the flipped, transparent container of a dialog's controls.
#pragma once

#import <AppKit/AppKit.h>

// QDDUIView: the root view of a pane, the content view of a control group's box and a dialog's
// content area. Its origin is at the top left and it draws nothing. sizeToFit lays its subviews out
// in rows (QDLayoutRows): each sized to its content within the right edge (a push button or another
// control too wide for it takes a smaller font, down to below 10 points), rows of 28 points 3 apart,
// labels on the row's bottom line, other short controls centred; then the view takes the size of
// what it holds plus its margins (0 by 0 when it holds nothing). Main thread only.
@interface QDDUIView : NSView
// Lays the subviews out and takes the size of the result.
- (void)sizeToFit;
@end
