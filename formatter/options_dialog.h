#pragma once
// TFormOptions: the options and style editor ("Format & Compress Options"). The user edits the
// current style (general and documentation options, tag rules), a few program-wide settings
// and the trim list, while the preview box shows a sample page formatted or compressed with
// exactly the settings being edited. Edits go straight into the engine's settings and tag
// table; OK writes the style and the trim list, Cancel (and Esc, and the close box) reloads
// the style from its files so that discarded edits never reach a later run.
//
// The General, Documentation and Trim pages and the preview are in options_dialog.cpp, the tag
// configuration page in tag_config_page.cpp.

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/engine_data.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;

namespace components {
class TKvFileListBox;
class TQelPanel;
class TrsFlyOverButton;
}  // namespace components

namespace formatter {

class Messages;

// Panel colours (0x00BBGGRR) of settings that take effect and of those that currently do not.
inline constexpr int kPanelColorNormal = 0xE6FBFF;
inline constexpr int kPanelColorMarked = 0xD2D2FF;

// What the dialog needs of the main window.
struct OptionsEnvironment {
    Messages* messages = nullptr;
    QImage mainSkin;
    QImage optionSkin;
    QString programDir;  // with trailing "/"
    QString previewDir;  // with trailing "/"
    QRect mainGeometry;  // the dialog is placed over it
};

// The text of a cell of the tag grid for the rule of a slot: column 2 the line breaks before
// and after ("12"), column 3 the comment symbols at the start and end, column 4 the indent
// steps of the tag and of its content; every other column " ".
QString TagGridCellText(const engine::TagRecord& rule, int column, bool start, bool end);

// The symbols a generated comment can be drawn with.
QStringList CommentSymbols();

// A spin box whose number only its buttons change.
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int minimum, int maximum, int step = 1);

// Controls are being filled from the data for the lifetime of the object: the store handlers
// return at once, so filling a control never writes back.
class LoadingScope {
  public:
    explicit LoadingScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~LoadingScope() { flag_ = before_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

  private:
    bool& flag_;
    bool before_;
};

class TFormOptions : public QDialog {
    Q_OBJECT
  public:
    TFormOptions(OptionsEnvironment environment, QWidget* parent = nullptr);
    ~TFormOptions() override;

    // --- Showing, preview --------------------------------------------------------------------
    void FormShow();
    void InitPreviewCombo();
    void ComboPreviewChange(int index);
    void BReloadClick();
    // kind 1 formatted, 2 compressed: the sample through the engine into the preview box; no
    // file is written, the status line, the progress bars and the output lines stay as they
    // are.
    void ManipulatePreviewFile(int kind);
    QString PreviewFile() const { return previewFile_; }

    // --- Style --------------------------------------------------------------------------------
    void SetStyle(const QString& name);
    void ComboStyleChange(int index);
    void InitPage0();
    bool StyleModified() const { return styleModified_; }

    // --- General and documentation pages ------------------------------------------------------
    void OnGeneralChange();
    void StoreGeneralProps();
    void SetPanelColors();
    void EditBackExit();
    void EditDescrChange();
    void OnDokuChange();
    void StoreDokuProps();

    // --- Trim page ----------------------------------------------------------------------------
    void FillTrimList();
    void CollectTrimList();

    // --- Pages and buttons --------------------------------------------------------------------
    void TabSet1Click(int index);
    void Notebook1PageChanged();
    // Writes the style's two files and the trim list; a failed write is reported and the
    // dialog stays open. False then.
    bool BOKClick();
    void BCancelClick();
    void BSaveNewStyleClick();

    // --- Tag configuration page (tag_config_page.cpp) -----------------------------------------
    void FillTagGrid();
    void SetCharInLineRow(int row);
    void ShowSelectedTagProps(int row);
    void StoreTagProps(int row);
    void SetUpDownMinMax(engine::TagRecord& rule);
    void SetPanelStatus();
    int FindSymbol(const QString& text) const;
    // The grid's selected rule (1..TagCount), 0 when there is none.
    int GridRow() const;
    void SelectGridRow(int row);
    void TagGridClick();
    void TagTypeClick();
    void UpDownTagsClick();
    void BAddTagClick();
    void BDelTagClick();
    int ShownTagRow() const { return shownTagRow_; }

