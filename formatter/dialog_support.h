#pragma once
// Pieces the formatter's windows share: the skinned button panel and its fly-over OK and
// Cancel buttons, the hourglass, folder names with their trailing "/", and plain titles.

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace components {
class TQelPanel;
class TrsFlyOverButton;
}  // namespace components

namespace formatter {

// A panel with the main skin tiled over it (an empty skin shows the panel colour).
components::TQelPanel* MakeSkinPanel(QWidget* parent, const QImage& skin);

// A fly-over button with a glyph strip of components::TGlyphKind, its caption on the right.
components::TrsFlyOverButton* MakeDialogButton(QWidget* parent, const char* name,
                                               const QString& caption, int glyphKind,
                                               int modalResult);

// The dialog's body: a skinned panel filling the dialog; answers the panel's layout.
QVBoxLayout* MakeDialogBody(QDialog* dialog, const QImage& skin, components::TQelPanel** panel);

// The centred OK (Default, Enter) and Cancel (Cancel, Esc) buttons at the foot of the body,
// with their modal results; answers the row, which ends in a stretch.
QHBoxLayout* AddOkCancelRow(QVBoxLayout* body, QWidget* panel, components::TrsFlyOverButton** ok,
                            components::TrsFlyOverButton** cancel, int okResult, int cancelResult);

// The folder name with its trailing "/".
QString WithSlash(QString dir);

// A window title that shows the text as written: the platform takes "[*]" in a title for its
// unsaved-changes sign, so a file or folder name holding it would lose it.
QString PlainTitle(const QString& text);

// A window place read from the settings, kept on the screen's free area: the size at most
// that area (a size of 0 or less: 8/10 of it), the window moved so that all of it shows.
// Values of any size (INT_MAX) are safe.
QRect KeepOnScreen(int left, int top, int width, int height, const QRect& available);

// The hourglass cursor for the lifetime of the object.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace formatter

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QObject;

namespace formatter {

class Messages;

// The absolute, clean path of a folder, without trailing "/" (except "/" itself).
QString CleanFolderPath(const QString& dir);

// The folder list of the tree and file dialogs: ".." (except at "/") and the visible
// sub-folders of dir.
void FillFolderList(QListWidget* list, const QString& dir);
// The folder that an entry of such a list opens: the parent for "..", else the sub-folder.
QString FolderEntryTarget(const QString& dir, const QString& entry);

// Wires the controls the tree and file dialogs share, each handler run through RunGuarded:
// choosing a drive opens its root, clicking a folder entry opens it, another filter is taken.
void ConnectFolderControls(QObject* owner, Messages& messages, QComboBox* drives,
                           QListWidget* folders, QComboBox* filter,
                           std::function<void(const QString& root)> openRoot,
                           std::function<void(QListWidgetItem* entry)> openEntry,
                           std::function<void(int index)> takeFilter);

}  // namespace formatter
