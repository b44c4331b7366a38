#pragma once
// The arithmetic of framesets, free of widgets: the ROWS and COLS values, the sizes of the
// children in layout units, their pixel edges, the border under the mouse and the sizes after
// a border was dragged.
//
// A declared size is one value per ROWS/COLS entry: >= 0 pixels, -1..-99 a relative weight,
// -101..-1000 a percentage (percent = -value - 100).

#include <string_view>
#include <vector>

namespace viewer {

inline constexpr int kMaxFrameSizes = 20;
inline constexpr int kMaxFramePixels = 5000;

// The declared sizes of a ROWS or COLS value: "100" pixels, "*" or "2*" relative weights,
// "30%" percentages, at most 20 entries; empty for an empty value. Digit strings of any
// length are clamped.
std::vector<int> ParseSizes(std::string_view value);

// The children's sizes in layout units for an extent (height for rows, width for columns).
// Pixels are kept while they fit; percentages share what the pixels leave, relative weights
// what is left after them. When the pixels do not fit they are scaled to the extent and the
// others get nothing. Never negative.
std::vector<int> PlaceFrames(const std::vector<int>& declared, int extent);

// The pixel end of every child when the sizes are spread over an extent in proportion:
// edges[0] = 0 and edges[i] = the end of child i, the last one at the extent. Sizes that add up
// to 0 share the extent equally.
std::vector<int> SetFrameBounds(const std::vector<int>& sizes, int extent);

// The border (1..count-1) nearest to v (a y for rows, an x for columns) with its distance;
// of two at the same distance the later one wins when it lies at or before v. 0 when there is
// no border.
struct BorderHit {
    int Border = 0;
    int Distance = 9999;
};
BorderHit FindBorder(const std::vector<int>& edges, int v);

// The sizes after border `border` was dragged to v: the border stays between its neighbours
// and at least kMinDraggedExtent pixels from each (halfway between them when they are closer),
// and the sizes keep their total.
inline constexpr int kMinDraggedExtent = 8;
std::vector<int> SizesAfterDrag(std::vector<int> edges, int border, int v, int total);

}  // namespace viewer
