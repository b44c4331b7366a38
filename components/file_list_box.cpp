/*
 * Lists the entries of one directory that match ";"-separated masks and file-type flags, and shows
 * them in a QListWidget drawn by a private item delegate. RebuildFileList collects TKvFileInfo
 * records through AddEntries, sorts them and removes hidden files, then keeps them in infos_ in
 * the same order as the list items, so a row number finds both the item and its record. Changes of
 * selection or listing pass through SignalChange, which updates the attached edit and emits
 * OnChange. Typed paths go through ApplyPathText, which may change directory or mask, select a
 * file, or throw EFileListError. Icons of plain files come from a program-wide cache keyed by
 * extension.
 */
#include "components/file_list_box.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "components/elided_label.h"
#include "components/widget_support.h"

namespace components {

// ----- icon cache ----------------------------------------------------------------------------

ExtIconCache& ExtIconCache::Shared() {
    // The cache is built on the first call only; later calls return the same object.
    static ExtIconCache* cache = [] {
        // Icons must go before the application object does.
        qAddPostRoutine([] { ExtIconCache::Shared().Clear(); });
        return new ExtIconCache;
    }();
    return *cache;
}

// icon may be null, so the call can serve only to test whether an extension is stored.
bool ExtIconCache::Find(const QString& ext, QIcon* icon) const {
    const auto it = icons_.find(ext);
    if (it == icons_.end()) return false;
    if (icon) *icon = it->second;
    return true;
}

void ExtIconCache::Add(const QString& ext, const QIcon& icon) {
    // emplace leaves an entry that is already there untouched.
    icons_.emplace(ext, icon);
}

// ----- matching, attributes, order -----------------------------------------------------------

namespace {

bool SameChar(QChar a, QChar b) {
    // Comparing unchanged first spares the lower-casing for equal characters.
    return a == b || a.toLower() == b.toLower();
}

// "*" and "?" wildcards without regard to case; backtracks to the last "*" only.
bool WildMatch(QStringView name, QStringView mask) {
    // starMask and starName hold the last "*" and the name position it currently covers. Example:
    // "abxbc" against "a*bc": the "b" after "*" matches, "x" fails, so "*" takes one more
    // character at a time until "bc" matches at the end.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || SameChar(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match the empty rest of the name.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesFileMask(const QString& name, const QString& mask) {
    // An empty mask or empty name never matches.
    if (mask.isEmpty() || name.isEmpty()) return false;
    // "*" and "*.*" match any name, including one without a dot.
    if (mask == u"*" || mask == u"*.*" || WildMatch(name, mask)) return true;
    const qsizetype maskDot = mask.lastIndexOf(u'.');
    const qsizetype nameDot = name.lastIndexOf(u'.');
    // A mask without a dot gets no extension rule.
    if (maskDot < 0) return false;
    // "name.*" also takes a name without any extension.
    if (nameDot < 0) return mask.mid(maskDot) == u".*" && WildMatch(name, mask.left(maskDot));
    const QStringView maskExt = QStringView(mask).mid(maskDot + 1);
    // Only a literal three-character extension (with "?" allowed) may stand for longer ones.
    if (maskExt.size() != 3 || maskExt.contains(u'*')) return false;
    // An extension of three or fewer characters already failed the full match above.
    if (name.size() - nameDot - 1 <= 3) return false;
    // The name is cut three characters after its dot: "page.html" is tried as "page.htm" against
    // "*.htm".
    return WildMatch(QStringView(name).left(nameDot + 4), mask);
}

// faDirectory and faArchive exclude each other; faSysFile and faVolumeID are never set here.
unsigned EntryAttributes(const QFileInfo& info) {
    unsigned attr = 0;
    if (info.fileName().startsWith(u'.')) attr |= faHidden;
    if (info.isDir()) {
        attr |= faDirectory;
    } else {
        attr |= faArchive;
    }
    if (!info.isWritable()) attr |= faReadOnly;
    return attr;
}

namespace {

// Built once and shared by every comparison of names.
const QCollator& NameCollator() {
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Returns negative, zero or positive. When the collator finds two names equal, the
// case-insensitive compare decides.
int CompareFileInfo(const TKvFileInfo& a, const TKvFileInfo& b) {
    if (a.EntryIsFolder != b.EntryIsFolder) return a.EntryIsFolder ? -1 : 1;
    const int byLocale = NameCollator().compare(a.EntryName, b.EntryName);
    if (byLocale != 0) return byLocale;
    return a.EntryName.compare(b.EntryName, Qt::CaseInsensitive);
}

}  // namespace

// A strict less-than over CompareFileInfo, as std::stable_sort needs.
bool FileInfoLess(const TKvFileInfo& a, const TKvFileInfo& b) {
    return CompareFileInfo(a, b) < 0;
}

// ----- drawing -------------------------------------------------------------------------------

namespace {

constexpr int kGlyphIndent = 24;   // text area starts this far right with glyphs on
constexpr int kIconFromText = 20;  // icon stands this far left of the text area
constexpr int kIconSize = 16;

// Draws each row from the list's current settings and the TKvFileInfo at the same row.
class FileItemDelegate : public QStyledItemDelegate {
  public:
    explicit FileItemDelegate(TKvFileListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        GuardEvent("TKvFileListBox paint item", [&] { PaintFileItem(painter, option, index); });
    }

