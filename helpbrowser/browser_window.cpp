/*
 * Builds the help browser's main window around a frame viewer: a tool panel with back, forward and
 * reload buttons, an address box and a language choice above it, a status line below, and File,
 * Edit and History menus. Button clicks, menu actions, drops and most viewer events run through
 * Guarded, which holds the viewer's pending events and turns any exception into an error box.
 * Outside programs, messages and dialogs come from the setup or, when it gives none, from objects
 * the window owns. On the first show the saved language is read and its start page loaded.
 * ProcessingHandler and HistoryChange then keep buttons and menus in step with the viewer.
 */
#include "helpbrowser/browser_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "components/elided_label.h"
#include "components/picture_panel.h"
#include "components/program_icon.h"
#include "helpbrowser/browser_messages.h"
#include "helpbrowser/browser_text.h"
#include "helpbrowser/history_menu.h"
#include "helpbrowser/language.h"
#include "helpbrowser/link_dispatch.h"
#include "helpbrowser/page_includes.h"
#include "helpbrowser/print_decoration.h"
#include "htmldoc/form_controls.h"
#include "platform/user_config_dir.h"
#include "viewer/frames.h"
#include "viewer/printing.h"

namespace helpbrowser {

namespace {

constexpr int kToolPanelHeight = 27;
constexpr int kAddressWidth = 337;    // the address box's width when there is room
constexpr int kMinAddressWidth = 60;  // and the least it gives way to
constexpr int kStatusLineHeight = 23;
// Longest part of a blank-window request URL that WindowRequest passes on; bytes past it are
// dropped before the name is split off.
constexpr std::size_t kMaxWindowRequest = 255;
constexpr htmldoc::Color kWhite = 0x00FFFFFFu;
constexpr htmldoc::Color kBlack = 0;

// The grey picture the tool panel is tiled with: a fine diagonal weave.
QImage ToolPanelTile() {
    // An 8 x 8 tile repeated across the panel, so only its pattern matters, not its size on
    // screen.
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            // Points where x + y is a multiple of 4 take 206, those on the crossing diagonal 186,
            // the rest 196: (1,3) gives 206, (1,1) gives 186, (0,1) gives 196; the + 8 keeps x - y
            // + 8 positive, since x - y is at least -7.
            const int shade = (x + y) % 4 == 0 ? 206 : (x - y + 8) % 4 == 0 ? 186 : 196;
            tile.setPixelColor(x, y, QColor(shade, shade, shade));
        }
    return tile;
}

// Keeps everything up to and including the last '/', so "docs/help/a.htm" gives "docs/help/"; a
// name with no slash gives an empty folder.
std::string FolderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Widens the shown file dialog until every column of its list shows whole: each at least as
// wide as its heading and a typical entry (a size, a type, a date in the user's format), as
// far as the screen allows.
void ShowColumnsWhole(QFileDialog& dialog) {
    // When the dialog has no child list by that name, its size is left as it is.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) return;
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    // Samples by column: none for the name, then a size, a type and a date written in the user's
    // short format; columns past these are sized from their heading alone.
    const QString samples[] = {
        QString(), QStringLiteral("999.9 KiB"), QStringLiteral("HTML document"),
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(22, 58)), QLocale::ShortFormat)};
    // Two average characters of slack per column.
    const int gap = 2 * metrics.averageCharWidth();
    // Besides its columns the list needs room for its frame on both sides and a vertical scroll
    // bar.
    int needed = 2 * list->frameWidth() +
                 list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    for (int i = 0; i < header->count(); ++i) {
        const int sample = i < std::ssize(samples) ? metrics.horizontalAdvance(samples[i]) : 0;
        const int width =
            std::max({header->sectionSize(i), header->sectionSizeHint(i), sample + gap});
        header->resizeSection(i, width);
        // Hidden columns are still resized but add nothing to the room needed.
        if (!header->isSectionHidden(i)) needed += width;
    }
    // The dialog grows by what the list lacks: columns needing 700 in a 550-wide list inside a
    // 640-wide dialog give 790, then capped at the screen's available width.
    int width = dialog.width() + std::max(0, needed - list->width());
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    // The screen cap never shrinks the dialog below its current width.
    dialog.resize(std::max(width, dialog.width()), dialog.height());
}

}  // namespace

