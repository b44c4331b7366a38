/*
 * The formatter's main window. It builds the button panels, the HTML editor and the protocol page,
 * places them by hand, and acts as the engine's host for status lines, progress bars, report
 * lines, messages and the program's end. Handlers run inside RunGuarded with the message sink, and
 * commands run through RunCommand, which refuses them while a job runs. A JobGuard disables the
 * panels and makes the editor read-only for the length of a job; jobDepth_ counts nested jobs, and
 * the end of the outermost job flushes the protocol and performs any program end asked for
 * meanwhile. Text enters the editor only through PutEditorText or ReplaceEditorText with
 * loadingEditor_ set, and savedTextSteps_ holds the undo counts at which the text equals a saved
 * one.
 */
#include "formatter/main_window.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QUrl>

#include "components/fly_over_button.h"
#include "components/glyphs.h"
#include "components/picture_panel.h"
#include "components/program_icon.h"
#include "engine/engine_data.h"
#include "engine/file_collection.h"
#include "engine/page_reads.h"
#include "engine/page_rescue.h"
#include "engine/settings_storage.h"
#include "engine/tag_rules.h"
#include "formatter/batch_driver.h"
#include "formatter/confirm_dialog.h"
#include "formatter/dialog_support.h"
#include "formatter/find_replace_dialog.h"
#include "formatter/html_highlighter.h"
#include "formatter/message_box.h"
#include "formatter/progress_bar.h"
#include "formatter/selection_run.h"
#include "formatter/shell_facade.h"
#include "formatter/tab_stops.h"
#include "formatter/text_codec.h"
#include "formatter/tree_dialog.h"
#include "formatter/writable_folder.h"

