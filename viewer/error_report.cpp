#include "viewer/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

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

}  // namespace viewer
