/*
 * Builds the restore dialog on a skinned body: a read-only, unwrapped, fixed-pitch text box above
 * an OK/Cancel row whose buttons answer mrOk and mrCancel. Execute calls FormActivate before exec,
 * so the caption and the text always come from the engine's BackupFile as it stands when the
 * dialog is shown.
 */
#include "formatter/restore_dialog.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "formatter/dialog_support.h"
#include "formatter/text_codec.h"

namespace formatter {

TFormRestore::TFormRestore(const QImage& skin, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormRestore"));
    setWindowTitle(QStringLiteral("Restore?"));
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);
    RERestore = new QPlainTextEdit(panel);
    RERestore->setObjectName(QStringLiteral("RERestore"));
    RERestore->setReadOnly(true);
    RERestore->setLineWrapMode(QPlainTextEdit::NoWrap);
    RERestore->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(RERestore);
    AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrOk, components::mrCancel);
    resize(640, 480);
    components::DialogKeyRouter::Install(this);
}

void TFormRestore::FormActivate() {
    const std::string& backup = engine::Data().BackupFile;
    setWindowTitle(PlainTitle(QStringLiteral("Restore from: \"") + FromEngineText(backup) +
                              QStringLiteral("\" ?")));
    // When the backup cannot be read, the box is emptied rather than left holding earlier text.
    const auto decoded = LoadTextFile(FromEngineText(backup));
    RERestore->setPlainText(decoded ? decoded->text : QString());
}

int TFormRestore::Execute() {
    FormActivate();
    return exec();
}

}  // namespace formatter
