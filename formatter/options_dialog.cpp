// The options and style editor: its frame, the preview, the General, Documentation and Trim
// pages, style switching and the OK, Cancel and Save-as-new-style buttons.

#include "formatter/options_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "components/file_list_box.h"
#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "engine/compressor.h"
#include "engine/engine_host.h"
#include "engine/file_processing.h"
#include "engine/formatter.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "engine/text_routines.h"
#include "engine/tokenizer.h"
#include "formatter/dialog_support.h"
#include "formatter/message_box.h"
#include "formatter/new_style_dialog.h"
#include "formatter/tab_stops.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

using components::TQelPanel;
using components::TrsFlyOverButton;

// Placeholder shown in the preview combo and the memo when no preview file is found or loaded. No
// entry of FileListBox1 stands behind it.
const char* const kNoPreviewFile = "ERROR: No preview file found";
constexpr int kTrimColumns = 6;  // the trim page lists its tags in this many columns

// Reads the int as 0x00BBGGRR: the low byte is red, the next is green, the third is blue, and the
// top byte is ignored. For example, 0x0000FF gives (255, 0, 0).
QColor FromPlatform(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The TypeWriter hint lets Qt substitute another fixed-pitch font when Courier New is absent.
QFont CourierFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

// The engine's host while a preview runs: output lines are collected for the preview box;
// messages and everything else still reach the main window.
class PreviewHost : public engine::EngineHost {
  public:
    // Keeps a reference to the host that was active before, so that host must outlive this one.
    // PreviewScope ensures this because it owns both.
    explicit PreviewHost(engine::EngineHost& outer) : outer_(outer) {}
    // Each engine output line is converted and collected, where the main host would have received
    // it.
    void AddPreviewLine(const std::string& line) override { lines << FromEngineText(line); }
    void ProcessMessages() override { outer_.ProcessMessages(); }
    void ShowMessage(const std::string& text, int kind) override { outer_.ShowMessage(text, kind); }
    int Confirm(const std::string& text, bool withCancel) override {
        return outer_.Confirm(text, withCancel);
    }
    void EndProgram(int status) override { outer_.EndProgram(status); }
    QStringList lines;

  private:
    engine::EngineHost& outer_;
};

// A preview run from start to end, however it ends: the preview flag set, the engine's host
// collecting the lines, and the output lines of the last real run kept aside.
class PreviewScope {
  public:
    // The preview runs in the mode given, as a run of the program would (the tokenizer reads a
    // page for compressing otherwise than for formatting).
    explicit PreviewScope(std::uint8_t mode) : outer_(engine::Host()), host_(outer_) {
        engine::EngineData& d = engine::Data();
        kept_.swap(d.OutputLines);
        d.PreviewRun = true;
        keptMode_ = d.RunMode;
        d.RunMode = mode;
        // The host is switched last, after the preview flag and the mode are in place.
        engine::SetHost(&host_);
    }
    // Undoes the constructor in reverse order. It also runs when the engine throws during a
    // preview, so the main host and run mode always come back.
    ~PreviewScope() {
        engine::EngineData& d = engine::Data();
        engine::SetHost(&outer_);
        d.PreviewRun = false;
        d.RunMode = keptMode_;
        // Swapping back returns the real run's lines. The preview's own OutputLines go into kept_
        // and are dropped with the scope.
        d.OutputLines.swap(kept_);
    }
    // Copying is deleted because a copy would restore the host, mode and lines a second time.
    PreviewScope(const PreviewScope&) = delete;
    PreviewScope& operator=(const PreviewScope&) = delete;
    const QStringList& Lines() const { return host_.lines; }

  private:
    engine::EngineHost& outer_;
    PreviewHost host_;
    engine::LineList kept_;
    std::uint8_t keptMode_ = engine::kRunNone;
};

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A check list whose items stand in a fixed number of equal columns across its width, filled
// row by row; more rows than fit scroll.
class ColumnCheckList : public QListWidget {
  public:
    // Left-to-right flow with wrapping fills the items row by row. Adjust lays them out again on
    // each resize, and with no horizontal bar only vertical scrolling remains.
    ColumnCheckList(int columns, QWidget* parent) : QListWidget(parent), columns_(columns) {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

  protected:
    // Each grid cell is the available width divided by the column count. For example, a 600 px
    // viewport with a hidden 16 px scroll bar leaves 584 px, which gives 6 columns of 97 px. The
    // row height is the larger of the font height and the check indicator, plus 4.
    void resizeEvent(QResizeEvent* e) override {
        QListWidget::resizeEvent(e);
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
        const int row = std::max(fontMetrics().height(), indicator) + 4;
        // The list keeps room for a vertical scroll bar while it wraps, shown or not.
        int room = viewport()->width();
        // Taking the bar's width off while it is hidden keeps the column width the same whether
        // the bar shows or not.
        if (!verticalScrollBar()->isVisible())
            room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // max(1, …) keeps the grid width positive on a viewport with no width yet.
        setGridSize(QSize(std::max(1, room / columns_), row));
    }

  private:
    int columns_;
};

}  // namespace

// The inner line edit is made read-only, so the value cannot be typed and changes only by stepping
// within the range.
QSpinBox* MakeSpinEdit(QWidget* parent, const char* name, int minimum, int maximum, int step) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setReadOnly(true);
    spin->setFixedWidth(56);
    return spin;
}

