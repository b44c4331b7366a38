#pragma once
// Raises a viewer's processing flag for one operation (and the hourglass when asked), lowering
// both again however the operation ends.

#include <QApplication>
#include <functional>

namespace viewer {

class ProcessingScope {
  public:
    ProcessingScope(std::function<void(bool)> set, bool hourglass)
        : set_(std::move(set)), hourglass_(hourglass && qApp) {
        if (hourglass_) QApplication::setOverrideCursor(Qt::WaitCursor);
        set_(true);
    }
    ~ProcessingScope() {
        if (hourglass_) QApplication::restoreOverrideCursor();
        try {
            set_(false);
        } catch (...) {
            // A processing handler that fails cannot stop the operation from ending.
        }
    }
    ProcessingScope(const ProcessingScope&) = delete;
    ProcessingScope& operator=(const ProcessingScope&) = delete;

  private:
    std::function<void(bool)> set_;
    bool hourglass_;
};

}  // namespace viewer
