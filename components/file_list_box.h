#pragma once
// TKvFileListBox: the file list of the formatter's file dialog. It lists the entries of a
// directory that match one or more ";"-separated masks, folders before files, each group
// sorted without regard to case, with a per-type icon in front of each name. Icons of plain
// files are shared per extension through ExtIconCache.

#include <QDateTime>
#include <QIcon>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <stdexcept>
#include <vector>

class QFileInfo;
class QLineEdit;

namespace components {

class BusyCursor;

// Entry attributes (as the directory search reports them) and file-type flags.
enum TFileAttr : unsigned {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
};
enum TFileTypeFlag : unsigned {
    ftReadOnly = faReadOnly,
    ftHidden = faHidden,
    ftSystem = faSysFile,
    ftVolumeID = faVolumeID,
    ftDirectory = faDirectory,
    ftArchive = faArchive,
    ftNormal = 0x80,
};

// Raised by ApplyPathText for a named file that does not exist.
class EFileListError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TKvFileInfo {
    QString EntryName;
    unsigned EntryAttr = 0;
    QDateTime EntryTime;
    qint64 EntrySize = 0;
    bool EntryIsFolder = false;
    QIcon EntryIcon;
};

// Icons of plain files by lower-cased extension (with its dot; empty for none), shared by
// every file list of the program. The first icon stored for an extension stays.
class ExtIconCache {
  public:
    static ExtIconCache& Shared();
    bool Find(const QString& ext, QIcon* icon) const;
    void Add(const QString& ext, const QIcon& icon);
    int Count() const { return static_cast<int>(icons_.size()); }
    void Clear() { icons_.clear(); }

  private:
    std::map<QString, QIcon> icons_;
};

// One mask part ("*.htm", "a?c.*", "*") against a file name, without regard to case. A mask
// with a three-letter extension also matches longer extensions that begin with it, so
// "*.htm" lists ".html" files too.
bool MatchesFileMask(const QString& name, const QString& mask);

// Attributes of a directory entry in the search's terms (faHidden for dot names, faArchive
// for plain files, faReadOnly when not writable, faDirectory).
unsigned EntryAttributes(const QFileInfo& info);

// Folders first; within a group, names compared without regard to case (locale order).
bool FileInfoLess(const TKvFileInfo& a, const TKvFileInfo& b);

class TKvFileListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ Directory WRITE SetDirectory)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(unsigned FileType READ FileType WRITE SetFileType)
    Q_PROPERTY(bool AllowOpen READ AllowOpen WRITE SetAllowOpen)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool ShowLongNames READ ShowLongNames WRITE SetShowLongNames)
    Q_PROPERTY(bool ShowGlyphs READ ShowGlyphs WRITE SetShowGlyphs)
    Q_PROPERTY(QString About READ About)

  public:
    explicit TKvFileListBox(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    // Lists another directory; false (nothing changes) when it does not exist.
    bool SetDirectory(const QString& dir);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    unsigned FileType() const { return fileType_; }
    void SetFileType(unsigned types);
    bool AllowOpen() const { return allowOpen_; }
    void SetAllowOpen(bool on) { allowOpen_ = on; }
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    bool ShowLongNames() const { return showLongNames_; }
    void SetShowLongNames(bool on);
    bool ShowGlyphs() const { return showGlyphs_; }
    void SetShowGlyphs(bool on);
    QString About() const;

    // The edit that shows the selected file's name (or the mask when none is selected).
    void SetFileEdit(QLineEdit* edit);

    QString SelectedFileName() const;
    QString SelectedFilePath() const;
    void SelectFileName(const QString& name);
    // Enters a directory, takes a wildcard name as mask, or selects the named file.
    // Throws EFileListError "The <path> file does not exist" for a missing file.
    void ApplyPathText(const QString& path);

    // Lists the directory again.
    void RebuildFileList();

    const TKvFileInfo* InfoAt(int row) const;
    int ItemHeight() const;
    // The width of a column when the list shows columns: the list's width shared by the
    // columns its entries fill, at most Columns().
    int ColumnWidth() const;
    // Files (full paths) never listed, whatever the mask: a program's own working files.
    void SetHiddenFiles(const QStringList& paths);

  Q_SIGNALS:
    // The listing or the selection changed.
    void OnChange();
    // A double click, before the list enters a folder or opens a file.
    void OnDblClick();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void SignalChange();
    void AddEntries(const QString& maskPart, unsigned attrMask, std::vector<TKvFileInfo>& out,
                    BusyCursor& busy);
    void OpenItem(int row);

    QString directory_;
    QString mask_ = QStringLiteral("*.*");
    unsigned fileType_ = ftNormal;
    bool allowOpen_ = false;
    int columns_ = 0;
    bool showLongNames_ = true;
    bool showGlyphs_ = true;
    std::vector<TKvFileInfo> infos_;
    QPointer<QLineEdit> fileEdit_;
    QStringList hiddenFiles_;
};

}  // namespace components
