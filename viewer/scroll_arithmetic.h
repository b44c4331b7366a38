#pragma once
// The arithmetic of the viewer's window: where the document surface and the two scroll bars go
// for a document of a given height and widest line, where a scroll request moves the view, and
// where the page background's tiles start. Plain functions, so they are checked without a window.

#include "htmldoc/geometry.h"

namespace viewer {

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum THTMLBorderStyle { htFocused, htNone, htSingle };

// Scroll requests of the vertical bar (and of the keys that act like them).
enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbTrack, EndScroll };

// y limited to 0..(the document height less the surface height, never below 0).
int ClampViewTop(int y, int documentHeight, int surfaceHeight);

// The new view top for a request (before clamping); the track position is the thumb's while it
// is dragged.
int ScrollRequestPosition(ScrollRequest request, int position, int trackPosition, int smallChange,
                          int largeChange, int documentHeight, int surfaceHeight);

struct ScrollBarInput {
    int width = 150;  // the viewer's outer size
    int height = 150;
    int barWidth = 16;  // width of a vertical bar (height of a horizontal one)
    TScrollStyle style = ssBoth;
    bool noBorder = false;  // border style htNone
    int documentHeight = 0;
    int widestLine = 0;  // at most htmldoc::kMaxExtent
    int marginWidth = 10;
    int verticalSmallChange = 16;
};

struct ScrollBarPlan {
    bool vertical = false;  // bars shown
    bool horizontal = false;
    htmldoc::Rect surface;  // the document surface in the viewer
    htmldoc::Rect horizontalBar;
    htmldoc::Rect verticalBar;
    int horizontalLargeChange = 1;
    int horizontalMaximum = 0;  // document width the horizontal bar spans
    int horizontalPage = 0;
    int verticalLargeChange = 1;
    int verticalPage = 0;
    int verticalMaximum = 0;  // the document height
};

// Which bars a document needs and where everything goes.
ScrollBarPlan PlanScrollBars(const ScrollBarInput& in);

// The top-left corner of the background tile that covers the surface's top-left corner when
// the view is scrolled to (horizontal, vertical): (-(horizontal mod w), -(vertical mod h)).
htmldoc::Point BackgroundTileOrigin(int horizontal, int vertical, int tileWidth, int tileHeight);

}  // namespace viewer