// messages_ is bound through env_.messages after env_ has been moved in, so that pointer must not
// be null.
TFormOptions::TFormOptions(OptionsEnvironment environment, QWidget* parent)
    : QDialog(parent), env_(std::move(environment)), messages_(*env_.messages) {
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Format & Compress Options"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BuildTop();
    outer->addWidget(PanelTop);
    MemoPreview = new QPlainTextEdit(this);
    MemoPreview->setObjectName(QStringLiteral("MemoPreview"));
    MemoPreview->setReadOnly(true);
    MemoPreview->setFont(CourierFont());
    // The preview is read-only, monospaced, unwrapped and always shows both scroll bars.
    KeepEightColumnTabStops(MemoPreview);
    MemoPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoPreview->setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(MemoPreview, 1);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setFixedHeight(196);
    // The build order fixes the page indices: General 0, Tag Configuration 1, Documentation 2,
    // Trim 3. The loop below adds the pages in that order, the tabs follow it, and
    // Notebook1PageChanged relies on index 1 being the tag page.
    BuildGeneralPage();
    BuildTagPage();
    BuildDokuPage();
    BuildTrimPage();
    // A page wider than the dialog scrolls sideways instead of widening the dialog beyond the
    // main window it is placed over.
    for (QWidget* page : {static_cast<QWidget*>(PanelGeneral), static_cast<QWidget*>(PanelTagOpt),
                          static_cast<QWidget*>(PanelDoku), static_cast<QWidget*>(PanelTrim)}) {
        auto* scroller = new QScrollArea(Notebook1);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        // The page's own controls take the focus; the scroller around them shows none.
        scroller->setFocusPolicy(Qt::NoFocus);
        // setWidget reparents the page into its scroller, and widgetResizable lets the page fill
        // it.
        scroller->setWidget(page);
        Notebook1->addWidget(scroller);
    }
    outer->addWidget(Notebook1);

    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setFont(BoldFont(TabSet1->font()));
    TabSet1->setDrawBase(false);
    // The tab captions are added in page order, so a tab's index is the page index that
    // TabSet1Click shows.
    for (const char* tab : {"  General Options ", "  Tag Configuration ",
                            "  Documentation Options ", "  Trim Options"})
        TabSet1->addTab(QString::fromLatin1(tab));
    QPalette tabs = TabSet1->palette();
    tabs.setColor(QPalette::Window, FromPlatform(0x9BD1F9));
    TabSet1->setPalette(tabs);
    // Without autoFillBackground the palette's Window colour would not be painted behind the tabs.
    TabSet1->setAutoFillBackground(true);
    outer->addWidget(TabSet1);

    BuildButtons();
    outer->addWidget(PanelButton);
    resize(820, 600);
    components::DialogKeyRouter::Install(this);
    // Connections are made only after every Build step, because they use the widget pointers those
    // steps fill in.
    ConnectGeneral();
    ConnectTagPage();
}

// Clears the preview flag however the dialog ends, including destruction without accept or reject.
TFormOptions::~TFormOptions() {
    engine::Data().PreviewRun = false;
}

// Every handler runs through here, so an exception is reported in a message box and swallowed.
// RunGuarded's result is not used.
void TFormOptions::Guarded(const std::function<void()>& work) {
    RunGuarded(messages_, work);
}

void TFormOptions::BuildTop() {
    PanelTop = MakeSkinPanel(this, env_.mainSkin);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(31);
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(6, 2, 6, 2);
    auto* previewLabel = new QLabel(QStringLiteral("Preview File:"), PanelTop);
    previewLabel->setFont(BoldFont(previewLabel->font()));
    row->addWidget(previewLabel);
    ComboPreview = new QComboBox(PanelTop);
    ComboPreview->setObjectName(QStringLiteral("ComboPreview"));
    ComboPreview->setToolTip(QStringLiteral("Choose another Preview File"));
    // The combo holds the placeholder until InitPreviewCombo finds files.
    ComboPreview->addItem(QString::fromLatin1(kNoPreviewFile));
    ComboPreview->setMinimumWidth(150);
    row->addWidget(ComboPreview);
    auto* styleLabel = new QLabel(QStringLiteral("Style:"), PanelTop);
    styleLabel->setFont(BoldFont(styleLabel->font()));
    row->addWidget(styleLabel);
    ComboStyle = new QComboBox(PanelTop);
    ComboStyle->setObjectName(QStringLiteral("ComboStyle"));
    ComboStyle->setToolTip(QStringLiteral("Load another style"));
    ComboStyle->setMaxVisibleItems(15);
    ComboStyle->setMinimumWidth(110);
    row->addWidget(ComboStyle);
    EditDescr = new QLineEdit(PanelTop);
    EditDescr->setObjectName(QStringLiteral("EditDescr"));
    EditDescr->setMaxLength(150);
    row->addWidget(EditDescr, 1);
    // This list stays hidden and only lists the *.htm files of the preview directory. The combo's
    // items copy it index for index, which ComboPreviewChange relies on.
    FileListBox1 = new components::TKvFileListBox(PanelTop);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->SetMask(QStringLiteral("*.htm"));
    FileListBox1->SetShowGlyphs(false);
    FileListBox1->hide();
}

