// QDApp - window side
// QDSortIndicator: the ascending and descending sort indicators of a table column header.
//
// GNUstep has neither the named images "NSAscendingSortIndicator" and "NSDescendingSortIndicator"
// nor a working -[NSTableView setIndicatorImage:inTableColumn:], so the tables that sort (a dialog's
// sortable list views in the controls bundle, the main window's device list) draw their indicators
// with these helpers from a header cell of their own. Header only: the controls bundle includes it
// and links nothing of the application.
#pragma once

#import <AppKit/AppKit.h>

#include <algorithm>
#include <cstdint>

// The size of an indicator image in points (and pixels).
constexpr int kQDSortIndicatorWidth = 9;
constexpr int kQDSortIndicatorHeight = 8;
// The space between a header's title and its indicator, and between the indicator and the right edge.
constexpr CGFloat kQDSortIndicatorMargin = 4;

// A new autoreleased image of the indicator: a dark grey triangle pointing up (ascending) or down
// (descending), its edges smoothed, on a transparent ground. Drawn into its pixels in code, so any
// thread may make one and no window or graphics context is needed.
inline NSImage* QDSortIndicatorImage(BOOL bAscending)
{
    constexpr int kSubsamples = 4;
    constexpr unsigned kGrey = 0x40;
    NSBitmapImageRep* pixels = [[[NSBitmapImageRep alloc] initWithBitmapDataPlanes:NULL
                                                                        pixelsWide:kQDSortIndicatorWidth
                                                                        pixelsHigh:kQDSortIndicatorHeight
                                                                     bitsPerSample:8
                                                                   samplesPerPixel:4
                                                                          hasAlpha:YES
                                                                          isPlanar:NO
                                                                    colorSpaceName:NSDeviceRGBColorSpace
                                                                       bytesPerRow:kQDSortIndicatorWidth * 4
                                                                      bitsPerPixel:32] autorelease];
    uint8_t* data = [pixels bitmapData];
    if (data == nullptr)
        return nil;
    const double halfWidth = kQDSortIndicatorWidth / 2.0;
    for (int y = 0; y < kQDSortIndicatorHeight; ++y)
    {
        for (int x = 0; x < kQDSortIndicatorWidth; ++x)
        {
            // Coverage of the pixel by the triangle, from kSubsamples x kSubsamples points in it. Rows
            // run from the top; the triangle's tip is the top row's centre when it points up.
            int covered = 0;
            for (int sy = 0; sy < kSubsamples; ++sy)
            {
                const double fromTop = (y + (sy + 0.5) / kSubsamples) / kQDSortIndicatorHeight;
                const double reach = (bAscending ? fromTop : 1.0 - fromTop) * halfWidth;
                for (int sx = 0; sx < kSubsamples; ++sx)
                {
                    const double px = x + (sx + 0.5) / kSubsamples;
                    if (px >= halfWidth - reach && px <= halfWidth + reach)
                        ++covered;
                }
            }
            // Premultiplied: each colour sample is the grey scaled by the pixel's alpha.
            const unsigned alpha = static_cast<unsigned>(covered * 255 / (kSubsamples * kSubsamples));
            const auto grey = static_cast<uint8_t>(kGrey * alpha / 255);
            uint8_t* pixel = data + (y * kQDSortIndicatorWidth + x) * 4;
            pixel[0] = grey;
            pixel[1] = grey;
            pixel[2] = grey;
            pixel[3] = static_cast<uint8_t>(alpha);
        }
    }
    NSImage* image = [[[NSImage alloc] initWithSize:NSMakeSize(kQDSortIndicatorWidth, kQDSortIndicatorHeight)] autorelease];
    [image addRepresentation:pixels];
    return image;
}

// Where a header cell of the frame shows an indicator image: at its right end, centred upright.
inline NSRect QDSortIndicatorFrame(NSRect cellFrame, NSImage* image)
{
    const NSSize size = [image size];
    return NSMakeRect(NSMaxX(cellFrame) - kQDSortIndicatorMargin - size.width,
                      NSMinY(cellFrame) + (NSHeight(cellFrame) - size.height) / 2, size.width, size.height);
}

// The part of a header cell's frame left to its title while it shows the indicator image (all of it
// without one).
inline NSRect QDSortIndicatorTitleFrame(NSRect cellFrame, NSImage* image)
{
    if (image == nil)
        return cellFrame;
    NSRect title = cellFrame;
    title.size.width = std::max<CGFloat>(0, NSMinX(QDSortIndicatorFrame(cellFrame, image)) - kQDSortIndicatorMargin - NSMinX(cellFrame));
    return title;
}

// Draws the indicator image into a header cell's frame in the view that has the focus (the cell's
// control view while it draws), upright also in a flipped view.
inline void QDDrawSortIndicator(NSImage* image, NSRect cellFrame)
{
    if (image == nil)
        return;
    [image drawInRect:QDSortIndicatorFrame(cellFrame, image) fromRect:NSZeroRect operation:NSCompositeSourceOver
             fraction:1.0 respectFlipped:YES hints:nil];
}