// ---- the standard dialogs

std::string BrowserDialogs::ChooseFile(QWidget* parent, const std::string& folder) {
    QFileDialog dialog(parent, QString(), FromLocal(folder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("html files (*.htm *.html)"), QStringLiteral("all files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setOption(QFileDialog::ReadOnly);
    // The list has its width once the dialog is shown.
    QTimer::singleShot(0, &dialog, [&dialog] { ShowColumnsWhole(dialog); });
    // Cancelling or choosing nothing yields an empty string, which Open1Click takes as nothing to
    // load.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return ToLocal(dialog.selectedFiles().front());
}

// from and to change only when the user picks a page range; for all pages they keep what the
// caller passed. Returns false when the dialog is cancelled.
bool BrowserDialogs::ChoosePages(QWidget* parent, int& from, int& to) {
    QPrintDialog dialog(&viewer::SelectedPrinter(), parent);
    dialog.setMinMax(1, 9999);
    dialog.setFromTo(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        from = dialog.fromPage();
        to = dialog.toPage();
    }
    return true;
}

// ---- the window

TFormBrowser::TFormBrowser(BrowserSetup setup, QWidget* parent)
    : QMainWindow(parent), programDir_(std::move(setup.ProgramDir)) {
    // Adds a trailing slash so names can be appended straight on: "/opt/help" becomes
    // "/opt/help/"; an empty folder stays empty.
    if (!programDir_.empty() && programDir_.back() != '/') programDir_ += '/';
    // Each service the setup leaves null is replaced by one the window owns; launcher_, messages_
    // and dialogs_ point at whichever is in force and are what the rest of the window calls.
    if (!setup.OutsidePrograms) ownLauncher_ = std::make_unique<DesktopLauncher>(this);
    if (!setup.UserMessages) ownMessages_ = std::make_unique<Messages>(this);
    if (!setup.Dialogs) ownDialogs_ = std::make_unique<BrowserDialogs>();
    launcher_ = setup.OutsidePrograms ? setup.OutsidePrograms : ownLauncher_.get();
    messages_ = setup.UserMessages ? setup.UserMessages : ownMessages_.get();
    dialogs_ = setup.Dialogs ? setup.Dialogs : ownDialogs_.get();

    setWindowTitle(QStringLiteral("Vornic HTML - Help Browser"));
    setWindowIcon(components::ProgramIcon(QStringLiteral("tolmer")));  // its dialogs take it too
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    // No margins or spacing: tool panel, viewer and status line meet edge to edge.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildToolPanel();
    FrameViewer = new viewer::TFrameViewer(client);
    BuildStatusLine();
    column->addWidget(QelPanel1);
    // Stretch 1 gives the viewer all the height the two fixed-height panels leave.
    column->addWidget(FrameViewer, 1);
    column->addWidget(Panel2);
    setCentralWidget(client);
    BuildMenus();
    // Menus and viewer callbacks are wired last, because the callbacks touch FrameViewer, Edit2,
    // StatusText and the buttons, which must exist by then.
    SetUpFrameViewer();

    FindDialog = new TFindDialog(this);
    // Find runs through Guarded like the other user actions, so a failing search ends in an error
    // box.
    FindDialog->OnFind = [this] { Guarded([this] { FindDialogFind(); }); };
    SubmitForm = new TSubmitForm(this);

    // Without a primary screen a 1024 x 768 one is assumed; the window takes 80% of each side at
    // 50,50, so 1920 x 1080 gives 1536 x 864.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                          : QSize(1024, 768);
    setGeometry(50, 50, screen.width() * 8 / 10, screen.height() * 8 / 10);
    setAcceptDrops(true);
}

TFormBrowser::~TFormBrowser() {
    // The viewer goes first, while the launcher and the messages it may call still live;
    // the events that would look at the viewer itself are cut before.
    FrameViewer->OnProcessing = nullptr;
    FrameViewer->OnHistoryChange = nullptr;
    // Members such as the owned launcher and messages are destroyed right after this body, while
    // child widgets go only later in the QMainWindow destructor; deleting the viewer here reverses
    // that order, and it leaves its parent's child list as it goes.
    delete FrameViewer;
    // Guarded tests FrameViewer, so anything run after this passes no holder.
    FrameViewer = nullptr;
}

void TFormBrowser::BuildToolPanel() {
    QelPanel1 = new components::TQelPanel(this);
    QelPanel1->setFixedHeight(kToolPanelHeight);
    // The row below sets no least width for the window: a very narrow one cuts it off.
    QelPanel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QelPanel1->SetColor(QColor(192, 192, 192));
    QelPanel1->SetPicture(ToolPanelTile());
    QelPanel1->SetPictureStyle(components::tpsTile);
    // A row: the three buttons, the address box, the language choice. The address box gives
    // way when the window is narrow, so the language buttons always stay whole.
    auto* row = new QHBoxLayout(QelPanel1);
    row->setContentsMargins(4, 2, 4, 1);
    row->setSpacing(3);
    // Every button is 58 x 22, starts disabled until HistoryChange or ProcessingHandler enables
    // it, takes focus by Tab only, and runs its click through Guarded.
    const auto addButton = [this, row](const char* caption, auto click) {
        auto* button = new QPushButton(QString::fromLatin1(caption), QelPanel1);
        button->setFixedSize(58, 22);
        button->setEnabled(false);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, click] { Guarded(click); });
        row->addWidget(button);
        return button;
    };
    BackButton = addButton("&Back", [this] { BackButtonClick(); });
    // Alt+F belongs to the File menu.
    FwdButton = addButton("F&wd", [this] { FwdButtonClick(); });
    ReloadButton = addButton("&Reload", [this] { ReloadClick(); });
    row->addSpacing(1);
    Edit2 = new QLineEdit(QelPanel1);
    Edit2->setFixedHeight(21);
    // Only the address box stretches, and only between its 60 and 337 pixel bounds.
    Edit2->setMinimumWidth(kMinAddressWidth);
    Edit2->setMaximumWidth(kAddressWidth);
    row->addWidget(Edit2, 1);
    row->addSpacing(3);
    Panel1 = new QWidget(QelPanel1);
    auto* choice = new QHBoxLayout(Panel1);
    choice->setContentsMargins(6, 0, 6, 0);
    choice->setSpacing(6);
    RBEng = new QRadioButton(QStringLiteral("English"), Panel1);
    RBGer = new QRadioButton(QStringLiteral("German"), Panel1);
    choice->addWidget(RBEng);
    choice->addWidget(RBGer);
    row->addWidget(Panel1);
    row->addStretch(0);
    // Both radio buttons share one handler; RBLangClick tells them apart by pointer.
    for (QRadioButton* button : {RBEng, RBGer})
        connect(button, &QRadioButton::clicked, this,
                [this, button] { Guarded([this, button] { RBLangClick(button); }); });
}

void TFormBrowser::BuildStatusLine() {
    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setFixedHeight(kStatusLineHeight);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 0, 4, 0);
    StatusText = new components::ElidedLabel(Panel2);
    StatusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(StatusText, 1);
    Button1 = new QPushButton(QStringLiteral("Print"), Panel2);
    Button1->setVisible(false);
    row->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
}