void TFormOptions::BuildGeneralPage() {
    PanelGeneral = MakeSkinPanel(this, env_.optionSkin);
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    auto* grid = new QGridLayout(PanelGeneral);
    grid->setContentsMargins(12, 8, 12, 8);
    CBValidate = MakeCheck(PanelGeneral, "CBValidate",
                           QStringLiteral("Skip files without <HTML> Tag inside"));
    grid->addWidget(CBValidate, 0, 0);
    auto* backRow = new QHBoxLayout;
    EditBack = new QLineEdit(PanelGeneral);
    EditBack->setObjectName(QStringLiteral("EditBack"));
    EditBack->setMaxLength(6);
    EditBack->setFixedWidth(70);
    backRow->addWidget(EditBack);
    backRow->addWidget(new QLabel(QStringLiteral("Backup-File Extension"), PanelGeneral));
    backRow->addStretch();
    grid->addLayout(backRow, 1, 0);
    auto* lineRow = new QHBoxLayout;
    // The line size steps by 10 between 60 and 500. The indent step below runs from 0 to 12, and 0
    // marks the indent panels in SetPanelColors.
    UpDown2 = MakeSpinEdit(PanelGeneral, "UpDown2", 60, 500, 10);
    lineRow->addWidget(UpDown2);
    lineRow->addWidget(new QLabel(QStringLiteral("Textblock Linesize"), PanelGeneral));
    lineRow->addStretch();
    grid->addLayout(lineRow, 2, 0);
    // A frame of its own, so that SetPanelColors can colour the indent row.
    PanelDisIndent = new QFrame(PanelGeneral);
    PanelDisIndent->setObjectName(QStringLiteral("PanelDisIndent"));
    auto* indentRow = new QHBoxLayout(PanelDisIndent);
    indentRow->setContentsMargins(2, 2, 2, 2);
    UpDown1 = MakeSpinEdit(PanelDisIndent, "UpDown1", 0, 12, 1);
    indentRow->addWidget(UpDown1);
    indentRow->addWidget(new QLabel(QStringLiteral("Indent Stepsize"), PanelDisIndent));
    indentRow->addStretch();
    grid->addWidget(PanelDisIndent, 3, 0);

    // Also a frame of its own, coloured by SetPanelColors according to whether auto comments are
    // disabled.
    PanelDisComm = new QFrame(PanelGeneral);
    PanelDisComm->setObjectName(QStringLiteral("PanelDisComm"));
    auto* commRow = new QHBoxLayout(PanelDisComm);
    commRow->setContentsMargins(2, 2, 2, 2);
    CBDisableComm =
        MakeCheck(PanelDisComm, "CBDisableComm", QStringLiteral("Disable all Auto Comments"));
    commRow->addWidget(CBDisableComm);
    grid->addWidget(PanelDisComm, 0, 1);
    CBPurgeComm = MakeCheck(PanelGeneral, "CBPurgeComm",
                            QStringLiteral("Purge comments in compressed files"));
    grid->addWidget(CBPurgeComm, 1, 1);
    CBBreakExcluder = MakeCheck(PanelGeneral, "CBBreakExcluder",
                                QStringLiteral("No linebreak between '<' and '>'"));
    grid->addWidget(CBBreakExcluder, 2, 1);
    CBAllowTabs = MakeCheck(PanelGeneral, "CBAllowTabs", QStringLiteral("Allow tabulator indents"));
    grid->addWidget(CBAllowTabs, 3, 1);

    RBUpper = new QRadioButton(QStringLiteral("Tags in Uppercase"), PanelGeneral);
    RBUpper->setObjectName(QStringLiteral("RBUpper"));
    RBLower = new QRadioButton(QStringLiteral("Tags in Lowercase"), PanelGeneral);
    RBLower->setObjectName(QStringLiteral("RBLower"));
    RBLeave = new QRadioButton(QStringLiteral("Preserve Case"), PanelGeneral);
    RBLeave->setObjectName(QStringLiteral("RBLeave"));
    grid->addWidget(RBUpper, 0, 2);
    grid->addWidget(RBLower, 1, 2);
    grid->addWidget(RBLeave, 2, 2);

    const QString restart = QStringLiteral("Please restart Vornic HTML after changing this option");
    CBSyntax = MakeCheck(PanelGeneral, "CBSyntax", QStringLiteral("Enable Syntax Coloring"));
    CBSyntax->setToolTip(restart);
    CBWallPaper = MakeCheck(PanelGeneral, "CBWallPaper", QStringLiteral("Show Window Wallpapers"));
    CBWallPaper->setToolTip(restart);
    grid->addWidget(CBSyntax, 0, 3);
    grid->addWidget(CBWallPaper, 1, 3);
    // Stretching the fifth column and row keeps the controls packed at the top left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(4, 1);
}