namespace formatter {

namespace {

// Hints carry tag names such as "<TD>"; Qt would take such a text for rich text and swallow
// the tags, so every hint is shown as the plain text it is.
QString PlainToolTip(const QString& text) {
    // The result is HTML in which "<" and ">" are escaped, so a hint like "<F5>" appears
    // literally; WhiteSpaceNormal lets a long hint wrap.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

using components::TQelPanel;
using components::TrsFlyOverButton;

// Pixel heights of the stacked parts of the window. FormResize adds the button panel, the editor
// panel and the hint row to find where the notebook begins: 56 + 34 + 22 = 112.
constexpr int kButtonPanelHeight = 56;
constexpr int kEditorPanelHeight = 34;
constexpr int kHintRowHeight = 22;  // the hint line under the editor buttons
constexpr int kMessagePanelHeight = 52;
// Passed to setToolTipDuration, so a button's hint disappears after five seconds.
constexpr int kHintHidePause = 5000;  // ms

// The fixed text that FormShow puts into the hint line Edit1.
const char* const kHintLine =
    "Note: Vornic HTML v3.x supports partial code formatting via right mouse button! More "
    "enhancements? -> see 'Help' ";

// A missing file, or one that fails to load, leaves a null image, which the panels receive as "no
// picture".
QImage LoadSkin(const QString& file) {
    QImage image;
    if (QFile::exists(file)) image.load(file);  // unreadable: no picture
    return image;
}

// The glyph of a repaint button: four stripes in the scheme's text, tag, quoted and comment
// colours; the disabled cell shows them grey.
QImage RepaintGlyph(int scheme) {
    // The strip holds two 20-pixel cells side by side: the active glyph at x 0..19 and the
    // disabled one at 20..39. This matches SetNumGlyphs(2) in AddButton.
    constexpr int kCell = 20;
    // A throwaway settings object only receives the scheme's colours so the four values can be
    // read; the program's settings are not touched.
    engine::ProgramSettings colours;
    SetColorScheme(scheme, colours);
    const int values[] = {colours.TextCol, colours.TagCol, colours.QuotedCol, colours.CommentCol};
    QImage strip(2 * kCell, kCell, QImage::Format_RGB32);
    // Everything outside the stripes keeps the glyph key colour.
    strip.fill(components::kGlyphKeyColour);
    QPainter painter(&strip);
    for (int i = 0; i < 4; ++i) {
        // Stripe i is 3 pixels high at y = 3 + 4i, so the stripes lie at y 3, 7, 11 and 15 with a
        // one-pixel gap between them. Each is 14 pixels wide, inset 3 from both sides of the cell.
        const QRect stripe(3, 3 + 4 * i, kCell - 6, 3);
        painter.fillRect(stripe, ColorFromPlatform(values[i]));
        // The same stripe moved one cell to the right, drawn in grey for the disabled glyph.
        painter.fillRect(stripe.translated(kCell, 0), QColor(0xA0, 0xA0, 0xA0));
    }
    return strip;
}

}  // namespace

// --- Job guard --------------------------------------------------------------------------------

TForm1::JobGuard::JobGuard(TForm1& form)
    : form_(form),
      buttonsEnabled_(form.PanelButtons->isEnabled()),
      editorEnabled_(form.PanelEditor->isEnabled()),
      editorReadOnly_(form.REScreen->isReadOnly()) {
    // The three states are captured before EnterJob changes them. The destructor therefore puts
    // back what was there, not a fixed "enabled", and a nested guard restores the state the outer
    // job had set.
    form_.EnterJob();
}

// The controls are restored before LeaveJob, so they are back in place when LeaveJob flushes the
// protocol or ends the program.
TForm1::JobGuard::~JobGuard() {
    form_.PanelButtons->setEnabled(buttonsEnabled_);
    form_.PanelEditor->setEnabled(editorEnabled_);
    form_.REScreen->setReadOnly(editorReadOnly_);
    form_.LeaveJob();
}

// Each entry disables both panels and locks the editor; jobDepth_ lets JobRunning and LeaveJob
// tell nested jobs from the outermost one.
void TForm1::EnterJob() {
    ++jobDepth_;
    PanelButtons->setEnabled(false);
    PanelEditor->setEnabled(false);
    REScreen->setReadOnly(true);
}

void TForm1::LeaveJob() {
    // The count never goes below zero, even if LeaveJob is called more often than EnterJob.
    if (jobDepth_ > 0) --jobDepth_;
    // The protocol shows all of the job at its end (lines that cannot be shown now wait).
    if (jobDepth_ == 0) {
        // LeaveJob runs from the guard's destructor, where an escaping exception would terminate
        // the program, so a failing flush is dropped here.
        try {
            FlushProtocol();
        } catch (...) {
        }
    }
    // An EndProgram that arrived during the job only recorded the request. It is performed here
    // once the outermost job is over; quitQueued_ is cleared first so that EndProgram queues the
    // quit again.
    if (jobDepth_ == 0 && endRequested_) {
        quitQueued_ = false;
        EndProgram(exitStatus_);
    }
}

// Answers false without running the work while a job runs; otherwise answers RunGuarded's result.
bool TForm1::RunCommand(const std::function<void()>& work) {
    if (JobRunning()) return false;
    return RunGuarded(*messages_, work);
}

// --- Construction -----------------------------------------------------------------------------

TForm1::TForm1(StartOptions options, QWidget* parent)
    : QWidget(parent),
      ownMessages_(options.messages ? nullptr : std::make_unique<Messages>()),
      ownShell_(options.shell ? nullptr : std::make_unique<Shell>()),
      messages_(options.messages ? options.messages : ownMessages_.get()),
      shell_(options.shell ? options.shell : ownShell_.get()),
      arguments_(std::move(options.arguments)),
      releaseAtom_(std::move(options.releaseAtom)) {
    // When StartOptions brings no message sink or shell, the form creates and owns its own, and
    // messages_ and shell_ point at whichever one is in use.
    setObjectName(QStringLiteral("Form1"));
    messages_->SetParentWindow(this);
    // Single-shot at the progress bar's paint interval. While it is active, AddProtocolLine only
    // gathers lines; its timeout flushes whatever gathered.
    protocolPace_.setSingleShot(true);
    protocolPace_.setInterval(JobProgressBar::kPaintIntervalMs);
    connect(&protocolPace_, &QTimer::timeout, this,
            [this] { RunGuarded(*messages_, [this] { FlushProtocol(); }); });
    // WithSlash makes ProgramDir end with a separator, which later joins such as ProgramDir +
    // "skin/" depend on.
    ProgramDir = WithSlash(options.programDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                        : QDir::cleanPath(options.programDir));
    BuildControls();
    // Places the freshly built controls within the initial 900 by 640 size.
    FormResize();
    // From here on the engine's status, progress, report and message calls come to this form.
    engine::SetHost(this);
    // An application-wide filter, so keys and drags aimed at any child widget pass through
    // eventFilter first.
    qApp->installEventFilter(this);
    // FormCreate comes last because it sets texts on the controls and recolours the editor.
    RunGuarded(*messages_, [this] { FormCreate(); });
}

TForm1::~TForm1() {
    // FormDestroy.
    qApp->removeEventFilter(this);
    // Releasing here covers a window that is destroyed before its first activation ever ran.
    RunGuarded(*messages_, [this] {
        ReleaseAtom();
        DeleteBrowserTemp();
    });
    // The host is cleared only while it is still this form, so a host set by someone else stays.
    if (&engine::Host() == this) engine::SetHost(nullptr);
}

void TForm1::BuildControls() {
    resize(900, 640);

    PanelButtons = new TQelPanel(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelEditor = new TQelPanel(this);
    PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
    PanelMsg = new TQelPanel(this);
    PanelMsg->setObjectName(QStringLiteral("PanelMsg"));
    for (TQelPanel* panel : {PanelButtons, PanelEditor, PanelMsg}) {
        panel->SetPictureStyle(components::tpsTile);
        panel->SetPanelBevelOuter(components::bvRaised);
        panel->SetPanelBevelWidth(1);
    }

    Notebook1 = new QTabWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // Created without a parent; addTab hands it to the notebook.
    REScreen = new QPlainTextEdit;
    REScreen->setObjectName(QStringLiteral("REScreen"));
    REScreen->setLineWrapMode(QPlainTextEdit::NoWrap);
    REScreen->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    KeepEightColumnTabStops(REScreen);
    REScreen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    REScreen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With a custom context menu policy, the editor emits customContextMenuRequested, and the
    // style popup is shown instead of Qt's default edit menu.
    REScreen->setContextMenuPolicy(Qt::CustomContextMenu);
    RichProtokoll = new QPlainTextEdit;
    RichProtokoll->setObjectName(QStringLiteral("RichProtokoll"));
    RichProtokoll->setReadOnly(true);
    RichProtokoll->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichProtokoll->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    Notebook1->addTab(REScreen, QStringLiteral("HTML"));
    Notebook1->addTab(RichProtokoll, QStringLiteral("Protokoll"));
    // With REScreen given as the view, the highlighter colours only the lines the editor shows.
    highlighter_ = std::make_unique<HtmlHighlighter>(REScreen->document(), REScreen);
    PopMenRE = new QMenu(this);
    PopMenRE->setObjectName(QStringLiteral("PopMenRE"));

    Label1 = new components::ElidedLabel(PanelMsg);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressActFile = new JobProgressBar(PanelMsg);
    ProgressActFile->setObjectName(QStringLiteral("ProgressActFile"));
    ProgressAll = new JobProgressBar(PanelMsg);
    ProgressAll->setObjectName(QStringLiteral("ProgressAll"));
    // The hint line stands above the editor; a click gives it the focus, so that a part of it
    // can be selected and copied.
    Edit1 = new components::ElidedLineEdit(PanelEditor);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFrame(false);
    // ClickFocus means Tab never lands on the hint line; only a click does.
    Edit1->setFocusPolicy(Qt::ClickFocus);

    BuildButtons();
    InstallKeys();
    // MinimumWidth reads the button widths, so it has to come after BuildButtons.
    setMinimumSize(MinimumWidth(), 360);

    // Any change makes the stored snapshot stale. MarkSavedTextUnmodified runs before
    // REScreenChange, so a text that is back at a saved undo step is already unmodified when the
    // handler checks EditorModified.
    connect(REScreen->document(), &QTextDocument::contentsChanged, this, [this] {
        snapshotCurrent_ = false;
        MarkSavedTextUnmodified();
        RunGuarded(*messages_, [this] { REScreenChange(); });
    });
    // A new edit ends every later step the undo history had: they can never come back.
    connect(REScreen->document(), &QTextDocument::undoCommandAdded, this, [this] {
        const int step = REScreen->document()->availableUndoSteps();
        // Example: with saved steps {3, 5}, undoing to 2 and then typing gives 3 available steps
        // again. Both 3 and 5 are erased, because step 3 now holds the new text, not the saved
        // one.
        std::erase_if(savedTextSteps_, [step](int saved) { return saved >= step; });
    });
    connect(REScreen->document(), &QTextDocument::undoAvailable, this, [this] {
        // Ignored during loads, during jobs and outside editor mode.
        if (loadingEditor_ || JobRunning() || !EditorMode) return;
        RunGuarded(*messages_, [this] { SetButtonState(); });
    });
    // Undoing every change gives the text as saved: the commands and the status line follow.
    connect(REScreen->document(), &QTextDocument::modificationChanged, this, [this](bool m) {
        // Reaching a saved undo step clears the flag at once. That triggers this signal again with
        // m false, and the status line and buttons are then updated by that call.
        if (m) MarkSavedTextUnmodified();
        if (m || loadingEditor_ || JobRunning() || !EditorMode) return;
        RunGuarded(*messages_, [this] {
            // The "Unsaved: " status gives way to the file's status, except when the current file
            // is the template.
            if (StatusText().startsWith(QStringLiteral("Unsaved: ")) &&
                FromFileName(engine::Data().CurrentFile) != TemplateFile)
                ShowFileStatus();
            SetButtonState();
        });
    });
    connect(REScreen, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunCommand([this, at] {
            // Opened through RunCommand, so the menu is refused during a job, and nothing opens
            // while the style popup has no entries; PopMenPoP runs just before the menu is shown.
            if (PopMenRE->isEmpty()) return;
            PopMenPoP();
            PopMenRE->exec(REScreen->mapToGlobal(at));
        });
    });
    connect(REScreen, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { RunGuarded(*messages_, [this] { ShowTagHint(); }); });
    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { RunGuarded(*messages_, [this] { Edit1Change(); }); });
}

TrsFlyOverButton* TForm1::AddButton(TQelPanel* panel, const char* name, const QString& caption,
                                    const QString& hint, int glyph, void (TForm1::*handler)()) {
    // Every button gets a two-cell glyph strip and a five-second plain-text hint. Captions are
    // measured without their "&" signs, because the accelerator sign is not drawn.
    auto* button = new TrsFlyOverButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->setToolTip(PlainToolTip(hint));
    button->setToolTipDuration(kHintHidePause);
    button->SetGlyphActive(components::MakeGlyphStrip(static_cast<components::TGlyphKind>(glyph)));
    button->SetNumGlyphs(2);
    button->SetTransparent(true);
    const bool onMainPanel = panel == PanelButtons;
    button->SetLayout(onMainPanel ? components::blGlyphTop : components::blGlyphLeft);
    const int textWidth =
        caption.isEmpty() ? 0
                          : fontMetrics().horizontalAdvance(components::StripAccelerators(caption));
    // Main-panel buttons have the glyph on top and are at least 44 pixels wide and 48 high; a
    // caption 60 pixels wide gives a 76-pixel button. Editor-panel buttons have the glyph on the
    // left and are 28 high: caption width + 34 wide, or 24 wide without a caption.
    if (onMainPanel)
        button->resize(std::max(44, textWidth + 16), kButtonPanelHeight - 8);
    else
        button->resize(caption.isEmpty() ? 24 : textWidth + 34, kEditorPanelHeight - 6);
    // A null handler connects nothing; the repaint buttons use this and connect their own slot.
    if (handler != nullptr)
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return button;
}

void TForm1::BuildButtons() {
    using namespace components;
    BFiles = AddButton(PanelButtons, "BFiles", "Select F&ile(s)",
                       "<F3>: Load a single file (or more for batch processing)", gkFiles,
                       &TForm1::BFilesClick);
    BTree = AddButton(PanelButtons, "BTree", "Select Tr&ee",
                      "<F4>: Choose a directory tree for batch processing", gkTree,
                      &TForm1::BTreeClick);
    BFormat = AddButton(PanelButtons, "BFormat", "&Format", "<F5>: Format and save file(s)",
                        gkFormat, &TForm1::BFormatClick);
    BCompress = AddButton(PanelButtons, "BCompress", "&Compress", "<F6>: Compress and save file(s)",
                          gkCompress, &TForm1::BCompressClick);
    BTrim = AddButton(PanelButtons, "BTrim", "&Trim", "<F7>: Trim specified tags and save file(s)",
                      gkTrim, &TForm1::BTrimClick);
    BRestore =
        AddButton(PanelButtons, "BRestore", "&Restore", "<F8>: Restore file(s) from last Backup",
                  gkRestore, &TForm1::BRestoreClick);
    BOptions = AddButton(PanelButtons, "BOptions", "&Options", "<F9>: Open the Options Window",
                         gkOptions, &TForm1::BOptionsClick);
    BEarth = AddButton(PanelButtons, "BEarth", "",
                       "Visit the Vornic HTML home page for news and updates", gkEarth,
                       &TForm1::BEarthClick);
    // Caption-less buttons come out 44 wide from AddButton. These two are narrowed to fit the
    // places FormResize gives them: BEarth at w-80 and BHelp at w-55.
    BEarth->resize(24, BEarth->height());
    BHelp = AddButton(PanelButtons, "BHelp", "", "Show Help", gkHelp, &TForm1::BHelpClick);
    BHelp->resize(48, BHelp->height());

    BSave = AddButton(PanelEditor, "BSave", "&Save", "<CTRL><S>: Save current file", gkSave,
                      &TForm1::BSaveClick);
    BSaveAs = AddButton(PanelEditor, "BSaveAs", "Save &As", "Save a copy of the current file",
                        gkSaveAs, &TForm1::BSaveAsClick);
    BNew = AddButton(PanelEditor, "BNew", "", "Create a new HTML file ", gkNew, &TForm1::BNewClick);
    BCancel =
        AddButton(PanelEditor, "BCancel", "Cancel A&ll",
                  "<ESC>: Cancel editing and undo all changes", gkCancel, &TForm1::BCancelClick);
    BUndo = AddButton(PanelEditor, "BUndo", "&Undo", "<CTRL><Z>: Undo last change", gkUndo,
                      &TForm1::BUndoClick);
    BSearchRep =
        AddButton(PanelEditor, "BSearchRep", "Search-Re&pl.",
                  "<CTRL><R>: Open Search&Replace Dialog", gkSearch, &TForm1::BSearchRepClick);
    BBrowser = AddButton(PanelEditor, "BBrowser", "&Browser",
                         "<ALT><B>:  View current file in default browser", gkBrowser,
                         &TForm1::BBrowserClick);
    // The five repaint buttons share one handler. Each lambda carries its scheme number 1..5, the
    // "Tag" property holds the same number, and the glyph is replaced by that scheme's four colour
    // stripes.
    const char* const repaintHints[] = {
        "<ALT><1>: Repaint Syntax Highlight", "<ALT><2>: Emphasize Tags",
        "<ALT><3>: Emphasize quoted strings", "<ALT><4>: Emphasize floating text",
        "<ALT><5>: Emphasize comments"};
    // Pointers to the five members, so the loop can store each new button into its own field.
    TrsFlyOverButton** repaint[] = {&BRepaint1, &BRepaint2, &BRepaint3, &BRepaint4, &BRepaint5};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "BRepaint" + QByteArray::number(i + 1);
        TrsFlyOverButton* button =
            AddButton(PanelEditor, name.constData(), "", repaintHints[i], gkRepaint, nullptr);
        button->setProperty("Tag", i + 1);
        button->SetGlyphActive(RepaintGlyph(i + 1));
        connect(button, &QAbstractButton::clicked, this,
                [this, scheme = i + 1] { RunCommand([this, scheme] { BRepaint1Click(scheme); }); });
        *repaint[i] = button;
    }
}

