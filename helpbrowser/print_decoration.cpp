/*
 * Makes and fits the printed header and footer texts. The fitting measures on the canvas that will
 * draw them and cuts texts behind a trailing ellipsis.
 */
#include "helpbrowser/print_decoration.h"

#include <QLocale>

#include "helpbrowser/browser_text.h"

namespace helpbrowser {

PrintTexts PrintHeaderTexts(bool has_current_viewer, const std::string& page_title,
                            const std::string& loaded_file) {
    if (!has_current_viewer) return {};
    return {page_title, loaded_file};
}

PrintTexts PrintFooterTexts(const QDate& today, int page) {
    return {ShortDateText(today), "Page " + std::to_string(page)};
}

std::string ElidedToWidth(htmldoc::Canvas& canvas, htmldoc::FontId font, std::string_view text,
                          int width) {
    constexpr std::string_view kEllipsis = "...";
    const std::string_view head = text.substr(0, static_cast<std::size_t>(kMaxShownText));
    if (head.size() == text.size() && canvas.textWidth(font, text) <= width)
        return std::string(text);
    // The longest start that fits with the ellipsis behind it.
    std::size_t lo = 0;
    std::size_t hi = head.size();
    std::string probe;
    while (lo < hi) {
        // Rounding up keeps lo moving when hi = lo + 1; lo ends at the largest start length whose
        // text plus "..." fits.
        const std::size_t mid = (lo + hi + 1) / 2;
        probe.assign(head.substr(0, mid)).append(kEllipsis);
        if (canvas.textWidth(font, probe) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A start of length zero still gives "..." alone when that fits.
    if (lo == 0 && canvas.textWidth(font, kEllipsis) > width) return {};
    return std::string(head.substr(0, lo)).append(kEllipsis);
}

PrintTexts FitHeaderTexts(htmldoc::Canvas& canvas, htmldoc::FontId font, const PrintTexts& texts,
                          int width) {
    PrintTexts fitted;
    fitted.right = ElidedToWidth(canvas, font, texts.right, width);
    // For example, width 600 and a file name 500 wide: 600 - 500 - 20 = 80 is below 200, so the
    // title gets 200 and the file name is elided to 380.
    int titleRoom = width - canvas.textWidth(font, fitted.right) - kPrintTextGap;
    if (titleRoom < width / 3) {
        titleRoom = width / 3;
        fitted.right = ElidedToWidth(canvas, font, texts.right, width - titleRoom - kPrintTextGap);
    }
    fitted.left = ElidedToWidth(canvas, font, texts.left, titleRoom);
    return fitted;
}

std::string ShortDateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

}  // namespace helpbrowser
