/*
 * Builds the pieces the formatter dialogs share. MakeDialogBody wraps a dialog in one skinned
 * panel and answers that panel's layout, and AddOkCancelRow appends the centred OK and Cancel
 * fly-over buttons to it. KeepOnScreen fits a stored window rectangle into the free screen area.
 * The folder helpers give the tree and file dialogs the same navigation: CleanFolderPath
 * normalises, FillFolderList lists, FolderEntryTarget resolves a click, and ConnectFolderControls
 * wires each control's handler through RunGuarded.
 */
#include "formatter/dialog_support.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"
#include "platform/directory.h"

namespace formatter {

using components::TQelPanel;
using components::TrsFlyOverButton;

TQelPanel* MakeSkinPanel(QWidget* parent, const QImage& skin) {
    auto* panel = new TQelPanel(parent);
    panel->SetPicture(skin);
    panel->SetPictureStyle(components::tpsTile);
    panel->SetPanelBevelOuter(components::bvRaised);
    panel->SetPanelBevelWidth(1);
    return panel;
}

TrsFlyOverButton* MakeDialogButton(QWidget* parent, const char* name, const QString& caption,
                                   int glyphKind, int modalResult) {
    auto* button = new TrsFlyOverButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->SetGlyphActive(
        components::MakeGlyphStrip(static_cast<components::TGlyphKind>(glyphKind)));
    button->SetNumGlyphs(2);
    button->SetLayout(components::blGlyphLeft);
    button->SetTransparent(true);
    button->SetModalResult(modalResult);
    button->setFixedSize(96, 30);
    return button;
}

// The outer layout has no margins, so the panel fills the dialog; callers add their widgets to the
// returned layout with the panel as parent.
QVBoxLayout* MakeDialogBody(QDialog* dialog, const QImage& skin, TQelPanel** panel) {
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    *panel = MakeSkinPanel(dialog, skin);
    outer->addWidget(*panel);
    return new QVBoxLayout(*panel);
}

QHBoxLayout* AddOkCancelRow(QVBoxLayout* body, QWidget* panel, TrsFlyOverButton** ok,
                            TrsFlyOverButton** cancel, int okResult, int cancelResult) {
    *ok = MakeDialogButton(panel, "BOK", QStringLiteral(" &OK"), components::gkOk, okResult);
    (*ok)->SetDefault(true);
    *cancel = MakeDialogButton(panel, "BCancel", QStringLiteral("&Cancel"), components::gkCancel,
                               cancelResult);
    (*cancel)->SetCancel(true);
    // Stretches on both sides keep the two buttons centred whatever the dialog's width.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    row->addStretch();
    body->addLayout(row);
    return row;
}

// Example: for a free area of 0,0,1920×1080, a width of 0 and a left of 1800, w is 1536 and left
// is clamped to [0, 384], which gives 384.
QRect KeepOnScreen(int left, int top, int width, int height, const QRect& available) {
    const auto fit = [](int wanted, int room) {
        return wanted > 0 ? std::min(wanted, room) : std::max(1, room * 8 / 10);
    };
    // Works in long long so that from + room − size cannot overflow int before it is clamped; the
    // result fits in int because it lies between from and from + room.
    const auto place = [](long long wanted, int size, int from, int room) {
        return static_cast<int>(std::clamp(wanted, static_cast<long long>(from),
                                           static_cast<long long>(from) + room - size));
    };
    const int w = fit(width, available.width());
    const int h = fit(height, available.height());
    return {place(left, w, available.left(), available.width()),
            place(top, h, available.top(), available.height()), w, h};
}

QString WithSlash(QString dir) {
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

QString PlainTitle(const QString& text) {
    QString title = text;
    // Qt shows "[*][*]" in a title as a literal "[*]", so a name that holds the marker keeps it
    // visibly.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

// Qt keeps override cursors on a stack: each object pushes one on construction and pops one on
// destruction, so nested waits restore correctly.
WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

QString CleanFolderPath(const QString& dir) {
    // Example: "/home/u/../x/" becomes "/home/x"; an empty result falls back to "/".
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

void FillFolderList(QListWidget* list, const QString& dir) {
    list->clear();
    // At the root there is no parent to go up to, so no ".." entry is offered.
    if (dir != QStringLiteral("/")) list->addItem(QStringLiteral(".."));
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(ToEngineText(dir), entries);
    // Names beginning with "." are skipped, which drops hidden folders as well as the listing's
    // own "." and "..", so the only ".." shown is the one added above.
    for (const platform::DirEntry& entry : entries)
        if (entry.isDirectory && !entry.name.empty() && entry.name.front() != '.')
            list->addItem(FromEngineText(entry.name));
}

QString FolderEntryTarget(const QString& dir, const QString& entry) {
    if (entry == QStringLiteral("..")) {
        QDir up(dir);
        // cdUp fails at the root, and then the folder stays where it is.
        return up.cdUp() ? up.absolutePath() : dir;
    }
    // WithSlash avoids a doubled slash at the root: "/" and "usr" give "/usr".
    return WithSlash(dir) + entry;
}

void ConnectFolderControls(QObject* owner, Messages& messages, QComboBox* drives,
                           QListWidget* folders, QComboBox* filter,
                           std::function<void(const QString& root)> openRoot,
                           std::function<void(QListWidgetItem* entry)> openEntry,
                           std::function<void(int index)> takeFilter) {
    // The handlers are moved into the lambdas, and messages is captured by reference, so it must
    // outlive owner, whose destruction ends the connections.
    QObject::connect(drives, &QComboBox::activated, owner,
                     [&messages, drives, openRoot = std::move(openRoot)](int index) {
                         RunGuarded(messages, [&] { openRoot(drives->itemText(index)); });
                     });
    QObject::connect(folders, &QListWidget::itemClicked, owner,
                     [&messages, openEntry = std::move(openEntry)](QListWidgetItem* item) {
                         RunGuarded(messages, [&] { openEntry(item); });
                     });
    QObject::connect(filter, &QComboBox::currentIndexChanged, owner,
                     [&messages, takeFilter = std::move(takeFilter)](int index) {
                         RunGuarded(messages, [&] { takeFilter(index); });
                     });
}

}  // namespace formatter