// --- Lifecycle --------------------------------------------------------------------------------

void TForm1::FormCreate() {
    engine::EngineData& d = engine::Data();
    setWindowTitle(QString::fromStdString(d.ProgramTitle));
    setWindowIcon(
        components::ProgramIcon(QStringLiteral("vornichtml")));  // its dialogs take it too
    QCoreApplication::setApplicationName(QStringLiteral("vornichtml"));

    // These paths hang off ProgramDir, which ends in a separator; the template, skins and previews
    // are read from the program's own folder.
    TemplateFile = ProgramDir + QStringLiteral("vornic_html_new.htm");
    BrowserTempName = QStringLiteral("$vornichtml_tmp.htm");
    SkinDir = ProgramDir + QStringLiteral("skin/");
    PreviewDir = ProgramDir + QStringLiteral("preview/");
    // Settings, styles, work files and the report go where the user may write.
    std::string folderError;
    // Settings, styles, the snapshot and the engine's ProgramDir use the writable folder, which
    // can differ from ProgramDir.
    const QString writable =
        FromFileName(WritableProgramFolder(ToFileName(ProgramDir), folderError));
    StylesDir = writable + QStringLiteral("styles/");
    SnapshotFile = writable + QString::fromLatin1(kSnapshotName);
    d.ProgramDir = ToFileName(writable);
    d.StylesDir = ToFileName(StylesDir);
    engine::RemoveStaleTemporaries();
    // A folder error is reported, and the start goes on.
    if (!folderError.empty()) engine::Host().ShowMessage(folderError, 1);

    d.JobKind = engine::kJobNone;
    d.RunMode = engine::kRunNone;
    d.PreviewRun = false;
    d.PartialRun = false;
    d.UserBreak = false;
    d.TreeFilterIndex = 0;
    d.CurrentFile.clear();
    d.JobDir.clear();
    d.BackupDir.clear();
    d.BackupFile.clear();
    EditorMode = false;
    FirstActivation = true;

    // The settings are read before LoadSkins, which checks DoLoadWallPapers, and before the
    // highlighter's Recolour takes its colours and switch from them.
    engine::ReadProgramSettings();
    ParseCommandLine();
    LoadSkins();

    d.JobFiles.clear();
    d.StyleList.clear();
    d.NoFormatBlocks.clear();
    d.ParsedLines.clear();
    d.OutputLines.clear();
    d.TrimTagList.clear();
    DropList.clear();
    TagHintList.clear();
    highlighter_->Recolour();
}

