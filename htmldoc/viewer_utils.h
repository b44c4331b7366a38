#pragma once
// Small shared pieces of the document engine and the viewer: link names to file names, a
// blank trim, wrapped text in a box, the width of a string, the sunken and raised frames of
// form controls, tables and pictures, and the character counter of selection copies.

#include <string>
#include <string_view>

#include "htmldoc/canvas.h"

namespace htmldoc {

inline int LesserOf(int a, int b) {
    return a < b ? a : b;
}
inline int GreaterOf(int a, int b) {
    return a > b ? a : b;
}

// A link or picture name as a file name: "%xx" escapes decoded (a "%" at the very start is
// not), a leading "file://" or "file:///" dropped. Names with a drive letter ("C|" or "C:")
// or backslashes are Windows names: "|" after the drive letter becomes ":" and "/" becomes
// "\". Every other name keeps its "/" and its case.
std::string UrlToFilePath(std::string_view url);
// UrlToFilePath, with serverRoot put in front of a name that starts at the root ("/" or "\").
std::string ExpandServerRootPath(std::string_view url, std::string_view serverRoot);
// Without trailing characters of code 32 and below and leading ones below 33.
std::string TrimBlanks(std::string_view s);

// Word-wrapped text in the box, line by line as long as a line fits above bottom; each line
// clipped to the box. The line height is that of "A" in the font. Only the start of the text
// that the box can show is read (as many bytes as it has lines times pixels across), so the
// cost follows the box, not the text.
void DrawWrappedText(Canvas& canvas, FontId font, Color color, int left, int top, int right,
                     int bottom, std::string_view text);

// The frame of a form control's printed likeness over the rectangle (right and bottom reduced
// by one): filled white, two-pixel 3-D edges (one-pixel black on a monochrome device).
void DrawFormControlBorder(Canvas& canvas, int left, int top, int right, int bottom, bool raised);
// The light edge colour of 3-D frames on a document: silver when printing or on a white
// background (plain white, or the window colour while that is white), else the button
// highlight.
Color LightEdgeColor(const Canvas& canvas, bool printing, Color background);
// A raised or sunken one-pixel 3-D frame on a document with this background, right and bottom
// included; both halves black when printing on a monochrome device.
void DrawBorder3D(Canvas& canvas, bool printing, Color background, int left, int top, int right,
                  int bottom, bool raised);
// Two-colour edges of the inclusive box: topLeft on the top and left sides, bottomRight on the
// others, each width pixels wide.
void DrawEdges(Canvas& canvas, int left, int top, int right, int bottom, Color topLeft,
               Color bottomRight, int width);

// Counts the characters of a selection copy; image and form-control places (codes 4 and 2)
// count as nothing. The copy operation uses a sink of the same shape that keeps the text.
class SelTextCount {
  public:
    virtual ~SelTextCount() = default;
    virtual void AddChars(std::string_view text);
    virtual int Total() const { return count_; }

  protected:
    int count_ = 0;
};

// The text, then CR LF.
void AddLine(SelTextCount& sink, std::string_view text);

}  // namespace htmldoc
