/*
 * Routes a viewer's error text to the host's show handler or to a critical message box. It also
 * remembers which page has already said which message, so a refresh repeats none of them.
 * ReaderLoads forgets a page's messages, except while a RefreshScope is open.
 */
#include "viewer/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

namespace viewer {

void ReportViewerError(const std::function<void(const std::string& message)>& show, QWidget* owner,
                       const std::string& message) {
    if (show) {
        show(message);
        return;
    }
    QMessageBox::critical(owner->window(), QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

bool ShownErrors::FirstTime(const std::string& page, const std::string& message) {
    const auto entry = std::make_pair(page, message);
    if (std::find(shown_.begin(), shown_.end(), entry) != shown_.end()) return false;
    // Past kMaxEntries the oldest pair goes, so that message may be said once more.
    if (shown_.size() >= kMaxEntries) shown_.pop_front();
    shown_.push_back(entry);
    return true;
}

void ShownErrors::ReaderLoads(const std::string& page) {
    if (Refreshing()) return;
    std::erase_if(shown_, [&page](const auto& entry) { return entry.first == page; });
}

}  // namespace viewer