void TForm1::LoadSkins() {
    // The images are cleared first, so with wallpapers switched off the panels lose any earlier
    // pictures.
    statusSkin_ = QImage();
    mainSkin_ = QImage();
    optionSkin_ = QImage();
    if (engine::Data().Settings.DoLoadWallPapers) {
        statusSkin_ = LoadSkin(SkinDir + QStringLiteral("status.bmp"));
        mainSkin_ = LoadSkin(SkinDir + QStringLiteral("main.bmp"));
        optionSkin_ = LoadSkin(SkinDir + QStringLiteral("option.bmp"));
    }
    PanelButtons->SetPicture(mainSkin_);
    PanelEditor->SetPicture(mainSkin_);
    PanelMsg->SetPicture(statusSkin_);
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // showEvent fires on every show, for example after restoring a minimised window; shown_ makes
    // FormShow run only once.
    if (shown_) return;
    shown_ = true;
    RunGuarded(*messages_, [this] { FormShow(); });
    // A window can be shown without ever being activated (no window manager, or one that
    // keeps new windows from taking the focus); the first-activation work, such as the job of
    // a command line, must not wait for a click that may never come.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued, this runs once control is back in the event loop and the window is on
            // screen. The pending file opens before FormActivate, whose own OpenPendingFile call
            // then finds the flag cleared.
            RunGuarded(*messages_, [this] { OpenPendingFile(); });
            RunFirstActivation();
        },
        Qt::QueuedConnection);
}

void TForm1::OpenPendingFile() {
    // The flag is cleared before the job runs, so the calls from showEvent and FormActivate open
    // the page only once between them.
    if (!fileOpenPending_) return;
    fileOpenPending_ = false;
    RunCommandLineJob();
}

void TForm1::RunFirstActivation() {
    // FormActivate clears FirstActivation itself, so whichever of the queued call and the
    // WindowActivate event comes first does the work.
    if (FirstActivation) RunGuarded(*messages_, [this] { FormActivate(); });
}

void TForm1::FormShow() {
    engine::EngineData& d = engine::Data();
    // Once LoadStyle answers 0, the trim tags, style popup, tag hints and hint line are all
    // skipped.
    if (engine::LoadStyle(d.Settings.StyleName) == 0) return;  // the program is ending
    engine::ReadTrimTags(d.ProgramDir);
    engine::BuildStylePopup();
    engine::ResetTagCounters();
    LoadTagHints();
    // A plain start without a command line shows the protocol page.
    if (d.CmdLineState == engine::CmdLineStates::kNone) ShowPage(kPageProtocol);
    Edit1->setText(QString::fromLatin1(kHintLine));
    Edit1->setCursorPosition(0);
    // The page named alone opens once the window is on screen, so that what is said about it
    // (a page too large for the editor, say) appears over the window and not before it.
    fileOpenPending_ = d.CmdLineState != engine::CmdLineStates::kNone && CmdLineSwitches.empty();
}

void TForm1::LoadTagHints() {
    TagHintList.clear();
    const auto hints = LoadTextFile(ProgramDir + QStringLiteral("tagsyntax.txt"));
    if (!hints) return;  // no hints without the file
    // Example: a text "a\nb\n" splits into "a", "b" and "", and the trailing empty entry is
    // dropped, leaving two hints.
    TagHintList = hints->text.split('\n');
    if (!TagHintList.isEmpty() && TagHintList.back().isEmpty()) TagHintList.removeLast();
}

void TForm1::FormActivate() {
    if (!FirstActivation) return;
    FirstActivation = false;
    OpenPendingFile();
    engine::EngineData& d = engine::Data();
    // A command line with switches runs its job here, after the window is active; a page named
    // without switches was already opened by OpenPendingFile.
    if (d.CmdLineState != engine::CmdLineStates::kNone && !CmdLineSwitches.empty())
        RunCommandLineJob();
    // The text loaded so far counts as saved: the current undo step becomes the only saved one.
    SetEditorModified(false);
    SetButtonState();
    setAcceptDrops(true);
    // Reset after the command line is handled, so later checks such as the unattended test in
    // LoadFileColoured see an ordinary run.
    d.CmdLineState = engine::CmdLineStates::kNone;
    ReleaseAtom();
}

void TForm1::ReleaseAtom() {
    if (!releaseAtom_) return;
    // The function is moved out and the member emptied before the call, so it runs at most once
    // even if the call leads back here, as the destructor would.
    const auto release = std::move(releaseAtom_);
    releaseAtom_ = nullptr;
    release();
}

bool TForm1::FormClose() {
    if (EditorModified()) {
        const QString text = QStringLiteral("Save:\r\n") +
                             FromEngineText(engine::Data().CurrentFile) +
                             QStringLiteral("\r\nbefore close?");
        // Cancel keeps the window and the changes, also when the program was asked to end: it
        // ends when the window is closed at last.
        const int answer = messages_->ConfirmYesNoCancel(text, kAnswerYes);
        // Answering false keeps the window open; closeEvent then ignores the close.
        if (answer == kAnswerCancel) return false;
        if (answer == kAnswerYes) {
            BSaveClick();
            // A save that failed or was cancelled keeps the window and the changes; an
            // unattended run has no one to keep them for.
            if (EditorModified() && !(endRequested_ && Unattended())) return false;
        }
    }
    // From here on ApplyColorScheme changes settings without recolouring.
    closing_ = true;
    if (findDialog_ != nullptr) findDialog_->hide();
    // A failure to write the settings is reported, but the window still closes.
    if (!engine::WriteProgramSettings())
        messages_->Error(QStringLiteral("The settings could not be written to:\r\n") +
                         FromFileName(engine::Data().ProgramDir) + QStringLiteral("prg.ini"));
    return true;
}