void TFormBrowser::BuildMenus() {
    // Wraps a handler so it runs through Guarded; each menu opening and menu item below uses it.
    const auto guarded = [this](auto work) { return [this, work] { Guarded(work); }; };
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    // File1Click runs as the menu opens, so Print is enabled just when a viewer is current.
    connect(File1, &QMenu::aboutToShow, this, guarded([this] { File1Click(); }));
    Open1 = File1->addAction(QStringLiteral("&Open"), this, guarded([this] { Open1Click(); }));
    Open1->setShortcut(Qt::Key_F3);
    Print1 =
        File1->addAction(QStringLiteral("&Print..."), this, guarded([this] { Print1Click(); }));
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("&Exit"), this, guarded([this] { Exit1Click(); }));
    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Edit1Click likewise sets Find as the menu opens.
    connect(Edit1, &QMenu::aboutToShow, this, guarded([this] { Edit1Click(); }));
    Find1 = Edit1->addAction(QStringLiteral("&Find"), this, guarded([this] { Find1Click(); }));
    HistoryMenuItem = menuBar()->addMenu(QStringLiteral("&History"));
    // The History menu stays hidden until HistoryChange finds something to show.
    HistoryMenuItem->menuAction()->setVisible(false);
    // The kHistoryMenuItems actions are made once, labelled "XX" and tagged with their index;
    // HistoryChange only shows, hides, checks and relabels them, and the tag is what HistoryClick
    // passes to the viewer.
    for (int tag = 0; tag < kHistoryMenuItems; ++tag) {
        QAction* item = HistoryMenuItem->addAction(QStringLiteral("XX"));
        item->setCheckable(true);
        item->setData(tag);
        connect(item, &QAction::triggered, this,
                [this, tag] { Guarded([this, tag] { HistoryClick(tag); }); });
        HistoryItems[static_cast<std::size_t>(tag)] = item;
    }
}