void TFormOptions::BuildDokuPage() {
    PanelDoku = MakeSkinPanel(this, env_.optionSkin);
    PanelDoku->setObjectName(QStringLiteral("PanelDoku"));
    auto* grid = new QGridLayout(PanelDoku);
    grid->setContentsMargins(12, 8, 12, 8);
    auto* userRow = new QHBoxLayout;
    CBUser = MakeCheck(PanelDoku, "CBUser", QStringLiteral("Include User Info:"));
    userRow->addWidget(CBUser);
    EditUserInfo = new QLineEdit(PanelDoku);
    EditUserInfo->setObjectName(QStringLiteral("EditUserInfo"));
    EditUserInfo->setMaxLength(200);
    userRow->addWidget(EditUserInfo, 1);
    grid->addLayout(userRow, 0, 0, 1, 3);
    CBDate = MakeCheck(PanelDoku, "CBDate", QStringLiteral("Include System Date"));
    CBTime = MakeCheck(PanelDoku, "CBTime", QStringLiteral("Include System Time"));
    CBStyle = MakeCheck(PanelDoku, "CBStyle", QStringLiteral("Include Style Name"));
    CBVersion =
        MakeCheck(PanelDoku, "CBVersion", QStringLiteral("Include Vornic HTML Version Info"));
    grid->addWidget(CBDate, 1, 0);
    grid->addWidget(CBTime, 2, 0);
    grid->addWidget(CBStyle, 1, 1);
    grid->addWidget(CBVersion, 2, 1);
    auto* insertLabel = new QLabel(QStringLiteral("Insert this line in:"), PanelDoku);
    insertLabel->setFont(BoldFont(insertLabel->font()));
    grid->addWidget(insertLabel, 1, 2);
    auto* useRow = new QHBoxLayout;
    CBUseWhileFormat = MakeCheck(PanelDoku, "CBUseWhileFormat", QStringLiteral("Formatted Files"));
    CBUseWhileCompress =
        MakeCheck(PanelDoku, "CBUseWhileCompress", QStringLiteral("Compressed Files"));
    useRow->addWidget(CBUseWhileFormat);
    useRow->addWidget(CBUseWhileCompress);
    grid->addLayout(useRow, 2, 2);
    // A read-only preview of the documentation comment. OnDokuChange rebuilds it from the stored
    // options after each edit.
    EditDokuPrev = new QLineEdit(PanelDoku);
    EditDokuPrev->setObjectName(QStringLiteral("EditDokuPrev"));
    EditDokuPrev->setReadOnly(true);
    EditDokuPrev->setFont(CourierFont());
    QPalette maroon = EditDokuPrev->palette();
    maroon.setColor(QPalette::Text, QColor(0x80, 0, 0));
    EditDokuPrev->setPalette(maroon);
    grid->addWidget(EditDokuPrev, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
}

void TFormOptions::BuildTrimPage() {
    PanelTrim = MakeSkinPanel(this, env_.optionSkin);
    PanelTrim->setObjectName(QStringLiteral("PanelTrim"));
    auto* layout = new QVBoxLayout(PanelTrim);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(new QLabel(QStringLiteral("Select tags to trim:"), PanelTrim));
    // The trim tags are shown in kTrimColumns fixed-width columns of a check list.
    CLTrim = new ColumnCheckList(kTrimColumns, PanelTrim);
    CLTrim->setObjectName(QStringLiteral("CLTrim"));
    CLTrim->setFont(CourierFont());
    CLTrim->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(CLTrim, 1);
}

void TFormOptions::BuildButtons() {
    PanelButton = MakeSkinPanel(this, env_.mainSkin);
    PanelButton->setObjectName(QStringLiteral("PanelButton"));
    PanelButton->setFixedHeight(37);
    auto* row = new QHBoxLayout(PanelButton);
    row->setContentsMargins(6, 2, 6, 2);
    // The minimum width is the smaller of the given width and the caption width plus 28 px. For
    // example, a caption 20 px wide gives a minimum of 48 px, with the maximum at the given width.
    auto add = [this, row](const char* name, const char* caption, const char* hint, int glyph,
                           int width) {
        TrsFlyOverButton* b = MakeDialogButton(PanelButton, name, QString::fromLatin1(caption),
                                               glyph, components::mrNone);
        b->setToolTip(QString::fromLatin1(hint));
        // A narrow dialog squeezes the buttons down to their glyph and caption.
        const int glyphAndMargins = 28;
        b->setMinimumWidth(std::min(
            width, b->fontMetrics().horizontalAdvance(components::StripAccelerators(b->Caption())) +
                       glyphAndMargins));
        b->setMaximumWidth(width);
        row->addWidget(b);
        return b;
    };
    // Enter saves and closes, as in every dialog: each field keeps its text as it is typed, so
    // nothing typed is lost to it.
    BOK = add("BOK", " &OK", "Close window and save changes", components::gkOk, 80);
    BOK->SetDefault(true);
    BCancel = add("BCancel", "&Cancel", "Close window and purge changes", components::gkCancel, 90);
    // Marks Cancel as the dialog's cancel button.
    BCancel->SetCancel(true);
    BSaveNewStyle = add("BSaveNewStyle", "&Save as new style",
                        "Save current settings under a new style name", components::gkSaveAs, 150);
    // The stretch splits OK, Cancel and Save as new style from the reload and preview buttons.
    row->addStretch();
    BReload = add("BReload", " &Reload File", "Reload active preview file from disk",
                  components::gkUndo, 110);
    BpreviewF = add("BpreviewF", " Preview &Formatted", "Show preview file after formatting",
                    components::gkFormat, 155);
    BPreviewC = add("BPreviewC", " Preview Co&mpressed", "Show preview file after compression",
                    components::gkCompress, 165);
}

void TFormOptions::ConnectGeneral() {
    // Every general control stores all of its page's values through the same handler, inside
    // Guarded.
    auto general = [this] { Guarded([this] { OnGeneralChange(); }); };
    for (QCheckBox* box : {CBValidate, CBDisableComm, CBPurgeComm, CBBreakExcluder, CBSyntax,
                           CBWallPaper, CBAllowTabs})
        connect(box, &QCheckBox::toggled, this, general);
    for (QRadioButton* radio : {RBUpper, RBLower, RBLeave})
        connect(radio, &QRadioButton::toggled, this, [general](bool on) {
            if (on) general();
        });
    for (QSpinBox* spin : {UpDown1, UpDown2})
        connect(spin, &QSpinBox::valueChanged, this, general);
    // textEdited fires only on user typing. EditBackExit's own setText therefore does not re-enter
    // here, and it calls OnGeneralChange itself.
    connect(EditBack, &QLineEdit::textEdited, this, general);
    connect(EditBack, &QLineEdit::editingFinished, this,
            [this] { Guarded([this] { EditBackExit(); }); });
    // textChanged also fires when InitPage0 fills the field. EditDescrChange ignores those calls
    // while loadingControls_ is set.
    connect(EditDescr, &QLineEdit::textChanged, this,
            [this] { Guarded([this] { EditDescrChange(); }); });

    auto doku = [this] { Guarded([this] { OnDokuChange(); }); };
    for (QCheckBox* box :
         {CBUser, CBDate, CBTime, CBStyle, CBVersion, CBUseWhileFormat, CBUseWhileCompress})
        connect(box, &QCheckBox::toggled, this, doku);
    // This also fires while loading. StoreDokuProps then returns early, but OnDokuChange still
    // refreshes the preview line.
    connect(EditUserInfo, &QLineEdit::textChanged, this, doku);

    // activated fires only on a user's choice. When InitPreviewCombo sets the index itself, it
    // calls ComboPreviewChange directly.
    connect(ComboPreview, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { ComboPreviewChange(index); }); });
    connect(ComboStyle, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { ComboStyleChange(index); }); });
    connect(TabSet1, &QTabBar::currentChanged, this,
            [this](int index) { Guarded([this, index] { TabSet1Click(index); }); });
    connect(BOK, &QAbstractButton::clicked, this, [this] { Guarded([this] { BOKClick(); }); });
    connect(BCancel, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { BCancelClick(); }); });
    connect(BSaveNewStyle, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { BSaveNewStyleClick(); }); });
    connect(BReload, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { BReloadClick(); }); });
    // Kind 1 formats and kind 2 compresses, matching the checks in ManipulatePreviewFile.
    connect(BpreviewF, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { ManipulatePreviewFile(1); }); });
    connect(BPreviewC, &QAbstractButton::clicked, this,
            [this] { Guarded([this] { ManipulatePreviewFile(2); }); });
}