void TForm1::closeEvent(QCloseEvent* e) {
    // No close while a job runs; the close is ignored.
    if (JobRunning()) {
        e->ignore();
        return;
    }
    bool close = true;
    // If FormClose ends in an exception, which RunGuarded reports as false, the window closes
    // anyway.
    if (!RunGuarded(*messages_, [&] { close = FormClose(); })) close = true;
    if (!close) {
        e->ignore();
        return;
    }
    e->accept();
    // A close that follows an EndProgram request ends the event loop with the recorded status.
    if (endRequested_) QCoreApplication::exit(exitStatus_);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RunGuarded(*messages_, [this] { FormResize(); });
}

int TForm1::MinimumWidth() const {
    // The buttons placed from the left end before those placed from the right edge begin.
    const auto leftRow = [](std::initializer_list<TrsFlyOverButton*> row) {
        int x = 4;
        for (TrsFlyOverButton* b : row)
            x += b->width() + 2;
        return x;
    };
    const int main =
        leftRow({BFiles, BTree, BFormat, BCompress, BTrim, BRestore, BOptions}) + 4 + 80;
    const int editor = leftRow({BSave, BSaveAs, BNew, BCancel, BUndo, BSearchRep}) + 4 + 113 +
                       BBrowser->width() + 4;
    return std::max({560, main, editor});
}

void TForm1::FormResize() {
    const int w = width();
    const int h = height();
    PanelButtons->setGeometry(0, 0, w, kButtonPanelHeight);
    PanelEditor->setGeometry(0, kButtonPanelHeight, w, kEditorPanelHeight + kHintRowHeight);
    const int top = kButtonPanelHeight + kEditorPanelHeight + kHintRowHeight;
    // Clamped at 0, so a very short window gives the notebook no height rather than a negative
    // one.
    Notebook1->setGeometry(0, top, w, std::max(0, h - top - kMessagePanelHeight));
    PanelMsg->setGeometry(0, h - kMessagePanelHeight, w, kMessagePanelHeight);

    int x = 4;
    for (TrsFlyOverButton* b : {BFiles, BTree, BFormat, BCompress, BTrim, BRestore, BOptions}) {
        b->move(x, 4);
        x += b->width() + 2;
    }
    BHelp->move(w - 55, 4);
    BEarth->move(w - 80, 4);

    x = 4;
    for (TrsFlyOverButton* b : {BSave, BSaveAs, BNew, BCancel, BUndo, BSearchRep}) {
        b->move(x, 3);
        x += b->width() + 2;
    }
    // Browser whole at the right edge, the five colour schemes left of it.
    BBrowser->move(w - BBrowser->width() - 4, 3);
    // Offsets 22 apart with buttons 22 wide place BRepaint1 leftmost. BRepaint5 starts 25 left of
    // the browser and ends 3 pixels before it.
    const int offsets[] = {113, 91, 69, 47, 25};
    TrsFlyOverButton* repaint[] = {BRepaint1, BRepaint2, BRepaint3, BRepaint4, BRepaint5};
    for (int i = 0; i < 5; ++i)
        repaint[i]->setGeometry(BBrowser->x() - offsets[i], 3, 22, kEditorPanelHeight - 6);

    Label1->setGeometry(8, 5, w - 16, 18);
    // The hint line lies in the editor panel's lower row, at y 33, and leaves 200 pixels at the
    // right.
    Edit1->setGeometry(6, kEditorPanelHeight - 1, std::max(0, w - 200), kHintRowHeight - 3);
    // Both progress bars are 84 wide with 10 pixels between them: the file bar spans w-184..w-100
    // and the overall bar w-94..w-10.
    ProgressActFile->setGeometry(w - 184, 30, 84, 12);
    ProgressAll->setGeometry(w - 94, 30, 84, 12);
}

bool TForm1::event(QEvent* e) {
    // Activations before the first show are ignored, so FormActivate never runs before FormShow.
    if (e->type() == QEvent::WindowActivate && shown_) RunFirstActivation();
    return QWidget::event(e);
}

// --- Keys, drops ------------------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    const bool key =
        type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    // Only key and drag events are looked at; all other events pass untouched.
    if (!key && !drag) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets in this window are filtered, so dialogs with their own window keep their keys.
    if (widget == nullptr || widget->window() != this) return false;

    bool handled = false;
    // If the handler throws, RunGuarded reports it and handled stays false, so the event goes on
    // as usual.
    RunGuarded(*messages_, [&] {
        handled = drag ? FilterDrag(static_cast<QDropEvent*>(e))
                       : FilterKey(watched, static_cast<QKeyEvent*>(e));
    });
    return handled;
}

bool TForm1::FilterDrag(QDropEvent* drag) {
    // A drag without files is let through when idle. During a job it is refused and consumed, so
    // the locked editor cannot take dropped text either.
    if (!drag->mimeData()->hasUrls()) {
        if (!JobRunning()) return false;
        drag->ignore();
        return true;
    }
    const bool taken =
        drag->type() == QEvent::Drop ? TakeDroppedFiles(drag->mimeData()->urls()) : DropsWelcome();
    if (taken)
        drag->acceptProposedAction();
    else
        drag->ignore();
    return true;
}

bool TForm1::DropsWelcome() const {
    return acceptDrops() && !JobRunning();
}

bool TForm1::TakeDroppedFiles(const QList<QUrl>& urls) {
    if (!DropsWelcome()) return false;
    QStringList files;
    // Only local files count; a drop of nothing but remote links is refused.
    for (const QUrl& url : urls)
        if (url.isLocalFile()) files << url.toLocalFile();
    if (files.isEmpty()) return false;
    // DropList is set before FormDropFiles runs, because that handler reads the files from it.
    DropList = files;
    RunCommand([this] { FormDropFiles(); });
    return true;
}

bool TForm1::FilterKey(QObject* watched, QKeyEvent* key) {
    // During a job every key event is consumed; only an Esc press has an effect, setting UserBreak
    // for the running job.
    if (JobRunning()) {
        // During a job Esc only asks the job to stop; every other key is refused.
        if (key->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape)
            engine::Data().UserBreak = true;
        return true;
    }
    // Alt with a letter or digit is a command key: one whose command is not offered now types
    // nothing into the page either.
    if (key->type() == QEvent::KeyPress && watched == REScreen && !key->text().isEmpty() &&
        key->text().front().isPrint() &&
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::AltModifier)
        return true;
    // Ctrl+S in the editor saves when Save is offered.
    if (key->type() == QEvent::KeyPress && watched == REScreen && key->key() == Qt::Key_S &&
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
        // Ctrl+S is consumed even when Save is disabled, so it never reaches the editor.
        if (BSave->isEnabled()) BSaveClick();
        return true;
    }
    return false;
}

// --- Status interface -------------------------------------------------------------------------

void TForm1::ShowStatusLine(const std::string& text) {
    // Preview runs leave the status line alone.
    if (engine::Data().PreviewRun) return;
    const QString shown = FromEngineText(text);
    // An unchanged text sets nothing and asks for no repaint.
    if (Label1->FullText() == shown) return;
    // The label asks for a repaint; a job hands pending events to the event loop often enough
    // for it to show.
    Label1->SetFullText(shown);
}

void TForm1::AppendStatusLine(const std::string& text) {
    if (engine::Data().PreviewRun) return;
    // The added text is joined to the shown one with a space.
    Label1->SetFullText(Label1->FullText() + ' ' + FromEngineText(text));
}