void TFormBrowser::SetUpFrameViewer() {
    viewer::TFrameViewer& fv = *FrameViewer;
    fv.SetImageCacheCount(6);
    fv.SetNoSelect(true);
    fv.SetSelLength(0);
    // The viewer keeps no more history entries than there are History menu items.
    fv.SetHistoryMaxCount(kHistoryMenuItems);
    fv.SetDefBackground(kWhite);
    fv.SetDefFontName("Times New Roman");
    fv.SetDefPreFontName("Courier New");
    fv.SetPrintMarginLeft(2.0);
    fv.SetPrintMarginRight(2.0);
    fv.SetPrintMarginTop(3.0);
    fv.SetPrintMarginBottom(2.0);
    fv.SetViewImages(true);
    fv.fvOptions = viewer::fvMetaRefresh;
    // Not run through Guarded; the message is local bytes, cut to the shown-text limit before the
    // box shows it.
    fv.ShowMessage = [this](const std::string& message) {
        // The link just clicked could not be followed: the address box names the page shown.
        if (linkFollowing_) Edit2->setText(addressShown_);
        messages_->Error(ShortenedFromLocal(message));
    };
    // Each handler below runs through Guarded, so an exception in the window's code becomes an
    // error box instead of unwinding into the viewer.
    fv.OnHotSpotTargetCovered = [this](QWidget&, const std::string& target,
                                       const std::string& url) {
        Guarded([&] { HotSpotTargetChange(target, url); });
    };
    fv.OnHotSpotTargetClick = [this](viewer::TFrameViewer&, const std::string& target,
                                     const std::string& url, bool& handled) {
        Guarded([&] { HotSpotTargetClick(target, url, handled); });
    };
    fv.OnBlankWindowRequest = [this](viewer::TFrameViewer&, const std::string& target,
                                     const std::string& url) {
        Guarded([&] { WindowRequest(target, url); });
    };
    fv.OnHistoryChange = [this](viewer::TFrameViewer&) { Guarded([this] { HistoryChange(); }); };
    fv.OnProcessing = [this](viewer::TFrameViewer&, bool on) {
        Guarded([&] { ProcessingHandler(on); });
    };
    fv.OnFormSubmit = [this](viewer::TDocViewer&, const std::string& action, const std::string&,
                             const std::string&, const std::string& method,
                             std::vector<std::string> results) {
        Guarded([&] { SubmitEvent(action, method, std::move(results)); });
    };
    fv.OnPrintHeader = [this](viewer::TDocViewer& sender, htmldoc::Canvas& canvas, int page,
                              int width, int, bool&) {
        Guarded([&] { PrintHeader(sender, canvas, page, width); });
    };
    fv.OnPrintFooter = [this](viewer::TDocViewer&, htmldoc::Canvas& canvas, int page, int width,
                              int, bool&) { Guarded([&] { PrintFooter(canvas, page, width); }); };
    // text is filled inside Guarded: on an error the page gets an empty string and the error is
    // shown.
    fv.OnInclude = [this](const std::string& command, std::vector<std::string> params) {
        std::string text;
        Guarded([&] { text = FrameViewerInclude(command, params); });
        return text;
    };
    fv.OnObjectClick = [this](viewer::TDocViewer&, void* object, const std::string& onClick) {
        Guarded([&] { FrameViewerObjectClick(object, onClick); });
    };
    // Called once every handler above has been assigned.
    fv.ForwardEvents();
}

