#include "formatter/restore_dialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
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
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = MakeSkinPanel(this, skin);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    RERestore = new QPlainTextEdit(panel);
    RERestore->setObjectName(QStringLiteral("RERestore"));
    RERestore->setReadOnly(true);
    RERestore->setLineWrapMode(QPlainTextEdit::NoWrap);
    RERestore->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(RERestore);
    auto* buttons = new QHBoxLayout;
    BOK = MakeDialogButton(panel, "BOK", QStringLiteral(" OK"), components::gkOk, components::mrOk);
    BOK->SetDefault(true);
    BCancel = MakeDialogButton(panel, "BCancel", QStringLiteral("Cancel"), components::gkCancel,
                               components::mrCancel);
    BCancel->SetCancel(true);
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(640, 480);
    components::DialogKeyRouter::Install(this);
}

void TFormRestore::FormActivate() {
    const std::string& backup = engine::Data().BackupFile;
    setWindowTitle(QStringLiteral("Restore from: \"") + FromEngineText(backup) +
                   QStringLiteral("\" ?"));
    const auto decoded = LoadTextFile(FromEngineText(backup));
    RERestore->setPlainText(decoded ? decoded->text : QString());
}

int TFormRestore::Execute() {
    FormActivate();
    return exec();
}

}  // namespace formatter