// --- Showing and the preview -------------------------------------------------------------------

void TFormOptions::showEvent(QShowEvent* e) {
    // Only non-spontaneous shows, those caused by the program opening the dialog, run FormShow.
    // Shows coming from the window system do not reload the controls.
    QDialog::showEvent(e);
    if (!e->spontaneous()) Guarded([this] { FormShow(); });
}

void TFormOptions::FormShow() {
    // Placed over the main window: offset by (4, 25) and shrunk by 8 by 30, but never smaller than
    // 600 by 480. For example, a main window at (100, 50) of size 1000 by 700 gives (104, 75) at
    // 992 by 670.
    if (env_.mainGeometry.isValid()) {
        const QRect& m = env_.mainGeometry;
        setGeometry(m.left() + 4, m.top() + 25, std::max(600, m.width() - 8),
                    std::max(480, m.height() - 30));
    }
    InitPreviewCombo();
    engine::EngineData& d = engine::Data();
    engine::LoadStyle(d.Style.StyleName);  // edits never saved are dropped here
    FillStyleCombo();
    SetStyle(FromEngineText(d.Style.StyleName));
    FillTrimList();
    // Only the first show selects the General tab. Later shows keep the tab that was last open.
    if (firstShow_) {
        TabSet1Click(0);
        firstShow_ = false;
    }
}

// Falls back to the program directory when the preview directory is not a directory. WithSlash
// lets file names be appended directly.
void TFormOptions::InitPreviewCombo() {
    MemoPreview->clear();
    previewDir_ = env_.previewDir;
    if (!QFileInfo(previewDir_).isDir()) previewDir_ = env_.programDir;
    previewDir_ = WithSlash(previewDir_);
    FileListBox1->SetDirectory(previewDir_);
    previewFound_ = false;
    previewFile_.clear();
    // Whether a preview exists is judged on the first listed file only.
    if (FileListBox1->count() > 0) {
        ComboPreview->clear();
        for (int i = 0; i < FileListBox1->count(); ++i)
            ComboPreview->addItem(FileListBox1->item(i)->text());
        previewFile_ = previewDir_ + FileListBox1->item(0)->text();
        previewFound_ = QFileInfo(previewFile_).isFile();
        ComboPreview->setCurrentIndex(0);
        // Loads that first file into the preview memo.
        ComboPreviewChange(0);
    }
    const bool found = previewFound_;
    // With no file, the combo holds only the placeholder, and it is disabled along with the reload
    // and preview buttons.
    if (!found) {
        previewFile_.clear();
        ComboPreview->clear();
        ComboPreview->addItem(QString::fromLatin1(kNoPreviewFile));
        ComboPreview->setCurrentIndex(0);
    }
    ComboPreview->setEnabled(found);
    for (TrsFlyOverButton* b : {BReload, BPreviewC, BpreviewF})
        b->setEnabled(found);
}

void TFormOptions::ComboPreviewChange(int index) {
    // Bounds are checked against FileListBox1, so the placeholder item, which has no list entry
    // behind it, does nothing.
    if (index < 0 || index >= FileListBox1->count()) return;
    previewFile_ = previewDir_ + FileListBox1->item(index)->text();
    BReloadClick();
}

void TFormOptions::BReloadClick() {
    // If the file cannot be read, the memo shows the placeholder instead.
    const auto text = LoadTextFile(previewFile_);
    MemoPreview->setPlainText(text ? text->text : QString::fromLatin1(kNoPreviewFile));
}