void TFormBrowser::Guarded(const std::function<void()>& work) {
    // The pages wait for the handler and any box it shows: a refresh that falls due meanwhile
    // runs once it has returned.
    const viewer::EventHolds::Hold hold(FrameViewer ? FrameViewer->Holds() : nullptr);
    try {
        work();
    } catch (const std::exception& error) {
        messages_->Error(ShortenedFromLocal(error.what()));
    } catch (...) {
        messages_->Error(QStringLiteral("Unknown error"));
    }
}

void TFormBrowser::Wake() {
    // A minimized window is restored, other state bits such as maximized kept, before it is shown
    // and raised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

LanguageFiles TFormBrowser::LanguageIni() const {
    // The read and write locations come from the program folder and the user's settings folder.
    return LanguageFilesFor(programDir_, platform::UserConfigFolder());
}

bool TFormBrowser::FileLoaded() const {
    // An empty loaded file name means no file is loaded; this test gates Reload, Find and Print.
    return !FrameViewer->LoadedFileName().empty();
}

// ---- start and language

void TFormBrowser::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The language is read and the start page loaded on the first show only; later shows, such as
    // from Wake, do nothing more.
    if (shown_) return;
    shown_ = true;
    // Guarded, so a start page that fails to load ends in an error box.
    Guarded([this] {
        language_ = ReadLanguage(LanguageIni().read);
        LoadLang();
    });
}

void TFormBrowser::LoadLang() {
    FrameViewer->LoadDocument(StartPagePath(programDir_, language_));
}

void TFormBrowser::RBLangClick(QRadioButton* button) {
    // Any button other than RBEng is taken as German.
    language_ = button == RBEng ? kEnglish : kGerman;
    const std::string ini = LanguageIni().write;
    // The user's settings folder may not be there yet.
    platform::MakePrivateFolders(std::filesystem::path(ini).parent_path().string());
    // A failed save is reported, but the page still switches to the chosen language.
    if (!WriteLanguage(ini, language_))
        messages_->Error(QStringLiteral("The language could not be saved in\n") + FromLocal(ini));
    LoadLang();
}

// ---- links

void TFormBrowser::HotSpotTargetClick(const std::string&, const std::string& url, bool& handled) {
    // The dispatcher decides what the link does, given the viewer's name expansion and the
    // launcher for outside programs.
    const LinkOutcome outcome = helpbrowser::HotSpotTargetClick(
        url, [this](const std::string& name) { return FrameViewer->ExpandName(name); }, *launcher_);
    handled = outcome.handled;
    if (outcome.show_url) {
        // The viewer follows the link right after this; whatever it reports before the next
        // turn of the event loop is about that link.
        if (!linkFollowing_) {
            addressShown_ = Edit2->text();
            linkFollowing_ = true;
            // Queued, the reset runs on the next turn of the event loop, after anything the viewer
            // reports while following this link.
            QMetaObject::invokeMethod(
                this, [this] { linkFollowing_ = false; }, Qt::QueuedConnection);
        }
        // The URL is page text, so it is read as Windows-1252 bytes.
        Edit2->setText(FromWindows1252(url));
    }
    if (!outcome.error.empty()) messages_->Error(ShortenedFromLocal(outcome.error));
}

void TFormBrowser::HotSpotTargetChange(const std::string& target, const std::string& url) {
    // The link text is cut to the shown-text limit, with "..." marking the cut.
    StatusText->SetFullText(ShortenedFromWindows1252(HotSpotStatusText(target, url)));
}

void TFormBrowser::WindowRequest(const std::string&, const std::string& url) {
    // This window is the only one there is: the page opens here.
    const auto [name, destination] = viewer::SplitDestination(url.substr(0, kMaxWindowRequest));
    // The URL is cut to kMaxWindowRequest bytes, then split; only the file name is expanded, and
    // the destination part is appended unchanged.
    FrameViewer->LoadDocument(FrameViewer->ExpandName(name) + destination);
}

// ---- buttons and menus

void TFormBrowser::BackButtonClick() {
    FrameViewer->StepBack();
}

void TFormBrowser::FwdButtonClick() {
    FrameViewer->StepForward();
}

void TFormBrowser::ReloadClick() {
    // Reload stays disabled while the reload runs and comes back only when a file is still loaded
    // after it.
    ReloadButton->setEnabled(false);
    FrameViewer->ReloadDocument();
    ReloadButton->setEnabled(FileLoaded());
    // Focus goes back to the viewer.
    FrameViewer->SetFocus();
}

