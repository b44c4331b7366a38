/*
 * A canvas that draws nothing: it measures text with a fixed rule based on point size and dpi, and
 * records each draw call as a DrawRecord. Text widths are counted, fonts are kept by id in fonts_,
 * and pushes and pops of the clip change a depth counter. recordLines turns the records, in call
 * order, into one text line each, so a test can compare what was drawn.
 */
#include "htmldoc/fake_canvas.h"

#include <cstdio>
#include <string_view>

namespace htmldoc {
namespace {

// Characters found here, the space among them, measure at base width 4 instead of 8.
constexpr std::string_view kNarrow = " iljtfr.,;:'!|";

// Points to pixels at the canvas dpi: 12 pt at 96 dpi gives MulDiv(12, 96, 72) = 16.
int PixelSize(const FontSpec& desc, int dpi) {
    return MulDiv(desc.pointSize, dpi, 72);
}

// System colours print as "sys" and their low byte; the others print as six hex digits of their
// RGB part.
std::string Hex(Color c) {
    if (IsSystemColor(c)) return "sys" + std::to_string(c & 0xFF);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & kRgbMask));
    return buf;
}

std::string Pt(Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string Box(const Rect& r) {
    return Pt({r.left, r.top}) + "-" + Pt({r.right, r.bottom});
}

std::string PenText(const Pen& p) {
    return p.visible ? "pen " + Hex(p.color) + "/" + std::to_string(p.width) : "no pen";
}

std::string BrushText(const Brush& b) {
    return b.visible ? "brush " + Hex(b.color) : "no brush";
}

}  // namespace

// Text records list their options only when set (top anchor, background, clip). points.at throws
// std::out_of_range for a record built without the points its kind needs.
std::string DrawRecord::ToString() const {
    using K = Kind;
    switch (kind) {
        case K::Text: {
            std::string s = "text F" + std::to_string(font.value) + " " + Pt(points.at(0)) + " \"" +
                            text + "\" " + Hex(color);
            if (textOptions.anchor == TextAnchor::Top) s += " top";
            if (textOptions.background) s += " on " + Hex(*textOptions.background);
            if (textOptions.clip) s += " clip " + Box(*textOptions.clip);
            return s;
        }
        case K::FillRect:
            return "fill " + Box(rect) + " " + Hex(color);
        case K::FillRegion: {
            std::string s = "region " + Box(rect) + " " + Hex(color);
            for (const Rect& h : holes)
                s += " minus " + Box(h);
            return s;
        }
        case K::Line:
            return "line " + Pt(points.at(0)) + "-" + Pt(points.at(1)) + " " + PenText(pen);
        case K::Polyline:
        case K::Polygon: {
            std::string s = kind == K::Polyline ? "polyline" : "polygon";
            for (Point p : points)
                s += " " + Pt(p);
            s += " " + PenText(pen);
            if (kind == K::Polygon) s += " " + BrushText(brush);
            return s;
        }
        case K::Rect:
            return "rect " + Box(rect) + " " + PenText(pen) + " " + BrushText(brush);
        case K::Ellipse:
            return "ellipse " + Box(rect) + " " + PenText(pen) + " " + BrushText(brush);
        case K::Arc:
            return "arc " + Box(rect) + " " + std::to_string(startDegrees) + "+" +
                   std::to_string(spanDegrees) + " " + PenText(pen);
        case K::Bitmap:
            return "bitmap " + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
                   " to " + Box(rect) + (masked ? " masked" : "");
        case K::TileBitmap:
            return "tile " + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
                   " over " + Box(rect) + " from " + Pt(points.at(0));
        case K::PushClip:
            return "clip " + Box(rect);
        case K::PopClip:
            return "unclip";
    }
    // Reached only for a kind value outside the enum's cases.
    return {};
}

FakeCanvas::FakeCanvas(DeviceInfo info) : info_(info) {}

// The id is the first member of what fonts_.intern returns; desc(font) later finds the spec from
// this id.
FontId FakeCanvas::createFont(const FontSpec& desc) {
    return fonts_.intern(desc).first;
}

// The ascent is three quarters of the pixel height: 16 px gives ascent 12 and descent 4. The
// italic overhang of 2 matches the 2 that textWidth adds.
FontMetrics FakeCanvas::metrics(FontId font) {
    const FontSpec& s = desc(font);
    FontMetrics m;
    m.height = PixelSize(s, info_.dpi);
    m.ascent = MulDiv(m.height, 3, 4);
    m.descent = m.height - m.ascent;
    m.externalLeading = 1;
    m.overhang = s.italic ? 2 : 0;
    return m;
}

