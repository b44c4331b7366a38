/*
 * Draws each glyph kind with QPainter into a square RGB32 image filled with the key colour, then
 * joins it and a greyed copy into a two-cell strip. kDrawings maps each TGlyphKind value to its
 * drawing routine by index. Pen, Page and TextLines hold the pen setup and the shapes that several
 * routines share. None of the colours below equals the key colour, so no glyph pixel is mistaken
 * for background.
 */
#include "components/glyphs.h"

#include <QPainter>
#include <QPolygon>

namespace components {

namespace {

// All drawing is on a 20 x 20 grid, scaled to the cell; no antialiasing, so every pixel is
// either the key colour or a colour of the glyph.
using Draw = void (*)(QPainter&);

const QColor kInk{0x20, 0x20, 0x20};
const QColor kPaper{0xF8, 0xF8, 0xF0};
const QColor kGreen{0x10, 0x90, 0x20};
const QColor kRed{0xC0, 0x18, 0x18};
const QColor kBlue{0x20, 0x50, 0xC0};
const QColor kYellow{0xF0, 0xC8, 0x30};

void Pen(QPainter& p, const QColor& c, qreal width) {
    // Square caps make line ends reach half the pen width past their endpoints; miter joins keep
    // polyline corners sharp.
    QPen pen(c, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
}

void Page(QPainter& p, QRect r) {
    p.setBrush(kPaper);
    Pen(p, kInk, 1);
    // The top-right corner is cut diagonally by 4 units. Example: QRect(2,1,15,17) has right() 16,
    // so the cut runs from (12,1) to (16,5), and the page ends at (16,17).
    p.drawPolygon(QPolygon({r.topLeft(), QPoint(r.right() - 4, r.top()),
                            QPoint(r.right(), r.top() + 4), r.bottomRight(), r.bottomLeft()}));
}

// indents needs at least count entries. Each line runs from left plus its indent to left plus
// width, and the lines are 3 units apart. Example from DrawFormat: the first line runs at y 4 from
// x 4 to 15, the second at y 7 from x 7.
void TextLines(QPainter& p, int left, int top, const int* indents, int count, int width) {
    Pen(p, kBlue, 1);
    for (int i = 0; i < count; ++i) {
        const int y = top + 3 * i;
        p.drawLine(left + indents[i], y, left + width, y);
    }
}

void DrawOk(QPainter& p) {
    Pen(p, kGreen, 3);
    p.drawPolyline(QPolygon({QPoint(3, 10), QPoint(8, 15), QPoint(17, 4)}));
}

void DrawCancel(QPainter& p) {
    Pen(p, kRed, 3);
    p.drawLine(4, 4, 15, 15);
    p.drawLine(15, 4, 4, 15);
}

void DrawFiles(QPainter& p) {
    p.setBrush(kYellow);
    Pen(p, kInk, 1);
    p.drawPolygon(QPolygon(
        {QPoint(1, 5), QPoint(7, 5), QPoint(9, 7), QPoint(18, 7), QPoint(18, 16), QPoint(1, 16)}));
    p.drawLine(1, 9, 18, 9);
}

void DrawTree(QPainter& p) {
    Pen(p, kInk, 1);
    p.drawLine(4, 6, 4, 15);
    p.drawLine(4, 10, 10, 10);
    p.drawLine(4, 15, 10, 15);
    p.setBrush(kYellow);
    p.drawRect(1, 2, 6, 4);
    p.drawRect(10, 8, 7, 4);
    p.drawRect(10, 13, 7, 4);
}

void DrawFormat(QPainter& p) {
    Page(p, QRect(2, 1, 15, 17));
    static const int indents[] = {0, 3, 6, 6, 3, 0};
    TextLines(p, 4, 4, indents, 6, 11);
}

void DrawCompress(QPainter& p) {
    Page(p, QRect(2, 1, 15, 17));
    Pen(p, kBlue, 1);
    p.drawLine(4, 8, 14, 8);
    p.drawLine(4, 10, 14, 10);
    Pen(p, kRed, 1);
    p.drawPolyline(QPolygon({QPoint(7, 3), QPoint(9, 5), QPoint(11, 3)}));
    p.drawPolyline(QPolygon({QPoint(7, 15), QPoint(9, 13), QPoint(11, 15)}));
}

void DrawTrim(QPainter& p) {
    Pen(p, kBlue, 2);
    p.drawPolyline(QPolygon({QPoint(6, 4), QPoint(2, 9), QPoint(6, 14)}));
    p.drawPolyline(QPolygon({QPoint(13, 4), QPoint(17, 9), QPoint(13, 14)}));
    Pen(p, kRed, 1);
    p.drawLine(8, 9, 11, 9);
}

void DrawRestore(QPainter& p) {
    Pen(p, kGreen, 2);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at the top and sweeps 270 degrees
    // counter-clockwise, leaving the top-right quarter open for the arrowhead drawn next.
    p.drawArc(QRect(4, 4, 12, 12), 90 * 16, 270 * 16);
    p.setBrush(kGreen);
    Pen(p, kGreen, 1);
    p.drawPolygon(QPolygon({QPoint(9, 1), QPoint(13, 4), QPoint(9, 7)}));
}

void DrawOptions(QPainter& p) {
    Pen(p, kInk, 1);
    p.setBrush(kPaper);
    for (int i = 0; i < 3; ++i) {
        const int y = 2 + 6 * i;
        p.drawRect(2, y, 4, 4);
        p.drawLine(9, y + 2, 17, y + 2);
    }
    Pen(p, kGreen, 1);
    p.drawLine(3, 4, 4, 5);
    p.drawLine(4, 5, 6, 2);
    p.drawLine(3, 16, 4, 17);
    p.drawLine(4, 17, 6, 14);
}

void DrawHelp(QPainter& p) {
    p.setBrush(kBlue);
    Pen(p, kBlue, 1);
    p.drawEllipse(QRect(1, 1, 17, 17));
    Pen(p, Qt::white, 2);
    p.drawPolyline(QPolygon({QPoint(6, 7), QPoint(7, 5), QPoint(12, 5), QPoint(13, 7),
                             QPoint(10, 10), QPoint(10, 12)}));
    p.drawPoint(10, 15);
}

void DrawEarth(QPainter& p) {
    p.setBrush(kBlue);
    Pen(p, kInk, 1);
    p.drawEllipse(QRect(1, 1, 17, 17));
    p.setBrush(kGreen);
    Pen(p, kGreen, 1);
    p.drawPolygon(
        QPolygon({QPoint(5, 4), QPoint(9, 4), QPoint(10, 8), QPoint(7, 11), QPoint(4, 8)}));
    p.drawPolygon(QPolygon({QPoint(12, 10), QPoint(15, 9), QPoint(16, 13), QPoint(12, 16)}));
}

void DrawSave(QPainter& p) {
    p.setBrush(kBlue);
    Pen(p, kInk, 1);
    p.drawRect(2, 2, 15, 15);
    p.setBrush(kPaper);
    p.drawRect(5, 2, 9, 6);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(5, 11, 9, 6);
}

void DrawSaveAs(QPainter& p) {
    DrawSave(p);
    Pen(p, kRed, 2);
    p.drawLine(10, 16, 18, 8);
}

void DrawNew(QPainter& p) {
    Page(p, QRect(3, 1, 13, 17));
    Pen(p, kYellow, 2);
    p.drawLine(13, 12, 13, 17);
    p.drawLine(11, 14, 16, 14);
}

void DrawUndo(QPainter& p) {
    Pen(p, kBlue, 2);
    p.setBrush(Qt::NoBrush);
    // Starting at 0 and sweeping 180 degrees counter-clockwise draws the upper half of the
    // ellipse.
    p.drawArc(QRect(5, 5, 11, 10), 0, 180 * 16);
    p.drawLine(15, 10, 15, 15);
    p.setBrush(kBlue);
    Pen(p, kBlue, 1);
    p.drawPolygon(QPolygon({QPoint(1, 9), QPoint(6, 5), QPoint(8, 11)}));
}

void DrawSearch(QPainter& p) {
    p.setBrush(kPaper);
    Pen(p, kInk, 2);
    p.drawEllipse(QRect(2, 2, 10, 10));
    Pen(p, kInk, 3);
    p.drawLine(12, 12, 17, 17);
}

void DrawBrowser(QPainter& p) {
    p.setBrush(kPaper);
    Pen(p, kInk, 1);
    p.drawRect(1, 2, 17, 15);
    p.fillRect(QRect(2, 3, 16, 3), kBlue);
    Pen(p, kGreen, 1);
    p.drawLine(4, 9, 15, 9);
    p.drawLine(4, 12, 12, 12);
}

void DrawAdd(QPainter& p) {
    p.fillRect(QRect(8, 3, 4, 14), kGreen);
    p.fillRect(QRect(3, 8, 14, 4), kGreen);
}

void DrawRemove(QPainter& p) {
    p.fillRect(QRect(3, 8, 14, 4), kRed);
}

void DrawRepaint(QPainter& p) {
    Pen(p, kInk, 1);
    p.setBrush(kYellow);
    p.drawRect(2, 12, 6, 6);
    p.setBrush(kRed);
    p.drawRect(7, 7, 6, 6);
    p.setBrush(kBlue);
    p.drawRect(12, 2, 6, 6);
}

// The array is indexed by TGlyphKind, so its order must follow the enum's: gkOk takes DrawOk, and
// gkRepaint takes the twentieth entry, DrawRepaint.
constexpr Draw kDrawings[kGlyphKindCount] = {
    DrawOk,      DrawCancel,  DrawFiles,   DrawTree,  DrawFormat, DrawCompress, DrawTrim,
    DrawRestore, DrawOptions, DrawHelp,    DrawEarth, DrawSave,   DrawSaveAs,   DrawNew,
    DrawUndo,    DrawSearch,  DrawBrowser, DrawAdd,   DrawRemove, DrawRepaint,
};

// Greyed copy of a cell; the key colour stays as it is.
QImage Greyed(const QImage& cell) {
    // The copy shares its data until scanLine detaches it, so the input cell stays unchanged.
    QImage out = cell;
    // RGB32 pixels carry alpha 0xFF, as rgb() does, so a full QRgb comparison finds the key
    // colour.
    const QRgb key = kGlyphKeyColour.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] == key) continue;
            // Grey values are lifted into 128..255. Example: kInk has a grey of 32 and becomes
            // 144. The resulting grey never equals the olive key, whose blue is 0.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return out;
}

}  // namespace

QImage MakeGlyphStrip(TGlyphKind kind, int cell) {
    // A non-positive size or an out-of-range kind yields a null image.
    if (cell <= 0 || kind < 0 || kind >= kGlyphKindCount) return {};
    QImage normal(cell, cell, QImage::Format_RGB32);
    // Pixels left undrawn keep the key colour, which becomes the background that Transparent later
    // removes.
    normal.fill(kGlyphKeyColour);
    {
        // The inner scope ends this painter before normal is read, so the drawing is complete when
        // it is copied into the strip.
        QPainter painter(&normal);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Example: a 32-pixel cell scales the grid by 1.6.
        painter.scale(cell / 20.0, cell / 20.0);
        kDrawings[kind](painter);
    }
    // The strip is not filled first, since the two opaque cells drawn next cover all of it. Read
    // with NumGlyphs 2, ExtractGlyph gives cells exactly cell pixels wide.
    QImage strip(cell * 2, cell, QImage::Format_RGB32);
    QPainter painter(&strip);
    painter.drawImage(0, 0, normal);
    painter.drawImage(cell, 0, Greyed(normal));
    return strip;
}

}  // namespace components
