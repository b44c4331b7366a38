/*
 * Builds the modeless Find dialog: a text box, a case checkbox, a default Find Next button that
 * calls OnFind on each click, and Cancel, which only closes the dialog. Because closing only hides
 * it, the typed text and checkbox keep their state for the next find.
 */
#include "helpbrowser/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace helpbrowser {

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      FindText(new QLineEdit(this)),
      MatchCase(new QCheckBox(QStringLiteral("Match &case"), this)),
      FindNext(new QPushButton(QStringLiteral("&Find Next"), this)) {
    setWindowTitle(QStringLiteral("Find"));
    // Modeless, so the user can go on reading and finding in the page while it stays open.
    setModal(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    label->setBuddy(FindText);
    FindNext->setDefault(true);
    // Stays disabled until text is typed; the textChanged connection below keeps it in step with
    // the box.
    FindNext->setEnabled(false);
    connect(FindText, &QLineEdit::textChanged, this,
            [this](const QString& text) { FindNext->setEnabled(!text.isEmpty()); });
    connect(FindNext, &QPushButton::clicked, this, [this] {
        // OnFind may be unset; a click then does nothing.
        if (OnFind) OnFind();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindText, 0, 1);
    grid->addWidget(FindNext, 0, 2);
    grid->addWidget(MatchCase, 1, 0, 1, 2);
    grid->addWidget(cancel, 1, 2);
}

}  // namespace helpbrowser
