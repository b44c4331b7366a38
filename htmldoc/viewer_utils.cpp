#include "htmldoc/viewer_utils.h"

#include <algorithm>

namespace htmldoc {
namespace {

// The digit's value 0..15, or -1 for any other character, which ends decoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes "%xx" escapes from the first "%" on; a decoded "%" is decoded in the next round.
void DecodeEscapes(std::string& s) {
    // Each round looks only at the first "%" left, so one at index 0, one with fewer than two
    // characters after it, or one before a non-hex digit ends decoding and later escapes stay;
    // "%2541" becomes "%41", then "A".
    for (;;) {
        const std::size_t p = s.find('%');
        if (p == std::string::npos || p == 0 || p + 2 >= s.size()) return;
        const int hi = HexValue(s[p + 1]), lo = HexValue(s[p + 2]);
        if (hi < 0 || lo < 0) return;
        s[p] = static_cast<char>(hi * 16 + lo);
        s.erase(p + 1, 2);
    }
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((s[i] | 0x20) != (prefix[i] | 0x20)) return false;
    return true;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDriveLetter(std::string_view s) {
    return s.size() >= 2 && IsAsciiLetter(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool IsWindowsName(std::string_view s) {
    return HasDriveLetter(s) || s.find('\\') != std::string_view::npos;
}

}  // namespace

std::string UrlToFilePath(std::string_view url) {
    std::string s(url);
    DecodeEscapes(s);
    // A name without "/" comes back right after decoding, with no "|" conversion: "C|\doc.htm"
    // stays as it is.
    if (s.find('/') == std::string::npos) return s;
    if (StartsWithNoCase(s, "file://")) {
        s.erase(0, 7);
        // "file:///C|/..." names a drive; "file:///home/..." keeps its root.
        if (s.size() >= 3 && s[0] == '/' && HasDriveLetter(std::string_view(s).substr(1)))
            s.erase(0, 1);
    }
    if (HasDriveLetter(s) && s[1] == '|') s[1] = ':';
    if (IsWindowsName(s)) std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::string ExpandServerRootPath(std::string_view url, std::string_view serverRoot) {
    std::string path = UrlToFilePath(url);
    // An empty result and a relative name come back unchanged.
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) return path;
    if (IsWindowsName(serverRoot)) std::replace(path.begin(), path.end(), '/', '\\');
    std::string root(serverRoot);
    // One trailing separator is dropped so the two do not double: root "C:\web\" and URL "/a.htm"
    // give "C:\web\a.htm".
    if (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
    return root + path;
}

std::string TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    while (!s.empty() && static_cast<unsigned char>(s.front()) < 33)
        s.remove_prefix(1);
    return std::string(s);
}

namespace {

// Without leading characters below 33.
std::string_view SkipBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) < 33)
        s.remove_prefix(1);
    return s;
}

}  // namespace

void DrawWrappedText(Canvas& canvas, FontId font, Color color, int left, int top, int right,
                     int bottom, std::string_view text) {
    // At least 1, so the division below cannot be by zero.
    const int lineHeight = std::max(1, canvas.metrics(font).height);
    if (bottom - top < lineHeight) return;
    const Rect box{left, top, right, bottom};
    TextOptions options{TextAnchor::Top, {}, box};
    // No more than the box can show is looked at, counting every byte at least one pixel
    // wide: a 10 MB text costs a paint what a few lines cost.
    const auto lines = static_cast<std::size_t>((bottom - top) / lineHeight);
    // A box 200 pixels wide and 3 lines high reads at most 3 * 201 = 603 bytes.
    const auto perLine = static_cast<std::size_t>(std::max(0, right - left)) + 1;
    std::string_view rest = text.substr(0, std::min(text.size(), lines * perLine));
    const std::string trimmed = TrimBlanks(rest);
    rest = trimmed;
    // Widths add up byte by byte; a call adds the font's overhang once (what "" measures).
    const int once = canvas.textWidth(font, "");
    const int blankWidth = canvas.textWidth(font, " ") - once;
    std::string line;
    // Starting at once makes the width test below include the overhang the drawText call adds.
    int lineWidth = once;
    int y = top;
    while (!rest.empty() && y + lineHeight <= bottom) {
        rest = SkipBlanks(rest);
        const std::size_t blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
        const int wordWidth = canvas.textWidth(font, word) - once;
        // A line breaks only when it already holds a word, so a word wider than the box still gets
        // a line of its own.
        if (!line.empty() && lineWidth + wordWidth > right - left) {
            canvas.drawText(font, {left, y}, line, color, options);
            y += lineHeight;
            line.clear();
            lineWidth = once;
        }
        line += word;
        // Each word carries one trailing blank, counted through blankWidth, including the last
        // word on a line.
        line += ' ';
        lineWidth += wordWidth + blankWidth;
    }
    // The last line is drawn only if it still fits; words read past bottom are not shown.
    if (!line.empty() && y + lineHeight <= bottom)
        canvas.drawText(font, {left, y}, line, color, options);
}

void DrawEdges(Canvas& canvas, int left, int top, int right, int bottom, Color topLeft,
               Color bottomRight, int width) {
    const int w = std::max(1, width);
    // The + 1s take in the right column and bottom row of the inclusive box; the right and bottom
    // bands are painted last, so they cover the corners they share with the top and left ones.
    canvas.fillRect({left, top, right, top + w}, topLeft);
    canvas.fillRect({left, top, left + w, bottom + 1}, topLeft);
    canvas.fillRect({right + 1 - w, top, right + 1, bottom + 1}, bottomRight);
    canvas.fillRect({left + 1, bottom + 1 - w, right + 1, bottom + 1}, bottomRight);
}

void DrawFormControlBorder(Canvas& canvas, int left, int top, int right, int bottom, bool raised) {
    // The fill stops one pixel short of right and bottom, which is exactly the inclusive edge box
    // right - 2, bottom - 2 drawn below.
    canvas.fillRect({left, top, right - 1, bottom - 1}, Rgb(255, 255, 255));
    if (canvas.deviceInfo().monochrome) {
        DrawEdges(canvas, left, top, right - 2, bottom - 2, 0, 0, 1);
        return;
    }
    const Color silver = Rgb(192, 192, 192);
    const Color shadow = SysColor(SystemColor::ButtonShadow);
    // Raised puts silver top-left and the shadow bottom-right; sunken swaps them.
    DrawEdges(canvas, left, top, right - 2, bottom - 2, raised ? silver : shadow,
              raised ? shadow : silver, 2);
}

Color LightEdgeColor(const Canvas& canvas, bool printing, Color background) {
    const Color silver = Rgb(192, 192, 192);
    // All bits of kRgbMask set means a plain white background.
    if (printing || (background & kRgbMask) == kRgbMask) return silver;
    // The window colour, with the palette-relative flag ignored, counts as white only while the
    // canvas resolves it to white.
    if ((background & ~kPaletteRelativeFlag) == SysColor(SystemColor::Window) &&
        canvas.resolveColor(background) == kRgbMask)
        return silver;
    return SysColor(SystemColor::ButtonHighlight);
}

void DrawBorder3D(Canvas& canvas, bool printing, Color background, int left, int top, int right,
                  int bottom, bool raised) {
    // Only printing on a monochrome device gives the one-colour frame; a monochrome screen still
    // uses the light and shadow colours.
    if (printing && canvas.deviceInfo().monochrome) {
        DrawEdges(canvas, left, top, right, bottom, 0, 0, 1);
        return;
    }
    const Color light = LightEdgeColor(canvas, printing, background);
    const Color shadow = SysColor(SystemColor::ButtonShadow);
    DrawEdges(canvas, left, top, right, bottom, raised ? light : shadow, raised ? shadow : light,
              1);
}

void SelTextCount::AddChars(std::string_view text) {
    // "a\x04b" counts 2.
    for (char c : text)
        if (c != 2 && c != 4) ++count_;
}

void AddLine(SelTextCount& sink, std::string_view text) {
    sink.AddChars(text);
    // The CR LF adds 2 to the count.
    sink.AddChars("\r\n");
}

}  // namespace htmldoc
