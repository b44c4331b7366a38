#pragma once
// Client-side image maps: the areas of one MAP, each a link (or a NOHREF hole) over a
// rectangle, circle or polygon of the picture.

#include <cstdint>
#include <string>
#include <vector>

#include "htmldoc/attributes.h"
#include "htmldoc/geometry.h"
#include "htmldoc/url_target.h"

namespace htmldoc {

// The region of one area, in picture pixels. Coordinates come from the page as any 32-bit
// numbers, so the box and every sum and difference of them are taken in 64 bits.
struct AreaRegion {
    enum class Shape { Rect, Ellipse, Polygon };
    struct Box {
        std::int64_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    };
    Shape shape = Shape::Rect;
    Box box;                    // Rect and Ellipse
    std::vector<Point> points;  // Polygon, filled with the winding rule

    bool Contains(int x, int y) const;
};

struct TMapArea {
    std::string Url;  // empty: NOHREF
    AreaRegion Region;
};

class TMapItem {
  public:
    std::string MapName;               // upper case
    std::vector<TMapArea> Areas;       // in the order of the AREA tags
    std::vector<std::string> Targets;  // TARGET of each area, parallel to Areas

    static constexpr std::size_t kMaxCoords = 201;

    // Adds an area from its AREA attributes; an area with too few coordinates for its shape is
    // not added.
    void AddArea(const TAttributeList& attributes);
    // The first area holding the point decides: its link, or no link for a NOHREF area.
    bool HitTest(int x, int y, TUrlTarget& target) const;
};

}  // namespace htmldoc
