/*
 * Builds one plain-text box per message and shows it modally; the box is destroyed when exec
 * returns.
 */
#include "helpbrowser/message_facade.h"

#include <QMessageBox>

namespace helpbrowser {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, bool error, const QString& text) {
    auto box =
        std::make_unique<QMessageBox>(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                                      QStringLiteral("Vornic Help"), text, QMessageBox::Ok, parent);
    // Plain text, so markup in a page's text is shown literally.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void Messages::Information(const QString& text) {
    MakeMessageBox(parent_, false, text)->exec();
}

void Messages::Error(const QString& text) {
    MakeMessageBox(parent_, true, text)->exec();
}

}  // namespace helpbrowser
