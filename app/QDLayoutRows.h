// QDApp - window side
// QDLayoutRows: the row layout of a dialog container, over rectangles and view kinds.
//
// The dialog framework places its controls by rectangles of its own; this layout turns them into a
// Mac dialog: controls clamped to the container's right edge, grouped into rows of 28 points by
// their top edge, labels resting on the row's bottom line, the other short controls centred on the
// row, rows 3 points apart with the framework's empty rows kept, and the container sized around
// the result. Coordinates are flipped (origin at the top left, y growing downwards). QDDUIView's
// sizeToFit applies it to its subviews; the sizing of each view to its content (the one step that
// needs the views themselves) is asked of an IQDLayoutFitter.
#pragma once

#include <cstddef>
#include <vector>

// The height of a row, and of the line that a label too wide for its place takes in addition.
constexpr double kQDLayoutRowHeight = 28;

// A rectangle in points, origin at the top left.
struct SQDLayoutRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What the rows make of a view beyond its rectangle.
enum class EQDLayoutKind
{
    // Placed by its rectangle alone.
    Other,
    // A text field that is not editable: a short one rests one point above its row's bottom line.
    Label,
    // A button: never makes its row taller than its first view.
    Button,
    // A progress indicator: 22 points narrower after its sizing.
    Progress,
};

// One view of the container: its frame and its kind.
struct SQDLayoutView
{
    SQDLayoutRect frame;
    EQDLayoutKind eKind = EQDLayoutKind::Other;
};

// IQDLayoutFitter: sizes views to their content for QDLayoutRows. Views are named by their index in
// the list given to QDLayoutRows.
class IQDLayoutFitter
{
public:
    virtual ~IQDLayoutFitter() = default;
    // Sizes the view to its content, starting from the frame; the frame it then takes (the origin
    // unchanged). A view that cannot size itself keeps the frame.
    virtual SQDLayoutRect FitView(size_t nIndex, const SQDLayoutRect& frame) = 0;
    // The view was narrowed to the width: it makes its text smaller while it is wider, as far as it
    // can. Its frame is the layout's.
    virtual void ShrinkView(size_t nIndex, double width) = 0;
};

// The layout's result: each view's new frame, in the order of the given list, and the container's
// new size.
struct SQDLayoutResult
{
    std::vector<SQDLayoutRect> frames;
    double width = 0;
    double height = 0;
};

// Lays the views out in the container of the bounds. bInBox: the container is the content of a
// box without a border (a control group), which has no margins; other containers keep 6 points
// free at the left and the right. Without a fitter the views keep the sizes they have.
SQDLayoutResult QDLayoutRows(const std::vector<SQDLayoutView>& views, const SQDLayoutRect& bounds, bool bInBox,
                             IQDLayoutFitter* pFitter = nullptr);

// The smallest rectangle of whole points that holds the rectangle; the zero rectangle for an empty
// one (no width or no height).
SQDLayoutRect QDIntegralRect(const SQDLayoutRect& rect);
