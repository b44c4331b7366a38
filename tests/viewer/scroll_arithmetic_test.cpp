// Scroll bars, scroll requests and background tiles, worked out by hand.
#include <gtest/gtest.h>

#include "viewer/scroll_arithmetic.h"

namespace viewer {
namespace {

// The cases start at position 1000, with the thumb at 70000, a line step of 16, a page step of
// 300, a document 100000 high and a view 400 high. LineUp gives 1000-16=984 and PageDown gives
// 1000+300=1300. Bottom gives 100000-400, EndScroll keeps 1000, and ThumbTrack takes 70000 whole,
// which is above 65535.
TEST(ScrollRequestTest, RequestsMoveByTheirStepAndThumbTrackingPassesSixteenBits) {
    struct Case {
        ScrollRequest request;
        int expected;
    } cases[] = {
        {ScrollRequest::LineUp, 984},
        {ScrollRequest::LineDown, 1016},
        {ScrollRequest::PageUp, 700},
        {ScrollRequest::PageDown, 1300},
        {ScrollRequest::Top, 0},
        {ScrollRequest::Bottom, 100000 - 400},
        {ScrollRequest::ThumbTrack, 70000},
        {ScrollRequest::EndScroll, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollRequestPosition(c.request, 1000, 70000, 16, 300, 100000, 400), c.expected);
    // Clamping keeps the top between 0 and document minus view: 99999 becomes 100000-400=99600,
    // and a document only 100 high always goes back to 0.
    EXPECT_EQ(ClampViewTop(-5, 100000, 400), 0);
    EXPECT_EQ(ClampViewTop(99999, 100000, 400), 99600);
    EXPECT_EQ(ClampViewTop(50, 100, 400), 0);  // a short document never scrolls
}

// The control is 300 by 200 with 16-pixel bars; only the document's size and the scroll style
// change from case to case.
ScrollBarInput Viewer(int documentHeight, int widestLine, TScrollStyle style = ssBoth) {
    ScrollBarInput in;
    in.width = 300;
    in.height = 200;
    in.barWidth = 16;
    in.style = style;
    in.documentHeight = documentHeight;
    in.widestLine = widestLine;
    return in;
}

// In a 200-high control a document 197 high fits and one 198 high does not. With ssNone,
// ssHorizontal or ssVertical the bars follow the style alone, whatever the size.
TEST(PlanScrollBarsTest, BarsAppearWhenTheDocumentDoesNotFit) {
    struct Case {
        int documentHeight, widestLine;
        TScrollStyle style;
        bool vertical, horizontal;
    } cases[] = {
        {197, 100, ssBoth, false, false},  // shorter than Height - 2
        {198, 100, ssBoth, true, false},   // just taller: the vertical bar shows
        {100, 290, ssBoth, false, true},   // wider than the control
        {183, 270, ssBoth, true, true},    // with room for a horizontal bar it no longer fits
        {182, 260, ssBoth, false, false},  // a line that fits and a page that fits
        {5000, 5000, ssNone, false, false},    {5000, 5000, ssHorizontal, false, true},
        {5000, 5000, ssVertical, true, false},
    };
    for (const Case& c : cases) {
        const ScrollBarPlan p = PlanScrollBars(Viewer(c.documentHeight, c.widestLine, c.style));
        EXPECT_EQ(p.vertical, c.vertical) << c.documentHeight << " " << c.widestLine;
        EXPECT_EQ(p.horizontal, c.horizontal) << c.documentHeight << " " << c.widestLine;
    }
}

// A one-pixel border and 16-pixel bars leave a surface of 300-1-16=283 by 200-1-16=183. The bars
// sit in the space left over on the right and at the bottom.
TEST(PlanScrollBarsTest, SurfaceAndBarsShareTheControl) {
    const ScrollBarPlan p = PlanScrollBars(Viewer(100000, 400));
    EXPECT_EQ(p.surface, (htmldoc::Rect{1, 1, 283, 183}));
    EXPECT_EQ(p.verticalBar, (htmldoc::Rect{283, 1, 299, 183}));
    EXPECT_EQ(p.horizontalBar, (htmldoc::Rect{1, 183, 284, 199}));
    EXPECT_EQ(p.verticalPage, 183);
    EXPECT_EQ(p.verticalMaximum, 100000);
    EXPECT_EQ(p.verticalLargeChange, 182 - 16);
    EXPECT_EQ(p.horizontalMaximum, 420);
    EXPECT_EQ(p.horizontalLargeChange, 264);

    // Without a border the surface takes the whole 300 by 200.
    ScrollBarInput noBorder = Viewer(10, 10);
    noBorder.noBorder = true;
    EXPECT_EQ(PlanScrollBars(noBorder).surface, (htmldoc::Rect{0, 0, 300, 200}));
}

// A frame 12 high leaves no room for a page step, so the step has a floor of one pixel.
TEST(PlanScrollBarsTest, ASmallFramePagesByAtLeastOnePixel) {
    ScrollBarInput in = Viewer(1000, 10);
    in.height = 12;
    EXPECT_EQ(PlanScrollBars(in).verticalLargeChange, 1);
}

// Scrolled 120 down over 50-pixel tiles, 120 mod 50 leaves 20, so the tiles start 20 above the
// top. A tile of size zero gives the origin 0,0.
TEST(BackgroundTileTest, TilesStartWhereTheScrolledPictureRepeats) {
    EXPECT_EQ(BackgroundTileOrigin(0, 120, 50, 50), (htmldoc::Point{0, -20}));
    EXPECT_EQ(BackgroundTileOrigin(130, 0, 50, 40), (htmldoc::Point{-30, 0}));
    EXPECT_EQ(BackgroundTileOrigin(7, 7, 0, 0), (htmldoc::Point{0, 0}));
}

}  // namespace
}  // namespace viewer
