/*
 * Turns the viewer's history lists into the six-item History menu model, one caption per entry
 * with the current entry checked.
 */
#include "helpbrowser/history_menu.h"

namespace helpbrowser {

std::string HistoryCaption(const std::string& name, const std::string& title) {
    const std::string short_name = name.substr(0, kHistoryCaptionLength);
    if (title.empty()) return short_name;
    // The name is cut first and then the joined string again: a 78-character name plus "--"
    // reaches 80, so the title is dropped.
    return (short_name + "--" + title).substr(0, kHistoryCaptionLength);
}

HistoryMenu BuildHistoryMenu(const std::vector<std::string>& names,
                             const std::vector<std::string>& titles, int index) {
    HistoryMenu menu;
    menu.visible = !names.empty();
    // Entries past six are ignored; items past the names stay hidden.
    for (std::size_t i = 0; i < menu.items.size() && i < names.size(); ++i) {
        HistoryMenuItem& item = menu.items[i];
        item.visible = true;
        item.checked = static_cast<int>(i) == index;
        item.caption = HistoryCaption(names[i], i < titles.size() ? titles[i] : std::string());
    }
    return menu;
}

}  // namespace helpbrowser
