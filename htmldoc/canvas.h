#pragma once
// The one interface through which the document engine measures and draws. One canvas stands
// for one device (the screen or a printer page); the engine measures on the canvas it later
// draws on, so a page laid out for the printer is drawn with the printer's metrics. The engine
// never calls Qt: qt_canvas.h draws through QPainter, fake_canvas.h gives fixed metrics and
// records every call for exact tests.
//
// Coordinates are device pixels; rectangles exclude their right and bottom edges. Colours are
// 0x00BBGGRR values that may carry the system-colour or palette-relative flag; the canvas
// resolves them through its system-colour table. Text is Windows-1252 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "htmldoc/bitmap.h"
#include "htmldoc/color.h"
#include "htmldoc/geometry.h"

namespace htmldoc {

// A font as the document asks for it. Families are the document's names ("Times New Roman",
// "Courier New", "Arial", or whatever a FACE gave); the canvas maps them to installed fonts.
struct FontSpec {
    std::string family;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charset = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// A font made by one canvas; valid only on that canvas.
struct FontId {
    int value = -1;
    bool valid() const { return value >= 0; }
    friend bool operator==(const FontId&, const FontId&) = default;
};

struct FontSpecHash {
    std::size_t operator()(const FontSpec& s) const noexcept;
};

// The fonts one canvas has made: the same description always gets the same id, found by hash.
class FontRegistry {
  public:
    // The id of desc, and whether it is new.
    std::pair<FontId, bool> intern(const FontSpec& desc);
    bool contains(FontId font) const {
        return font.valid() && static_cast<std::size_t>(font.value) < specs_.size();
    }
    const FontSpec& desc(FontId font) const {
        return specs_.at(static_cast<std::size_t>(font.value));
    }
    int size() const { return static_cast<int>(specs_.size()); }

  private:
    std::vector<FontSpec> specs_;
    std::unordered_map<FontSpec, int, FontSpecHash> ids_;
};

struct FontMetrics {
    int height = 0;           // ascent + descent
    int ascent = 0;           // above the baseline
    int descent = 0;          // below the baseline
    int externalLeading = 0;  // space the font wants between lines
    int overhang = 0;         // extra width of synthesized bold or italic
    friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

struct Pen {
    Color color = 0;
    int width = 1;
    bool visible = true;
    static Pen None() { return {0, 0, false}; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    Color color = 0;
    bool visible = true;
    static Brush None() { return {0, false}; }
    static Brush Solid(Color c) { return {c, true}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

// Where the y of drawText lies on the text.
enum class TextAnchor { Baseline, Top };

struct TextOptions {
    TextAnchor anchor = TextAnchor::Baseline;
    // When set, the text's cell (its advance by the font height) is first filled with this
    // colour (opaque text); otherwise the text is drawn over what is there.
    std::optional<Color> background;
    // When set, nothing is drawn outside it.
    std::optional<Rect> clip;
};

// An area to fill: a rectangle with holes cut out of it (a table's spacing around its cells).
struct Region {
    Rect bounds;
    std::vector<Rect> holes;
};

struct DeviceInfo {
    int dpi = 96;  // pixels per inch; 96 on screens, the printer's own on paper
    bool isPrinter = false;
    bool monochrome = false;  // fewer than three colours
    friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual DeviceInfo deviceInfo() const = 0;
    virtual const SystemColorTable& systemColors() const = 0;
    // The plain RGB value a colour draws as on this device.
    Color resolveColor(Color c) const { return systemColors().resolve(c); }

    // Measuring. createFont answers the same id for the same description.
    virtual FontId createFont(const FontSpec& desc) = 0;
    // Whether the device has a font of the family (any letter case); a page's face that it
    // lacks is drawn in the document's default font. Canvases without a font list know all.
    virtual bool knowsFontFamily(std::string_view family) {
        (void)family;
        return true;
    }
    virtual FontMetrics metrics(FontId font) = 0;
    // The advance of the bytes in the font, overhang included (the engine subtracts it where
    // the layout rules say so).
    virtual int textWidth(FontId font, std::string_view bytes) = 0;

    // Drawing.
    virtual void drawText(FontId font, Point origin, std::string_view bytes, Color color,
                          const TextOptions& options = {}) = 0;
    virtual void fillRect(const Rect& r, Color color) = 0;
    virtual void fillRegion(const Region& region, Color color) = 0;
    // A straight line from `from` towards `to`; the end point itself is not drawn.
    virtual void drawLine(Point from, Point to, const Pen& pen) = 0;
    virtual void drawPolyline(std::span<const Point> points, const Pen& pen) = 0;
    // Outline with the pen inside the rectangle, inside filled with the brush.
    virtual void drawRect(const Rect& r, const Pen& pen, const Brush& brush) = 0;
    virtual void drawEllipse(const Rect& bounds, const Pen& pen, const Brush& brush) = 0;
    // Part of the ellipse in bounds, from startDegrees (0 = three o'clock, counter-clockwise
    // positive) over spanDegrees.
    virtual void drawArc(const Rect& bounds, int startDegrees, int spanDegrees, const Pen& pen) = 0;
    // Filled with the winding rule.
    virtual void drawPolygon(std::span<const Point> points, const Pen& pen, const Brush& brush) = 0;
    // The picture stretched to dest; where a mask is given, only the pixels it shows are drawn
    // (the picture's own alpha counts too).
    virtual void drawBitmap(const Bitmap& picture, const Rect& dest,
                            const Mask* mask = nullptr) = 0;
    // The picture repeated over area at its natural size, one copy's top-left corner at origin.
    virtual void tileBitmap(const Bitmap& picture, const Rect& area, Point origin) = 0;

    // Clipping: each push narrows the current clip to its intersection with r.
    virtual void pushClip(const Rect& r) = 0;
    virtual void popClip() = 0;
};

// Narrows the clip for one scope.
class ClipScope {
  public:
    ClipScope(Canvas& canvas, const Rect& r) : canvas_(canvas) { canvas_.pushClip(r); }
    ~ClipScope() { canvas_.popClip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    Canvas& canvas_;
};

}  // namespace htmldoc