// Kind 1 formats and kind 2 compresses. Any other kind only parses, running in the format mode.
void TFormOptions::ManipulatePreviewFile(int kind) {
    engine::EngineData& d = engine::Data();
    QStringList lines;
    bool loaded = false;
    {
        PreviewScope preview(kind == 2 ? engine::kCompress : engine::kFormat);
        // ParsedLines and NoFormatBlocks are cleared here rather than kept aside by the scope.
        d.ParsedLines.clear();
        d.NoFormatBlocks.clear();
        MemoPreview->clear();
        // Counts as loaded only when a path is set and LoadSourceFile returns nonzero.
        loaded = !previewFile_.isEmpty() && engine::LoadSourceFile(ToEngineText(previewFile_)) != 0;
        if (loaded) {
            // The sample page's own rules, its stylesheets beside it: never those of the page in
            // the main window.
            const engine::WhiteSpaceRules rules =
                engine::PageRules(d.SourceText, ToEngineText(previewFile_));
            engine::ParseSource(rules);
            if (kind == 1)
                engine::FormatParsedLines(rules);
            else if (kind == 2)
                engine::CompressParsedLines(rules);
        }
        lines = preview.Lines();
    }
    // Painting is paused while the whole text is replaced, then the view returns to the start.
    MemoPreview->setUpdatesEnabled(false);
    MemoPreview->setPlainText(loaded ? lines.join(QLatin1Char('\n'))
                                     : QString::fromLatin1(kNoPreviewFile));
    MemoPreview->moveCursor(QTextCursor::Start);
    MemoPreview->setUpdatesEnabled(true);
}

// --- Style ---------------------------------------------------------------------------------

void TFormOptions::FillStyleCombo() {
    // Signals stay blocked while the combo is refilled, so no selection change reaches a handler.
    const QSignalBlocker quiet(ComboStyle);
    ComboStyle->clear();
    for (const std::string& style : engine::Data().StyleList)
        ComboStyle->addItem(FromEngineText(style));
}

// Matches the name regardless of case. The loop does not stop at a match, so the last match wins,
// and no match leaves the selection as it was. The modified flag is cleared only after InitPage0
// has filled the controls.
void TFormOptions::SetStyle(const QString& name) {
    {
        const QSignalBlocker quiet(ComboStyle);
        for (int i = 0; i < ComboStyle->count(); ++i)
            if (ComboStyle->itemText(i).toUpper() == name.toUpper()) ComboStyle->setCurrentIndex(i);
    }
    InitPage0();
    styleModified_ = false;
}

void TFormOptions::InitPage0() {
    // Sets loadingControls_ for this scope, so the handlers fired by setChecked, setValue and
    // setText neither write back nor mark the style modified.
    const LoadingScope loading(loadingControls_);
    const engine::EngineData& d = engine::Data();
    const engine::StyleOptions& s = d.Style;
    const engine::ProgramSettings& p = d.Settings;
    CBValidate->setChecked(p.DoValidate);
    UpDown2->setValue(s.LineSize);
    UpDown1->setValue(s.Spacing);
    EditBack->setText(FromEngineText(p.BackupExt));
    CBPurgeComm->setChecked(s.DoPurgeComments);
    CBDisableComm->setChecked(s.DoDisableComments);
    CBSyntax->setChecked(p.DoColorTags);
    CBWallPaper->setChecked(p.DoLoadWallPapers);
    // Only "<>" checks the box. StoreGeneralProps writes back "<>" or "\"".
    CBBreakExcluder->setChecked(s.BreakExcluder == "<>");
    // A TagCase outside 1 to 3 leaves the radio buttons as they were.
    if (s.TagCase == 1) RBUpper->setChecked(true);
    if (s.TagCase == 2) RBLower->setChecked(true);
    if (s.TagCase == 3) RBLeave->setChecked(true);
    CBAllowTabs->setChecked(p.DoAllowTabs);
    EditDescr->setText(FromEngineText(s.StyleDescription));
    EditDescr->setCursorPosition(0);
    // Colours are chosen from the stored style, not from the controls.
    SetPanelColors();

    EditUserInfo->setText(FromEngineText(s.UserInfo));
    CBUser->setChecked(s.DoIncludeUser);
    CBVersion->setChecked(s.DoIncludeVersion);
    CBDate->setChecked(s.DoIncludeDate);
    CBTime->setChecked(s.DoIncludeTime);
    CBStyle->setChecked(s.DoIncludeStyle);
    CBUseWhileCompress->setChecked(s.UseWhileCompress);
    CBUseWhileFormat->setChecked(s.UseWhileFormat);
    EditDokuPrev->setText(FromEngineText(engine::BuildDokuComment()));

    FillTagGrid();
    // The grid's first rule row, 1, is shown when the table has any used tag; otherwise row 0.
    const bool rules = engine::UsedTagCount(d.TagTable) > 0;
    shownTagRow_ = rules ? 1 : 0;
    if (rules) ShowSelectedTagProps(1);
    SelectGridRow(shownTagRow_);
    // If the tag page is the current page, the focus goes back to the grid and the grid's click is
    // repeated.
    Notebook1PageChanged();
}

