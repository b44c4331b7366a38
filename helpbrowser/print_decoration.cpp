#include "helpbrowser/print_decoration.h"

#include <QLocale>

namespace helpbrowser {

PrintTexts PrintHeaderTexts(bool has_current_viewer, const std::string& page_title,
                            const std::string& loaded_file) {
    if (!has_current_viewer) return {};
    return {page_title, loaded_file};
}

PrintTexts PrintFooterTexts(const QDate& today, int page) {
    return {ShortDateText(today), "Page " + std::to_string(page)};
}

std::string ShortDateText(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat).toStdString();
}

}  // namespace helpbrowser
