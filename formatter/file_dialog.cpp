/*
 * TFormFile is the program's own open and save file dialog: a folder column (drives, folder list,
 * filter), a file list, and a name field with buttons. Execute sets the mode, and the
 * non-spontaneous show runs FormShow, which picks the start folder and switches the widgets
 * between open and save. SetDirectory is the one place the current folder changes, and it updates
 * the folder list, path label, drive combo and file list together. OK never closes the dialog by
 * itself: BOKClick accepts only after a single HTML file has been checked or several files chosen,
 * or, when saving, after SaveEditorAs has validated the name, confirmed any overwrite and run the
 * writer given to SetSaveTarget.
 */
#include "formatter/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "components/elided_label.h"
#include "components/file_list_box.h"
#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "engine/settings_storage.h"
#include "engine/text_routines.h"
#include "formatter/batch_driver.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"
#include "formatter/tree_dialog.h"
#include "platform/ini_file.h"

namespace formatter {

namespace {

constexpr int kPanelColorMarked = 0xD2D2FF;  // 0x00BBGGRR

// Unpacks the 0x00BBGGRR layout: red is the low byte and blue the third.
QColor PlatformColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

// "/" and home come first, then the sorted roots of mounted volumes that are ready;
// removeDuplicates keeps the first copy, so "/" stays at index 0.
QStringList DriveRoots() {
    QStringList roots{QStringLiteral("/"), CleanFolderPath(QDir::homePath())};
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) volumes << CleanFolderPath(volume.rootPath());
    volumes.sort();
    roots << volumes;
    roots.removeDuplicates();
    return roots;
}

QStringList FileFilterLabels() {
    return TreeFilterLabels();
}

// Index i here matches label i of the filter combo; FilterComboBox1Change ignores indexes outside
// the list.
QStringList FileFilterMasks() {
    return {QStringLiteral("*.htm"), QStringLiteral("*.htm;*.asp;*.sht;*.dht;*.cfm"),
            QStringLiteral("*.asp"), QStringLiteral("*.sht"),
            QStringLiteral("*.dht"), QStringLiteral("*.cfm"),
            QStringLiteral("*.xml;")};
}

TFormFile::TFormFile(Messages& messages, const QImage& skin, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("FormFile"));
    setWindowTitle(QStringLiteral("File Selection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    outer->addLayout(middle, 1);

    components::TQelPanel* panel1 = MakeSkinPanel(this, skin);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(185);
    auto* left = new QVBoxLayout(panel1);
    Label1 = new QLabel(QStringLiteral("Select File(s):"), panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    Label1->setFont(bold);
    left->addWidget(Label1);
    CBDrive = new QComboBox(panel1);
    CBDrive->setObjectName(QStringLiteral("CBDrive"));
    CBDrive->addItems(DriveRoots());
    left->addWidget(CBDrive);
    // The folder the list shows (a directory list shows its path above the sub-folders).
    // A long path is cut in the middle, the folder's own name kept.
    LabelDir = new components::ElidedLabel(panel1);
    LabelDir->setObjectName(QStringLiteral("LabelDir"));
    left->addWidget(LabelDir);
    LBDir = new QListWidget(panel1);
    LBDir->setObjectName(QStringLiteral("LBDir"));
    left->addWidget(LBDir, 1);
    FilterComboBox1 = new QComboBox(panel1);
    FilterComboBox1->setObjectName(QStringLiteral("FilterComboBox1"));
    FilterComboBox1->addItems(FileFilterLabels());
    left->addWidget(FilterComboBox1);
    middle->addWidget(panel1);

    LBFile = new components::TKvFileListBox(this);
    LBFile->setObjectName(QStringLiteral("LBFile"));
    LBFile->SetFileType(components::ftArchive | components::ftNormal);
    LBFile->SetColumns(3);
    LBFile->SetMask(FileFilterMasks().front());
    // Starts with the first mask, which matches the combo's first entry, current after addItems.
    LBFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    middle->addWidget(LBFile, 1);

    components::TQelPanel* panel2 = MakeSkinPanel(this, skin);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(panel2);
    bottom->setContentsMargins(8, 4, 8, 4);
    Label2 = new QLabel(QStringLiteral("Filename:"), panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    bottom->addWidget(Label2);
    // The "*.htm" text is only a default: FormShow replaces it in save mode, and the field is
    // hidden when opening files.
    EFName = new QLineEdit(QStringLiteral("*.htm"), panel2);
    EFName->setObjectName(QStringLiteral("EFName"));
    EFName->setMaxLength(255);
    QFont boldEdit = EFName->font();
    boldEdit.setBold(true);
    EFName->setFont(boldEdit);
    QPalette palette = EFName->palette();
    palette.setColor(QPalette::Base, PlatformColour(kPanelColorMarked));
    EFName->setPalette(palette);
    bottom->addWidget(EFName, 1);
    // mrNone means that clicking OK does not close the dialog; BOKClick decides with accept().
    // Cancel keeps mrCancel and closes directly.
    BOK = MakeDialogButton(panel2, "BOK", QStringLiteral(" &OK"), components::gkOk,
                           components::mrNone);
    BOK->SetDefault(true);
    BCancel = MakeDialogButton(panel2, "BCancel", QStringLiteral("&Cancel"), components::gkCancel,
                               components::mrCancel);
    BCancel->SetCancel(true);
    bottom->addWidget(BOK);
    bottom->addWidget(BCancel);
    outer->addWidget(panel2);

    resize(640, 400);
    components::DialogKeyRouter::Install(this);

    auto guarded = [this](auto work) { RunGuarded(messages_, work); };
    ConnectFolderControls(
        this, messages_, CBDrive, LBDir, FilterComboBox1,
        [this](const QString& root) { SetDirectory(root); },
        [this](QListWidgetItem* item) { LBDirClick(item); },
        [this](int index) { FilterComboBox1Change(index); });
    // Every change in the file list passes through SomethingChange, which keeps OK or the name
    // field in step with it.
    connect(LBFile, &components::TKvFileListBox::OnChange, this,
            [this, guarded] { guarded([this] { SomethingChange(); }); });
    connect(LBFile, &components::TKvFileListBox::OnDblClick, this,
            [this, guarded] { guarded([this] { LBFileDblClick(); }); });
    connect(EFName, &QLineEdit::textChanged, this,
            [this, guarded] { guarded([this] { EFNameChange(); }); });
    connect(BOK, &QAbstractButton::clicked, this,
            [this, guarded] { guarded([this] { BOKClick(); }); });
}

// Clearing savedPath_ makes sure a cancelled save cannot report the path of an earlier one.
int TFormFile::Execute(bool saveMode) {
    saveMode_ = saveMode;
    savedPath_.clear();
    return exec();
}

void TFormFile::SetSaveTarget(const QString& currentFile, PageWriter write) {
    currentFile_ = currentFile;
    write_ = std::move(write);
}

void TFormFile::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events from the window system, such as restoring after minimising, do not
    // rerun FormShow, so the user's folder and selection survive.
    if (!e->spontaneous()) RunGuarded(messages_, [this] { FormShow(); });
}

// With no ProgramDir nothing is hidden; otherwise these three working files never appear in the
// list.
QStringList ProgramWorkingFiles() {
    const QString folder = FromEngineText(engine::Data().ProgramDir);
    if (folder.isEmpty()) return {};
    // The editor's snapshot and the two files a run writes its parsed lines to.
    return {WithSlash(folder) + QString::fromLatin1(kSnapshotName),
            WithSlash(folder) + QStringLiteral("0tmp_htm.htm"),
            WithSlash(folder) + QStringLiteral("0tmp_nftags.htm")};
}

void TFormFile::FormShow() {
    LBFile->SetHiddenFiles(ProgramWorkingFiles());
    if (saveMode_) {
        // Save As starts where the page is (a new page: in the folder it was given).
        const QFileInfo target(currentFile_);
        // A folder given as the target is the start itself; for a file, its parent is used.
        const QString folder = target.isDir() ? currentFile_ : target.absolutePath();
        // SetDirectory answers false for a missing folder, so a target that is gone falls back to
        // home.
        if (currentFile_.isEmpty() || !SetDirectory(folder)) SetDirectory(QDir::homePath());
    } else {
        const std::string& programDir = engine::Data().ProgramDir;
        // Opening starts in PATHS/Multi, which defaults to ProgramDir; if the stored folder no
        // longer exists, ProgramDir is used.
        const std::string stored = engine::ProgramIni().ReadString("PATHS", "Multi", programDir);
        if (!SetDirectory(FromEngineText(stored))) SetDirectory(FromEngineText(programDir));
    }
    {
        // Signals are blocked while the selection is cleared; the explicit SomethingChange or
        // EFNameChange below brings everything up to date.
        const QSignalBlocker quiet(LBFile);
        LBFile->clearSelection();
        LBFile->setCurrentRow(-1);
    }
    Label2->setVisible(saveMode_);
    EFName->setVisible(saveMode_);
    BOK->setEnabled(true);
    if (saveMode_) {
        // Each show starts unlinked, so the field shows the page's own name rather than a list
        // entry.
        LinkFileEdit(false);
        Label1->setText(QStringLiteral("Save file as:"));
        BOK->SetCaption(QStringLiteral("&SAVE"));
        LBFile->setSelectionMode(QAbstractItemView::SingleSelection);
        EFName->setReadOnly(false);
        const QFileInfo current(currentFile_);
        EFName->setText(current.isDir() ? QString() : current.fileName());
        EFNameChange();
    } else {
        LinkFileEdit(false);
        setWindowTitle(QStringLiteral("File Selection"));
        Label1->setText(QStringLiteral("Select File(s):"));
        BOK->SetCaption(QStringLiteral(" &OK"));
        LBFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
        SomethingChange();
    }
}

// An empty path or a non-folder changes nothing and answers false, which callers use to try a
// fallback.
bool TFormFile::SetDirectory(const QString& dir) {
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
    directory_ = CleanFolderPath(dir);
    FillFolderList(LBDir, directory_);
    LabelDir->SetFullText(directory_);
    LabelDir->setToolTip(directory_);
    {
        const QSignalBlocker quiet(CBDrive);
        // Picks the longest root that contains the folder: for "/home/u/docs" with roots "/" and
        // "/home/u", "/home/u" wins (length 7 beats 1); WithSlash keeps "/home/u2" from matching
        // "/home/u".
        int best = -1, bestLength = -1;
        for (int i = 0; i < CBDrive->count(); ++i) {
            const QString root = CBDrive->itemText(i);
            const bool holds = root == QStringLiteral("/") || directory_ == root ||
                               directory_.startsWith(WithSlash(root));
            if (holds && root.size() > bestLength) {
                best = i;
                bestLength = static_cast<int>(root.size());
            }
        }
        if (best >= 0) CBDrive->setCurrentIndex(best);
    }
    LBFile->SetDirectory(directory_);
    SomethingChange();
    return true;
}

void TFormFile::LinkFileEdit(bool linked) {
    // Does nothing when the link is already in that state, so repeated calls do not reset the
    // list's hold on EFName.
    if (linked == linked_) return;
    linked_ = linked;
    LBFile->SetFileEdit(linked ? EFName : nullptr);
}

void TFormFile::SomethingChange() {
    if (saveMode_) {
        // With no file named in the list, the page's name is restored only if the field was
        // linked, so text the user typed otherwise stays.
        if (LBFile->currentRow() < 0 || LBFile->SelectedFileName().isEmpty()) {
            // The list no longer names a file: the page's own name comes back.
            if (linked_) {
                LinkFileEdit(false);
                EFName->setText(QFileInfo(currentFile_).fileName());
            }
        } else {
            LinkFileEdit(true);
        }
        EFNameChange();
        return;
    }
    // When opening, OK is enabled only while at least one file is selected.
    BOK->setEnabled(!LBFile->selectedItems().isEmpty());
}

void TFormFile::EFNameChange() {
    if (!saveMode_) return;
    QString caption = QStringLiteral("Save file as: \"") + directory_ + QLatin1Char('/') +
                      EFName->text() + QLatin1Char('"');
    // At the root, "/" + "/" + name gives "//name"; this folds it to "/name".
    caption.replace(QStringLiteral("//"), QStringLiteral("/"));
    setWindowTitle(PlainTitle(caption));
}

void TFormFile::LBDirClick(QListWidgetItem* item) {
    if (item != nullptr) SetDirectory(FolderEntryTarget(directory_, item->text()));
}

void TFormFile::LBFileDblClick() {
    if (!saveMode_) BOKClick();
}

void TFormFile::FilterComboBox1Change(int index) {
    const QStringList masks = FileFilterMasks();
    // An index outside the masks, such as −1 while the combo is empty, leaves the mask unchanged.
    if (index < 0 || index >= masks.size()) return;
    LBFile->SetMask(masks[index]);
    SomethingChange();
}

// Paths come back in list order, not in the order the files were clicked.
QStringList TFormFile::SelectedPaths() const {
    QStringList paths;
    for (int row = 0; row < LBFile->count(); ++row)
        if (LBFile->item(row)->isSelected())
            paths << WithSlash(directory_) + LBFile->item(row)->text();
    return paths;
}

void TFormFile::BOKClick() {
    if (saveMode_) {
        const QString path = SaveEditorAs(directory_, EFName->text());
        // An empty path means the name was rejected, the overwrite refused or the write failed,
        // and the dialog stays open.
        if (path.isEmpty()) return;
        // Rebuilds the list so the new file shows when the reused dialog opens again.
        LBFile->RebuildFileList();
        engine::ProgramIni().WriteString("PATHS", "Save", ToEngineText(WithSlash(directory_)));
        accept();
        return;
    }
    const QStringList selected = SelectedPaths();
    // Several files are accepted unchecked, and the caller tests each one.
    if (selected.size() > 1) {
        accept();  // the caller tests each file
        return;
    }
    const QString path = selected.isEmpty() ? QString() : selected.front();
    // A single file must pass IsAcceptedHtmlFile; an empty selection also ends in the error below
    // with an empty path.
    if (!path.isEmpty() && engine::IsAcceptedHtmlFile(ToEngineText(path))) {
        accept();
        return;
    }
    QApplication::beep();
    messages_.Error(QStringLiteral("Invalid file: \"\r\n") + path +
                    QStringLiteral("\r\n\"No <HTML> Tag inside!"));
}

QString TFormFile::SaveEditorAs(const QString& directory, const QString& name) {
    QString dir = directory;
    // Trailing slashes are removed but "/" is kept: "/a/b//" becomes "/a/b".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const QString trimmed = FromEngineText(engine::TrimSpaces(ToEngineText(name)));
    // Example: dir "/" and name "x.htm" give "/x.htm"; dir "/a" gives "/a/x.htm".
    const QString path = (dir == QStringLiteral("/") ? dir : dir + QLatin1Char('/')) + trimmed;
    const auto invalid = [&] {
        messages_.Error(QStringLiteral("Invalid Filename: ") + path);
        QApplication::beep();
        return QString();
    };
    // A name is a name of this folder: no wildcards, no folder parts, never a folder itself.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('*')) ||
        trimmed.contains(QLatin1Char('?')) || trimmed.contains(QLatin1Char('/')) ||
        QFileInfo(path).isDir())
        return invalid();
    if (QFileInfo::exists(path)) {
        const QString question =
            QStringLiteral("File exists:\r\n") + path + QStringLiteral("\r\n\r\nOverwrite? \r\n");
        // The default answer is No, and refusing answers empty without an error message.
        if (messages_.ConfirmYesNo(question, kAnswerNo) != kAnswerYes) return {};
    }
    // A missing writer or a failed write is reported as an invalid name; savedPath_ is set only
    // after a successful write.
    if (!write_ || !write_(path)) return invalid();
    savedPath_ = path;
    return path;
}

}  // namespace formatter
