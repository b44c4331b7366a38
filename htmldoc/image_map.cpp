/*
 * Turns the attributes of AREA tags into hit regions over a picture and finds which area a picture
 * pixel falls in. AddArea splits COORDS at commas into at most kMaxCoords numbers and builds a
 * rectangle, ellipse or polygon from them. It appends the URL to Areas and the TARGET to Targets
 * together, which keeps the two vectors in step by index. HitTest scans the areas in tag order, so
 * an earlier area covers any later one that overlaps it.
 */
#include "htmldoc/image_map.h"

#include <algorithm>
#include <charconv>

#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

int ReadCoord(std::string_view piece) {
    // Only the first 20 characters of a piece are read, after blanks are trimmed.
    const std::string trimmed = TrimBlanks(piece.substr(0, 20));
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A piece counts only if the whole of it parses as an int, so "12px", an empty piece or an
    // overflowing number all give 0, while " +7 " gives 7.
    return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

std::vector<int> ReadCoords(std::string_view text) {
    std::vector<int> numbers;
    // Numbers past kMaxCoords are dropped, and empty text still yields one 0.
    while (numbers.size() < TMapItem::kMaxCoords) {
        const std::size_t comma = text.find(',');
        numbers.push_back(ReadCoord(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return numbers;
}

// Winding number of the polygon around the centre of pixel (x, y).
bool InsidePolygon(const std::vector<Point>& pts, int x, int y) {
    // The test runs at the pixel centre, so a point never lies exactly on an edge with integer
    // vertices. An upward edge that has the point on its left adds one, and a downward edge that
    // has the point on its right takes one away.
    const double px = x + 0.5, py = y + 0.5;
    int winding = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point a = pts[i], b = pts[(i + 1) % pts.size()];
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const double cross = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
        if (a.y <= py) {
            if (b.y > py && cross > 0) ++winding;
        } else if (b.y <= py && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

}  // namespace

bool AreaRegion::Contains(int x, int y) const {
    // Right and bottom are exclusive, so a box of 8..13 holds pixels 8 through 12.
    const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    switch (shape) {
        case Shape::Rect:
            return inBox;
        case Shape::Ellipse: {
            if (!inBox) return false;
            const double a = static_cast<double>(box.right - box.left) / 2.0;
            const double b = static_cast<double>(box.bottom - box.top) / 2.0;
            // Each offset is normalised by its half axis. For the circle 10,10,2 the box is 8..13
            // and a = 2.5, so pixel (8,10) gives dx = (8.5 - 8 - 2.5) / 2.5 = -0.8 and dy = 0, and
            // 0.64 <= 1 puts it inside.
            const double dx = (x + 0.5 - box.left - a) / a, dy = (y + 0.5 - box.top - b) / b;
            return dx * dx + dy * dy <= 1.0;
        }
        case Shape::Polygon:
            return InsidePolygon(points, x, y);
    }
    return false;
}

void TMapItem::AddArea(const TAttributeList& attributes) {
    std::string url, target, shape;
    std::vector<int> n;
    for (const TAttribute& a : attributes) {
        switch (a.Code) {
            case saHref:
                url = a.Text;
                break;
            // Attributes apply in order, so an HREF after NOHREF sets the link again.
            case saNoHref:
                url.clear();
                break;
            case saTarget:
                target = a.Text;
                break;
            case saShape:
                // Only four lower-case characters are compared, so "circle" matches "circ" and
                // "polygon" matches "poly". Any other shape, or none at all, builds a rectangle.
                shape = LowerCase1252(std::string_view(a.Text).substr(0, 4));
                break;
            case saCoords:
                n = ReadCoords(a.Text);
                break;
            default:
                break;
        }
    }
    AreaRegion region;
    if (shape == "circ") {
        if (n.size() < 3) return;
        region.shape = AreaRegion::Shape::Ellipse;
        const std::int64_t x = n[0], y = n[1], r = n[2];
        // The +1 makes the far edge inclusive, and the sums are taken in 64 bits so a coordinate
        // near INT_MAX does not overflow.
        region.box = {x - r, y - r, x + r + 1, y + r + 1};
    } else if (shape == "poly") {
        if (n.size() < 6) return;
        region.shape = AreaRegion::Shape::Polygon;
        // A trailing odd coordinate is dropped.
        for (std::size_t i = 0; i + 1 < n.size(); i += 2)
            region.points.push_back({n[i], n[i + 1]});
    } else {
        if (n.size() < 4) return;
        // Corners may come in either order, and the min and max put them right.
        region.box = {std::min(n[0], n[2]), std::min(n[1], n[3]),
                      std::int64_t{std::max(n[0], n[2])} + 1,
                      std::int64_t{std::max(n[1], n[3])} + 1};
    }
    Areas.push_back({std::move(url), std::move(region)});
    Targets.push_back(std::move(target));
}

bool TMapItem::HitTest(int x, int y, TUrlTarget& target) const {
    for (std::size_t i = 0; i < Areas.size(); ++i) {
        if (!Areas[i].Region.Contains(x, y)) continue;
        // A NOHREF area that holds the point hides every area after it.
        if (Areas[i].Url.empty()) return false;
        target.Url = Areas[i].Url;
        target.Target = Targets[i];
        return true;
    }
    return false;
}

}  // namespace htmldoc
