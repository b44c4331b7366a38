#pragma once
// The History menu: six items that mirror the frame viewer's history (HistoryChange).

#include <array>
#include <string>
#include <vector>

namespace helpbrowser {

inline constexpr int kHistoryMenuItems = 6;
inline constexpr std::size_t kHistoryCaptionLength = 80;

// name--title cut to 80 characters; the name alone (cut to 80) when the title is empty.
std::string HistoryCaption(const std::string& name, const std::string& title);

struct HistoryMenuItem {
    bool visible = false;
    bool checked = false;
    std::string caption;  // as shown; a menu that reads "&" as a shortcut mark must double it
};

struct HistoryMenu {
    bool visible = false;  // the History menu itself: only while the history has entries
    std::array<HistoryMenuItem, kHistoryMenuItems> items;
};

// The menu for the history's file names and titles (same length, newest first) with the
// current entry at index.
HistoryMenu BuildHistoryMenu(const std::vector<std::string>& names,
                             const std::vector<std::string>& titles, int index);

}  // namespace helpbrowser