void TFormOptions::ComboStyleChange(int index) {
    // Choosing the style already loaded does nothing. With unsaved edits, the user is asked: No
    // drops them when the chosen style loads, and Yes saves them first.
    if (index < 0) return;
    engine::EngineData& d = engine::Data();
    const QString chosen = ComboStyle->itemText(index);
    if (chosen == FromEngineText(d.Style.StyleName)) return;
    if (styleModified_) {
        const QString question = QStringLiteral("Save changes in style:\r\n\r\n\"") +
                                 FromEngineText(d.Style.StyleName) +
                                 QStringLiteral("\"\r\n\r\nbefore loading another one?");
        if (messages_.ConfirmYesNo(question, kAnswerYes) == kAnswerYes && !WriteStyle()) {
            SetStyle(FromEngineText(d.Style.StyleName));  // the edits stay; so does the style
            // SetStyle cleared the flag, and the edits are still unsaved, so it is set again.
            styleModified_ = true;
            return;
        }
    }
    engine::LoadStyle(ToEngineText(chosen));
    SetStyle(FromEngineText(d.Style.StyleName));
}

bool TFormOptions::WriteStyle() {
    const std::string& dir = engine::Data().CurrentStyleDir;
    // Writes to the current style's directory. If the tag table fails, the options are not
    // written.
    if (engine::WriteTagTable(dir) && engine::WriteStyleOptions(dir)) return true;
    messages_.Error(QStringLiteral("The style could not be saved to:\r\n") + FromEngineText(dir));
    return false;
}

// --- General and documentation pages ---------------------------------------------------------

void TFormOptions::OnGeneralChange() {
    // Stores first, because SetPanelColors reads the stored values.
    StoreGeneralProps();
    SetPanelColors();
}

void TFormOptions::StoreGeneralProps() {
    // Skipped while InitPage0 fills the controls.
    if (loadingControls_) return;
    engine::EngineData& d = engine::Data();
    engine::StyleOptions& s = d.Style;
    engine::ProgramSettings& p = d.Settings;
    s.Spacing = UpDown1->value();
    s.LineSize = UpDown2->value();
    s.DoPurgeComments = CBPurgeComm->isChecked();
    s.DoDisableComments = CBDisableComm->isChecked();
    p.DoColorTags = CBSyntax->isChecked();
    p.DoValidate = CBValidate->isChecked();
    // At most five characters of the normalized extension are stored.
    p.BackupExt = engine::NormalizeBackupExt(ToEngineText(EditBack->text())).substr(0, 5);
    p.DoLoadWallPapers = CBWallPaper->isChecked();
    p.DoAllowTabs = CBAllowTabs->isChecked();
    // If no radio is checked, the old TagCase stays.
    if (RBUpper->isChecked())
        s.TagCase = 1;
    else if (RBLower->isChecked())
        s.TagCase = 2;
    else if (RBLeave->isChecked())
        s.TagCase = 3;
    s.BreakExcluder = CBBreakExcluder->isChecked() ? "<>" : "\"";
    // Any store marks the style modified, even when no value changed.
    styleModified_ = true;
}

// Returns the panel's Window colour from its palette.
QColor TFormOptions::PanelColour(const QWidget* panel) {
    return panel->palette().color(QPalette::Window);
}

// autoFillBackground makes the widget paint the palette colour it has just been given.
void TFormOptions::SetPanelColour(QWidget* panel, int platformColour) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, FromPlatform(platformColour));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void TFormOptions::SetPanelColors() {
    const engine::StyleOptions& s = engine::Data().Style;
    // The comment panels are marked when auto comments are disabled, and the indent panels when
    // the step size is 0.
    const int comments = s.DoDisableComments ? kPanelColorMarked : kPanelColorNormal;
    for (QWidget* panel : {PanelDisComm, PanelAutoComm1, PanelAutoComm2, PanelAutoComm3})
        SetPanelColour(panel, comments);
    const int indents = s.Spacing != 0 ? kPanelColorNormal : kPanelColorMarked;
    for (QWidget* panel : {PanelDisIndent, PanelSi, PanelCi})
        SetPanelColour(panel, indents);
}

// When editing ends, the field shows the normalized extension. If normalizing changes nothing,
// nothing more happens. Otherwise the new text is shown and stored, because setText does not fire
// textEdited.
void TFormOptions::EditBackExit() {
    const QString typed = EditBack->text();
    const QString normal = FromEngineText(engine::NormalizeBackupExt(ToEngineText(typed)));
    if (normal == typed) return;
    EditBack->setText(normal);
    OnGeneralChange();
}

void TFormOptions::EditDescrChange() {
    // A change made while loading neither stores nor marks the style modified.
    if (loadingControls_) return;
    styleModified_ = true;
    engine::Data().Style.StyleDescription = ToEngineText(EditDescr->text());
}

void TFormOptions::OnDokuChange() {
    StoreDokuProps();
    EditDokuPrev->setText(FromEngineText(engine::BuildDokuComment()));
}

void TFormOptions::StoreDokuProps() {
    if (loadingControls_) return;
    engine::StyleOptions& s = engine::Data().Style;
    // Angle brackets become spaces before trimming. For example, "<me>" becomes " me " and then
    // "me".
    std::string info = ToEngineText(EditUserInfo->text());
    engine::ReplaceInText(info, "<", " ", engine::kReplaceAll);
    engine::ReplaceInText(info, ">", " ", engine::kReplaceAll);
    s.UserInfo = engine::TrimSpaces(info);
    s.DoIncludeUser = CBUser->isChecked();
    s.DoIncludeVersion = CBVersion->isChecked();
    s.DoIncludeDate = CBDate->isChecked();
    s.DoIncludeTime = CBTime->isChecked();
    s.DoIncludeStyle = CBStyle->isChecked();
    s.UseWhileCompress = CBUseWhileCompress->isChecked();
    s.UseWhileFormat = CBUseWhileFormat->isChecked();
    styleModified_ = true;
}

