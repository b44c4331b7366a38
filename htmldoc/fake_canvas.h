#pragma once
// A canvas with fixed, unequal metrics that draws nothing and records every call, so layout
// and drawing can be checked to the pixel by hand.
//
// Metrics: the pixel size is the point size at the device's dpi (12 points = 16 pixels at 96
// dpi); ascent is 3/4 of it (rounded), descent the rest, external leading 1, overhang 2 for
// italic. Character widths at 16 pixels: 4 for the narrow characters (blank, i, l, j, t, f, r,
// punctuation . , ; : ' ! |), 14 for W and M, 8 for every other character, scaled to the pixel
// size with MulDiv; bold adds 1 per character. A width is the sum plus the overhang.

#include <string>
#include <vector>

#include "htmldoc/canvas.h"

namespace htmldoc {

struct DrawRecord {
    enum class Kind {
        Text,
        FillRect,
        FillRegion,
        Line,
        Polyline,
        Rect,
        Ellipse,
        Arc,
        Polygon,
        Bitmap,
        TileBitmap,
        PushClip,
        PopClip,
    };
    Kind kind = Kind::Text;
    Rect rect;                  // rectangle, bounds, destination, area or clip
    std::vector<Point> points;  // text origin, line ends, polygon corners, tile origin
    std::string text;
    FontId font;
    Color color = 0;
    Pen pen;
    Brush brush;
    TextOptions textOptions;
    std::vector<Rect> holes;  // FillRegion
    int startDegrees = 0;
    int spanDegrees = 0;
    bool masked = false;  // Bitmap drawn with a mask
    int pictureWidth = 0;
    int pictureHeight = 0;

    // One readable line, e.g. `text F0 (10,20) "Hello" #000000` or `fill (0,0)-(10,5) #FFFFFF`.
    std::string ToString() const;
};

class FakeCanvas : public Canvas {
  public:
    explicit FakeCanvas(DeviceInfo info = {});

    DeviceInfo deviceInfo() const override { return info_; }
    const SystemColorTable& systemColors() const override { return colors_; }
    SystemColorTable& systemColors() { return colors_; }

    FontId createFont(const FontSpec& desc) override;
    FontMetrics metrics(FontId font) override;
    int textWidth(FontId font, std::string_view bytes) override;

    void drawText(FontId font, Point origin, std::string_view bytes, Color color,
                  const TextOptions& options = {}) override;
    void fillRect(const Rect& r, Color color) override;
    void fillRegion(const Region& region, Color color) override;
    void drawLine(Point from, Point to, const Pen& pen) override;
    void drawPolyline(std::span<const Point> points, const Pen& pen) override;
    void drawRect(const Rect& r, const Pen& pen, const Brush& brush) override;
    void drawEllipse(const Rect& bounds, const Pen& pen, const Brush& brush) override;
    void drawArc(const Rect& bounds, int startDegrees, int spanDegrees, const Pen& pen) override;
    void drawPolygon(std::span<const Point> points, const Pen& pen, const Brush& brush) override;
    void drawBitmap(const Bitmap& picture, const Rect& dest, const Mask* mask = nullptr) override;
    void tileBitmap(const Bitmap& picture, const Rect& area, Point origin) override;
    void pushClip(const Rect& r) override;
    void popClip() override;

    // What was drawn, in order.
    const std::vector<DrawRecord>& records() const { return records_; }
    std::vector<std::string> recordLines() const;
    void clearRecords() { records_.clear(); }

    const FontSpec& desc(FontId font) const { return fonts_.desc(font); }
    int fontsCreated() const { return fonts_.size(); }
    int widthCalls() const { return widthCalls_; }
    int clipDepth() const { return clipDepth_; }
    // The width of one character in a font, as textWidth adds it up.
    int charWidth(FontId font, unsigned char ch) const;

  private:
    DrawRecord& add(DrawRecord::Kind kind);

    DeviceInfo info_;
    SystemColorTable colors_ = SystemColorTable::Classic();
    FontRegistry fonts_;
    std::vector<DrawRecord> records_;
    int widthCalls_ = 0;
    int clipDepth_ = 0;
};

}  // namespace htmldoc
