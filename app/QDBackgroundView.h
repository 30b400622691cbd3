// QDApp - window side
// QDBackgroundView: a view that paints its whole bounds with a colour, a border and an image.
#pragma once

#import <AppKit/AppKit.h>

// QDBackgroundView: the toolbar and status bar areas of the main window. A redraw fills the bounds
// with the colour, frames them with a one-point line in the border colour when the border flag is
// set, and draws the image scaled into the bounds over that; with neither a colour nor an image it
// draws nothing and is transparent. Main thread only.
@interface QDBackgroundView : NSView
{
    NSColor* m_objColor;
    NSImage* m_objImage;
    NSColor* m_objLineColor;
    BOOL m_bHasLineBorder;
}

- (NSColor*)Color;
- (void)SetColor:(NSColor*)color;
- (NSImage*)Image;
- (void)SetImage:(NSImage*)image;
- (NSColor*)LineColor;
- (void)SetLineColor:(NSColor*)color;
- (BOOL)HasLineBorder;
- (void)SetLineBorder:(BOOL)bHasLineBorder;

@end