// --- Trim page -------------------------------------------------------------------------------

void TFormOptions::FillTrimList() {
    // Each stored line is a flag character followed by a tag of at most 100 characters. A digit
    // from 1 to 9 means checked, so "1BR" gives a checked "BR" and "0P" an unchecked "P". Empty
    // lines are skipped.
    CLTrim->clear();
    for (const std::string& line : engine::Data().TrimTagList) {
        if (line.empty()) continue;
        auto* item = new QListWidgetItem(FromEngineText(line.substr(1, 100)), CLTrim);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool on = line[0] >= '1' && line[0] <= '9';
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormOptions::CollectTrimList() {
    engine::Lines& list = engine::Data().TrimTagList;
    list.clear();
    for (int i = 0; i < CLTrim->count(); ++i) {
        const QListWidgetItem* item = CLTrim->item(i);
        // Written back as "1" or "0" plus the item text. Any nonzero digit read in therefore
        // becomes "1", and lines skipped as empty are gone.
        list.push_back((item->checkState() == Qt::Checked ? "1" : "0") +
                       ToEngineText(item->text()));
    }
    engine::UpdateTrimHint();
}

// --- Pages and buttons -----------------------------------------------------------------------

void TFormOptions::TabSet1Click(int index) {
    // When the index is set from code, as FormShow does, the blocker keeps currentChanged from
    // calling this method again.
    if (index < 0 || index >= Notebook1->count()) return;
    if (TabSet1->currentIndex() != index) {
        const QSignalBlocker quiet(TabSet1);
        TabSet1->setCurrentIndex(index);
    }
    Notebook1->setCurrentIndex(index);
    Notebook1PageChanged();
}

void TFormOptions::Notebook1PageChanged() {
    // Only the tag page, index 1, needs focus and a refresh of its selected row.
    if (Notebook1->currentIndex() != 1) return;
    TagGrid->setFocus();
    TagGridClick();
}

// The style is saved first, then the trim list. If either fails, the dialog stays open with its
// edits. closed_ keeps reject from restoring anything after a successful save.
bool TFormOptions::BOKClick() {
    if (!WriteStyle()) return false;
    CollectTrimList();
    if (!engine::WriteTrimTags(ToEngineText(env_.programDir))) {
        messages_.Error(QStringLiteral("The trim list could not be saved to:\r\n") +
                        env_.programDir + QStringLiteral("trim.ini"));
        return false;
    }
    closed_ = true;
    engine::Data().PreviewRun = false;
    accept();
    return true;
}

void TFormOptions::BCancelClick() {
    reject();
}

// The restore runs at most once, guarded by closed_. It rereads the trim tags from disk and
// reloads the style to drop its edits. QDialog::reject still runs if the restore threw, because
// Guarded swallows the exception.
void TFormOptions::reject() {
    if (!closed_) {
        closed_ = true;
        Guarded([this] {
            engine::EngineData& d = engine::Data();
            d.PreviewRun = false;
            engine::ReadTrimTags(ToEngineText(env_.programDir));
            engine::UpdateTrimHint();
            // Discarded edits of the style must not reach a later run.
            engine::LoadStyle(d.Style.StyleName);
        });
    }
    QDialog::reject();
}

void TFormOptions::closeEvent(QCloseEvent* e) {
    engine::Data().PreviewRun = false;
    QDialog::closeEvent(e);
}

// The existing names are taken from the style combo. The dialog is destroyed before any disk work
// starts.
void TFormOptions::BSaveNewStyleClick() {
    QStringList existing;
    for (int i = 0; i < ComboStyle->count(); ++i)
        existing << ComboStyle->itemText(i);
    QString name;
    {
        TFormNewStyle dialog(existing, env_.mainSkin, this);
        if (dialog.exec() != components::mrOk) return;
        name = dialog.NewStyleName();
    }
    if (name.isEmpty()) return;  // only a valid, non-empty name goes on
    engine::EngineData& d = engine::Data();
    const std::string oldName = d.Style.StyleName;
    const std::string oldDir = d.CurrentStyleDir;
    // The new style gets a directory of its own under the styles directory. For example, styles
    // directory "styles" and name "Mine" give "styles/Mine/".
    const std::string dir = engine::EnsureTrailingSlash(d.StylesDir) + ToEngineText(name) + "/";
    // The name and directory are switched before writing, because WriteStyle writes to
    // CurrentStyleDir.
    d.Style.StyleName = ToEngineText(name);
    d.Settings.StyleName = d.Style.StyleName;
    d.CurrentStyleDir = dir;
    if (!QDir().mkpath(FromEngineText(dir)) || !WriteStyle()) {
        // An error is shown here only when the directory does not exist. When WriteStyle fails, it
        // has already reported the error. The old name and directory are then restored.
        if (!QFileInfo(FromEngineText(dir)).isDir())
            messages_.Error(QStringLiteral("The style could not be saved to:\r\n") +
                            FromEngineText(dir));
        d.Style.StyleName = oldName;
        d.Settings.StyleName = oldName;
        d.CurrentStyleDir = oldDir;
        return;
    }
    // The saved style is reloaded, added to the refilled combo and selected, which clears the
    // modified flag.
    engine::LoadStyle(d.Style.StyleName);
    FillStyleCombo();
    SetStyle(FromEngineText(d.Style.StyleName));
}

}  // namespace formatter
