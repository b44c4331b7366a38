/*
 * Turns ROWS and COLS text into encoded declared sizes and shares an extent among them. It spreads
 * those shares into cumulative pixel edges and maps a mouse position back to a border and a drag
 * back to sizes. Layout runs ParseSizes, then PlaceFrames, then SetFrameBounds; FindBorder and
 * SizesAfterDrag take those edges. No state is kept, and proportional scaling goes through
 * htmldoc::MulDiv.
 */
#include "viewer/frame_sizes.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "htmldoc/geometry.h"

namespace viewer {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<int> ParseSizes(std::string_view value) {
    std::vector<int> sizes;
    std::size_t i = 0;
    // Past the end, at gives '\r', which is no digit, '*' or '%', so the scans stop there without
    // bounds checks.
    const auto at = [&](std::size_t k) { return k < value.size() ? value[k] : '\r'; };
    const auto skipTo = [&](std::string_view stops) {
        while (i < value.size() && stops.find(value[i]) == std::string_view::npos)
            ++i;
    };
    if (value.empty()) return sizes;
    while (true) {
        while (i < value.size() && value[i] != '*' && value[i] != ',' && !IsDigit(value[i]))
            ++i;
        // An entry with no number, whether "*" or blank as in ",,", stays -1: one relative weight.
        int entry = -1;
        if (IsDigit(at(i))) {
            // Saturates: a number with more digits than any size needs is simply large.
            long long n = 0;
            while (IsDigit(at(i))) {
                n = std::min<long long>(n * 10 + (value[i] - '0'), 1000000);
                ++i;
            }
            // Zero is raised to 1, so "0*" weighs 1 and "0" is one pixel.
            n = std::max<long long>(1, n);
            skipTo("%*,");
            if (at(i) == '*') {
                entry = -static_cast<int>(std::min<long long>(99, n));
                ++i;
            } else if (at(i) == '%') {
                // Percent p is stored as -(p + 100): "30%" gives -130, and "2000%" is capped at
                // -1000.
                entry = -static_cast<int>(std::min<long long>(1000, n + 100));
                ++i;
            } else {
                entry = static_cast<int>(std::min<long long>(n, kMaxFramePixels));
            }
        } else if (at(i) == '*') {
            ++i;
        }
        sizes.push_back(entry);
        skipTo(",");
        // A trailing comma adds one more -1 entry: "100," parses as [100, -1].
        if (i >= value.size() || static_cast<int>(sizes.size()) == kMaxFrameSizes) break;
        ++i;
    }
    return sizes;
}

std::vector<int> PlaceFrames(const std::vector<int>& declared, int extent) {
    // Example, extent 400 and [100, -130, -2]: fixed 100, percent 30, relative 2; remaining 300, p
    // = min(300, 120) = 120, unit 90, sizes [100, 120, 180].
    extent = std::max(0, extent);
    int fixed = 0, percent = 0, relative = 0;
    for (int a : declared) {
        if (a >= 0)
            fixed += a;
        else if (a <= -100)
            percent += -a - 100;
        else
            relative += -a;
    }
    std::vector<int> sizes(declared.size(), 0);
    int remaining = extent - fixed;
    if (remaining <= 0) {
        // With no pixels here the extent is 0, and every size stays 0.
        if (fixed > 0)
            for (std::size_t i = 0; i < declared.size(); ++i)
                if (declared[i] >= 0) sizes[i] = htmldoc::MulDiv(declared[i], extent, fixed);
        return sizes;
    }
    const int p = percent > 0 ? std::min(remaining, htmldoc::MulDiv(extent, percent, 100)) : 0;
    remaining -= p;
    // The remainder of this division goes to no child.
    const int unit = relative > 0 ? remaining / relative : 0;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const int a = declared[i];
        if (a >= 0)
            sizes[i] = a;
        else if (a <= -100)
            sizes[i] = htmldoc::MulDiv(-a - 100, p, percent);
        else
            sizes[i] = -a * unit;
    }
    return sizes;
}

std::vector<int> SetFrameBounds(const std::vector<int>& sizes, int extent) {
    std::vector<int> edges(sizes.size() + 1, 0);
    if (sizes.empty()) return edges;
    extent = std::max(0, extent);
    // Sizes count as proportions and negatives as 0, so layout units and pixels need not match.
    const long long total = std::accumulate(sizes.begin(), sizes.end(), 0LL);
    int pos = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size =
            total > 0 ? htmldoc::MulDiv(std::max(0, sizes[i]), extent, static_cast<int>(total))
                      : extent / static_cast<int>(sizes.size());
        pos += size;
        edges[i + 1] = pos;
    }
    return edges;
}

BorderHit FindBorder(const std::vector<int>& edges, int v) {
    BorderHit hit;
    const int count = static_cast<int>(edges.size()) - 1;
    for (int i = 1; i < count; ++i) {
        const int d = v - edges[static_cast<std::size_t>(i)];
        // Ties prefer d >= 0: for edges [0, 100, 200, 300] and v 150, border 1 (d 50) beats border
        // 2 (d -50).
        if (std::abs(hit.Distance) > std::abs(d) ||
            (std::abs(hit.Distance) == std::abs(d) && d >= 0)) {
            hit.Distance = d;
            hit.Border = i;
        }
    }
    return hit;
}

std::vector<int> SizesAfterDrag(std::vector<int> edges, int border, int v, int total) {
    const int count = static_cast<int>(edges.size()) - 1;
    std::vector<int> sizes(static_cast<std::size_t>(std::max(0, count)), 0);
    if (count <= 0) return sizes;
    if (border >= 1 && border < count) {
        // Each neighbour keeps enough room for its border to be grabbed again.
        const auto b = static_cast<std::size_t>(border);
        const int low = edges[b - 1] + kMinDraggedExtent;
        const int high = edges[b + 1] - kMinDraggedExtent;
        // Example: edges [0, 100, 200], border 1, v 5: low 8, high 192, so the border lands at 8.
        edges[b] = low <= high ? std::clamp(v, low, high) : (edges[b - 1] + edges[b + 1]) / 2;
    }
    const int end = edges.back();
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Spans are scaled from the pixel end back to total, so the result is in the caller's
        // units.
        sizes[k - 1] = end > 0 ? htmldoc::MulDiv(edges[k] - edges[k - 1], total, end) : 0;
    }
    return sizes;
}

}  // namespace viewer
