#pragma once
// The texts printed above and below every page (PrintHeader, PrintFooter): the page title on
// the left and the file name on the right at the top; the date on the left and the page number
// on the right at the bottom. Arial 8, drawn transparently.

#include <QDate>
#include <string>
#include <string_view>

#include "htmldoc/canvas.h"

namespace helpbrowser {

inline constexpr char kPrintFontName[] = "Arial";
inline constexpr int kPrintFontSize = 8;
inline constexpr int kPrintTextInset = 50;     // left text starts here, right text ends at W - 50
inline constexpr int kPrintHeaderTop = 40;     // top of the header texts
inline constexpr int kPrintFooterBottom = 20;  // bottom of the footer texts in the footer area
inline constexpr int kPrintTextGap = 20;       // at least this between title and file name

struct PrintTexts {
    std::string left;
    std::string right;
};

// Title and file of the current viewer; nothing without one.
PrintTexts PrintHeaderTexts(bool has_current_viewer, const std::string& page_title,
                            const std::string& loaded_file);

// The date in the user's short format and "Page " + the page number.
PrintTexts PrintFooterTexts(const QDate& today, int page);

// The text as it fits into width pixels in font: whole, or as long a start as fits followed
// by "..." (nothing when not even that fits). Only the first few hundred bytes are measured.
std::string ElidedToWidth(htmldoc::Canvas& canvas, htmldoc::FontId font, std::string_view text,
                          int width);

// The header's title and file name fitted into width pixels: the file name keeps what it
// needs as long as the title gets a third, and the title is elided to the rest.
PrintTexts FitHeaderTexts(htmldoc::Canvas& canvas, htmldoc::FontId font, const PrintTexts& texts,
                          int width);

// A date in the user's short date format (the footer and the Date include share it).
std::string ShortDateText(const QDate& date);

}  // namespace helpbrowser
