// Window side: the row layout of a dialog container over rectangles, without views.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QDLayoutRows.h"

// Runs QDLayoutRows over plain rectangles and compares the frames and container size it returns
// with worked-out ones. A table of cases drives one parameterised test without a fitter. A second
// group passes a fitter that dictates widths and logs the calls made to it, then checks the
// rounding of QDIntegralRect. Equality and printing of rectangles stay outside the unnamed
// namespace, in the rectangle's own, so that argument-dependent lookup finds them from inside
// std::vector and GoogleTest.
bool operator==(const SQDLayoutRect& a, const SQDLayoutRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void PrintTo(const SQDLayoutRect& rect, std::ostream* stream)
{
    *stream << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ")";
}

namespace
{

// Kinds select placement rules in the cases: a label sits near the bottom of its row, a progress
// indicator loses 22 points of width, and a tall button reserves no height for itself, unlike a
// tall view of kind Other.
constexpr EQDLayoutKind kOther = EQDLayoutKind::Other;
constexpr EQDLayoutKind kLabel = EQDLayoutKind::Label;
constexpr EQDLayoutKind kButton = EQDLayoutKind::Button;
constexpr EQDLayoutKind kProgress = EQDLayoutKind::Progress;

// A pane 600 points wide: its right limit is 594 outside a box, 600 inside a borderless one.
const SQDLayoutRect kPane{0, 0, 600, 400};

struct SLayoutCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* szName;
    std::vector<SQDLayoutView> views;
    // True moves the right limit from 594 to 600 and the side margin from 6 to 0; the margin below
    // stays 6.
    bool bInBox;
    // The frames, in the order of the views, and the container's size.
    std::vector<SQDLayoutRect> placed;
    double width;
    double height;
};

// Without this overload GoogleTest would print the raw bytes of the case when a test fails.
void PrintTo(const SLayoutCase& layoutCase, std::ostream* stream)
{
    *stream << layoutCase.szName;
}

// With any view present, the expected width is the rightmost edge plus the side margin and the
// height is the lowest edge plus 6. A single row at y 40 is 28 high: a 22-high field goes to 40 +
// (28 - 22) / 2 = 43, and a 17-high label to 50, ending at 67, one above 68. The next row starts 3
// lower, at 71, so its field lands at 74. A 21-high view would span 43.5 to 64.5 and is widened to
// 43 to 65.
const SLayoutCase kCases[] = {
    {"NoViewsGiveTheEmptySize", {}, false, {}, 0, 0},
    {"AViewBeyondTheLimitEnds22WideAndFlush", {{{700, 40, 80, 40}, kOther}}, false, {{572, 40, 22, 40}}, 600, 86},
    {"AViewOverTheLimitIsCutAtIt", {{{500, 40, 200, 40}, kOther}}, false, {{500, 40, 94, 40}}, 600, 86},
    {"AViewLeftNarrowerThan22MovesLeftKeepingItsWidth", {{{580, 40, 40, 40}, kOther}}, false, {{554, 40, 40, 40}}, 600, 86},
    {"ANarrowViewLeftNarrowerThan22Becomes22Wide", {{{585, 40, 10, 40}, kOther}}, false, {{572, 40, 22, 40}}, 600, 86},
    {"InABorderlessBoxTheLimitIsTheEdge", {{{700, 40, 80, 40}, kOther}}, true, {{578, 40, 22, 40}}, 600, 86},
    {"TheFirstRowAboveY28StartsAt6AndAtTheMargin", {{{10, 20, 100, 30}, kOther}}, false, {{6, 6, 100, 30}}, 112, 42},
    {"InABorderlessBoxTheMarginIs0", {{{10, 20, 100, 30}, kOther}}, true, {{0, 6, 100, 30}}, 100, 42},
    {"TheFirstRowKeepsItsPlaceFromY28AndX22", {{{30, 50, 100, 30}, kOther}}, false, {{30, 50, 100, 30}}, 136, 86},
    {"ALabelRestsOnePointAboveItsRowsBottom", {{{30, 40, 80, 17}, kLabel}}, false, {{30, 50, 80, 17}}, 116, 73},
    {"AnEditFieldIsCentredOnItsRow", {{{30, 40, 80, 22}, kOther}}, false, {{30, 43, 80, 22}}, 116, 71},
    {"ACentredViewOfOddHeightTakesWholePoints", {{{30, 40, 80, 21}, kOther}}, false, {{30, 43, 80, 22}}, 116, 71},
    {"AProgressIndicatorIs22Narrower", {{{30, 40, 200, 20}, kProgress}}, false, {{30, 44, 178, 20}}, 214, 70},
    {"RowsFollowReadingOrderWhateverTheViewOrder",
     {{{300, 40, 100, 22}, kOther}, {{30, 40, 100, 22}, kOther}},
     false,
     {{300, 43, 100, 22}, {30, 43, 100, 22}},
     406,
     71},
    {"AViewOfTheRowStartsNoLeftOfTheOneBefore",
     {{{30, 40, 200, 22}, kOther}, {{100, 40, 50, 22}, kOther}},
     false,
     {{30, 43, 200, 22}, {230, 43, 50, 22}},
     286,
     71},
    {"AdjacentRowsAre3PointsApart",
     {{{30, 40, 200, 22}, kOther}, {{30, 60, 200, 22}, kOther}},
     false,
     {{30, 43, 200, 22}, {30, 74, 200, 22}},
     236,
     102},
    {"AnEmptyRowBetweenTwoStaysEmpty",
     {{{30, 40, 200, 22}, kOther}, {{30, 100, 200, 22}, kOther}},
     false,
     {{30, 43, 200, 22}, {30, 102, 200, 22}},
     236,
     130},
    {"ALaterRowStartsAtTheMarginLeftOf22",
     {{{30, 40, 200, 22}, kOther}, {{15, 60, 200, 22}, kOther}},
     false,
     {{30, 43, 200, 22}, {6, 74, 200, 22}},
     236,
     102},
    {"ATallViewOfARowKeepsRoomForItself",
     {{{30, 40, 80, 17}, kLabel}, {{120, 40, 200, 100}, kOther}, {{30, 160, 200, 22}, kOther}},
     false,
     {{30, 50, 80, 17}, {120, 40, 200, 100}, {30, 158, 200, 22}},
     326,
     186},
    {"ATallButtonKeepsNoRoomForItself",
     {{{30, 40, 80, 17}, kLabel}, {{120, 40, 80, 40}, kButton}, {{30, 160, 200, 22}, kOther}},
     false,
     {{30, 50, 80, 17}, {120, 40, 80, 40}, {30, 130, 200, 22}},
     236,
     158},
    {"AnEmptyViewAddsNothingToTheSize",
     {{{30, 40, 80, 28}, kOther}, {{200, 40, 0, 0}, kOther}},
     false,
     {{30, 40, 80, 28}, {0, 0, 0, 0}},
     116,
     74},
};

class LayoutRowsTest : public ::testing::TestWithParam<SLayoutCase>
{
};

TEST_P(LayoutRowsTest, PlacesTheViewsAndSizesTheContainer)
{
    const SLayoutCase& layoutCase = GetParam();
    const SQDLayoutResult result = QDLayoutRows(layoutCase.views, kPane, layoutCase.bInBox);
    // Comparing whole vectors also fails when a frame is missing or in another order than the
    // views.
    EXPECT_EQ(result.frames, layoutCase.placed);
    EXPECT_EQ(result.width, layoutCase.width);
    EXPECT_EQ(result.height, layoutCase.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutRowsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SLayoutCase>& info) { return info.param.szName; });

// Sizes views to widths of its own and records what it is asked to shrink.
class CFixedFitter : public IQDLayoutFitter
{
public:
    explicit CFixedFitter(std::map<size_t, double> widths)
        : m_widths(std::move(widths))
    {
    }

    SQDLayoutRect FitView(size_t nIndex, const SQDLayoutRect& frame) override
    {
        fitted.push_back(nIndex);
        SQDLayoutRect result = frame;
        // Looked up with find, so a view without an entry keeps the width it came with.
        const auto width = m_widths.find(nIndex);
        if (width != m_widths.end())
            result.width = width->second;
        return result;
    }

    // Only logs the request; the final width is read from the layout's result.
    void ShrinkView(size_t nIndex, double width) override { shrunk.emplace_back(nIndex, width); }

    std::vector<size_t> fitted;
    std::vector<std::pair<size_t, double>> shrunk;

private:
    std::map<size_t, double> m_widths;
};

TEST(LayoutRowsFitterTest, AViewSizedBeyondTheLimitIsCutAndShrunkToIt)
{
    // In reading order: 2, 0, 1. View 0 grows past the limit, view 1 grows but fits, view 2 grows
    // from a place too close to the limit for 22 points.
    const std::vector<SQDLayoutView> views = {
        {{400, 100, 100, 40}, kOther}, {{30, 200, 100, 40}, kOther}, {{580, 40, 10, 40}, kOther}};
    // View 2 is 10 wide at 580, so it is moved to 594 - 22 = 572 with 22 points of room, and its
    // fitted 40 is cut to 22. View 0 has 594 - 400 = 194 points for its 300. View 1 ends at 230,
    // within the limit.
    CFixedFitter fitter({{0, 300}, {1, 200}, {2, 40}});
    const SQDLayoutResult result = QDLayoutRows(views, kPane, false, &fitter);
    EXPECT_EQ(fitter.fitted, (std::vector<size_t>{2, 0, 1}));
    // View 1 is absent because a view that fits is not asked to shrink.
    EXPECT_EQ(fitter.shrunk, (std::vector<std::pair<size_t, double>>{{2, 22}, {0, 194}}));
    // Frames are indexed by the views' original positions, although fitting went in reading order.
    EXPECT_EQ(result.frames[0].width, 194);
    EXPECT_EQ(result.frames[1].width, 200);
    EXPECT_EQ(result.frames[2].x, 572);
    EXPECT_EQ(result.frames[2].width, 22);
}

TEST(LayoutRowsFitterTest, IntegralRectanglesHoldTheirRectangle)
{
    // The edges round outwards: 1.5 to 5 becomes 1 to 5, and 2.25 to 6.75 becomes 2 to 7.
    EXPECT_EQ(QDIntegralRect({1.5, 2.25, 3.5, 4.5}), (SQDLayoutRect{1, 2, 4, 5}));
    // A negative origin rounds down, not towards zero: -1.5 to -0.5 becomes -2 to 0.
    EXPECT_EQ(QDIntegralRect({-1.5, 0, 1, 1}), (SQDLayoutRect{-2, 0, 2, 1}));
    // A rectangle without width gives the default rectangle, dropping its origin and height too.
    EXPECT_EQ(QDIntegralRect({1.5, 2.5, 0, 3}), (SQDLayoutRect{}));
}

} // namespace
