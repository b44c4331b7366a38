#pragma once
// How the viewers report errors: event handlers catch every exception and hand its text on.

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class QWidget;

namespace viewer {

// Shows message through show when it is set, else in a critical message box over owner's window.
void ReportViewerError(const std::function<void(const std::string& message)>& show, QWidget* owner,
                       const std::string& message);

// The errors of pages the window has shown, each once per page: a page that refreshes itself
// says an error once, not every time it comes again. The entries of a page go when the reader
// loads it (another page, a link, the history or Reload), not when a refresh brings it. The
// viewers of one window share one.
class ShownErrors {
  public:
    // At most this many entries are kept; the oldest goes first.
    static constexpr std::size_t kMaxEntries = 256;

    // True (and the message noted) when page has not said message since the reader loaded it.
    bool FirstTime(const std::string& page, const std::string& message);
    // The reader loads page: its errors may be said again. Nothing happens while a refresh
    // loads.
    void ReaderLoads(const std::string& page);

    // While one lives, loads are those of a refresh.
    class RefreshScope {
      public:
        explicit RefreshScope(ShownErrors& errors) : errors_(errors) { ++errors_.refreshing_; }
        ~RefreshScope() { --errors_.refreshing_; }
        RefreshScope(const RefreshScope&) = delete;
        RefreshScope& operator=(const RefreshScope&) = delete;

      private:
        ShownErrors& errors_;
    };
    bool Refreshing() const { return refreshing_ > 0; }

  private:
    std::deque<std::pair<std::string, std::string>> shown_;  // page, message
    int refreshing_ = 0;
};

// Runs work as an event handler must: the text of any exception goes to report ("Unknown
// error" for one without a text).
template <typename Work, typename Report>
void RunReportingErrors(Work&& work, Report&& report) {
    try {
        work();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("Unknown error");
    }
}

}  // namespace viewer
