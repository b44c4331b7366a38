#pragma once
// The button glyphs of the formatter's windows, drawn in code. Each strip has two cells of
// equal width side by side: cell 0 the normal image, cell 1 the disabled (greyed) one. The
// background of every cell is the key colour kGlyphKeyColour, so a fly-over button with
// Transparent on shows its panel through it.

#include <QColor>
#include <QImage>

namespace components {

enum TGlyphKind {
    gkOk,
    gkCancel,
    gkFiles,
    gkTree,
    gkFormat,
    gkCompress,
    gkTrim,
    gkRestore,
    gkOptions,
    gkHelp,
    gkEarth,
    gkSave,
    gkSaveAs,
    gkNew,
    gkUndo,
    gkSearch,
    gkBrowser,
    gkAdd,
    gkRemove,
    gkRepaint,
};
constexpr int kGlyphKindCount = gkRepaint + 1;

inline const QColor kGlyphKeyColour{0x80, 0x80, 0x00};  // olive

// A two-cell strip of cells `cell` pixels square.
QImage MakeGlyphStrip(TGlyphKind kind, int cell = 20);

}  // namespace components