    // Example without columns: a text of 80 px with glyphs on gives 80 + 4 + 24 = 108 px. In
    // columns mode every item takes ColumnWidth, so a row of columns fills the viewport.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int width = list_->viewport()->width();
        if (list_->Columns() > 0) {
            width = list_->ColumnWidth();
        } else {
            const QString text = index.data(Qt::DisplayRole).toString();
            width = option.fontMetrics.horizontalAdvance(text) + 4 +
                    (list_->ShowGlyphs() ? kGlyphIndent : 0);
        }
        return {width, list_->ItemHeight()};
    }

  private:
    void PaintFileItem(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
        QRect rect = option.rect;
        // The glyph indent is left unfilled; the icon is drawn into it below.
        if (list_->ShowGlyphs()) rect.setLeft(rect.left() + kGlyphIndent);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        const QFontMetrics metrics(option.font);
        // Centers the font in the row: a row of 18 px with a font 15 px high gives an offset of 1.
        const int offset = (rect.height() - metrics.height()) / 2;
        painter->setFont(option.font);
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(rect);
        // A name wider than its column is cut in the middle: its end and extension stay.
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(QPoint(rect.left() + 2, rect.top() + offset + metrics.ascent()),
                          ElideKeepingName(metrics, name, rect.width() - 4));
        // The current entry of a list with the focus is framed: the focus shows even when
        // nothing is selected.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text),
                                 1, Qt::DotLine));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
        // Clipping goes off so the icon can be drawn to the left of the text area.
        painter->setClipping(false);
        // Null for a row with no record; the row then has no icon.
        const TKvFileInfo* info = list_->InfoAt(index.row());
        if (list_->ShowGlyphs() && info && !info->EntryIcon.isNull()) {
            const QPixmap icon = info->EntryIcon.pixmap(kIconSize, kIconSize,
                                                        selected ? QIcon::Selected : QIcon::Normal);
            // The icon stands 20 px left of the text area, so 4 px into the 24-px indent.
            painter->drawPixmap(rect.left() - kIconFromText, rect.top() + offset - 1, icon);
        }
        painter->restore();
    }