void TFormBrowser::Open1Click() {
    // The dialog opens in the folder of the file shown, else in the program folder.
    const std::string folder = FileLoaded() ? FolderOf(FrameViewer->LoadedFileName()) : programDir_;
    const std::string file = dialogs_->ChooseFile(this, folder);
    if (!file.empty()) FrameViewer->LoadDocument(file);
}

void TFormBrowser::File1Click() {
    Print1->setEnabled(FrameViewer->CurrentViewer() != nullptr);
}

void TFormBrowser::Edit1Click() {
    // Find needs both a loaded file and a current viewer.
    Find1->setEnabled(FileLoaded() && FrameViewer->CurrentViewer() != nullptr);
}

void TFormBrowser::Find1Click() {
    FindDialog->show();
    FindDialog->raise();
    FindDialog->activateWindow();
}

void TFormBrowser::FindDialogFind() {
    // The search text becomes Windows-1252 bytes, the encoding of the page text; characters it
    // cannot hold become '?'.
    const std::string text = ToWindows1252(FindDialog->FindText->text());
    if (!FrameViewer->SearchText(text, FindDialog->MatchCase->isChecked()))
        messages_->Information(ShortenedFromWindows1252(NoFurtherOccurrencesMessage(text)));
}

void TFormBrowser::Print1Click() {
    // 1 to 9999 stands for all pages; ChoosePages changes these only when a page range is picked.
    int from = 1;
    int to = 9999;
    if (dialogs_->ChoosePages(this, from, to)) FrameViewer->PrintPages(from, to);
}

void TFormBrowser::Button1Click() {
    // Prints every page without asking.
    FrameViewer->PrintPages(1, 9999);
}

void TFormBrowser::HistoryClick(int tag) {
    FrameViewer->MoveToHistoryEntry(tag);
}

