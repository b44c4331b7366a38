// Line edges narrowed by list levels and floats.
#include <gtest/gtest.h>

#include <algorithm>

#include "htmldoc/indent_manager.h"

namespace htmldoc {
namespace {

// Every test starts with edges from 0 to 500.
class IndentManagerTest : public ::testing::Test {
  protected:
    IndentManagerTest() { im.SetEdges(0, 500); }
    IndentManager im;
};

// With no boxes, queries return the cell edges, clearance is 0 on both sides, and
// NestedFloatBottom falls back to 1.
TEST_F(IndentManagerTest, WithoutBoxesTheEdgesAreTheCellEdges) {
    im.SetEdges(20, 320);
    EXPECT_EQ(im.LeftEdgeAt(0), 20);
    EXPECT_EQ(im.RightEdgeAt(1000), 320);
    EXPECT_EQ(im.LowestFloatBottom(), 0);
    int left = -1, right = -1;
    im.ClearancePoints(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    EXPECT_EQ(im.NestedFloatBottom(), 1);
}

// Each list level indents by 35, so level 2 gives 70 from y 100 on. Closing a level ends its box
// at y - 1: closing level 2 at 200 leaves bottom 199, and closing to 0 at 400 leaves 399. Bottoms
// are exclusive, so y 399 is already back at 0.
TEST_F(IndentManagerTest, ListLevelsStepBy35AndCloseAboveTheirEnd) {
    im.ChangeListLevel(100, 2);
    EXPECT_EQ(im.ListLevelNow, 2);
    EXPECT_EQ(im.LeftEdgeAt(99), 0);
    EXPECT_EQ(im.LeftEdgeAt(100), 70);
    EXPECT_EQ(im.LeftEdgeAt(5000), 70);
    ASSERT_EQ(im.LeftBoxes.size(), 2u);
    EXPECT_EQ(im.LeftBoxes[0]->BoxX, 35);
    EXPECT_EQ(im.LeftBoxes[0]->LevelId, 1);

    im.ChangeListLevel(200, 1);
    EXPECT_EQ(im.LeftEdgeAt(150), 70);
    EXPECT_EQ(im.LeftEdgeAt(200), 35);
    im.ChangeListLevel(400, 0);
    EXPECT_EQ(im.LeftEdgeAt(398), 35);
    EXPECT_EQ(im.LeftEdgeAt(399), 0);
    for (const auto& box : im.LeftBoxes) {
        EXPECT_EQ(box->LevelId, 0);
        EXPECT_LE(box->BoxBottom, 399);
    }
    EXPECT_EQ(im.LeftBoxes[0]->BoxBottom, 399);
    EXPECT_EQ(im.LeftBoxes[1]->BoxBottom, 199);
}

// A 100-wide left float with space 5 moves the edge to 105 for y 0 to 49. The right one, 60 wide,
// gives 500 - 60 - 5 = 435 and is drawn at 440. Placement 2 and a null box add nothing. Clearance
// is each bottom + 1: 51 and 10 + 80 + 1 = 91.
TEST_F(IndentManagerTest, FloatingImagesNarrowTheLinesBesideThem) {
    FloatingImageBox left{kPlaceFloatLeft, 100, 50, 5};
    im.PlaceFloatImage(0, &left);
    EXPECT_EQ(left.FloatOffset, 0);
    EXPECT_EQ(im.LeftEdgeAt(0), 105);
    EXPECT_EQ(im.LeftEdgeAt(49), 105);
    EXPECT_EQ(im.LeftEdgeAt(50), 0);

    FloatingImageBox right{kPlaceFloatRight, 60, 80, 5};
    im.PlaceFloatImage(10, &right);
    EXPECT_EQ(im.RightEdgeAt(10), 435);
    EXPECT_EQ(right.FloatOffset, 440);

    FloatingImageBox inline_image{2, 60, 80, 5};
    im.PlaceFloatImage(10, &inline_image);
    im.PlaceFloatImage(10, nullptr);
    EXPECT_EQ(im.LeftBoxes.size() + im.RightBoxes.size(), 2u);

    int l = 0, r = 0;
    im.ClearancePoints(l, r);
    EXPECT_EQ(l, 51);
    EXPECT_EQ(r, 91);
    EXPECT_EQ(im.LowestFloatBottom(), 90);

    // A second left image stacks beside the first; in drawing coordinates the same boxes move
    // with the edges.
    FloatingImageBox second{kPlaceFloatLeft, 20, 10, 0};
    im.PlaceFloatImage(5, &second);
    EXPECT_EQ(second.FloatOffset, 105);
    EXPECT_EQ(im.LeftEdgeAt(5), 125);
    im.SetEdges(1000, 1500);
    EXPECT_EQ(im.LeftEdgeAt(5), 1125);
    EXPECT_EQ(im.RightEdgeAt(10), 1435);

    im.DropAll();
    EXPECT_EQ(im.LeftEdgeAt(5), 1000);
}

// The box at y 20, 30 wide, stacks beside the first box: 500 - 50 - 30 = 420. It covers y 20 to
// 119, so y 110 still gives 420 and y 150 gives 500. The 120-wide box gives 380 at y 200. Side 2
// is ignored, which leaves 3 right boxes.
TEST_F(IndentManagerTest, OverlappingRightFloatsTheOneReachingFurtherWins) {
    im.AddFloatBox(0, 50, kFloatRight, 100);
    im.AddFloatBox(200, 120, kFloatRight, 10);
    im.AddFloatBox(20, 30, kFloatRight, 100);  // stacked beside the first: 500 - 50 - 30
    im.AddFloatBox(0, 30, 2, 100);             // no such side
    EXPECT_EQ(im.RightEdgeAt(10), 450);
    EXPECT_EQ(im.RightEdgeAt(20), 420);
    EXPECT_EQ(im.RightEdgeAt(110), 420);
    EXPECT_EQ(im.RightEdgeAt(150), 500);
    EXPECT_EQ(im.RightEdgeAt(200), 380);
    EXPECT_EQ(im.RightBoxes.size(), 3u);
}

// Level 1 indents to 35. The left float reaches x 55, past that indent, and ends at 10 + 40 = 50,
// so the answer is 51. Right floats are not considered.
TEST_F(IndentManagerTest, NestedFloatBottomLooksPastTheCurrentListIndent) {
    im.ChangeListLevel(0, 1);
    im.AddFloatBox(10, 20, kFloatLeft, 40);  // x 55: reaches into the item's indent
    EXPECT_EQ(im.NestedFloatBottom(), 51);
    im.AddFloatBox(60, 10, kFloatRight, 90);  // the other side does not count
    EXPECT_EQ(im.NestedFloatBottom(), 51);
}

// The index the layout uses must answer as a walk over every box does, whatever the order of
// queries: random boxes on both sides, list levels opening and closing, y mostly growing with
// steps back (as drawing asks).
TEST_F(IndentManagerTest, EdgesAgreeWithAWalkOverEveryBox) {
    auto walk = [&](int y, bool left) {
        int m = 0;
        for (const auto& box : left ? im.LeftBoxes : im.RightBoxes)
            if (box->BoxTop <= y && y < box->BoxBottom)
                m = left ? std::max(m, box->BoxX) : std::min(m, box->BoxX);
        return (left ? im.LeftEdge : im.RightEdge) + m;
    };
    auto clearance = [&](bool left) {
        int c = 0;
        for (const auto& box : left ? im.LeftBoxes : im.RightBoxes)
            if (box->LevelId == 0) c = std::max(c, box->BoxBottom + 1);
        return c;
    };
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    int y = 0;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        const int kind = next(10);
        if (kind < 4) {
            FloatingImageBox image{next(2) ? kPlaceFloatLeft : kPlaceFloatRight, next(40), next(60),
                                   next(4)};
            im.PlaceFloatImage(y, &image);
        } else if (kind == 4) {
            im.ChangeListLevel(y, next(4));
        } else if (kind == 5) {
            im.AddFloatBox(y, next(50), next(2) ? kFloatLeft : kFloatRight, next(3) ? 20 : 0);
        } else {
            y += next(30);
        }
        const int at = next(8) == 0 ? std::max(0, y - next(100)) : y;
        ASSERT_EQ(im.LeftEdgeAt(at), walk(at, true));
        ASSERT_EQ(im.RightEdgeAt(at), walk(at, false));
        int left = 0, right = 0;
        im.ClearancePoints(left, right);
        ASSERT_EQ(left, clearance(true));
        ASSERT_EQ(right, clearance(false));
        if (im.ListLevelNow > 0) {
            int x0 = 0;
            for (auto it = im.LeftBoxes.rbegin(); it != im.LeftBoxes.rend(); ++it)
                if ((*it)->LevelId == im.ListLevelNow) {
                    x0 = (*it)->BoxX;
                    break;
                }
            int bottom = 1;
            for (const auto& box : im.LeftBoxes)
                if (box->BoxX > x0) bottom = std::max(bottom, box->BoxBottom + 1);
            ASSERT_EQ(im.NestedFloatBottom(), bottom);
        }
    }
}

}  // namespace
}  // namespace htmldoc