JobProgressBar* TForm1::ProgressBar(int bar) const {
    // Bar 0 is the current file and bar 1 the whole job; any other number answers null, and
    // callers ignore it.
    if (bar == 0) return ProgressActFile;
    if (bar == 1) return ProgressAll;
    return nullptr;
}

void TForm1::InitProgressBar(int bar, int maximum) {
    JobProgressBar* progress = ProgressBar(bar);
    if (progress == nullptr || engine::Data().PreviewRun) return;
    // A range of 0 to 0 would turn the bar into a busy indicator: it stays empty instead.
    progress->setRange(0, std::max(1, maximum));
    progress->setValue(0);
}

void TForm1::SetProgressPos(int bar, int position) {
    JobProgressBar* progress = ProgressBar(bar);
    if (progress == nullptr || engine::Data().PreviewRun) return;
    // Positions outside the range are clamped: with range 0..1, position 5 shows 1.
    progress->setValue(std::clamp(position, progress->minimum(), progress->maximum()));
}

void TForm1::AddReportLine(const std::string& line) {
    AddProtocolLine(FromEngineText(line));
}

void TForm1::AddProtocolLine(const QString& text) {
    // A job adds a line per file, hundreds a second: the lines gather and go into the protocol
    // at most about 30 times a second (the first at once), each time as one edit.
    if (protocolStarted_) pendingProtocol_ += '\n';
    pendingProtocol_ += NormalizeLineEnds(text);
    protocolStarted_ = true;
    // With no flush in the last interval the line goes in at once. Otherwise it waits, because
    // FlushProtocol restarted the timer and its timeout flushes the gathered lines.
    if (!protocolPace_.isActive()) FlushProtocol();
}

void TForm1::AlignProtocolColumn(const QString& lines) {
    // Lines of files carry their size after a TAB: the one tab stop stands right of the widest
    // name, in steps of eight characters, so that the sizes line up and the layout is redone
    // only when a wider name comes.
    const QFontMetrics metrics(RichProtokoll->font());
    // Example: averageCharWidth 7 gives a step of 56. A name 130 wide gives 186, which rounds up
    // to 224. Since widest starts at the current column, the column only grows, and narrower names
    // change nothing.
    const int step = 8 * metrics.averageCharWidth();
    int widest = protocolColumn_;
    for (const QStringView line : QStringView(lines).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab >= 0)
            widest = std::max(widest, metrics.horizontalAdvance(line.left(tab).toString()) + step);
    }
    if (widest == protocolColumn_) return;
    protocolColumn_ = (widest + step - 1) / step * step;
    RichProtokoll->setTabStopDistance(protocolColumn_);
}

void TForm1::FlushProtocol() {
    // With nothing pending the timer is not restarted, so the next line is flushed at once.
    if (pendingProtocol_.isEmpty()) return;
    AlignProtocolColumn(pendingProtocol_);
    QTextCursor cursor(RichProtokoll->document());
    cursor.movePosition(QTextCursor::End);
    // One insertText at the end makes the gathered lines a single edit of the protocol.
    cursor.insertText(pendingProtocol_);
    pendingProtocol_.clear();
    RichProtokoll->verticalScrollBar()->setValue(RichProtokoll->verticalScrollBar()->maximum());
    protocolPace_.start();
}

QString TForm1::ProtocolText() {
    // Pending lines are flushed first, so the answer holds everything reported so far.
    FlushProtocol();
    return DocumentText(*RichProtokoll->document());
}

QString TForm1::StatusText() const {
    return Label1->FullText();
}

void TForm1::ProcessMessages() {
    // The engine calls this during jobs so that repaints and key presses such as Esc are handled.
    QCoreApplication::processEvents();
}

void TForm1::SetCaption(const std::string& text) {
    setWindowTitle(PlainTitle(FromEngineText(text)));
}

void TForm1::SetTrimHint(const std::string& text) {
    BTrim->setToolTip(PlainToolTip(NormalizeLineEnds(FromEngineText(text))));
}

void TForm1::SetStylePopup(const std::vector<std::string>& captions) {
    PopMenRE->clear();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        // "-" becomes a separator. The index still counts separators, so PopupMenuItemClick
        // receives the item's position in the captions list.
        if (captions[i] == "-") {
            PopMenRE->addSeparator();
            continue;
        }
        // Menu texts take "&" as the accelerator sign; captions show it as written.
        QAction* action =
            PopMenRE->addAction(FromEngineText(captions[i]).replace('&', QStringLiteral("&&")));
        action->setData(StylePopupItemData(captions, i));
        const int index = static_cast<int>(i);
        connect(action, &QAction::triggered, this,
                [this, index] { RunCommand([this, index] { PopupMenuItemClick(index); }); });
    }
}

void TForm1::ApplyColorScheme(int scheme) {
    // An invalid scheme number changes nothing.
    if (!SetColorScheme(scheme, engine::Data().Settings)) return;
    if (!closing_) highlighter_->Recolour();
}

void TForm1::ShowMessage(const std::string& text, int kind) {
    // Kind 1 is an error; any other kind is shown as information.
    if (kind == 1)
        messages_->Error(FromEngineText(text));
    else
        messages_->Information(FromEngineText(text));
}

int TForm1::Confirm(const std::string& text, bool withCancel) {
    const QString shown = FromEngineText(text);
    // Yes is the preselected answer in both forms.
    return withCancel ? messages_->ConfirmYesNoCancel(shown, kAnswerYes)
                      : messages_->ConfirmYesNo(shown, kAnswerYes);
}

void TForm1::EndProgram(int exitStatus) {
    endRequested_ = true;
    exitStatus_ = exitStatus;
    // Later calls only update the status; one queued quit is enough.
    if (quitQueued_) return;
    quitQueued_ = true;
    // Queued, so the quit runs after the caller's stack has unwound.
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded(*messages_, [this] { QuitProgram(); }); }, Qt::QueuedConnection);
}

void TForm1::QuitProgram() {
    quitQueued_ = false;
    // During a job nothing happens here; LeaveJob calls EndProgram again once the outermost job is
    // over.
    if (JobRunning()) return;  // the end of the job ends the program
    // A window kept open for its unsaved changes ends the program when it closes.
    if (!close()) return;
    QCoreApplication::exit(exitStatus_);
}

void TForm1::SetWindowGeometry(int top, int left, int width, int height) {
    // The screen under the stored top-left corner is used, or the primary screen if none lies
    // there. KeepOnScreen fits the rectangle into that screen's available area.
    const QScreen* s = QGuiApplication::screenAt(QPoint(left, top));
    if (s == nullptr) s = QGuiApplication::primaryScreen();
    if (s == nullptr) return;
    const QRect place = KeepOnScreen(left, top, width, height, s->availableGeometry());
    resize(place.size());
    move(place.topLeft());
}

bool TForm1::GetWindowGeometry(int& top, int& left, int& width, int& height) {
    if (!shown_) return false;
    // For a maximised or minimised window the normal geometry is stored, so the next start
    // restores the ordinary size; answers false before the window was first shown.
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QPoint origin = isMaximized() || isMinimized() ? g.topLeft() : pos();
    top = origin.y();
    left = origin.x();
    width = g.width();
    height = g.height();
    return true;
}

