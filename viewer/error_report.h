#pragma once
// How the viewers report errors: event handlers catch every exception and hand its text on.

#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace viewer {

// Shows message through show when it is set, else in a critical message box over owner's window.
void ReportViewerError(const std::function<void(const std::string& message)>& show, QWidget* owner,
                       const std::string& message);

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