void TFormBrowser::HistoryChange() {
    viewer::TFrameViewer& fv = *FrameViewer;
    FwdButton->setEnabled(fv.FwdButtonEnabled());
    BackButton->setEnabled(fv.BackButtonEnabled());
    std::vector<std::string> names, titles;
    for (int i = 0; i < fv.HistoryCount(); ++i) {
        // File names are local bytes; they are recoded to Windows-1252 so that captions and page
        // titles share one encoding.
        names.push_back(ToWindows1252(FromLocal(fv.HistoryName(i))));
        titles.push_back(fv.HistoryTitle(i));
    }
    // BuildHistoryMenu decides, per item, whether it shows, whether it is checked and its caption.
    const HistoryMenu menu = BuildHistoryMenu(names, titles, fv.HistoryIndex());
    HistoryMenuItem->menuAction()->setVisible(menu.visible);
    for (std::size_t i = 0; i < HistoryItems.size(); ++i) {
        QAction* item = HistoryItems[i];
        item->setVisible(menu.items[i].visible);
        item->setChecked(menu.items[i].checked);
        // A '&' is doubled so the caption shows it rather than marking a shortcut: "A&B" is shown
        // as A&B.
        if (menu.items[i].visible)
            item->setText(FromWindows1252(menu.items[i].caption)
                              .replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    fv.SetFocus();
}

void TFormBrowser::ProcessingHandler(bool processingOn) {
    // The link named in the status line belongs to the page before.
    StatusText->SetFullText({});
    // While the viewer works, navigation, Print, Find and Open are all disabled; once it is done
    // each comes back from the viewer's state, Open always.
    if (processingOn) {
        for (QPushButton* button : {FwdButton, BackButton, ReloadButton})
            button->setEnabled(false);
        for (QAction* action : {Print1, Find1, Open1})
            action->setEnabled(false);
        return;
    }
    FwdButton->setEnabled(FrameViewer->FwdButtonEnabled());
    BackButton->setEnabled(FrameViewer->BackButtonEnabled());
    ReloadButton->setEnabled(FileLoaded());
    // Find is gated by the same test as Print.
    const bool printable = FileLoaded() && FrameViewer->CurrentViewer() != nullptr;
    Print1->setEnabled(printable);
    Find1->setEnabled(printable);
    Open1->setEnabled(true);
}

// ---- form submissions, printing, page objects and includes

void TFormBrowser::SubmitEvent(const std::string& action, const std::string& method,
                               std::vector<std::string> results) {
    SubmitForm->ShowResults(action, method, results);
}

void TFormBrowser::PrintHeader(viewer::TDocViewer&, htmldoc::Canvas& canvas, int, int width) {
    // The header describes the current viewer, not the sender whose page is printing.
    viewer::TDocViewer* current = FrameViewer->CurrentViewer();
    const htmldoc::FontId font = canvas.createFont({kPrintFontName, kPrintFontSize});
    // The header texts are fitted into the page width less an inset on each side.
    const PrintTexts texts = FitHeaderTexts(
        canvas, font,
        PrintHeaderTexts(current != nullptr, current ? current->PageTitle() : std::string(),
                         current ? ToWindows1252(FromLocal(current->LoadedFileName())) : ""),
        width - 2 * kPrintTextInset);
    const htmldoc::TextOptions top{htmldoc::TextAnchor::Top, std::nullopt, std::nullopt};
    canvas.drawText(font, {kPrintTextInset, kPrintHeaderTop}, texts.left, kBlack, top);
    // The right text is right-aligned by its own width: on a 600-wide page with an inset of 20, a
    // text 100 wide starts at 480.
    canvas.drawText(
        font, {width - kPrintTextInset - canvas.textWidth(font, texts.right), kPrintHeaderTop},
        texts.right, kBlack, top);
}

void TFormBrowser::PrintFooter(htmldoc::Canvas& canvas, int page, int width) {
    const PrintTexts texts = PrintFooterTexts(QDate::currentDate(), page);
    const htmldoc::FontId font = canvas.createFont({kPrintFontName, kPrintFontSize});
    const htmldoc::TextOptions top{htmldoc::TextAnchor::Top, std::nullopt, std::nullopt};
    // The footer's top is kPrintFooterBottom less the font height, so its text ends on that line.
    const int y = kPrintFooterBottom - canvas.metrics(font).height;
    canvas.drawText(font, {kPrintTextInset, y}, texts.left, kBlack, top);
    canvas.drawText(font, {width - kPrintTextInset - canvas.textWidth(font, texts.right), y},
                    texts.right, kBlack, top);
}

void TFormBrowser::FrameViewerObjectClick(void* object, const std::string& onClick) {
    // A null object means the click was on no form control.
    auto* control = static_cast<htmldoc::TFormControlObj*>(object);
    ClickedObject kind = ClickedObject::NotAFormControl;
    std::string value;
    bool checked = false;
    if (control) {
        value = control->ControlValue;
        if (control->Kind == htmldoc::FormControlKind::CheckBox ||
            control->Kind == htmldoc::FormControlKind::Radio) {
            kind = control->Kind == htmldoc::FormControlKind::Radio ? ClickedObject::RadioButton
                                                                    : ClickedObject::CheckBox;
            // Check boxes and radio buttons are both read through TCheckBoxFormControlObj for
            // their checked state.
            checked = static_cast<htmldoc::TCheckBoxFormControlObj*>(control)->Checked();
        } else {
            kind = ClickedObject::OtherFormControl;
        }
    }
    const std::string message = ObjectClickMessage(onClick, kind, value, checked);
    // An empty message shows no box.
    if (!message.empty()) messages_->Information(ShortenedFromWindows1252(message));
}

std::string TFormBrowser::FrameViewerInclude(const std::string& command,
                                             const std::vector<std::string>& params) {
    // A relative file name is found beside the document that asks for it.
    const std::string& document = FrameViewer->ReadingDocument();
    return IncludeText(command, params,
                       FolderOf(document.empty() ? FrameViewer->LoadedFileName() : document),
                       QDateTime::currentDateTime());
}

// ---- dropped files

void TFormBrowser::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only drags whose first URL is a local file are accepted.
    if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void TFormBrowser::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return;
    // A URL that is not a local file gives an empty path, which LoadDroppedFile ignores.
    const std::string path = ToLocal(data->urls().front().toLocalFile());
    event->acceptProposedAction();
    Guarded([&] { LoadDroppedFile(path); });
}

void TFormBrowser::LoadDroppedFile(const std::string& path) {
    // An empty path loads nothing.
    if (!path.empty()) FrameViewer->LoadDocument(path);
}

}  // namespace helpbrowser
