// QDApp - window side
// QDLayoutRows: the row layout of a dialog container, over rectangles and view kinds.
#include "QDLayoutRows.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{

// Free space at the left and right of a container that is no borderless box, and below every one.
constexpr double kMargin = 6;
// The narrowest a view is made at the right edge.
constexpr double kMinimumWidth = 22;
// The height of a row, and the height of a row's centre line.
constexpr double kRowHeight = kQDLayoutRowHeight;
constexpr double kHalfRow = kRowHeight / 2;
// Between two rows.
constexpr double kRowSpacing = 3;

bool IsEmpty(const SQDLayoutRect& rect)
{
    return rect.width <= 0 || rect.height <= 0;
}

double Right(const SQDLayoutRect& rect)
{
    return rect.x + rect.width;
}

SQDLayoutRect Union(const SQDLayoutRect& a, const SQDLayoutRect& b)
{
    if (IsEmpty(a))
        return IsEmpty(b) ? SQDLayoutRect{} : b;
    if (IsEmpty(b))
        return a;
    const double x = std::min(a.x, b.x);
    const double y = std::min(a.y, b.y);
    return SQDLayoutRect{x, y, std::max(Right(a), Right(b)) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// A view that reaches beyond the right limit before its sizing: it is made to end at the limit,
// at least 22 points wide.
void ClampBeforeFitting(SQDLayoutRect& frame, double right)
{
    if (Right(frame) <= right)
        return;
    if (frame.x > right)
        frame = SQDLayoutRect{right - kMinimumWidth, frame.y, kMinimumWidth, frame.height};
    else if (right - frame.x > kMinimumWidth)
        frame.width = right - frame.x;
    else if (frame.width < kMinimumWidth)
        frame = SQDLayoutRect{right - kMinimumWidth, frame.y, kMinimumWidth, frame.height};
    else
        frame.x = right - frame.width;
}

// A view that its sizing made reach beyond the right limit: it is cut at the limit, or moved left
// to be 22 points wide; true when it had to be.
bool ClampAfterFitting(SQDLayoutRect& frame, double right)
{
    if (Right(frame) <= right)
        return false;
    if (frame.x > right)
    {
        frame.x = right - kMinimumWidth;
        frame.width = kMinimumWidth;
    }
    else
    {
        frame.width = right - frame.x;
        if (frame.width <= kMinimumWidth)
        {
            frame.x = right - kMinimumWidth;
            frame.width = kMinimumWidth;
        }
    }
    return true;
}

// Where a view of the row goes vertically: a tall one at the row's top; a short label on the
// row's bottom line, one point above it; another short view centred on the row.
SQDLayoutRect PlaceInRow(const SQDLayoutView& view, const SQDLayoutRect& frame, double x, double top)
{
    SQDLayoutRect placed{x, top, frame.width, frame.height};
    if (frame.height >= kRowHeight)
        return placed;
    if (view.eKind == EQDLayoutKind::Label)
        placed.y = top + kRowHeight - frame.height - 1;
    else
        placed.y = top + kHalfRow - frame.height / 2;
    return QDIntegralRect(placed);
}

// What the next row needs of the row placed before it.
struct SPlacedRow
{
    double top = 0;
    // The height of its first view, at least a row.
    double firstHeight = 0;
    // Where its first view was placed.
    double firstY = 0;
    // The height of its tallest view that is no button, at least the first height.
    double tallest = 0;
};

} // namespace

SQDLayoutRect QDIntegralRect(const SQDLayoutRect& rect)
{
    if (IsEmpty(rect))
        return SQDLayoutRect{};
    const double x = std::floor(rect.x);
    const double y = std::floor(rect.y);
    return SQDLayoutRect{x, y, std::ceil(Right(rect)) - x, std::ceil(rect.y + rect.height) - y};
}

SQDLayoutResult QDLayoutRows(const std::vector<SQDLayoutView>& views, const SQDLayoutRect& bounds, bool bInBox,
                             IQDLayoutFitter* pFitter)
{
    const double margin = bInBox ? 0 : kMargin;
    const double right = Right(bounds) - margin;

    // Reading order: by top edge, then by left edge.
    std::vector<size_t> order(views.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&views](size_t a, size_t b) {
        const SQDLayoutRect& fa = views[a].frame;
        const SQDLayoutRect& fb = views[b].frame;
        return fa.y != fb.y ? fa.y < fb.y : fa.x < fb.x;
    });

    std::vector<SQDLayoutRect> frames(views.size());
    for (size_t i : order)
    {
        frames[i] = views[i].frame;
        ClampBeforeFitting(frames[i], right);
    }
    for (size_t i : order)
    {
        SQDLayoutRect& frame = frames[i];
        if (pFitter != nullptr)
            frame = pFitter->FitView(i, frame);
        if (views[i].eKind == EQDLayoutKind::Progress)
            frame.width -= kMinimumWidth;
        if (ClampAfterFitting(frame, right) && pFitter != nullptr)
            pFitter->ShrinkView(i, frame.width);
    }

    // Rows: the views of one top edge, in reading order.
    SQDLayoutResult result;
    result.frames.resize(views.size());
    SPlacedRow previous;
    for (size_t start = 0; start < order.size();)
    {
        size_t end = start + 1;
        while (end < order.size() && frames[order[end]].y == frames[order[start]].y)
            ++end;
        const size_t first = order[start];
        const SQDLayoutRect& firstFrame = frames[first];
        double left = 0;
        double top = 0;
        if (start == 0)
        {
            left = firstFrame.x < kMinimumWidth ? margin : firstFrame.x;
            top = firstFrame.y < kRowHeight ? kMargin : firstFrame.y;
        }
        else
        {
            left = firstFrame.x > margin && firstFrame.x > kMinimumWidth ? firstFrame.x : margin;
            top = previous.top + previous.firstHeight + kRowSpacing;
            // The framework's empty rows between the two stay empty.
            const double previousBottom = previous.firstHeight + previous.firstY;
            if (firstFrame.y > previousBottom)
            {
                double rows = std::trunc((firstFrame.y - previousBottom) / kRowHeight);
                if (previous.tallest > previous.firstHeight)
                    rows = std::trunc(rows + (previous.tallest - kRowHeight * rows) / kRowHeight);
                top += kRowHeight * rows;
            }
        }

        const SQDLayoutRect placedFirst = PlaceInRow(views[first], firstFrame, left, top);
        result.frames[first] = placedFirst;
        SPlacedRow row{top, std::max(kRowHeight, placedFirst.height), placedFirst.y, 0};
        row.tallest = row.firstHeight;
        double x = left;
        const SQDLayoutRect* placedBefore = &result.frames[first];
        for (size_t k = start + 1; k < end; ++k)
        {
            const size_t i = order[k];
            const SQDLayoutRect& frame = frames[i];
            if (frame.x != firstFrame.x)
            {
                if (frame.x > x && frame.x > kMinimumWidth)
                    x = frame.x;
                x = std::max(x, Right(*placedBefore));
            }
            result.frames[i] = PlaceInRow(views[i], frame, x, top);
            placedBefore = &result.frames[i];
            if (views[i].eKind != EQDLayoutKind::Button)
                row.tallest = std::max(row.tallest, result.frames[i].height);
        }
        previous = row;
        start = end;
    }

    SQDLayoutRect all;
    for (const SQDLayoutRect& frame : result.frames)
        all = Union(all, frame);
    if (!IsEmpty(all))
    {
        result.width = Right(all) + margin;
        result.height = all.y + all.height + kMargin;
    }
    return result;
}
