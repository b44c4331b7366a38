/*
 * A dialog for picking a folder. Each show started by the program restores the folder stored under
 * PATHS/Tree in the program ini, falling back to the program directory. From then on every move
 * goes through SetDirectory, which refreshes the path label, the folder list and the drive combo
 * and enables OK except at "/". OK stores the folder with a trailing "/" and closes with mrOk; the
 * filter choice is written to engine data as soon as it changes, so Cancel keeps it.
 */
#include "formatter/tree_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/settings_storage.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"
#include "platform/directory.h"
#include "platform/ini_file.h"

namespace formatter {

QStringList TreeFilterLabels() {
    return {QStringLiteral("HTM(L) only"),  QStringLiteral("All HTML file types"),
            QStringLiteral("ASP"),          QStringLiteral("SSI Files"),
            QStringLiteral("Dynamic HTML"), QStringLiteral("Cold Fusion"),
            QStringLiteral("XML")};
}

TFormTree::TFormTree(Messages& messages, const QImage& skin, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("FormTree"));
    setWindowTitle(QStringLiteral("Tree"));
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);

    CBDrive = new QComboBox(panel);
    CBDrive->setObjectName(QStringLiteral("CBDrive"));
    CBDrive->setToolTip(QStringLiteral("Select Subdirectory"));
    layout->addWidget(CBDrive);
    layout->addWidget(new QLabel(QStringLiteral("Select Subdirectory:"), panel));
    LabelDir = new QLabel(panel);
    LabelDir->setObjectName(QStringLiteral("LabelDir"));
    LabelDir->setTextFormat(Qt::PlainText);
    layout->addWidget(LabelDir);
    LBDir = new QListWidget(panel);
    LBDir->setObjectName(QStringLiteral("LBDir"));
    layout->addWidget(LBDir, 1);
    FilterComboBox1 = new QComboBox(panel);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->addItems(TreeFilterLabels());
    layout->addWidget(FilterComboBox1);

    // OK carries mrNone; closing with mrOk is left to BOKClick.
    AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrNone, components::mrCancel);
    resize(360, 420);
    components::DialogKeyRouter::Install(this);

    FillDrives();
    auto guarded = [this](auto work) { RunGuarded(messages_, work); };
    ConnectFolderControls(
        this, messages_, CBDrive, LBDir, FilterComboBox1,
        [this](const QString& root) { SetDirectory(root); },
        [this](QListWidgetItem* item) { LBDirClick(item); },
        [this](int index) { FilterComboBox1Change(index); });
    connect(BOK, &QAbstractButton::clicked, this,
            [this, guarded] { guarded([this] { BOKClick(); }); });
}

int TFormTree::Execute() {
    return exec();
}

void TFormTree::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only shows started by the program, such as exec, restore the folder; a show caused by the
    // window system keeps the current one.
    if (!e->spontaneous()) RunGuarded(messages_, [this] { FormActivate(); });
}

void TFormTree::FormActivate() {
    const engine::EngineData& d = engine::Data();
    const std::string stored = engine::ProgramIni().ReadString("PATHS", "Tree", d.ProgramDir);
    // When the stored folder no longer exists SetDirectory answers false and the program directory
    // is tried; if that fails too, the previous folder stays.
    if (!SetDirectory(FromEngineText(stored))) SetDirectory(FromEngineText(d.ProgramDir));
    const QSignalBlocker block(FilterComboBox1);
    // The blocker keeps this restore from running FilterComboBox1Change; the clamp keeps a stored
    // index within the seven labels, so 9 becomes 6 and -1 becomes 0.
    FilterComboBox1->setCurrentIndex(
        std::clamp(d.TreeFilterIndex, 0, static_cast<int>(TreeFilterLabels().size()) - 1));
}

bool TFormTree::SetDirectory(const QString& dir) {
    // An empty path or one that is not an existing folder leaves the dialog untouched.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
    directory_ = CleanFolderPath(dir);
    LabelDir->setText(directory_);
    FillList();
    SelectDriveOf(directory_);
    SomethingChange();
    return true;
}

void TFormTree::SomethingChange() {
    // The root cannot be chosen, so OK is disabled there; BOKClick checks again before storing.
    BOK->setEnabled(directory_ != QStringLiteral("/"));
}

void TFormTree::LBDirClick(QListWidgetItem* item) {
    if (item != nullptr) SetDirectory(FolderEntryTarget(directory_, item->text()));
}

void TFormTree::FilterComboBox1Change(int index) {
    if (index >= 0) engine::Data().TreeFilterIndex = index;
}

void TFormTree::BOKClick() {
    if (directory_.isEmpty() || directory_ == QStringLiteral("/")) return;
    engine::ProgramIni().WriteString("PATHS", "Tree", ToEngineText(directory_ + '/'));
    done(components::mrOk);
}

void TFormTree::FillDrives() {
    const QSignalBlocker block(CBDrive);
    CBDrive->clear();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) roots << volume.rootPath();
    roots.removeDuplicates();
    roots.sort();
    CBDrive->addItems(roots);
}

void TFormTree::SelectDriveOf(const QString& dir) {
    // Selecting the new folder's drive must not fire the drive handler, which would move to that
    // drive's root; a root that is not listed leaves the selection as it was.
    const QSignalBlocker block(CBDrive);
    const int index = CBDrive->findText(QStorageInfo(dir).rootPath());
    if (index >= 0) CBDrive->setCurrentIndex(index);
}

void TFormTree::FillList() {
    FillFolderList(LBDir, directory_);
}

}  // namespace formatter
