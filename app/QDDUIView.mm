// QDApp - window side
// QDDUIView: the flipped, transparent container of a dialog's controls.
#import "QDDUIView.h"

#include <algorithm>
#include <vector>

#include "QDLayoutRows.h"

namespace
{

// The smallest font size to which a control's text is made smaller.
constexpr CGFloat kSmallestFontSize = 10;

SQDLayoutRect ToLayoutRect(NSRect rect)
{
    return SQDLayoutRect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

NSRect ToNSRect(const SQDLayoutRect& rect)
{
    return NSMakeRect(rect.x, rect.y, rect.width, rect.height);
}

EQDLayoutKind KindOfView(NSView* view)
{
    if ([view isKindOfClass:[NSTextField class]] && ![(NSTextField*)view isEditable])
        return EQDLayoutKind::Label;
    if ([view isKindOfClass:[NSButton class]])
        return EQDLayoutKind::Button;
    if ([view isKindOfClass:[NSProgressIndicator class]])
        return EQDLayoutKind::Progress;
    return EQDLayoutKind::Other;
}

// The size of the cell's font; 0 without a cell or a font.
CGFloat FontSizeOfCell(NSCell* cell)
{
    NSFont* font = [cell font];
    return font != nil ? [font pointSize] : 0;
}

// The size of a control's text: of its cell, or of the first cell of a matrix (0 for a matrix
// without cells).
CGFloat FontSizeOfControl(NSControl* control)
{
    if (![control isKindOfClass:[NSMatrix class]])
        return FontSizeOfCell([control cell]);
    NSArray* cells = [(NSMatrix*)control cells];
    return [cells count] > 0 ? FontSizeOfCell([cells objectAtIndex:0]) : 0;
}

// The view's frame after sizeToFit, which it answers.
NSSize SizeToFit(NSView* view)
{
    [(id)view sizeToFit];
    return [view frame].size;
}

// CQDViewFitter: the views' own part of the layout, sizing each to its content.
class CQDViewFitter : public IQDLayoutFitter
{
public:
    explicit CQDViewFitter(NSArray* subviews)
        : m_objSubviews(subviews)
    {
    }

    SQDLayoutRect FitView(size_t nIndex, const SQDLayoutRect& frame) override
    {
        NSView* view = [m_objSubviews objectAtIndex:nIndex];
        [view setFrame:ToNSRect(frame)];
        if (![view respondsToSelector:@selector(sizeToFit)])
            return frame;
        NSSize fitted = SizeToFit(view);
        if ([view isKindOfClass:[NSImageView class]])
        {
            NSImage* image = [(NSImageView*)view image];
            fitted = image != nil ? [image size] : NSZeroSize;
        }
        if ([view isKindOfClass:[NSPopUpButton class]])
            fitted.width = frame.width;
        CGFloat width = frame.width;
        CGFloat minimumHeight = frame.height;
        if (fitted.width > frame.width)
        {
            if ([view isKindOfClass:[NSTextField class]])
            {
                // A label too wide for its place takes one more line; an edit field scrolls.
                if (![[(NSTextField*)view cell] isScrollable])
                    minimumHeight = frame.height + kQDLayoutRowHeight;
            }
            else if ([view isKindOfClass:[NSButton class]])
            {
                fitted = ShrinkButton((NSButton*)view, fitted, frame.width);
                width = fitted.width > frame.width ? fitted.width : frame.width;
            }
            else
            {
                width = fitted.width;
            }
        }
        [view setFrame:NSMakeRect(frame.x, frame.y, width, std::max(fitted.height, minimumHeight))];
        const NSRect result = [view frame];
        return SQDLayoutRect{frame.x, frame.y, std::max(width, result.size.width), result.size.height};
    }

    void ShrinkView(size_t nIndex, double width) override
    {
        NSView* view = [m_objSubviews objectAtIndex:nIndex];
        if (![view isKindOfClass:[NSControl class]] || [view isKindOfClass:[NSImageView class]])
            return;
        NSControl* control = (NSControl*)view;
        while ([control frame].size.width > width)
        {
            const CGFloat size = FontSizeOfControl(control);
            if (size < kSmallestFontSize)
                return;
            NSFont* font = [NSFont controlContentFontOfSize:size - 1];
            // A matrix's cells then take the size of the largest of them, and the matrix their size.
            if ([control isKindOfClass:[NSMatrix class]])
                [[(NSMatrix*)control cells] makeObjectsPerformSelector:@selector(setFont:) withObject:font];
            else
                [[control cell] setFont:font];
            [control sizeToFit];
        }
    }

private:
    // A push button wider than the width takes its font one point smaller at a time until it fits
    // or the font is below the smallest size; its fitted size.
    static NSSize ShrinkButton(NSButton* button, NSSize fitted, CGFloat width)
    {
        NSCell* cell = [button cell];
        for (CGFloat size = FontSizeOfCell(cell); size >= kSmallestFontSize && fitted.width > width;
             size = FontSizeOfCell(cell))
        {
            [cell setFont:[NSFont controlContentFontOfSize:size - 1]];
            fitted = SizeToFit(button);
        }
        return fitted;
    }

    NSArray* m_objSubviews;
};

} // namespace

@implementation QDDUIView

- (BOOL)isFlipped
{
    return YES;
}

- (BOOL)isOpaque
{
    return NO;
}

- (void)drawRect:(NSRect)rect
{
}

- (void)sizeToFit
{
    NSArray* subviews = [NSArray arrayWithArray:[self subviews]];
    std::vector<SQDLayoutView> views;
    views.reserve([subviews count]);
    NSEnumerator* each = [subviews objectEnumerator];
    for (NSView* view = [each nextObject]; view != nil; view = [each nextObject])
        views.push_back(SQDLayoutView{ToLayoutRect([view frame]), KindOfView(view)});
    // The content view of a control group's box has no margins of its own.
    NSView* superview = [self superview];
    const bool bInBox = [superview isKindOfClass:[NSBox class]] && [(NSBox*)superview borderType] == NSNoBorder;

    CQDViewFitter fitter(subviews);
    const SQDLayoutResult result = QDLayoutRows(views, ToLayoutRect([self bounds]), bInBox, &fitter);
    for (size_t i = 0; i < result.frames.size(); ++i)
        [[subviews objectAtIndex:i] setFrame:ToNSRect(result.frames[i])];
    [self setFrameSize:NSMakeSize(result.width, result.height)];
}

@end