bool TForm1::GetScreenSize(int& width, int& height) {
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr) return false;
    // The whole screen, including the space taken by panels.
    width = s->geometry().width();
    height = s->geometry().height();
    return true;
}

void TForm1::ResetJobDisplay() {
    engine::EngineData& d = engine::Data();
    d.CurrentFile.clear();
    d.JobFiles.clear();
    RichProtokoll->clear();
    pendingProtocol_.clear();
    // The tab-stop column is reset and protocolStarted_ cleared, so the header line below opens
    // the new protocol without a leading line break.
    protocolColumn_ = 0;
    protocolStarted_ = false;
    AddProtocolLine(QStringLiteral("\r\n\r\nFiles to process:\r\n"));
}

// --- Editor support ---------------------------------------------------------------------------

bool TForm1::LoadFileColoured(const QString& file, bool sayWhy, bool snapshot) {
    pageTooLarge_ = false;
    std::string saved;
    // The raw bytes are kept only when a snapshot is to be written.
    const auto decoded = LoadTextFile(file, snapshot ? &saved : nullptr);
    if (!decoded) {
        messages_->Error(QStringLiteral("The file could not be read:\r\n") + file);
        return false;
    }
    if (const QString why = TooLargeForEditor(decoded->text); !why.isEmpty()) {
        // PutEditorText clears pageTooLarge_, so the flag must be set after it.
        PutEditorText(QString());
        pageTooLarge_ = true;
        const QString text = QStringLiteral("The editor cannot show ") + file +
                             QStringLiteral(":\r\n") + why +
                             QStringLiteral(".\r\nFormat, Compress and Trim still process it.");
        // Without sayWhy, or in an unattended run, the reason goes to the status line instead of a
        // message box.
        if (sayWhy && engine::Data().CmdLineState != engine::CmdLineStates::kUnattended) {
            messages_->Information(text);
        } else {
            AppendStatusLine(ToFileName(QStringLiteral("(too large for the editor)")));
        }
        return false;
    }
    PutEditorText(decoded->text);
    editorEncoding_ = decoded->encoding;
    // The snapshot holds the file's bytes as read, not a new encoding of the decoded text.
    if (snapshot) snapshotCurrent_ = NoteSnapshot(SaveFileBytes(SnapshotFile, saved));
    return true;
}

bool TForm1::NoteSnapshot(bool written) {
    // The identity of the snapshot just written is recorded for SnapshotIsOurs; a failed write
    // records an empty identity.
    snapshotIdentity_ = written ? engine::PageIdentity(ToFileName(SnapshotFile)) : std::string();
    return written;
}

bool TForm1::SnapshotIsOurs() const {
    // An empty identity never matches, so a snapshot that was never written is never taken as
    // ours.
    return !snapshotIdentity_.empty() &&
           engine::PageIdentity(ToFileName(SnapshotFile)) == snapshotIdentity_;
}

void TForm1::SetEditorText(const QString& text) {
    PutEditorText(text);
    // Text that did not come from a file gets the default encoding.
    editorEncoding_ = FileEncoding{};
}

bool TForm1::ColourEditorDocument() {
    // An unattended run shows nothing; else the text is coloured, or, with colouring off,
    // shown in the text colour.
    const bool shown = engine::Data().CmdLineState != engine::CmdLineStates::kUnattended;
    // In an unattended run the highlighter is detached, and setDocument with null takes the
    // colours away from the editor's document.
    QTextDocument* coloured = shown ? REScreen->document() : nullptr;
    // setDocument runs only on a change, because attaching strips every colour first.
    if (highlighter_->document() != coloured) highlighter_->setDocument(coloured);
    return shown;
}

void TForm1::PutEditorText(const QString& text) {
    pageTooLarge_ = false;
    // While loadingEditor_ is set, the change, undo and modification signals leave the buttons,
    // status and modified logic alone.
    loadingEditor_ = true;
    const bool shown = ColourEditorDocument();
    // Straight into the document: the editor's own setPlainText would also give every character
    // the typing format once more, a tenth of the time of a load, and the text has that format
    // already. The document forgets its undo history itself; caret and modified flag follow.
    REScreen->document()->setPlainText(text);
    // The colours as they are set now, on the lines shown; the rest when it comes into view.
    if (shown) highlighter_->Recolour();
    // Cleared after the colours are set, and the current undo count becomes the only saved step.
    REScreen->document()->setModified(false);
    savedTextSteps_ = {REScreen->document()->availableUndoSteps()};
    loadingEditor_ = false;
    REScreen->moveCursor(QTextCursor::Start);
    // Focus is given only when the editor can take it.
    if (REScreen->isVisible() && REScreen->isEnabled()) REScreen->setFocus();
}

