/*
 * Pure layout and scroll arithmetic for the viewer window: clamping the view top, turning a scroll
 * request into a raw position, choosing which scroll bars to show and placing the surface and
 * bars, and aligning background tiles to the scroll offset.
 */
#include "viewer/scroll_arithmetic.h"

#include <algorithm>

namespace viewer {

// When the document is shorter than the surface the upper bound is negative, so max forces 0; e.g.
// document 100, surface 300 gives min(y, -200), then 0.
int ClampViewTop(int y, int documentHeight, int surfaceHeight) {
    return std::max(0, std::min(y, documentHeight - surfaceHeight));
}

int ScrollRequestPosition(ScrollRequest request, int position, int trackPosition, int smallChange,
                          int largeChange, int documentHeight, int surfaceHeight) {
    switch (request) {
        case ScrollRequest::LineUp:
            return position - smallChange;
        case ScrollRequest::LineDown:
            return position + smallChange;
        case ScrollRequest::PageUp:
            return position - largeChange;
        case ScrollRequest::PageDown:
            return position + largeChange;
        case ScrollRequest::Top:
            return 0;
        case ScrollRequest::Bottom:
            // Negative when the document is shorter than the surface; callers clamp with
            // ClampViewTop.
            return documentHeight - surfaceHeight;
        case ScrollRequest::ThumbTrack:
            return trackPosition;
        case ScrollRequest::EndScroll:
            break;
    }
    return position;
}

ScrollBarPlan PlanScrollBars(const ScrollBarInput& in) {
    ScrollBarPlan p;
    const int i = in.noBorder ? 0 : 1;
    const int w = in.barWidth;
    // m is the width the content needs: the widest line plus a margin on each side.
    const int m = 2 * in.marginWidth + in.widestLine;
    const bool horizontalAllowed = in.style == ssHorizontal || in.style == ssBoth;
    if (in.style == ssNone || in.style == ssHorizontal) {
        p.vertical = false;
        p.horizontal = horizontalAllowed && in.width < m;
    } else {
        // Height 150, bar 16, document 135: 135 >= 148 fails, but 135 >= 132 holds, so the bar
        // appears only if the width less 16 is under m.
        p.vertical =
            in.documentHeight >= in.height - 2 ||
            (horizontalAllowed && in.documentHeight >= in.height - w - 2 && in.width - w < m);
        // A vertical bar narrows the width by w, which can make a horizontal bar necessary too.
        p.horizontal = horizontalAllowed && (in.width < m || (p.vertical && in.width - w < m));
    }
    const int bw = p.vertical ? in.width - w : in.width;
    const int surfaceHeight = p.horizontal ? in.height - 2 * i - w : in.height - 2 * i;
    p.surface = {i, i, i + bw - 2 * i, i + surfaceHeight};

    p.horizontalBar = {i, in.height - w - i, bw, in.height - i};
    p.horizontalLargeChange = std::max(1, bw - 20);
    p.horizontalMaximum = std::max(0, std::max(m, bw - 2 * i));
    p.horizontalPage = bw;

    p.verticalBar = {in.width - w - i, i, in.width - i, i + surfaceHeight};
    // A frame smaller than one line still pages by at least one pixel.
    p.verticalLargeChange = std::max(1, surfaceHeight - in.verticalSmallChange);
    p.verticalPage = surfaceHeight + 1;
    p.verticalMaximum = in.documentHeight;
    return p;
}

htmldoc::Point BackgroundTileOrigin(int horizontal, int vertical, int tileWidth, int tileHeight) {
    if (tileWidth <= 0 || tileHeight <= 0) return {};
    // Scrolled 70 with tile width 32 gives -6, so the tile starts 6 pixels left of the surface.
    return {-(horizontal % tileWidth), -(vertical % tileHeight)};
}

}  // namespace viewer