    // The colour a panel shows (marked panels hold settings that currently have no effect).
    static QColor PanelColour(const QWidget* panel);
    static void SetPanelColour(QWidget* panel, int platformColour);

    // --- Controls ----------------------------------------------------------------------------
    components::TQelPanel* PanelTop;
    QComboBox* ComboPreview;
    QComboBox* ComboStyle;
    QLineEdit* EditDescr;
    QPlainTextEdit* MemoPreview;
    QStackedWidget* Notebook1;
    QTabBar* TabSet1;
    components::TQelPanel* PanelButton;
    components::TrsFlyOverButton* BOK;
    components::TrsFlyOverButton* BCancel;
    components::TrsFlyOverButton* BSaveNewStyle;
    components::TrsFlyOverButton* BReload;
    components::TrsFlyOverButton* BpreviewF;
    components::TrsFlyOverButton* BPreviewC;
    components::TKvFileListBox* FileListBox1;

    components::TQelPanel* PanelGeneral;
    QCheckBox* CBValidate;
    QLineEdit* EditBack;
    QSpinBox* UpDown2;  // LineSize
    QSpinBox* UpDown1;  // Spacing
    QFrame* PanelDisComm;
    QFrame* PanelDisIndent;
    QCheckBox* CBDisableComm;
    QCheckBox* CBPurgeComm;
    QCheckBox* CBBreakExcluder;
    QRadioButton* RBUpper;
    QRadioButton* RBLower;
    QRadioButton* RBLeave;
    QCheckBox* CBSyntax;
    QCheckBox* CBWallPaper;
    QCheckBox* CBAllowTabs;

    components::TQelPanel* PanelDoku;
    QCheckBox* CBUser;
    QLineEdit* EditUserInfo;
    QCheckBox* CBDate;
    QCheckBox* CBTime;
    QCheckBox* CBStyle;
    QCheckBox* CBVersion;
    QCheckBox* CBUseWhileFormat;
    QCheckBox* CBUseWhileCompress;
    QLineEdit* EditDokuPrev;

    components::TQelPanel* PanelTrim;
    QListWidget* CLTrim;

    components::TQelPanel* PanelTagOpt;
    QTableWidget* TagGrid;
    QFrame* PanelText;
    QRadioButton* RBAlone;
    QRadioButton* RBAsText;
    QFrame* PanelLines1;
    QFrame* PanelLines2;
    QSpinBox* UpDownBefore;
    QSpinBox* UpDownAfter;
    QFrame* PanelAutoComm1;
    QFrame* PanelAutoComm2;
    QFrame* PanelAutoComm3;
    QCheckBox* CBSComment;
    QLineEdit* EditScomment;
    QCheckBox* CBEComment;
    QLineEdit* EditEComment;
    QCheckBox* CBCounter;
    QCheckBox* CBCIndent;
    QComboBox* CBSymbol;
    QSpinBox* UpDownLength;
    QFrame* PanelSi;
    QFrame* PanelCi;
    QSpinBox* UpDownSelfIndent;
    QSpinBox* UpDownContentIndent;
    QFrame* PanelClean;
    QCheckBox* CBClean;
    components::TrsFlyOverButton* BAddTag;
    components::TrsFlyOverButton* BDelTag;

  public Q_SLOTS:
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BuildTop();
    void BuildGeneralPage();
    void BuildDokuPage();
    void BuildTrimPage();
    void BuildTagPage();
    void BuildButtons();
    void ConnectGeneral();
    void ConnectTagPage();
    // Runs a handler's work; an exception is reported and never leaves.
    void Guarded(const std::function<void()>& work);
    void FillStyleCombo();
    // Writes the tag table and the style options to the current style's folder; false (with
    // the message) when a file could not be written.
    bool WriteStyle();

    OptionsEnvironment env_;
    Messages& messages_;
    QString previewDir_;
    QString previewFile_;
    bool previewFound_ = false;
    int shownTagRow_ = 0;
    bool loadingControls_ = false;
    bool styleModified_ = false;
    bool firstShow_ = true;
    bool closed_ = false;
};

}  // namespace formatter
