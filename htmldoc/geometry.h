#pragma once
// Points, rectangles and the one proportional-size rule of the document engine.

#include <algorithm>
#include <cstdint>

namespace htmldoc {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive, as in the classic device contexts the layout rules are
// written for: a rectangle from (0, 0) to (10, 5) covers 10 by 5 pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    Rect intersected(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The largest width, height or coordinate in a document. Sizes add in 64 bits and stop there
// (saturate), so that a page of huge pictures or nested tables never wraps round to a negative
// size, two extents still add up within 32 bits, and the viewer's scroll bar reaches the end.
inline constexpr int kMaxExtent = 1'000'000'000;

// a + b held to -kMaxExtent..kMaxExtent.
constexpr int ExtentSum(std::int64_t a, std::int64_t b) {
    return static_cast<int>(std::clamp<std::int64_t>(a + b, -kMaxExtent, kMaxExtent));
}

// a * b / c with a 64-bit product, rounded to the nearest integer with halves away from zero.
// Answers -1 when c is 0 or the result does not fit in 32 bits. Every proportional width,
// height and percentage of the layout goes through this.
int MulDiv(int a, int b, int c);

// a * b / c rounded as MulDiv rounds, held to -kMaxExtent..kMaxExtent; 0 when c is 0. For
// widths and heights scaled by a share or a percentage, which may be as large as an extent.
int ScaledExtent(int a, int b, int c);

}  // namespace htmldoc
