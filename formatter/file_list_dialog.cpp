/*
 * Lists the files found below one folder in a multi-select list and hands the kept ones to the
 * engine's JobFiles. showEvent queues the search for the event loop. The search fills JobFiles and
 * shows it with every row selected. OK rebuilds JobFiles from the selected rows and sends one
 * protocol text; Cancel or any other rejection empties JobFiles. searched_ keeps the list through
 * hides that the window system causes, and a hide the program causes clears it so the next showing
 * searches again.
 */
#include "formatter/file_list_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "engine/text_routines.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

// The list's repainting paused for the lifetime of the object.
class FrozenList {
  public:
    // Repainting stays off while many rows are added or selected and comes back on in the
    // destructor, so the list repaints once instead of once per row.
    explicit FrozenList(QListWidget* list) : list_(list) { list_->setUpdatesEnabled(false); }
    ~FrozenList() { list_->setUpdatesEnabled(true); }
    FrozenList(const FrozenList&) = delete;
    FrozenList& operator=(const FrozenList&) = delete;

  private:
    QListWidget* list_;
};

}  // namespace

TForm2::TForm2(Messages& messages, const QImage& skin, QString directory,
               std::function<void(const QString&)> addProtocol, QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      directory_(std::move(directory)),
      addProtocol_(std::move(addProtocol)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("File List"));
    // Trailing slashes are removed but a lone root stays: "/home/a//" becomes "/home/a" and "/"
    // stays "/". The window title later appends "/..." to this.
    while (directory_.size() > 1 && directory_.endsWith('/'))
        directory_.chop(1);
    components::TQelPanel* panel = nullptr;
    QVBoxLayout* layout = MakeDialogBody(this, skin, &panel);
    ListBox1 = new QListWidget(panel);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(ListBox1, 1);

    QHBoxLayout* buttons =
        AddOkCancelRow(layout, panel, &BOK, &BCancel, components::mrNone, components::mrNone);
    BSelect = MakeDialogButton(panel, "BSelect", QStringLiteral("&Select All"), components::gkAdd,
                               components::mrNone);
    BDeselect = MakeDialogButton(panel, "BDeselect", QStringLiteral("&Deselect All"),
                                 components::gkRemove, components::mrNone);
    // Each insert goes before the row's current last item, and the first insert raises the count.
    // So the order ends as Select, Deselect, then that last item.
    buttons->insertWidget(buttons->count() - 1, BSelect);
    buttons->insertWidget(buttons->count() - 1, BDeselect);
    resize(560, 440);
    components::DialogKeyRouter::Install(this);

    // Each click calls its handler through a member pointer, run inside RunGuarded with this
    // dialog's Messages.
    auto wire = [this](components::TrsFlyOverButton* button, void (TForm2::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            RunGuarded(messages_, [this, handler] { (this->*handler)(); });
        });
    };
    wire(BOK, &TForm2::BOKClick);
    wire(BCancel, &TForm2::BCancelClick);
    wire(BSelect, &TForm2::BSelectClick);
    wire(BDeselect, &TForm2::BDeselectClick);
}

void TForm2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // searchQueued_ stops a second show from queuing another search before the queued call has
    // run.
    if (searched_ || searchQueued_) return;
    // After the dialog has appeared, so the user sees that a search runs.
    searchQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        searchQueued_ = false;
        if (!searched_) RunGuarded(messages_, [this] { Search(); });
    });
}

void TForm2::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Only a hide the program causes, such as accept, reject or hide, resets searched_. A
    // spontaneous hide from the window system keeps the list and the user's selection.
    if (!e->spontaneous()) searched_ = false;
}

void TForm2::Search() {
    searched_ = true;
    setWindowTitle(QStringLiteral("Searching for files, please wait ..."));
    ListBox1->clear();
    engine::Lines& files = engine::Data().JobFiles;
    // JobFiles is emptied first, and the list is then filled from JobFiles as the collection call
    // leaves it; an empty result shows an empty list and a count of 0.
    files.clear();
    {
        WaitCursor wait;
        engine::CollectFilesRecursive(ToEngineText(directory_));
        FrozenList frozen(ListBox1);
        for (const std::string& file : files)
            ListBox1->addItem(FromEngineText(file));
        ListBox1->selectAll();
    }
    setWindowTitle(PlainTitle(QString::number(files.size()) +
                              QStringLiteral(" valid HTML files found in: ") + directory_ +
                              QStringLiteral("/...")));
}

void TForm2::BOKClick() {
    engine::Lines& files = engine::Data().JobFiles;
    QString lines;
    {
        FrozenList frozen(ListBox1);
        WaitCursor wait;
        // JobFiles is rebuilt in list order from the selected rows only. With none selected it
        // stays empty, and OK still accepts.
        files.clear();
        for (int row = 0; row < ListBox1->count(); ++row) {
            const QListWidgetItem* item = ListBox1->item(row);
            if (!item->isSelected()) continue;
            const std::string path = ToEngineText(item->text());
            files.push_back(path);
            // Each kept file adds one line such as "-->  /a/b.html\t2K" for a 2500-byte file; the
            // size is divided by 1000 and the remainder dropped.
            lines += QStringLiteral("-->  ") + item->text() + '\t' +
                     QString::number(engine::QueryFileSize(path) / 1000) + QStringLiteral("K\n");
        }
    }
    if (!lines.isEmpty() && addProtocol_) {
        // The last newline is removed. No call is made when nothing was kept or when no callback
        // was given.
        lines.chop(1);
        addProtocol_(lines);
    }
    accept();
}

void TForm2::BCancelClick() {
    reject();
}

void TForm2::reject() {
    // JobFiles is emptied before the dialog closes, so Cancel, Escape and the window's close
    // button all leave no job behind.
    engine::Data().JobFiles.clear();
    QDialog::reject();
}

void TForm2::BSelectClick() {
    SelectAll(true);
}

void TForm2::BDeselectClick() {
    SelectAll(false);
}

void TForm2::SelectAll(bool selected) {
    FrozenList frozen(ListBox1);
    if (selected)
        ListBox1->selectAll();
    else
        ListBox1->clearSelection();
}

}  // namespace formatter
