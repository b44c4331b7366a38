#pragma once
// The canvas over QPainter: the only place where the document engine meets Qt's painting.
//
// One QtCanvas per device. It keeps its fonts (one QFont and QFontMetrics per FontId, built for
// the device) across paints; the viewer hands it the painter of each paint with setPainter and
// may measure without a painter at all (layout before the first paint). Fonts are sized in
// pixels from points at the device's dpi, with kerning off and full hinting so that every byte
// has a whole-pixel advance and widths add up exactly; the document's
// family names are mapped to installed fonts (see ResolveFontFamily).

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "htmldoc/canvas.h"
#include "htmldoc/windows1252.h"

class QPainter;
class QPaintDevice;

namespace htmldoc {

// The installed family that stands in for a document font name: "Times New Roman", "Courier
// New" and "Arial" (and "Times", "Courier", "Helvetica", "serif", "monospace", "sans-serif")
// become the metric-compatible Liberation fonts when installed, DejaVu otherwise; other names
// are kept as they are. The choice is made once per process.
QString ResolveFontFamily(const std::string& family);

// Whether a document font name has a font: one of the names ResolveFontFamily maps, or an
// installed family (any letter case). The installed families are listed once per process.
bool FontFamilyInstalled(std::string_view family);

// The system-colour table of a Qt palette.
SystemColorTable SystemColorsFromPalette(const QPalette& palette);

// Device facts of a paint device: printers keep their own dpi, every other device counts as a
// 96-dpi screen; a one-bit device is monochrome.
DeviceInfo DeviceInfoFor(const QPaintDevice* device);

// A picture (and its mask) as a Qt image with alpha; a null image when the picture is broken or
// no memory is left for the copy.
QImage ToQImage(const Bitmap& picture, const Mask* mask = nullptr);

class QtCanvas : public Canvas {
  public:
    // Measures for info; draws on painter while one is set.
    explicit QtCanvas(DeviceInfo info = {}, QPainter* painter = nullptr,
                      SystemColorTable colors = SystemColorsFromPalette(QPalette()));
    ~QtCanvas() override;

    void setPainter(QPainter* painter);
    QPainter* painter() const { return painter_; }

    DeviceInfo deviceInfo() const override { return info_; }
    const SystemColorTable& systemColors() const override { return colors_; }
    void setSystemColors(const SystemColorTable& colors) { colors_ = colors; }

    FontId createFont(const FontSpec& desc) override;
    bool knowsFontFamily(std::string_view family) override { return FontFamilyInstalled(family); }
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

    // The Qt font behind an id (form controls take their font from here).
    const QFont& qfont(FontId font) const;

  private:
    struct FontEntry {
        QFont font;
        QFontMetrics fm;
        FontMetrics metrics;
        // Whole pixels per byte (kerning is off), each worked out the first time it is asked
        // for: an advance costs a hinted glyph, and a page uses few of the 256.
        std::array<int, 256> advances;
        int advance(unsigned char b) {
            int& a = advances[b];
            if (a < 0) a = fm.horizontalAdvance(QChar(Windows1252ToUnicode(b)));
            return a;
        }
    };
    FontEntry& entry(FontId font) const;
    void applyPen(const Pen& pen);
    void applyBrush(const Brush& brush);

    DeviceInfo info_;
    QPainter* painter_ = nullptr;
    SystemColorTable colors_;
    FontRegistry registry_;
    std::vector<std::unique_ptr<FontEntry>> fonts_;  // by FontId
    int clipDepth_ = 0;
};

}  // namespace htmldoc