// The base width (8, 4 for narrow characters, 14 for W and M) is scaled by pixel size over 16, and
// bold adds 1. At 16 px, 'a' is 8 and a bold 'W' is 15; at 12 px, 'a' is MulDiv(8, 12, 16) = 6.
int FakeCanvas::charWidth(FontId font, unsigned char ch) const {
    const FontSpec& s = desc(font);
    int base = 8;
    if (kNarrow.find(static_cast<char>(ch)) != std::string_view::npos) base = 4;
    if (ch == 'W' || ch == 'M') base = 14;
    return MulDiv(base, PixelSize(s, info_.dpi), 16) + (s.bold ? 1 : 0);
}

// widthCalls_ counts each measurement. Italic adds 2 once per string, not once per character: "Wi"
// at 16 px is 14 + 4 = 18, or 20 in italic.
int FakeCanvas::textWidth(FontId font, std::string_view bytes) {
    ++widthCalls_;
    int w = 0;
    for (char c : bytes)
        w += charWidth(font, static_cast<unsigned char>(c));
    return w + (desc(font).italic ? 2 : 0);
}

// The reference points into records_ and holds only until the next add, because emplace_back may
// reallocate.
DrawRecord& FakeCanvas::add(DrawRecord::Kind kind) {
    records_.emplace_back();
    records_.back().kind = kind;
    return records_.back();
}

void FakeCanvas::drawText(FontId font, Point origin, std::string_view bytes, Color color,
                          const TextOptions& options) {
    DrawRecord& r = add(DrawRecord::Kind::Text);
    r.font = font;
    r.points = {origin};
    r.text = std::string(bytes);
    r.color = color;
    r.textOptions = options;
}

void FakeCanvas::fillRect(const Rect& rect, Color color) {
    DrawRecord& r = add(DrawRecord::Kind::FillRect);
    r.rect = rect;
    r.color = color;
}

// Only the bounds and the hole rectangles are kept, which is what ToString prints.
void FakeCanvas::fillRegion(const Region& region, Color color) {
    DrawRecord& r = add(DrawRecord::Kind::FillRegion);
    r.rect = region.bounds;
    r.holes = region.holes;
    r.color = color;
}

void FakeCanvas::drawLine(Point from, Point to, const Pen& pen) {
    DrawRecord& r = add(DrawRecord::Kind::Line);
    r.points = {from, to};
    r.pen = pen;
}

void FakeCanvas::drawPolyline(std::span<const Point> points, const Pen& pen) {
    DrawRecord& r = add(DrawRecord::Kind::Polyline);
    r.points.assign(points.begin(), points.end());
    r.pen = pen;
}

void FakeCanvas::drawRect(const Rect& rect, const Pen& pen, const Brush& brush) {
    DrawRecord& r = add(DrawRecord::Kind::Rect);
    r.rect = rect;
    r.pen = pen;
    r.brush = brush;
}

void FakeCanvas::drawEllipse(const Rect& bounds, const Pen& pen, const Brush& brush) {
    DrawRecord& r = add(DrawRecord::Kind::Ellipse);
    r.rect = bounds;
    r.pen = pen;
    r.brush = brush;
}

void FakeCanvas::drawArc(const Rect& bounds, int startDegrees, int spanDegrees, const Pen& pen) {
    DrawRecord& r = add(DrawRecord::Kind::Arc);
    r.rect = bounds;
    r.startDegrees = startDegrees;
    r.spanDegrees = spanDegrees;
    r.pen = pen;
}

void FakeCanvas::drawPolygon(std::span<const Point> points, const Pen& pen, const Brush& brush) {
    DrawRecord& r = add(DrawRecord::Kind::Polygon);
    r.points.assign(points.begin(), points.end());
    r.pen = pen;
    r.brush = brush;
}

// Only the picture's size and whether a mask was given are recorded, not its pixels.
void FakeCanvas::drawBitmap(const Bitmap& picture, const Rect& dest, const Mask* mask) {
    DrawRecord& r = add(DrawRecord::Kind::Bitmap);
    r.rect = dest;
    r.masked = mask != nullptr;
    r.pictureWidth = picture.width;
    r.pictureHeight = picture.height;
}

void FakeCanvas::tileBitmap(const Bitmap& picture, const Rect& area, Point origin) {
    DrawRecord& r = add(DrawRecord::Kind::TileBitmap);
    r.rect = area;
    r.points = {origin};
    r.pictureWidth = picture.width;
    r.pictureHeight = picture.height;
}

// Each push raises clipDepth_ and each pop lowers it, so balanced drawing brings it back to where
// it started.
void FakeCanvas::pushClip(const Rect& rect) {
    ++clipDepth_;
    add(DrawRecord::Kind::PushClip).rect = rect;
}

void FakeCanvas::popClip() {
    --clipDepth_;
    add(DrawRecord::Kind::PopClip);
}

// One line per record, in the order the calls were made.
std::vector<std::string> FakeCanvas::recordLines() const {
    std::vector<std::string> lines;
    lines.reserve(records_.size());
    for (const DrawRecord& r : records_)
        lines.push_back(r.ToString());
    return lines;
}

}  // namespace htmldoc
