/*
 * Fills the classic system-colour table and turns any stored colour value into the plain
 * 0x00BBGGRR value used for drawing. Plain colours lose their flag byte, and system colours are
 * looked up in the table by their low byte.
 */
#include "htmldoc/color.h"

namespace htmldoc {

SystemColorTable SystemColorTable::Classic() {
    SystemColorTable t;
    const Color silver = Rgb(192, 192, 192);
    const Color grey = Rgb(128, 128, 128);
    const Color navy = Rgb(0, 0, 128);
    const Color white = Rgb(255, 255, 255);
    // The entries follow the SystemColor order, so entry i answers the colour value SysColor(i); 0
    // is black.
    t.colors_ = {
        silver,              // ScrollBar
        Rgb(0, 128, 128),    // Background
        navy,                // ActiveCaption
        grey,                // InactiveCaption
        silver,              // Menu
        white,               // Window
        0,                   // WindowFrame
        0,                   // MenuText
        0,                   // WindowText
        white,               // CaptionText
        silver,              // ActiveBorder
        silver,              // InactiveBorder
        grey,                // AppWorkspace
        navy,                // Highlight
        white,               // HighlightText
        silver,              // ButtonFace
        grey,                // ButtonShadow
        grey,                // GrayText
        0,                   // ButtonText
        silver,              // InactiveCaptionText
        white,               // ButtonHighlight
        0,                   // DarkShadow3D
        Rgb(223, 223, 223),  // Light3D
        0,                   // InfoText
        Rgb(255, 255, 225),  // InfoBackground
    };
    return t;
}

Color SystemColorTable::resolve(Color c) const {
    // A plain colour keeps only its low 24 bits: a document colour 0x02FF0000 gives 0x00FF0000.
    if (!IsSystemColor(c)) return c & kRgbMask;
    const unsigned index = c & 0xFF;
    // SysColor(Highlight) is 0x8000000D, which gives index 13 and navy, 0x00800000 in the classic
    // table.
    return index < colors_.size() ? colors_[index] : 0;
}

}  // namespace htmldoc