    TKvFileListBox* list_;
};

QIcon IconFor(const QFileIconProvider& provider, const QFileInfo& info, bool folder) {
    // Folders are asked for each time and never stored in the cache.
    if (folder) return provider.icon(info);
    const QString suffix = info.suffix().toLower();
    // Files without a suffix share the key of an empty string.
    const QString ext = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    // These carry an icon of their own, so they are asked for one by one.
    static const QStringList own = {".exe", ".lnk", ".ico", ".scr"};
    QIcon icon;
    // Extensions in own skip the lookup and are always asked for; Add keeps only the first icon
    // stored for them.
    if (!own.contains(ext) && ExtIconCache::Shared().Find(ext, &icon)) return icon;
    icon = provider.icon(info);
    ExtIconCache::Shared().Add(ext, icon);
    return icon;
}

// A listing whose new item gets this index shows the hourglass.
constexpr size_t kBusyAtIndex = 100;

QString JoinPath(const QString& dir, const QString& name) {
    // An empty name gives an empty path, so SelectedFilePath is empty when nothing is selected.
    if (name.isEmpty()) return {};
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

}  // namespace

// Shows the hourglass from the moment it is switched on until the listing ends.
class BusyCursor {
  public:
    BusyCursor() = default;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // A second call does nothing, so the override cursor is set at most once per object.
    void On() {
        if (on_) return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        on_ = true;
    }
    // Restores only what On set, keeping set and restore in pairs; copying is deleted so no two
    // objects restore the same cursor.
    ~BusyCursor() {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }

  private:
    bool on_ = false;
};

// ----- the list box --------------------------------------------------------------------------

TKvFileListBox::TKvFileListBox(QWidget* parent) : QListWidget(parent) {
    // The delegate is a child of the list and goes with it.
    setItemDelegate(new FileItemDelegate(this));
    setSortingEnabled(false);  // sorting is ours: folders first
    setUniformItemSizes(true);
    // Every selection change from the user reaches the edit and OnChange.
    connect(this, &QListWidget::itemSelectionChanged, this, &TKvFileListBox::SignalChange);
    directory_ = QDir::currentPath();
    RebuildFileList();  // a new list shows the working directory, like a fresh dialog
}

QString TKvFileListBox::About() const {
    return QStringLiteral("File list with long names, per-type icons and folders first");
}

bool TKvFileListBox::SetDirectory(const QString& dir) {
    // A relative dir is resolved against the directory listed now.
    const QFileInfo info(QDir(directory_).absoluteFilePath(dir));
    if (!info.isDir()) return false;
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    // The same directory again reports success without listing it again.
    if (absolute == directory_) return true;
    directory_ = absolute;
    RebuildFileList();
    return true;
}

void TKvFileListBox::SetMask(const QString& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    RebuildFileList();
}

void TKvFileListBox::SetFileType(unsigned types) {
    if (types == fileType_) return;
    fileType_ = types;
    RebuildFileList();
}

void TKvFileListBox::SetColumns(int columns) {
    if (columns == columns_) return;
    // setWrapping with Adjust lays items out in columns that follow the width; 0 columns gives one
    // fixed column.
    columns_ = std::max(0, columns);
    const bool multi = columns_ > 0;
    setWrapping(multi);
    setResizeMode(multi ? QListView::Adjust : QListView::Fixed);
    setMinimumWidth(multi ? 3 : 0);
    doItemsLayout();
}

void TKvFileListBox::SetShowLongNames(bool on) {
    if (on == showLongNames_) return;
    showLongNames_ = on;
    RebuildFileList();  // names are always shown long
}

void TKvFileListBox::SetShowGlyphs(bool on) {
    if (on == showGlyphs_) return;
    showGlyphs_ = on;
    // Icons are loaded only while glyphs are on, so turning them on lists again; turning them off
    // only hides them.
    if (showGlyphs_) RebuildFileList();
    doItemsLayout();
    viewport()->update();
}

// Paths are cleaned so they compare with the cleaned joined paths in RebuildFileList; they take
// effect at the next listing.
void TKvFileListBox::SetHiddenFiles(const QStringList& paths) {
    hiddenFiles_.clear();
    for (const QString& path : paths)
        hiddenFiles_ << QDir::cleanPath(path);
}

// Example: a viewport 200 px high with rows of 16 px holds 12 rows; 30 entries fill 3 columns, so
// with Columns() 4 each column takes a third of the width.
int TKvFileListBox::ColumnWidth() const {
    // Only as many columns as the entries fill share the width: a few names have room.
    const int rows = std::max(1, viewport()->height() / std::max(1, ItemHeight()));
    const int filled = std::max(1, (count() + rows - 1) / rows);
    return std::max(1, viewport()->width() / std::clamp(filled, 1, std::max(1, columns_)));
}

int TKvFileListBox::ItemHeight() const {
    const int height = fontMetrics().height() - 1;
    // At least 18 px with glyphs, so the 16-px icon fits the row.
    return showGlyphs_ ? std::max(height, 18) : height;
}

const TKvFileInfo* TKvFileListBox::InfoAt(int row) const {
    if (row < 0 || row >= static_cast<int>(infos_.size())) return nullptr;
    return &infos_[static_cast<size_t>(row)];
}

// The edit is filled at once; fileEdit_ is a QPointer, so a deleted edit is skipped later.
void TKvFileListBox::SetFileEdit(QLineEdit* edit) {
    fileEdit_ = edit;
    SignalChange();
}

void TKvFileListBox::SignalChange() {
    if (fileEdit_) {
        const QString name = SelectedFileName();
        fileEdit_->setText(name.isEmpty() ? mask_ : name);
    }
    emit OnChange();
}

// Lists the directory unsorted and filtered by nothing but "." and "..", then applies one mask
// part and the attributes; out is shared across parts.
void TKvFileListBox::AddEntries(const QString& maskPart, unsigned attrMask,
                                std::vector<TKvFileInfo>& out, BusyCursor& busy) {
    constexpr unsigned kSearchedOnRequest = faHidden | faSysFile | faVolumeID | faDirectory;
    const QFileIconProvider provider;
    const QDir dir(directory_);
    const auto entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!MatchesFileMask(entry.fileName(), maskPart)) continue;
        const unsigned attr = EntryAttributes(entry);
        // The search returns special entries only on request, then the types decide.
        if ((attr & kSearchedOnRequest & ~attrMask) != 0) continue;
        // Without ftNormal an entry needs at least one requested attribute: with ftReadOnly alone
        // a writable file (faArchive only) is dropped.
        if (!(fileType_ & ftNormal) && (attr & attrMask) == 0) continue;
        TKvFileInfo info;
        info.EntryName = entry.fileName();
        info.EntryAttr = attr;
        info.EntryTime = entry.lastModified();
        info.EntrySize = entry.isDir() ? 0 : entry.size();
        info.EntryIsFolder = entry.isDir();
        if (showGlyphs_) info.EntryIcon = IconFor(provider, entry, info.EntryIsFolder);
        out.push_back(std::move(info));
        // The count runs over all parts, so the 101st entry found turns on the busy cursor.
        if (out.size() - 1 == kBusyAtIndex) busy.On();
    }
}

void TKvFileListBox::RebuildFileList() {
    // ftNormal is left out: only the attribute bits are compared with entries.
    const unsigned attrMask =
        fileType_ & (ftReadOnly | ftHidden | ftSystem | ftVolumeID | ftDirectory | ftArchive);
    {
        BusyCursor busy;  // from the entry with index 100 until the list is filled
        std::vector<TKvFileInfo> found;
        // Empty parts are skipped, so an empty mask lists nothing.
        for (const QString& part : mask_.split(u';')) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty()) AddEntries(trimmed, attrMask, found, busy);
        }
        std::stable_sort(found.begin(), found.end(), FileInfoLess);

        // Signals stay blocked while the list is cleared and filled; SignalChange reports once at
        // the end.
        const QSignalBlocker quiet(this);
        clear();
        // Hidden files are removed after sorting, which keeps the order of the rest.
        std::erase_if(found, [this](const TKvFileInfo& info) {
            return hiddenFiles_.contains(QDir::cleanPath(JoinPath(directory_, info.EntryName)));
        });
        infos_ = std::move(found);
        for (const TKvFileInfo& info : infos_)
            addItem(info.EntryName);  // plain text
    }
    // Runs after the busy block ends, so the cursor is already restored.
    if (columns_ > 0) doItemsLayout();  // the column width follows the number of entries
    SignalChange();
}

