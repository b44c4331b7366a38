// The arithmetic of framesets: ROWS/COLS values, sizes, edges, the border under the mouse and
// dragging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/frame_sizes.h"

namespace viewer {
namespace {

using Sizes = std::vector<int>;

TEST(ParseSizes, ReadsEveryKindOfEntry) {
    struct Case {
        std::string value;
        Sizes expected;
    } cases[] = {
        {"", {}},
        {"100", {100}},
        {"100,*,2*", {100, -1, -2}},
        {"30%,70%", {-130, -170}},
        {"50,", {50, -1}},
        {"*", {-1}},
        {"abc", {-1}},
        {"0", {1}},  // a size is at least one
        {"0*", {-1}},
        {"150*", {-99}},    // weights stop at 99
        {"950%", {-1000}},  // percentages at 900
        {"9000", {5000}},   // pixels at 5000
        {" 20 , 30 % ,4 *", {20, -130, -4}},
        // Digit strings too long for any integer are clamped, not a failure.
        {"99999999999999999999999999,50%", {5000, -150}},
        {"99999999999999999999999999*", {-99}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSizes(c.value), c.expected) << c.value;
}

TEST(ParseSizes, KeepsTwentyEntries) {
    std::string value;
    for (int i = 1; i <= 21; ++i)
        value += std::to_string(i) + ",";
    const Sizes sizes = ParseSizes(value);
    ASSERT_EQ(sizes.size(), 20u);
    EXPECT_EQ(sizes.front(), 1);
    EXPECT_EQ(sizes.back(), 20);
}

TEST(PlaceFrames, SharesTheExtent) {
    struct Case {
        Sizes declared;
        int extent;
        Sizes expected;
    } cases[] = {
        {{100, -1, -2}, 400, {100, 100, 200}},
        {{-120, -1}, 500, {100, 400}},
        {{100, 200, 100}, 300, {75, 150, 75}},  // pixels that do not fit are scaled
        {{-150, -150}, 300, {150, 150}},
        {{100, -130}, 100, {100, 0}},
        {{-1, -1, -1}, 100, {33, 33, 33}},  // the remainder is left to the bounds
        {{100, 50}, 0, {0, 0}},
        {{-1, -150}, 0, {0, 0}},  // nothing to share, never negative
        {{-1}, -20, {0}},
        {{}, 300, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceFrames(c.declared, c.extent), c.expected) << c.extent;
}

TEST(SetFrameBounds, FillsTheExtentInProportion) {
    EXPECT_EQ(SetFrameBounds({100, 100, 200}, 800), (Sizes{0, 200, 400, 800}));
    EXPECT_EQ(SetFrameBounds({33, 33, 33}, 100), (Sizes{0, 33, 66, 99}));
    // Sizes that add up to nothing share the extent equally instead of going negative.
    EXPECT_EQ(SetFrameBounds({0, 0}, 100), (Sizes{0, 50, 100}));
    EXPECT_EQ(SetFrameBounds({0, 0}, -5), (Sizes{0, 0, 0}));
    EXPECT_EQ(SetFrameBounds({}, 100), (Sizes{0}));
}

TEST(FindBorder, TakesTheNearestAndTiesGoToTheLaterAtOrBefore) {
    const Sizes edges{0, 100, 110, 300};
    EXPECT_EQ(FindBorder(edges, 98).Border, 1);
    EXPECT_EQ(FindBorder(edges, 98).Distance, -2);
    EXPECT_EQ(FindBorder(edges, 105).Border, 1);  // 5 from both: the later one lies after
    EXPECT_EQ(FindBorder(edges, 250).Border, 2);
    EXPECT_EQ(FindBorder({0, 100, 100, 300}, 102).Border, 2);  // an empty child between
    EXPECT_EQ(FindBorder({0, 300}, 150).Border, 0);            // one child: no border
}

TEST(SizesAfterDrag, MovesTheBorderAndStaysBetweenNeighbours) {
    const Sizes edges{0, 100, 200, 400};
    EXPECT_EQ(SizesAfterDrag(edges, 1, 150, 400), (Sizes{150, 50, 200}));
    // Dragged past a neighbour, the border stops a few pixels short of it, so that it can be
    // grabbed again; between neighbours closer than that it goes halfway.
    const int m = kMinDraggedExtent;
    EXPECT_EQ(SizesAfterDrag(edges, 1, 350, 400), (Sizes{200 - m, m, 200}));
    EXPECT_EQ(SizesAfterDrag(edges, 2, -40, 400), (Sizes{100, m, 300 - m}));
    EXPECT_EQ(SizesAfterDrag(edges, 1, -5, 400), (Sizes{m, 200 - m, 200}));
    EXPECT_EQ(SizesAfterDrag({0, 6, 10}, 1, 0, 10), (Sizes{5, 5}));
    EXPECT_EQ(SizesAfterDrag({0, 0, 0}, 1, 10, 0), (Sizes{0, 0}));
}

}  // namespace
}  // namespace viewer
