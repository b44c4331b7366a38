/*
 * Builds a non-modal dialog that lists a form's submission. Its widgets are children of the
 * dialog, and ShowResults refills them on each call.
 */
#include "helpbrowser/submit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "helpbrowser/browser_text.h"

namespace helpbrowser {

TSubmitForm::TSubmitForm(QWidget* parent)
    : QDialog(parent),
      ActionText(new QLineEdit(this)),
      MethodText(new QLineEdit(this)),
      ResultBox(new QListWidget(this)),
      Button1(new QPushButton(QStringLiteral("&Close"), this)) {
    setWindowTitle(QStringLiteral("Submit Results"));
    setModal(false);
    ActionText->setReadOnly(true);
    MethodText->setReadOnly(true);
    // It is the default button, so Enter closes the dialog.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // The rows are action, method, a label across the full width, the result list, and the close
    // button pushed right by a stretch.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Action:"), this), 0, 0);
    grid->addWidget(ActionText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Method:"), this), 1, 0);
    grid->addWidget(MethodText, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Results"), this), 2, 0, 1, 2);
    grid->addWidget(ResultBox, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(420, 300);
}

void TSubmitForm::ShowResults(const std::string& action, const std::string& method,
                              const std::vector<std::string>& results) {
    ActionText->setText(ShortenedFromWindows1252(action));
    MethodText->setText(ShortenedFromWindows1252(method));
    // The list is cleared first so that the results of an earlier submission do not pile up.
    ResultBox->clear();
    for (const std::string& line : results)
        ResultBox->addItem(ShortenedFromWindows1252(line));
    // raise and activateWindow bring an already open dialog to the front.
    show();
    raise();
    activateWindow();
}

}  // namespace helpbrowser
