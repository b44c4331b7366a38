#pragma once
// Colours as the document rules use them: 32-bit values 0x00BBGGRR, with two flags in the top
// byte. A system colour (flag 0x80000000) names an entry of the system-colour table by its low
// byte; the palette-relative flag 0x02000000 only asks for the nearest palette colour and is
// stripped before drawing on our true-colour devices.

#include <array>
#include <cstdint>

namespace htmldoc {

using Color = std::uint32_t;

inline constexpr Color kSystemColorFlag = 0x80000000u;
inline constexpr Color kPaletteRelativeFlag = 0x02000000u;
inline constexpr Color kRgbMask = 0x00FFFFFFu;

constexpr Color Rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Color c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(Color c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(Color c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The classic system-colour indices.
enum class SystemColor : int {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkspace = 12,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    GrayText = 17,
    ButtonText = 18,
    InactiveCaptionText = 19,
    ButtonHighlight = 20,
    DarkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBackground = 24,
};
inline constexpr int kSystemColorCount = 25;

// The colour value that stands for a system colour.
constexpr Color SysColor(SystemColor which) {
    return kSystemColorFlag | static_cast<Color>(which);
}
constexpr bool IsSystemColor(Color c) {
    return (c & kSystemColorFlag) != 0;
}

// A colour read from a document: only its 24 colour bits count, marked palette-relative. A page
// can never name a system colour or set any other flag this way.
constexpr Color DocumentColor(Color c) {
    return (c & kRgbMask) | kPaletteRelativeFlag;
}

// What each system colour looks like on one device.
class SystemColorTable {
  public:
    // The fixed table of the classic grey desktop, used by tests and the fake canvas.
    static SystemColorTable Classic();

    Color get(SystemColor which) const { return colors_[static_cast<int>(which)]; }
    void set(SystemColor which, Color rgb) { colors_[static_cast<int>(which)] = rgb & kRgbMask; }
    // The plain 0x00BBGGRR value to draw with: system colours looked up (an index outside the
    // table gives black), every flag stripped.
    Color resolve(Color c) const;

  private:
    std::array<Color, kSystemColorCount> colors_{};
};

}  // namespace htmldoc
