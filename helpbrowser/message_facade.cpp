#include "helpbrowser/message_facade.h"

#include <QMessageBox>

namespace helpbrowser {

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Vornic Help"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void Messages::Information(const QString& text) {
    ShowBox(parent_, QMessageBox::NoIcon, text);
}

void Messages::Error(const QString& text) {
    ShowBox(parent_, QMessageBox::Critical, text);
}

}  // namespace helpbrowser