QString TKvFileListBox::SelectedFileName() const {
    // The current row counts only while its item is also selected.
    const int row = currentRow();
    if (row < 0 || count() == 0) return {};
    const QListWidgetItem* it = item(row);
    return it && it->isSelected() ? it->text() : QString();
}

QString TKvFileListBox::SelectedFilePath() const {
    return JoinPath(directory_, SelectedFileName());
}

void TKvFileListBox::SelectFileName(const QString& name) {
    if (name == SelectedFileName()) return;
    int row = -1;
    // The first exact, case-sensitive match wins; no match leaves row at -1, which clears the
    // current row.
    for (int i = 0; i < count() && row < 0; ++i) {
        if (item(i)->text() == name) row = i;
    }
    {
        const QSignalBlocker quiet(this);
        clearSelection();
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    SignalChange();
}

void TKvFileListBox::ApplyPathText(const QString& path) {
    // Text that names the file already selected changes nothing.
    if (path.isEmpty() || path == SelectedFilePath()) return;
    const QString full = QDir(directory_).absoluteFilePath(path);
    if (QFileInfo(full).isDir()) {
        SetDirectory(full);
        return;
    }
    const QString filePart = QFileInfo(full).fileName();
    const QString dirPart = QFileInfo(full).path();
    const auto missing = [&] {
        return EFileListError(QStringLiteral("The %1 file does not exist").arg(path).toStdString());
    };
    // A directory part that does not exist throws, with the path as typed in the message.
    if (!SetDirectory(dirPart)) throw missing();
    if (filePart.contains(u'*') || filePart.contains(u'?')) {
        SetMask(filePart);
        return;
    }
    if (filePart.isEmpty()) return;
    SelectFileName(filePart);
    // The selection is tried first, so a missing file still leaves the list in its directory.
    if (!QFileInfo::exists(full)) throw missing();
    if (SelectedFileName() != filePart) {
        // The file is there but the mask hides it: list it by its own name.
        SetMask(filePart);
        SelectFileName(filePart);
    }
}

void TKvFileListBox::OpenItem(int row) {
    const QListWidgetItem* it = item(row);
    if (!it) return;
    const QString path = JoinPath(directory_, it->text());
    if (QFileInfo(path).isDir()) {
        // Updates stay off while the folder is listed, so the old entries are not repainted in
        // between.
        setUpdatesEnabled(false);
        ApplyPathText(it->text());
        setUpdatesEnabled(true);
        return;
    }
    // Files are opened with the desktop's default program only when AllowOpen is on.
    if (!allowOpen_) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                        QStringLiteral("Could not open file."), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void TKvFileListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base class runs first so the current row is the clicked entry.
    QListWidget::mouseDoubleClickEvent(e);
    GuardEvent("TKvFileListBox double click", [this] {
        // A slot on OnDblClick may delete the list; the QPointer stops OpenItem then. GuardEvent
        // catches EFileListError from ApplyPathText.
        QPointer<TKvFileListBox> self(this);
        emit OnDblClick();
        if (self) OpenItem(currentRow());
    });
}

void TKvFileListBox::changeEvent(QEvent* e) {
    QListWidget::changeEvent(e);
    // A new font changes ItemHeight, so items are laid out again.
    if (e->type() == QEvent::FontChange) doItemsLayout();
}

void TKvFileListBox::resizeEvent(QResizeEvent* e) {
    QListWidget::resizeEvent(e);
    if (columns_ > 0) doItemsLayout();  // column width follows the list's width
}

}  // namespace components