void TForm1::ReplaceEditorText(const QString& text) {
    // Only the stretch that differs is replaced: the undo step holds no more than the changes,
    // and the lines before and after it stay as they are.
    QTextDocument* document = REScreen->document();
    // toRawText keeps line breaks as paragraph separators and ends with the document's closing
    // character, which the truncate drops.
    QString shownText = document->toRawText();
    shownText.truncate(std::max(0, document->characterCount() - 1));
    const auto same = [](QChar shownChar, QChar wanted) {
        return shownChar == wanted || (shownChar == QChar::ParagraphSeparator && wanted == u'\n');
    };
    // Example: shown "abXcd", new "abYYcd". head stops at 2 and tail at 2 (d and c match, X and Y
    // don't), so "X" at 2..3 becomes "YY". Bounding tail by common - head keeps head and tail from
    // overlapping: "aa" to "aaa" gives head 2, tail 0, and an insert of "a" at 2.
    const qsizetype common = std::min(shownText.size(), text.size());
    qsizetype head = 0;
    while (head < common && same(shownText[head], text[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head &&
           same(shownText[shownText.size() - 1 - tail], text[text.size() - 1 - tail]))
        ++tail;
    loadingEditor_ = true;
    const bool shown = ColourEditorDocument();
    QTextCursor edit(document);
    // The edit block makes the whole replacement a single undo step.
    edit.beginEditBlock();
    edit.setPosition(static_cast<int>(head));
    edit.setPosition(static_cast<int>(shownText.size() - tail), QTextCursor::KeepAnchor);
    edit.insertText(text.mid(head, text.size() - head - tail));
    edit.endEditBlock();
    if (shown) highlighter_->Recolour();
    document->setModified(false);
    // The text before the typing was the saved one too: undoing back to it is no edit.
    savedTextSteps_.push_back(document->availableUndoSteps());
    loadingEditor_ = false;
}

bool TForm1::RevertEditorTo(const QString& file) {
    // When reading fails, or the page is too large, the editor is left untouched.
    const auto decoded = LoadTextFile(file);
    if (!decoded) {
        messages_->Error(QStringLiteral("The file could not be read:\r\n") + file +
                         QStringLiteral("\r\nThe changes stay in the editor."));
        return false;
    }
    if (const QString why = TooLargeForEditor(decoded->text); !why.isEmpty()) {
        messages_->Error(QStringLiteral("The editor cannot show ") + file +
                         QStringLiteral(":\r\n") + why +
                         QStringLiteral(".\r\nThe changes stay in the editor."));
        return false;
    }
    // The revert goes in as one undo step, and the new text counts as saved.
    ReplaceEditorText(decoded->text);
    editorEncoding_ = decoded->encoding;
    return true;
}

namespace {

// A page is saved on its turn, as a job writes it: its old text is kept while it is rewritten in
// place. The program's own files are written as they are.
bool SaveFileOnItsTurn(const QString& file, const std::string& bytes, platform::WriteKind kind) {
    // Files other than user pages are written directly.
    if (kind != platform::WriteKind::kUserFile) return SaveFileBytes(file, bytes, kind);
    const std::string name = ToFileName(file);
    // Without its turn on the page the save fails; an empty answer from WriteKeepingOldBytes
    // counts as success.
    const PageTurn turn = TakeTurnOn(name, {});
    // Under the page's lock its temporary has the page's one name, which the next run removes
    // when a killed save left it.
    const auto save = [&] {
        return platform::WriteFileAtomic(name, bytes,
                                         {.durable = true, .kind = kind, .soleWriter = true});
    };
    return turn.ready && engine::WriteKeepingOldBytes(name, save).empty();
}

}  // namespace

bool TForm1::SaveEditorTo(const QString& file, platform::WriteKind kind, bool* referenced,
                          bool withSnapshot) {
    const bool snapshot = file == SnapshotFile;
    // A save to the snapshot file is skipped when the snapshot is current and still the file this
    // form wrote.
    if (snapshot && snapshotCurrent_ && SnapshotIsOurs()) return true;
    std::string bytes;
    // EncodeFileText answers false when the text cannot be written losslessly in the page's
    // encoding; the caller learns this through referenced.
    const bool lossless =
        EncodeFileText(DocumentText(*REScreen->document()), editorEncoding_, bytes);
    if (referenced != nullptr) *referenced = !lossless;
    // A failed save leaves the snapshot as it was.
    if (!SaveFileOnItsTurn(file, bytes, kind)) return false;
    // The snapshot gets exactly the bytes just saved; a save to the snapshot file itself only
    // records its identity.
    if (withSnapshot && !snapshot)
        snapshotCurrent_ = NoteSnapshot(SaveFileBytes(SnapshotFile, bytes));
    if (snapshot) snapshotCurrent_ = NoteSnapshot(true);
    return true;
}

bool TForm1::EditorModified() const {
    return REScreen->document()->isModified();
}

void TForm1::SetEditorModified(bool modified) {
    QTextDocument* document = REScreen->document();
    const int step = document->availableUndoSteps();
    // Marking modified removes the current step from the saved ones, so undoing back to it does
    // not clear the flag. Marking unmodified makes the current step the only saved one.
    if (modified)
        std::erase(savedTextSteps_, step);  // a new page's text is no saved one
    else
        savedTextSteps_ = {step};
    document->setModified(modified);
}

void TForm1::MarkSavedTextUnmodified() {
    QTextDocument* document = REScreen->document();
    // Example: with saved steps {0, 4}, undoing down to 4 available steps clears the flag.
    if (loadingEditor_ || !document->isModified()) return;
    if (std::ranges::find(savedTextSteps_, document->availableUndoSteps()) != savedTextSteps_.end())
        document->setModified(false);
}

TForm1::EditorView TForm1::SaveEditorView() const {
    return {REScreen->textCursor().position(), REScreen->verticalScrollBar()->value()};
}

void TForm1::RestoreEditorView(const EditorView& view) {
    QTextCursor cursor = REScreen->textCursor();
    // The caret is clamped to the text: in an empty document, whose characterCount is 1, it goes
    // to 0.
    cursor.setPosition(std::clamp(view.caret, 0, REScreen->document()->characterCount() - 1));
    REScreen->setTextCursor(cursor);
    // The scroll position is set after the caret, because setTextCursor may scroll to show it.
    REScreen->verticalScrollBar()->setValue(view.firstLine);
}

void TForm1::RepaintSyntaxColours() {
    // With colouring off, nothing happens.
    if (!engine::Data().Settings.DoColorTags) return;
    const EditorView view = SaveEditorView();
    // Attaching the document again would first strip every colour: only a detached
    // highlighter (after an unattended run) is attached.
    if (highlighter_->document() != REScreen->document())
        highlighter_->setDocument(REScreen->document());
    highlighter_->Recolour();
    RestoreEditorView(view);
    if (REScreen->isVisible() && REScreen->isEnabled()) REScreen->setFocus();
    SetButtonState();
}

void TForm1::BRepaint1Click(int scheme) {
    // With colouring on, the repaint colours the text once with the new scheme; with it off,
    // the scheme's text colour is applied as the engine's scheme change applies it.
    if (!engine::Data().Settings.DoColorTags) {
        ApplyColorScheme(scheme);
        return;
    }
    // The buttons give only 1..5, so the scheme is always taken.
    SetColorScheme(scheme, engine::Data().Settings);
    RepaintSyntaxColours();
}

FindReplaceDialog* TForm1::FindDialog() {
    // The dialog is created on first use and then kept. Its edits reach SetREToModified through
    // RunCommand, so they are refused during a job.
    if (findDialog_ == nullptr) {
        findDialog_ = new FindReplaceDialog(*REScreen, *messages_, this);
        connect(findDialog_, &FindReplaceDialog::EditorChanged, this,
                [this] { RunCommand([this] { SetREToModified(); }); });
    }
    return findDialog_;
}

void TForm1::BSearchRepClick() {
    // Outside editor mode the button does nothing.
    if (!EditorMode) return;
    FindDialog()->OpenSeeded();
}

void TForm1::REScreenChange() {
    // Loads, jobs and unmodified texts are left out, so undoing back to a saved text does not mark
    // the page modified again.
    if (loadingEditor_ || JobRunning() || !EditorModified()) return;
    SetREToModified();
}

// --- Accessors --------------------------------------------------------------------------------

void TForm1::SetShell(Shell* shell) {
    // A null shell falls back to the form's own, which is created here if the form never owned
    // one.
    shell_ = shell != nullptr ? shell : ownShell_.get();
    if (shell_ == nullptr) {
        ownShell_ = std::make_unique<Shell>();
        shell_ = ownShell_.get();
    }
}

TrsFlyOverButton* TForm1::Button(const QString& name) const {
    // Looks the button up by the object name AddButton gave it.
    return findChild<TrsFlyOverButton*>(name);
}

void TForm1::ShowPage(NotebookPage page) {
    Notebook1->setCurrentIndex(page);
}

TFormMsg& TForm1::FormMsg() {
    // The message form is created on first use with the main skin.
    if (!formMsg_) formMsg_ = std::make_unique<TFormMsg>(*messages_, mainSkin_, this);
    return *formMsg_;
}

TFormTree& TForm1::FormTree() {
    // The tree form is likewise created on first use with the main skin.
    if (!formTree_) formTree_ = std::make_unique<TFormTree>(*messages_, mainSkin_, this);
    return *formTree_;
}

}  // namespace formatter
