/*
 * Turns the engine's drawing requests into QPainter calls. Small helpers convert colours,
 * Windows-1252 bytes and rectangles into Qt values. Fonts are built once per FontSpec and kept by
 * id, together with their metrics and per-byte advances. Every draw call acts on the painter
 * handed over with setPainter and does nothing while none is set, but measuring works without a
 * painter. Document family names go through a process-wide FamilyMap, built on first use from the
 * installed fonts. pushClip saves the painter state and popClip restores it, with clipDepth_
 * counting the pushes.
 */
#include "htmldoc/qt_canvas.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QRegion>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "htmldoc/windows1252.h"

namespace htmldoc {
namespace {

// Only red, green and blue are taken, so the QColor is always opaque.
QColor ToQColor(Color rgb) {
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// Page text is single bytes in Windows-1252; going through UTF-16 gives bytes 0x80–0x9F their
// Windows-1252 characters rather than Latin-1 control codes.
QString ToQString(std::string_view bytes) {
    const std::u16string text = Windows1252ToUtf16(bytes);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Built from width and height rather than from two corner points, because QRect's corner form
// counts its right and bottom edges inclusively while Rect does not.
QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// Narrows the painter's clip to r (the whole of r when nothing clips yet).
void NarrowClip(QPainter& painter, const Rect& r) {
    // The first clip replaces "no clip" and each later one intersects with it, so nested clips can
    // only shrink the drawn area.
    painter.setClipRect(ToQRect(r), painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Returns the first of names that is installed, compared in any letter case. When none is
// installed the first name is returned anyway, leaving the choice to Qt's font matching. names
// must not be empty.
QString FirstInstalled(const QStringList& installed, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (installed.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            return QString::fromLatin1(name);
    return QString::fromLatin1(*names.begin());
}

// What a name stands for.
enum class FamilyKind { Serif, Mono, Sans, Other };

// The names mapped to the metric-compatible fonts, lower case.
FamilyKind KindOf(std::string_view lower) {
    // The match is exact on the lower-cased name, so a name with a stray blank, such as "arial ",
    // falls to Other.
    for (std::string_view serif : {"times new roman", "times", "serif"})
        if (lower == serif) return FamilyKind::Serif;
    for (std::string_view mono : {"courier new", "courier", "monospace"})
        if (lower == mono) return FamilyKind::Mono;
    for (std::string_view sans : {"arial", "helvetica", "sans-serif"})
        if (lower == sans) return FamilyKind::Sans;
    return FamilyKind::Other;
}

// Only ASCII A–Z are lowered ("Arial" becomes "arial"); bytes above 127 keep their case, so
// Latin-1 letters compare as spelled.
std::string LowerAscii(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

struct FamilyMap {
    QString serif, mono, sans;
    std::unordered_set<std::string> installed;  // lower case, Latin-1 as pages name them
    FamilyMap() {
        const QStringList families = QFontDatabase::families();
        serif = FirstInstalled(families, {"Liberation Serif", "DejaVu Serif"});
        mono = FirstInstalled(families, {"Liberation Mono", "DejaVu Sans Mono"});
        sans = FirstInstalled(families, {"Liberation Sans", "DejaVu Sans"});
        for (const QString& family : families) {
            const QByteArray name = family.toLatin1();
            installed.insert(LowerAscii(std::string_view(name.data(), name.size())));
        }
    }
    static const FamilyMap& Get() {
        // A function-local static: built on the first call and reused after it, so fonts installed
        // later in the process are not seen.
        static const FamilyMap map;
        return map;
    }
};

// The 2-pixel pens of the 3-D edges lie inside the figure as in the classic drawing calls.
QPen MakePen(const Pen& pen, const SystemColorTable& colors) {
    // An invisible pen becomes NoPen, so shapes still fill with their brush but get no outline.
    if (!pen.visible) return QPen(Qt::NoPen);
    QPen p(ToQColor(colors.resolve(pen.color)));
    // Widths 0 and 1 both become Qt's one-pixel cosmetic pen (width 0); wider pens keep their
    // width, so a width of 3 stays 3.
    p.setWidth(pen.width <= 1 ? 0 : pen.width);
    // Flat caps end a line exactly at its end point, and miter joins keep corners square.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

}  // namespace

// The kind is chosen on the lower-cased name, but an Other name keeps its own spelling and is
// converted as Latin-1 bytes.
QString ResolveFontFamily(const std::string& family) {
    const FamilyMap& map = FamilyMap::Get();
    switch (KindOf(LowerAscii(family))) {
        case FamilyKind::Serif:
            return map.serif;
        case FamilyKind::Mono:
            return map.mono;
        case FamilyKind::Sans:
            return map.sans;
        default:
            return QString::fromLatin1(family.data(), static_cast<qsizetype>(family.size()));
    }
}

bool FontFamilyInstalled(std::string_view family) {
    const std::string lower = LowerAscii(family);
    // Mapped names count as present even when neither Liberation nor DejaVu is installed, because
    // ResolveFontFamily always answers for them.
    return KindOf(lower) != FamilyKind::Other || FamilyMap::Get().installed.contains(lower);
}

SystemColorTable SystemColorsFromPalette(const QPalette& pal) {
    // Starts from the classic table, so every system colour not given a palette role below keeps
    // its classic value.
    SystemColorTable t = SystemColorTable::Classic();
    auto set = [&t, &pal](SystemColor which, QPalette::ColorRole role) {
        const QColor c = pal.color(QPalette::Active, role);
        t.set(which, Rgb(c.red(), c.green(), c.blue()));
    };
    set(SystemColor::Window, QPalette::Base);
    set(SystemColor::WindowText, QPalette::Text);
    set(SystemColor::ButtonFace, QPalette::Button);
    set(SystemColor::ButtonText, QPalette::ButtonText);
    set(SystemColor::ButtonShadow, QPalette::Dark);
    set(SystemColor::ButtonHighlight, QPalette::Light);
    set(SystemColor::DarkShadow3D, QPalette::Shadow);
    set(SystemColor::Light3D, QPalette::Midlight);
    set(SystemColor::Highlight, QPalette::Highlight);
    set(SystemColor::HighlightText, QPalette::HighlightedText);
    set(SystemColor::InfoText, QPalette::ToolTipText);
    set(SystemColor::InfoBackground, QPalette::ToolTipBase);
    set(SystemColor::Menu, QPalette::Window);
    set(SystemColor::MenuText, QPalette::WindowText);
    // GrayText comes from the disabled group's text colour, since the active group has no greyed
    // text.
    const QColor grey = pal.color(QPalette::Disabled, QPalette::Text);
    t.set(SystemColor::GrayText, Rgb(grey.red(), grey.green(), grey.blue()));
    return t;
}

DeviceInfo DeviceInfoFor(const QPaintDevice* device) {
    DeviceInfo info;
    // A null device gets the default DeviceInfo.
    if (!device) return info;
    if (device->devType() == QInternal::Printer) {
        info.isPrinter = true;
        // Only the vertical logical dpi is read; a printer that reports 0 or less falls back to
        // 96.
        info.dpi = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }
    // A one-bit device is monochrome, which turns antialiasing off in drawEllipse and drawArc.
    info.monochrome = device->depth() == 1;
    return info;
}

namespace {

bool WholePicture(const Bitmap& picture) {
    // The product is taken in size_t so that it cannot overflow int. For example, a 100×50 picture
    // must hold exactly 5000 pixels or it counts as broken.
    return !picture.empty() &&
           picture.pixels.size() == static_cast<std::size_t>(picture.width) * picture.height;
}

// The picture's own pixels seen as a Qt image, without a copy (they are laid out as Qt's ARGB32
// is); the image lives no longer than the picture. Null for a broken picture.
QImage ViewOf(const Bitmap& picture) {
    if (!WholePicture(picture)) return {};
    // Each row is width*4 bytes, one 32-bit pixel per column with no padding between rows.
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                  picture.height, static_cast<qsizetype>(picture.width) * 4, QImage::Format_ARGB32);
}

}  // namespace

QImage ToQImage(const Bitmap& picture, const Mask* mask) {
    if (!WholePicture(picture)) return {};
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    if (image.isNull()) return {};  // no memory for it
    // The mask is used only when its size and bit count match the picture; any other mask is
    // ignored and the picture is copied unmasked.
    const bool useMask = mask && mask->width == picture.width && mask->height == picture.height &&
                         mask->bits.size() == picture.pixels.size();
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            QRgb px = picture.at(x, y);
            // A masked-out pixel becomes 0, which is fully transparent in ARGB32.
            if (useMask && !mask->shows(x, y)) px = 0;
            line[x] = px;
        }
    }
    return image;
}

QtCanvas::QtCanvas(DeviceInfo info, QPainter* painter, SystemColorTable colors)
    : info_(info), painter_(painter), colors_(colors) {}

QtCanvas::~QtCanvas() = default;

void QtCanvas::setPainter(QPainter* painter) {
    painter_ = painter;
    // Clips pushed earlier were saved on the old painter. Resetting the depth keeps popClip from
    // restoring states that the new painter never saved.
    clipDepth_ = 0;
}

QtCanvas::FontEntry& QtCanvas::entry(FontId font) const {
    // id.value indexes fonts_, so an invalid id, or one beyond the fonts this canvas built, throws
    // instead of indexing outside the vector.
    if (!font.valid() || static_cast<std::size_t>(font.value) >= fonts_.size())
        throw std::out_of_range("font id of another canvas");
    return *fonts_[static_cast<std::size_t>(font.value)];
}

const QFont& QtCanvas::qfont(FontId font) const {
    return entry(font).font;
}

FontId QtCanvas::createFont(const FontSpec& desc) {
    // An equal FontSpec gets back its earlier id without building anything. entry() looks a new id
    // up as the slot that push_back fills below, so ids and fonts_ must stay in step.
    const auto [id, added] = registry_.intern(desc);
    if (!added) return id;
    QFont f(ResolveFontFamily(desc.family));
    // Points become pixels at the device dpi, with at least 1 pixel: 12 pt at 96 dpi gives
    // 12*96/72 = 16 px, and 0 pt gives 1.
    f.setPixelSize(std::max(1, MulDiv(desc.pointSize, info_.dpi, 72)));
    f.setBold(desc.bold);
    f.setItalic(desc.italic);
    f.setUnderline(desc.underline);
    f.setStrikeOut(desc.strikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);  // whole-pixel advances
    QFontMetrics fm(f);
    FontMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    // The height is just ascent plus descent, the same two numbers that drawText uses to place the
    // baseline and its background box.
    m.height = m.ascent + m.descent;
    // Negative leading is clamped to 0.
    m.externalLeading = std::max(0, fm.leading());
    m.overhang = 0;  // scalable fonts draw italics within their advance
    auto e = std::make_unique<FontEntry>(FontEntry{f, fm, m, {}});
    // -1 marks every advance as not yet measured; FontEntry::advance fills each one on first use.
    e->advances.fill(-1);
    fonts_.push_back(std::move(e));
    return id;
}

FontMetrics QtCanvas::metrics(FontId font) {
    return entry(font).metrics;
}

int QtCanvas::textWidth(FontId font, std::string_view bytes) {
    FontEntry& e = entry(font);
    int w = 0;
    // The width is the sum of per-byte advances, so with kerning off the widths of "ab" and of "a"
    // plus "b" are always equal.
    for (char c : bytes)
        w += e.advance(static_cast<unsigned char>(c));
    return w;
}

void QtCanvas::drawText(FontId font, Point origin, std::string_view bytes, Color color,
                        const TextOptions& options) {
    if (!painter_) return;
    const FontEntry& e = entry(font);
    // save and restore keep the clip, font and pen set here from leaking into later calls on the
    // same painter.
    painter_->save();
    if (options.clip) NarrowClip(*painter_, *options.clip);
    // With a Top anchor the origin is the top of the text: an ascent of 13 at y 100 puts the
    // baseline at 113. Otherwise origin.y is the baseline itself.
    const int baseline = options.anchor == TextAnchor::Top ? origin.y + e.metrics.ascent : origin.y;
    const QString text = ToQString(bytes);
    if (options.background) {
        const int w = textWidth(font, bytes);
        // The box spans the measured width and the full font height, starting ascent pixels above
        // the baseline.
        painter_->fillRect(QRect(origin.x, baseline - e.metrics.ascent, w, e.metrics.height),
                           ToQColor(resolveColor(*options.background)));
    }
    painter_->setFont(e.font);
    painter_->setPen(ToQColor(resolveColor(color)));
    painter_->drawText(QPoint(origin.x, baseline), text);
    painter_->restore();
}

void QtCanvas::fillRect(const Rect& r, Color color) {
    if (painter_ && !r.isEmpty()) painter_->fillRect(ToQRect(r), ToQColor(resolveColor(color)));
}

void QtCanvas::fillRegion(const Region& region, Color color) {
    if (!painter_) return;
    // The region is its bounds with each hole cut out, filled through a path so that the holes
    // stay unpainted.
    QRegion area(ToQRect(region.bounds));
    for (const Rect& hole : region.holes)
        area = area.subtracted(QRegion(ToQRect(hole)));
    QPainterPath path;
    path.addRegion(area);
    painter_->fillPath(path, ToQColor(resolveColor(color)));
}

void QtCanvas::applyPen(const Pen& pen) {
    painter_->setPen(MakePen(pen, colors_));
}

void QtCanvas::applyBrush(const Brush& brush) {
    painter_->setBrush(brush.visible ? QBrush(ToQColor(resolveColor(brush.color)))
                                     : QBrush(Qt::NoBrush));
}

void QtCanvas::drawLine(Point from, Point to, const Pen& pen) {
    // A zero-length line draws nothing, as does an invisible pen.
    if (!painter_ || !pen.visible || from == to) return;
    painter_->save();
    applyPen(pen);
    // With flat caps Qt leaves the end point out, as the layout rules expect.
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    painter_->restore();
}

void QtCanvas::drawPolyline(std::span<const Point> points, const Pen& pen) {
    // Each segment goes through drawLine with its own pen setup; fewer than two points draw
    // nothing, and zero-length segments are skipped.
    for (std::size_t i = 1; i < points.size(); ++i)
        drawLine(points[i - 1], points[i], pen);
}

void QtCanvas::drawRect(const Rect& r, const Pen& pen, const Brush& brush) {
    if (!painter_ || r.isEmpty()) return;
    if (brush.visible) painter_->fillRect(ToQRect(r), ToQColor(resolveColor(brush.color)));
    if (!pen.visible) return;
    // The outline is filled as four bands of w pixels inside r rather than stroked, and width 0
    // counts as 1. right and bottom are exclusive: for r from 0,0 to 10,10 with w 2, the bottom
    // band covers rows 8 and 9.
    const int w = std::max(1, pen.width);
    const QColor c = ToQColor(resolveColor(pen.color));
    painter_->fillRect(QRect(r.left, r.top, r.width(), std::min(w, r.height())), c);
    painter_->fillRect(QRect(r.left, r.bottom - w, r.width(), std::min(w, r.height())), c);
    painter_->fillRect(QRect(r.left, r.top, std::min(w, r.width()), r.height()), c);
    painter_->fillRect(QRect(r.right - w, r.top, std::min(w, r.width()), r.height()), c);
}

void QtCanvas::drawEllipse(const Rect& bounds, const Pen& pen, const Brush& brush) {
    if (!painter_ || bounds.isEmpty()) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, !info_.monochrome);
    applyPen(pen);
    applyBrush(brush);
    // The half-pixel offset and the size reduced by one centre a one-pixel outline on the
    // outermost pixel row and column of bounds, so the ellipse stays within them.
    painter_->drawEllipse(
        QRectF(bounds.left + 0.5, bounds.top + 0.5, bounds.width() - 1, bounds.height() - 1));
    painter_->restore();
}

void QtCanvas::drawArc(const Rect& bounds, int startDegrees, int spanDegrees, const Pen& pen) {
    if (!painter_ || bounds.isEmpty() || !pen.visible) return;
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, !info_.monochrome);
    applyPen(pen);
    // The inset is half the pen width, at least 0.5, so the stroke lies within bounds: a 4-pixel
    // pen is inset by 2. Qt takes angles in sixteenths of a degree, so 90° is passed as 1440.
    const double inset = std::max(1, pen.width) / 2.0;
    painter_->drawArc(QRectF(bounds.left + inset, bounds.top + inset, bounds.width() - 2 * inset,
                             bounds.height() - 2 * inset),
                      startDegrees * 16, spanDegrees * 16);
    painter_->restore();
}

void QtCanvas::drawPolygon(std::span<const Point> points, const Pen& pen, const Brush& brush) {
    if (!painter_ || points.size() < 2) return;
    QPolygon poly;
    for (Point p : points)
        poly << QPoint(p.x, p.y);
    painter_->save();
    applyPen(pen);
    applyBrush(brush);
    // WindingFill (the nonzero rule) also fills areas where the polygon overlaps itself.
    painter_->drawPolygon(poly, Qt::WindingFill);
    painter_->restore();
}

void QtCanvas::drawBitmap(const Bitmap& picture, const Rect& dest, const Mask* mask) {
    if (!painter_ || picture.empty() || dest.isEmpty()) return;
    // Only a mask needs a converted copy; a picture that cannot be had is drawn as nothing.
    const QImage image = mask ? ToQImage(picture, mask) : ViewOf(picture);
    if (image.isNull()) return;
    painter_->drawImage(ToQRect(dest), image);
}

void QtCanvas::tileBitmap(const Bitmap& picture, const Rect& area, Point origin) {
    if (!painter_ || picture.empty() || area.isEmpty()) return;
    // The pixmap is a copy of the pixel view; a broken picture gives a null view, hence a null
    // pixmap, and nothing is drawn.
    const QPixmap tile = QPixmap::fromImage(ViewOf(picture));
    if (tile.isNull()) return;
    // A non-negative remainder, so the pattern stays anchored at origin even when the area starts
    // left of or above it: from -3 with size 10 gives ((-3 % 10) + 10) % 10 = 7.
    auto offset = [](int from, int size) { return ((from % size) + size) % size; };
    painter_->drawTiledPixmap(ToQRect(area), tile,
                              QPoint(offset(area.left - origin.x, picture.width),
                                     offset(area.top - origin.y, picture.height)));
}

void QtCanvas::pushClip(const Rect& r) {
    if (!painter_) return;
    // Each push saves the painter state, and the matching popClip restores it, dropping just this
    // narrowing.
    painter_->save();
    NarrowClip(*painter_, r);
    ++clipDepth_;
}

void QtCanvas::popClip() {
    // Pops beyond the pushes are ignored, so a stray pop cannot restore a painter state this
    // canvas did not save.
    if (!painter_ || clipDepth_ == 0) return;
    --clipDepth_;
    painter_->restore();
}

}  // namespace htmldoc
