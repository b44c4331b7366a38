/*
 * Asks for the name of a new style and returns it cleaned. CheckNewStyle trims the text, replaces
 * blanks, "\", "/" and "." with "_", and rejects a name that matches an existing one regardless of
 * case. The dialog runs this check on every edit to enable or disable OK. It runs it again on the
 * click before closing with mrOk, so NewStyleName holds the name checked at that moment. The
 * existing styles are listed but take no focus.
 */
#include "formatter/new_style_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/text_routines.h"
#include "formatter/dialog_support.h"
#include "formatter/text_codec.h"

namespace formatter {

// Trimming goes through the engine's text form and back. For example, " a b/c.d " becomes
// "a_b_c_d". Text that is empty after trimming stays empty, and the caller treats that as invalid.
QString CheckNewStyle(const QString& text, const QStringList& existing) {
    QString name = FromEngineText(engine::TrimSpaces(ToEngineText(text)));
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char('.')})
        name.replace(c, QLatin1Char('_'));
    for (const QString& style : existing)
        if (style.compare(name, Qt::CaseInsensitive) == 0) return {};
    return name;
}

TFormNewStyle::TFormNewStyle(const QStringList& existing, const QImage& skin, QWidget* parent)
    : QDialog(parent), existing_(existing) {
    setObjectName(QStringLiteral("FormNewStyle"));
    setWindowTitle(QStringLiteral("Save new style"));
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);
    layout->addWidget(new QLabel(QStringLiteral("Existing styles:"), panel));
    LBExist = new QListWidget(panel);
    LBExist->setObjectName(QStringLiteral("LBExist"));
    LBExist->addItems(existing);
    LBExist->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(LBExist, 1);
    auto* label = new QLabel(QStringLiteral("New Style Name:"), panel);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    EditStyle = new QLineEdit(panel);
    EditStyle->setObjectName(QStringLiteral("EditStyle"));
    EditStyle->setFont(bold);
    layout->addWidget(EditStyle);
    // OK is given mrNone, which leaves closing on OK to BOKClick and its re-check. Cancel is given
    // mrCancel.
    AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrNone, components::mrCancel);
    resize(300, 320);
    components::DialogKeyRouter::Install(this);

    // textChanged fires for programmatic changes as well as typing, so OK follows every change of
    // the text.
    connect(EditStyle, &QLineEdit::textChanged, this, [this] { EditStyleChange(); });
    connect(BOK, &QAbstractButton::clicked, this, [this] { BOKClick(); });
    // Runs once at construction, so OK starts disabled while the edit is empty.
    EditStyleChange();
}

void TFormNewStyle::EditStyleChange() {
    newStyleName_ = CheckNewStyle(EditStyle->text(), existing_);
    BOK->setEnabled(!newStyleName_.isEmpty());
}

void TFormNewStyle::BOKClick() {
    // Checks again on the click. An invalid name leaves the dialog open, and a valid one is stored
    // before done(mrOk).
    newStyleName_ = CheckNewStyle(EditStyle->text(), existing_);
    if (!newStyleName_.isEmpty()) done(components::mrOk);
}

}  // namespace formatter
