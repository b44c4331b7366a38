// The main window: start-up from a program folder, the status interface, the close question,
// the job guard, the editor's files, and a rendered picture of the window.
#include <gtest/gtest.h>

#include <QTextDocumentFragment>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <stdexcept>

#include "components/elided_label.h"
#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/line_output.h"
#include "formatter/find_replace_dialog.h"
#include "formatter/html_highlighter.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/progress_bar.h"
#include "formatter/shell_facade.h"
#include "formatter/text_codec.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "tests/engine/temp_dir.h"
#include "tests/platform/small_disk.h"

namespace formatter {
namespace {

// The text a hint shows (hints are stored as rich text made from plain text).
QString ShownHint(const QWidget& w) {
    // Converting the hint back through an HTML fragment undoes the escaping of characters such as
    // "<" and ">", so the expectations below can be written as plain text with angle brackets and
    // newlines.
    return QTextDocumentFragment::fromHtml(w.toolTip()).toPlainText();
}

using engine::testing::TempDir;

// The bytes come back exactly as stored, with no decoding and no line-end conversion, so the
// encoding and CRLF checks see what the window wrote.
std::string ReadAll(const std::string& path) {
    std::string bytes;
    platform::ReadFileBytes(path, bytes);
    return bytes;
}

// Each test gets its own temporary program folder, a message recorder that answers questions from
// a script, a shell recorder, and a counter of atom releases.
class MainWindowTest : public ::testing::Test {
  protected:
    // The engine data is reached through engine::Data() from everywhere, so it is reset before
    // each test to keep one test's job state out of the next.
    void SetUp() override {
        engine::ResetEngineData();
        // The shipped data is copied first, so the form starts from a program folder laid out as
        // an installed one.
        ASSERT_TRUE(dir.CopyShippedData());
        // An empty script, so any question asked without a scripted answer comes from the test's
        // own setup.
        messages.ScriptAnswers({});
    }

    // This must run before MakeForm, because the constructor already reads the settings (the
    // start-up test checks the window size right after construction).
    void WritePrgIni(const std::string& text) { dir.Write("prg.ini", text); }

    // Messages and the shell go to the fixture's recorders, so no real dialog or outside program
    // runs.
    std::unique_ptr<TForm1> MakeForm() {
        StartOptions options;
        options.programDir = QString::fromStdString(dir.Dir());
        options.messages = &messages;
        options.shell = &shell;
        // The lambda captures the fixture, so each form must be destroyed before the fixture is;
        // the tests hold forms in locals that go first.
        options.releaseAtom = [this] { ++atomReleases; };
        return std::make_unique<TForm1>(std::move(options));
    }

    // A shown form with a file in the editor, as after loading it.
    std::unique_ptr<TForm1> FormWithFile(const std::string& file, const std::string& bytes) {
        // The window is shown and activated before the file is written and loaded, so the
        // first-activation work is done and cannot reset the job state set below.
        auto form = MakeForm();
        form->show();
        form->FormActivate();
        const std::string path = dir.Write(file, bytes);
        // A single-file job with CurrentFile set is the state the editor page expects after a file
        // is opened.
        engine::Data().JobKind = engine::kSingleFile;
        engine::Data().CurrentFile = path;
        form->ShowPage(kPageHtml);
        // EXPECT rather than ASSERT, so a failed load still returns the form and the caller's
        // checks report what went wrong.
        EXPECT_TRUE(form->LoadFileColoured(QString::fromStdString(path)));
        // SetButtonState brings the buttons in line with the loaded, unmodified file (Save off,
        // the runs on).
        form->SetButtonState();
        return form;
    }

    // Both events go through sendEvent, which delivers them at once, so the effect of a key can be
    // checked on the next line without running the event loop.
    void Type(QWidget* target, int key, const QString& text = {},
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }

    // The temporary program folder; dir.Dir() ends with a separator, which the path concatenations
    // in the tests rely on.
    TempDir dir;
    Messages messages;
    RecordingShell shell;
    int atomReleases = 0;
};

// The settings file picks the style, the popup style and the window placement, and turns
// wallpapers off; trim.ini marks which tags the Trim run removes.
TEST_F(MainWindowTest, StartUpReadsSettingsStyleTrimListAndPopup) {
    WritePrgIni(
        "[OPTIONS]\nStyleName=compact\nPopUpStyleName=compact\nDoLoadWallPapers=0\n"
        "[POSITION_MAIN]\nTop=20\nLeft=30\nWidth=700\nHeight=500\n");
    // Only tags whose value is 1 count, so CENTER is left out of the Trim hint below.
    dir.Write("trim.ini", "[TRIMTAGS]\n<FONT>=1\n<CENTER>=0\n<B>=1\n");
    auto form = MakeForm();
    const QString programDir = QString::fromStdString(dir.Dir());
    EXPECT_EQ(form->ProgramDir, programDir);
    // Each path is ProgramDir plus a name, with no separator added, which works only because
    // ProgramDir already ends in one.
    EXPECT_EQ(form->SnapshotFile, programDir + "$tmp.htm");
    EXPECT_EQ(form->TemplateFile, programDir + "vornic_html_new.htm");
    EXPECT_EQ(form->StylesDir, programDir + "styles/");
    EXPECT_EQ(form->SkinDir, programDir + "skin/");
    EXPECT_EQ(form->PreviewDir, programDir + "preview/");
    EXPECT_EQ(engine::Data().ProgramDir, dir.Dir());
    // Width 700 and Height 500 from [POSITION_MAIN] are applied in the constructor, before the
    // window is shown.
    EXPECT_EQ(form->size(), QSize(700, 500));
    // Before showing, the title ends in a space and names no style; the style part is added when
    // the window is shown.
    EXPECT_EQ(form->windowTitle(), "Vornic HTML v3.7 ");
    EXPECT_TRUE(form->MainSkin().isNull());  // wallpapers off: no skin file read

    form->show();
    EXPECT_EQ(form->windowTitle(), "Vornic HTML v3.7  - Style: compact");
    EXPECT_EQ(engine::Data().Style.StyleName, "compact");
    // The Trim hint is its key and action, then on a second line the marked tags in file order:
    // FONT then B.
    EXPECT_EQ(ShownHint(*form->BTrim), "<F7>: Trim specified tags and save file(s)\n<FONT><B>");
    QStringList popup;
    for (const QAction* action : form->StylePopup()->actions())
        popup << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The popup starts with the current style, then a separator, the compress and trim entries,
    // another separator, and the styles the program folder offers, here "_default" and "compact".
    EXPECT_EQ(popup, (QStringList{"Format selection with: \"compact\"", "-", "Compress Selection",
                                  "Trim Selection", "-", "Format selection with: \"_default\"",
                                  "Format selection with: \"compact\""}));
    // The protocol page is in front at start-up, and the note line holds the start-up notice.
    EXPECT_EQ(form->Notebook()->currentIndex(), kPageProtocol);
    EXPECT_TRUE(form->Edit1->text().startsWith("Note: Vornic HTML v3.x supports partial"));
    EXPECT_TRUE(form->TagHintList.isEmpty());  // no tagsyntax.txt: no hints, no message
    EXPECT_TRUE(messages.History().empty());

    // The atom goes on the first activation only.
    form->FormActivate();
    // The second activation must not release the atom again, and destroying the form must not
    // release it either.
    form->FormActivate();
    EXPECT_EQ(atomReleases, 1);
    form.reset();
    EXPECT_EQ(atomReleases, 1);
}

// Eats the activation of a window, as a desktop that keeps new windows in the background does.
class NoActivation : public QObject {
  protected:
    // Returning true for WindowActivate drops that event before the window sees it; every other
    // event goes through.
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::WindowActivate; }
};

// Without any activation event, showing the window and running the event loop must still do the
// first-activation work: the flag is cleared, drops are accepted and the atom is released once.
TEST_F(MainWindowTest, FirstActivationWorkRunsWhenTheWindowIsNeverActivated) {
    auto form = MakeForm();
    NoActivation filter;
    form->installEventFilter(&filter);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->FirstActivation);
    EXPECT_TRUE(form->acceptDrops());
    EXPECT_EQ(atomReleases, 1);
}

TEST_F(MainWindowTest, SkinsAndTagHintsLoadWhatIsThere) {
    // The test runner must set TEST_DATA_DIR; without it the test stops here instead of failing on
    // a missing picture.
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    std::filesystem::create_directories(dir.path() / "skin");
    std::filesystem::copy_file(std::filesystem::path(dataDir) / "skin" / "main.bmp",
                               dir.path() / "skin" / "main.bmp");
    // CRLF line ends are stripped, so each line of tagsyntax.txt becomes one hint entry as
    // written.
    dir.Write("tagsyntax.txt", "<A HREF=\"...\">\r\n<B>\r\n");
    auto form = MakeForm();
    form->show();
    EXPECT_FALSE(form->MainSkin().isNull());
    EXPECT_TRUE(form->StatusSkin().isNull());  // missing file: no picture, no error
    // The button panel takes its background from the main skin that was found.
    EXPECT_FALSE(form->PanelButtons->Picture().isNull());
    EXPECT_EQ(form->TagHintList, (QStringList{"<A HREF=\"...\">", "<B>"}));
    EXPECT_TRUE(messages.History().empty());
}

TEST_F(MainWindowTest, StatusLineProgressAndProtocol) {
    auto form = MakeForm();
    // ShowStatusLine replaces the status text, and AppendStatusLine adds a space and then its
    // text: "Loading: x" plus " " plus "  Size: 1K" gives three spaces between the two parts.
    engine::ShowStatusLine("Loading: x");
    form->AppendStatusLine("  Size: 1K");
    EXPECT_EQ(form->StatusText(), "Loading: x   Size: 1K");
    // Bar 1 is ProgressAll and bar 0 is ProgressActFile, as the checks below show: maximum 9 and
    // position 4 land on ProgressAll.
    engine::InitProgressBar(1, 9);
    engine::SetProgressPos(1, 4);
    EXPECT_EQ(form->ProgressAll->maximum(), 9);
    EXPECT_EQ(form->ProgressAll->value(), 4);
    // A bar with nothing to count stays empty; it never becomes a busy indicator.
    engine::InitProgressBar(0, 0);
    // A Qt progress bar whose minimum equals its maximum shows a busy animation, so a range of 0
    // to 0 must be widened.
    EXPECT_LT(form->ProgressActFile->minimum(), form->ProgressActFile->maximum());
    EXPECT_EQ(form->ProgressActFile->value(), 0);
    engine::InitProgressBar(0, 100);

    // A preview run leaves status and progress alone.
    engine::Data().PreviewRun = true;
    engine::ShowStatusLine("Parsing: y");
    form->AppendStatusLine("more");
    engine::InitProgressBar(1, 50);
    engine::InitProgressBar(0, 50);
    engine::SetProgressPos(1, 7);
    EXPECT_EQ(form->StatusText(), "Loading: x   Size: 1K");
    EXPECT_EQ(form->ProgressAll->maximum(), 9);
    EXPECT_EQ(form->ProgressAll->value(), 4);
    EXPECT_EQ(form->ProgressActFile->maximum(), 100);
    engine::Data().PreviewRun = false;

    // ResetJobDisplay must clear both the current file and the job file list.
    engine::Data().CurrentFile = "/x.htm";
    engine::Data().JobFiles = {"/a.htm"};
    form->ResetJobDisplay();
    EXPECT_TRUE(engine::Data().CurrentFile.empty());
    EXPECT_TRUE(engine::Data().JobFiles.empty());
    // The protocol starts with two empty lines and a "Files to process:" heading, then the report
    // lines, then the added protocol lines, with an added CRLF-joined text split into one line per
    // part.
    engine::Host().AddReportLine("==> /a.htm   1K  -->   1K");
    form->AddProtocolLine("--> one\r\n--> two");
    EXPECT_EQ(form->ProtocolText(),
              "\n\nFiles to process:\n\n==> /a.htm   1K  -->   1K\n--> one\n--> two");
}

TEST_F(MainWindowTest, EveryCommandButtonIsThereWithItsHint) {
    auto form = MakeForm();
    // The 21 command buttons, looked up by object name; each must exist and carry a hint.
    const char* names[] = {
        "BFiles",     "BTree",    "BFormat",   "BCompress", "BTrim",     "BRestore",  "BOptions",
        "BHelp",      "BEarth",   "BSave",     "BSaveAs",   "BNew",      "BCancel",   "BUndo",
        "BSearchRep", "BBrowser", "BRepaint1", "BRepaint2", "BRepaint3", "BRepaint4", "BRepaint5"};
    for (const char* name : names) {
        const components::TrsFlyOverButton* button = form->Button(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
    EXPECT_EQ(ShownHint(*form->BFormat), "<F5>: Format and save file(s)");
    // Each repaint button carries its scheme number in the "Tag" property, 3 for BRepaint3.
    EXPECT_EQ(form->BRepaint3->property("Tag").toInt(), 3);
    // The file and run buttons sit on the button panel, while Save sits on the editor panel.
    EXPECT_EQ(form->BFiles->parentWidget(), form->PanelButtons);
    EXPECT_EQ(form->BSave->parentWidget(), form->PanelEditor);

    form->show();
    // The layout is anchored to the right edge: at width 1000, BHelp starts at 945, BEarth at 920,
    // and BBrowser ends at 995.
    form->resize(1000, 600);
    EXPECT_EQ(form->BHelp->x(), 1000 - 55);
    EXPECT_EQ(form->BEarth->x(), 1000 - 80);
    EXPECT_EQ(form->BBrowser->geometry().right(), 1000 - 5);
    // The five repaint buttons are placed relative to BBrowser, from 113 pixels to its left for
    // the first to 25 for the fifth.
    EXPECT_EQ(form->BRepaint1->x(), form->BBrowser->x() - 113);
    EXPECT_EQ(form->BRepaint5->x(), form->BBrowser->x() - 25);
    EXPECT_EQ(form->Edit1->width(), 800);
}

// One close scenario: the answers the message box gives, whether the file can be written, the page
// in front, and whether the window closes and the file is saved.
struct CloseCase {
    const char* name;
    std::deque<int> answers;
    // False makes the save fail by putting a directory where the file is.
    bool targetWritable;
    NotebookPage page;
    bool closes;
    bool saved;
};

TEST_F(MainWindowTest, CloseAsksWheneverTheEditorHoldsChanges) {
    const CloseCase cases[] = {
        {"no", {kAnswerNo}, true, kPageHtml, true, false},
        {"no, protocol in front", {kAnswerNo}, true, kPageProtocol, true, false},
        {"yes", {kAnswerYes}, true, kPageHtml, true, true},
        {"yes, save fails", {kAnswerYes}, false, kPageProtocol, false, false},
        {"cancel", {kAnswerCancel}, true, kPageHtml, false, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Engine data and prg.ini are cleared each round, so the prg.ini check below shows this
        // round's close alone.
        engine::ResetEngineData();
        std::filesystem::remove(dir.path() / "prg.ini");
        auto form = FormWithFile("page.htm", "<P>old</P>\r\n");
        const std::string file = dir.Dir() + "page.htm";
        // The loaded text "<P>old</P>\r\n" is the blocks "<P>old</P>" and "", and appending adds
        // "<P>new</P>" as a third block; saving joins them with CRLF, giving
        // "<P>old</P>\r\n\r\n<P>new</P>".
        form->Editor()->appendPlainText("<P>new</P>");
        EXPECT_TRUE(form->EditorModified());
        // A changed editor shows "Unsaved:" with the quoted file name in the status line.
        EXPECT_EQ(form->StatusText(), QString::fromStdString("Unsaved: \"" + file + "\""));
        if (!c.targetWritable) std::filesystem::remove_all(dir.path() / "page.htm");
        if (!c.targetWritable) std::filesystem::create_directory(dir.path() / "page.htm");
        // The question is asked whichever page is in front, protocol included.
        form->ShowPage(c.page);
        messages.ClearHistory();
        messages.ScriptAnswers(c.answers);

        // close() returns whether the window actually closed; Cancel and a failed save both keep
        // it open.
        EXPECT_EQ(form->close(), c.closes);
        ASSERT_FALSE(messages.History().empty());
        EXPECT_EQ(messages.History().front().text,
                  QString::fromStdString("Save:\n" + file + "\nbefore close?"));
        EXPECT_EQ(form->isVisible(), !c.closes);
        // prg.ini is written exactly when the window closes.
        EXPECT_EQ(std::filesystem::exists(dir.path() / "prg.ini"), c.closes);
        if (c.targetWritable) {
            // When the answer is No or Cancel, the file must still hold the text that was loaded.
            EXPECT_EQ(ReadAll(file), c.saved ? "<P>old</P>\r\n\r\n<P>new</P>" : "<P>old</P>\r\n");
        }
        // Answering No closes the window but leaves the editor marked as changed; only a save
        // clears the mark.
        EXPECT_EQ(form->EditorModified(), !c.saved);
        std::filesystem::remove_all(dir.path() / "page.htm");
    }
}

// A program asked to end (say, by a full disk) with changes in the editor asks about them
// first: Cancel, or a save that fails, keeps the window and the changes; the program ends, with
// its status, when the window closes at last.
TEST_F(MainWindowTest, AnEndingProgramKeepsTheWindowForUnsavedChanges) {
    auto form = FormWithFile("page.htm", "<P>old</P>\r\n");
    const std::string file = dir.Dir() + "page.htm";
    form->Editor()->appendPlainText("<P>new</P>");
    messages.ScriptAnswers({kAnswerCancel});
    // Ending the program goes through the same close question; with Cancel the window stays and
    // the ending does not happen.
    form->EndProgram(engine::kExitDiskFull);
    QCoreApplication::processEvents();
    // Exactly one question was asked, so EndProgram did not ask a second time while the event loop
    // ran.
    EXPECT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->EditorModified());

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // the save fails
    messages.ScriptAnswers({kAnswerYes});
    // Yes with a save that fails keeps the window open and the changes unsaved.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->EditorModified());
    // With the directory gone, the next save can create the file again.
    std::filesystem::remove(file);

    messages.ScriptAnswers({kAnswerYes});
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ReadAll(file), "<P>old</P>\r\n\r\n<P>new</P>");
    // The status passed to EndProgram survives the cancelled and failed closes and is the one
    // reported when the window finally closes.
    EXPECT_EQ(form->ExitStatus(), engine::kExitDiskFull);
}

// With nothing unsaved, closing asks no question and writes the current settings to prg.ini, the
// resized width included.
TEST_F(MainWindowTest, CloseWithoutChangesAsksNothingAndWritesTheSettings) {
    auto form = MakeForm();
    form->show();
    form->resize(700, 480);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messages.History().empty());
    const platform::IniFile ini(dir.Dir() + "prg.ini");
    // No prg.ini was written before the form was made, so the style written is "_default".
    EXPECT_EQ(ini.ReadString("OPTIONS", "StyleName", ""), "_default");
    EXPECT_EQ(ini.ReadInteger("POSITION_MAIN", "Width", 0), 700);
    EXPECT_EQ(ini.ReadInteger("COLORS", "TagCol", 0), 0xFF0000);
}

TEST_F(MainWindowTest, JobGuardRefusesEverythingButEsc) {
    auto form = FormWithFile("page.htm", "<P>x</P>");
    int ran = 0;
    {
        // The guard marks a job as running for its scope; everything checked inside the braces is
        // the running-job state.
        TForm1::JobGuard guard(*form);
        EXPECT_TRUE(form->JobRunning());
        EXPECT_FALSE(form->PanelButtons->isEnabled());
        EXPECT_FALSE(form->PanelEditor->isEnabled());
        EXPECT_TRUE(form->Editor()->isReadOnly());
        // RunCommand refuses to start a command while a job runs and does not call the function.
        EXPECT_FALSE(form->RunCommand([&] { ++ran; }));
        // The editor is read-only, so a typed key leaves the text as loaded.
        Type(form->Editor(), Qt::Key_A, "a");
        EXPECT_EQ(form->Editor()->toPlainText(), "<P>x</P>");
        EXPECT_FALSE(engine::Data().UserBreak);
        // Esc is the one key that still has an effect: it sets the engine's user-break flag for
        // the job to see.
        Type(form->Editor(), Qt::Key_Escape);
        EXPECT_TRUE(engine::Data().UserBreak);
        // Closing is refused while the job runs, and EndProgram is held back until the guard goes.
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->isVisible());
        form->EndProgram(0);  // waits for the job
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
    }
    // Leaving the scope ends the job, which enables the panels and the editor again and lets
    // commands run.
    EXPECT_FALSE(form->JobRunning());
    EXPECT_TRUE(form->PanelButtons->isEnabled());
    EXPECT_FALSE(form->Editor()->isReadOnly());
    EXPECT_TRUE(form->RunCommand([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    // The ending held back by the job is carried out from the event loop, not inside the guard's
    // destructor.
    QCoreApplication::processEvents();  // the ending deferred by the job now closes the window
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ExitStatus(), 0);
}

TEST_F(MainWindowTest, DroppedFilesAreTakenOnlyOutsideAJob) {
    auto form = MakeForm();
    // One local file and one web address; only the local path is kept in DropList.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/a.htm"), QUrl("https://example.org/")};
    // Before the first activation, drops are refused.
    EXPECT_FALSE(form->TakeDroppedFiles(urls));  // not activated yet
    form->show();
    form->FormActivate();
    {
        TForm1::JobGuard guard(*form);
        EXPECT_FALSE(form->TakeDroppedFiles(urls));
        // A refused drop leaves DropList empty rather than storing the files for later.
        EXPECT_TRUE(form->DropList.isEmpty());
    }
    EXPECT_TRUE(form->TakeDroppedFiles(urls));
    EXPECT_EQ(form->DropList, QStringList{"/a.htm"});
}

TEST_F(MainWindowTest, CaptionsShowFileNamesAsWritten) {
    // "[*]" is the platform's sign for an unsaved window; in a file name it stays as it is.
    auto form = MakeForm();
    form->show();
    // Qt's setWindowTitle would treat "[*]" as its placeholder for the modified mark, so the
    // platform window's title is checked for the name exactly as passed.
    engine::Host().SetCaption("Vornic HTML - /site/a[*]b.htm");
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_EQ(form->windowHandle()->title(), "Vornic HTML - /site/a[*]b.htm");
}

TEST_F(MainWindowTest, AnExceptionInACommandIsReportedNotPassedOn) {
    auto form = MakeForm();
    // RunCommand catches the exception, returns false, and reports it as a single error message
    // that contains the exception's text.
    EXPECT_FALSE(form->RunCommand([] { throw std::runtime_error("disk on fire"); }));
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History().front().kind, MessageKind::kError);
    EXPECT_TRUE(messages.History().front().text.contains("disk on fire"));
}

TEST_F(MainWindowTest, EditorKeepsTheFileEncodingAndNeverLosesCharacters) {
    // The single byte 0xE9 is read as "é" in Windows-1252, and CRLF becomes a plain newline in the
    // editor.
    auto form = FormWithFile("ansi.htm", "<P>caf\xE9</P>\r\n");
    EXPECT_EQ(form->Editor()->toPlainText(), QString::fromUtf8("<P>café</P>\n"));
    EXPECT_FALSE(form->EditorModified());
    const std::string copy = dir.Dir() + "copy.htm";
    ASSERT_TRUE(form->SaveEditorTo(QString::fromStdString(copy)));
    // Saving writes the same single byte and restores CRLF, so an unchanged page comes back byte
    // for byte.
    EXPECT_EQ(ReadAll(copy), "<P>caf\xE9</P>\r\n");

    // A character that Windows-1252 cannot hold is written as a character reference; the
    // page keeps its encoding, and Save says so once.
    form->Editor()->moveCursor(QTextCursor::End);
    // U+0141 is 321 in decimal, so it is written as "&#321;" after the existing text.
    form->Editor()->insertPlainText(QString::fromUtf8("\u0141"));
    bool referenced = false;
    // kOwnFile marks the write as the page itself; the last argument reports whether a character
    // had to be written as a reference.
    ASSERT_TRUE(form->SaveEditorTo(QString::fromStdString(copy), platform::WriteKind::kOwnFile,
                                   &referenced));
    EXPECT_TRUE(referenced);
    EXPECT_EQ(ReadAll(copy), "<P>caf\xE9</P>\r\n&#321;");
    // A save into a folder that does not exist fails and returns false.
    EXPECT_FALSE(form->SaveEditorTo(QString::fromStdString(dir.Dir() + "no/such/dir/x.htm")));
    messages.ClearHistory();
    // Save writes back to the loaded file, clears the modified mark, says once that references
    // were used, and also updates the snapshot file.
    form->BSaveClick();
    EXPECT_EQ(ReadAll(dir.Dir() + "ansi.htm"), "<P>caf\xE9</P>\r\n&#321;");
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(messages.History()[0].text.contains("numeric character references"));
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(ReadAll(form->SnapshotFile.toStdString()), "<P>caf\xE9</P>\r\n&#321;");
}

// Save on a full disk (a small file system where the test may mount one, else an injected
// write failure) is an error that names the cause, and the page keeps its old text.
TEST_F(MainWindowTest, SaveOnAFullDiskSaysSoAndKeepsThePage) {
    // A 64 KiB file system where one can be mounted; the 200 KiB of text added below cannot fit in
    // it.
    platform::testing::SmallDisk disk(64 * 1024);
    const std::string old = "<P>old</P>\r\n";
    const std::string page =
        disk.Mounted() ? disk.Write("page.htm", old) : dir.Write("page.htm", old);
    // Without a mounted small disk, writes are made to fail past an injected limit, so the same
    // path is taken.
    if (!disk.Mounted()) platform::FailWritesBeyondForTests(100);
    auto form = MakeForm();
    form->show();
    form->FormActivate();
    engine::Data().JobKind = engine::kSingleFile;
    engine::Data().CurrentFile = page;
    ASSERT_TRUE(form->LoadFileColoured(QString::fromStdString(page)));
    form->Editor()->moveCursor(QTextCursor::End);
    form->Editor()->insertPlainText(QString(200 * 1024, u'x'));
    form->BSaveClick();
    // The injected failure is removed before reading, so ReadAll itself is not affected.
    platform::FailWritesBeyondForTests(std::nullopt);
    // The test expects a failed save to leave the page's old content intact rather than a cut-off
    // file.
    EXPECT_EQ(ReadAll(page), old);
    EXPECT_TRUE(form->EditorModified());
    ASSERT_FALSE(messages.History().empty());
    EXPECT_EQ(messages.History().back().kind, MessageKind::kError);
    // The error must name the system's cause; the streamed text shows the whole message when it
    // does not.
    EXPECT_TRUE(messages.History().back().text.contains("No space left on device"))
        << messages.History().back().text.toStdString();
}

TEST_F(MainWindowTest, PageTooLargeForTheEditorIsKeptOutOfIt) {
    auto form = MakeForm();
    form->show();
    form->FormActivate();
    const std::string big = "<p>" + std::string(kEditorMaxLine + 10, 'x') + "</p>";
    const std::string page = dir.Write("big.htm", big);
    form->LoadSingleFile(QString::fromStdString(page));
    EXPECT_TRUE(form->PageTooLarge());
    // The page stays the current file of the job, while the editor is left empty and read-only and
    // both save buttons are off.
    EXPECT_EQ(engine::Data().CurrentFile, page);  // the jobs still process it
    EXPECT_TRUE(form->Editor()->document()->isEmpty());
    EXPECT_TRUE(form->Editor()->isReadOnly());
    EXPECT_FALSE(form->BSave->isEnabled());
    EXPECT_FALSE(form->BSaveAs->isEnabled());
    ASSERT_FALSE(messages.History().empty());
    EXPECT_TRUE(messages.History().back().text.contains("The editor cannot show"));
    // Another page goes into the editor as usual.
    form->LoadSingleFile(QString::fromStdString(dir.Write("small.htm", "<p>x</p>")));
    EXPECT_FALSE(form->PageTooLarge());
    EXPECT_FALSE(form->Editor()->isReadOnly());
    // Refusing to show the large page never writes to it.
    EXPECT_EQ(ReadAll(page), big);
}

// The page named alone on the command line opens once the window is on screen, so that what
// is said about it shows over the window; activating the window first still opens it.
TEST_F(MainWindowTest, PageNamedAloneOpensAfterTheWindowIsShown) {
    // A page too large for the editor, so opening it causes a message; that message shows when the
    // opening happens.
    const std::string big = "<HTML><p>" + std::string(kEditorMaxLine + 10, 'x') + "</p></HTML>";
    const QString bigPage = QString::fromStdString(dir.Write("big.htm", big));
    // A form started with one page argument and no atom release hook, so only the opening order is
    // tested here.
    auto start = [this](const QString& page) {
        StartOptions options;
        options.programDir = QString::fromStdString(dir.Dir());
        options.arguments = {page};
        options.messages = &messages;
        options.shell = &shell;
        return std::make_unique<TForm1>(std::move(options));
    };
    auto form = start(bigPage);
    form->show();
    // Nothing has been said yet, although the window is up; the opening is queued to run from the
    // event loop.
    EXPECT_TRUE(messages.History().empty());  // nothing said before the window is up
    ASSERT_NE(form->windowHandle(), nullptr);
    EXPECT_TRUE(form->windowHandle()->isVisible());
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(messages.History()[0].text.contains("The editor cannot show"));
    EXPECT_TRUE(form->PageTooLarge());
    // The queued opening also does the first-activation work.
    EXPECT_FALSE(form->FirstActivation);

    const QString small = QString::fromStdString(dir.Write("small.htm", "<HTML>small</HTML>"));
    form.reset();
    messages.ClearHistory();
    form = start(small);
    form->show();
    // Activating the window before the queued opening runs opens the page at once.
    form->FormActivate();
    EXPECT_EQ(form->Editor()->toPlainText(), "<HTML>small</HTML>");
    EXPECT_FALSE(form->EditorModified());
    // The queued opening then finds the page already open and does nothing, so no second load and
    // no message follow.
    QCoreApplication::processEvents();  // opened once only
    EXPECT_EQ(form->Editor()->toPlainText(), "<HTML>small</HTML>");
    EXPECT_TRUE(messages.History().empty());
}

TEST_F(MainWindowTest, ColouringOffShowsTheFileInTheTextColour) {
    WritePrgIni("[COLORS]\nDoColorTags=0\nTextCol=65280\n");  // 0x00FF00: green
    auto form = FormWithFile("plain.htm", "<P class=\"a\">x<!-- c --></P>\r\n");
    const QTextBlock block = form->Editor()->document()->firstBlock();
    int green = 0;
    // Sums the lengths of the format ranges in the text colour; block.length() counts the block
    // separator too, so a fully green line gives length minus 1.
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.format.foreground().color() == QColor(0, 255, 0)) green += r.length;
    EXPECT_EQ(green, block.length() - 1);
}

// The colours of the blocks the editor shows, against the same text coloured whole at once;
// answers how many blocks were compared.
int CompareShownColours(QPlainTextEdit& editor) {
    QTextDocument whole;
    whole.setPlainText(editor.toPlainText());
    HtmlHighlighter full(&whole);
    // The first and last visible blocks are those under the viewport's top-left corner and its
    // bottom row.
    const int first = editor.cursorForPosition(QPoint(0, 0)).blockNumber();
    const int last =
        editor.cursorForPosition(QPoint(0, editor.viewport()->height() - 1)).blockNumber();
    for (int n = first; n <= last; ++n) {
        const QTextBlock shown = editor.document()->findBlockByNumber(n);
        // The format ranges of each visible block must match those of the same block in the
        // reference, which checks state carried in from earlier lines such as an open comment.
        EXPECT_EQ(shown.layout()->formats(), whole.findBlockByNumber(n).layout()->formats())
            << "line " << n << ": " << shown.text().toStdString();
    }
    return last - first + 1;
}

// The editor colours the lines it shows and those scrolled to, exactly as colouring the whole
// text would, also after an edit that changes how every later line starts and after another
// scheme; what was never shown is not coloured up front, and colouring is no edit.
TEST_F(MainWindowTest, ColoursWhatIsShownAndScrolledToAsTheWholeTextWouldBe) {
    // A comment over two lines, 1500 paragraphs, and a link with an attribute split over lines
    // after every eleventh paragraph (i = 0, 11, ... 1496, 137 links), so lines start in different
    // states.
    std::string page = "<!-- a comment\r\nover two lines -->\r\n";
    for (int i = 0; i < 1500; ++i) {
        page += "<P class=\"c" + std::to_string(i) + "\">text " + std::to_string(i) + "</P>\r\n";
        if (i % 11 == 0) page += "<A HREF=\"x\r\ny\" NAME=z\r\n>link</A>\r\n";
    }
    page += "<!-- the end -->\r\n";
    auto form = FormWithFile("long.htm", page);
    QPlainTextEdit& editor = *form->Editor();
    // The cursor starts at the top, so only the first screen is visible before any scrolling.
    EXPECT_EQ(editor.textCursor().position(), 0);
    QCoreApplication::processEvents();
    EXPECT_GT(CompareShownColours(editor), 5);
    // The last block is the empty one after the final CRLF, so the one before it is the closing
    // comment, far below the first screen.
    const QTextBlock end = editor.document()->lastBlock().previous();
    EXPECT_TRUE(end.layout()->formats().isEmpty());  // not coloured before it is shown

    QScrollBar& bar = *editor.verticalScrollBar();
    // Jumping to the middle and to the end skips the lines in between, and those must still be
    // coloured as a full pass would colour them.
    for (const int place : {bar.maximum() / 2, bar.maximum()}) {
        bar.setValue(place);
        QCoreApplication::processEvents();
        EXPECT_GT(CompareShownColours(editor), 5) << place;
    }
    EXPECT_FALSE(end.layout()->formats().isEmpty());
    EXPECT_FALSE(form->EditorModified());
    // Colouring must not count as an edit: no modified mark and no undo step.
    EXPECT_FALSE(editor.document()->isUndoAvailable());

    // An open comment typed near the top: every later line starts inside it.
    bar.setValue(0);
    // Block 2 is the first paragraph, right after the two-line comment; inserting "<!-- " there
    // opens a comment that runs to the next "-->".
    QTextCursor top(editor.document()->findBlockByNumber(2));
    top.insertText("<!-- ");
    QCoreApplication::processEvents();
    CompareShownColours(editor);
    bar.setValue(bar.maximum() / 3);
    QCoreApplication::processEvents();
    CompareShownColours(editor);
    // Undo takes the inserted text out again, so the later lines go back to their former colours.
    editor.undo();
    QCoreApplication::processEvents();
    CompareShownColours(editor);

    // Repainting with scheme 2 must recolour visible and later-scrolled lines to the same result
    // as a full pass.
    form->BRepaint1Click(2);
    QCoreApplication::processEvents();
    CompareShownColours(editor);
    bar.setValue(bar.maximum() * 2 / 3);
    QCoreApplication::processEvents();
    CompareShownColours(editor);
}

TEST_F(MainWindowTest, UndoingEveryChangeOffersTheRunsAgain) {
    auto form = FormWithFile("page.htm", "<P>x</P>\r\n");
    // Typing makes the editor modified, which enables Save and disables the Format run.
    form->Editor()->insertPlainText("y");
    EXPECT_TRUE(form->BSave->isEnabled());
    EXPECT_FALSE(form->BFormat->isEnabled());
    // Undoing back to the loaded text clears the modified mark, and the buttons go back too.
    form->Editor()->undo();
    EXPECT_FALSE(form->EditorModified());
    EXPECT_FALSE(form->BSave->isEnabled());
    EXPECT_TRUE(form->BFormat->isEnabled());
}

TEST_F(MainWindowTest, FindDialogOpensOnlyInEditorModeSeededFromTheSettings) {
    auto form = MakeForm();
    engine::Data().Settings.LastSearch = "<B>";
    // With no file in the editor the search button does nothing, so the dialog stays hidden.
    form->BSearchRepClick();
    EXPECT_FALSE(form->FindDialog()->isVisible());  // no file in the editor
    form.reset();
    form = FormWithFile("page.htm", "<B>x</B>");
    // LastSearch is set again after the new form is made, so the seed for the dialog is known.
    engine::Data().Settings.LastSearch = "<B>";
    form->BSearchRepClick();
    EXPECT_TRUE(form->FindDialog()->isVisible());
    // The dialog's find field is filled from the last search in the settings.
    EXPECT_EQ(form->FindDialog()->FindEdit()->text(), "<B>");
}

// At the minimum size, at about 620 pixels and at the usual width, no button covers another or
// leaves its panel, and the note line that does not fit ends in an ellipsis, never cut through
// a word. The picture of the window at its least size is the README's.
TEST_F(MainWindowTest, NothingOverlapsAtAnyWindowSize) {
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    // The full skin folder is copied so buttons and panels have their pictures, as in normal use.
    std::filesystem::copy(std::filesystem::path(dataDir) / "skin", dir.path() / "skin");
    auto form = FormWithFile("page.htm",
                             "<HTML>\r\n<BODY>\r\n<P>A page in a window of the least size.</P>"
                             "\r\n</BODY>\r\n</HTML>\r\n");
    // Checked at 560, 620 and 900 pixels wide, each at a height of 360.
    for (int width : {560, 620, 900}) {
        SCOPED_TRACE(width);
        form->resize(width, 360);
        QCoreApplication::processEvents();
        for (QWidget* panel : {static_cast<QWidget*>(form->PanelButtons),
                               static_cast<QWidget*>(form->PanelEditor)}) {
            std::vector<components::TrsFlyOverButton*> buttons;
            // Only visible buttons count; a hidden one may keep any geometry.
            for (auto* b : panel->findChildren<components::TrsFlyOverButton*>())
                if (b->isVisible()) buttons.push_back(b);
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const QRect r = buttons[i]->geometry();
                const std::string name = buttons[i]->objectName().toStdString();
                // geometry() is in the parent's coordinates, which is the panel's own rect()
                // space, so the two can be compared directly.
                EXPECT_TRUE(panel->rect().contains(r)) << name << " leaves its panel";
                for (std::size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_FALSE(r.intersects(buttons[j]->geometry()))
                        << name << " covers " << buttons[j]->objectName().toStdString();
            }
        }
        const components::ElidedLineEdit* note = form->Edit1;
        ASSERT_TRUE(note->text().startsWith("Note: "));
        // ShownText is the text as drawn after eliding; it must fit in the field's width.
        const QString shown = note->ShownText();
        EXPECT_LE(note->fontMetrics().horizontalAdvance(shown), note->width());
        if (shown != note->text()) {
            // U+2026 is the ellipsis character; the shown text must be the start of the note
            // followed by it.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // With the ellipsis taken off, the shown text must be an exact prefix of the note.
            EXPECT_TRUE(note->text().startsWith(shown.chopped(1)));
        }
    }
    // The expected height of 360 after resizing to the minimum size means the minimum height
    // equals the height used above.
    form->resize(form->minimumSize());
    QCoreApplication::processEvents();
    EXPECT_EQ(form->height(), 360);
    // At the minimum width the note cannot fit, so it must be elided.
    EXPECT_NE(form->Edit1->ShownText(), form->Edit1->text());
    // SCREENSHOT_DIR is set by the build; the folder is created if needed, and the saved picture
    // is this test's output.
    const std::filesystem::path out = SCREENSHOT_DIR;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(form->grab().toImage().save(
        QString::fromStdString((out / "main_window_minimum.png").string())));
}

TEST_F(MainWindowTest, RendersTheWindowWithASamplePage) {
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    std::filesystem::copy(std::filesystem::path(dataDir) / "skin", dir.path() / "skin");
    // Width 900 and height 560 set the window's size for the rendered picture.
    WritePrgIni("[POSITION_MAIN]\nWidth=900\nHeight=560\n");
    auto form = FormWithFile("sample.htm",
                             "<!-- A sample page -->\r\n<HTML>\r\n<HEAD>\r\n"
                             "    <TITLE>Vornic sample</TITLE>\r\n</HEAD>\r\n"
                             "<BODY BGCOLOR=\"#FFFFFF\">\r\n<H1 ALIGN=\"center\">Welcome</H1>\r\n"
                             "<P>Plain text with <B>bold</B> and <A HREF=\"next.htm\">a link"
                             "</A>.</P>\r\n<!-- end of body -->\r\n</BODY>\r\n</HTML>\r\n");
    // The status line, the overall progress at 2 of 4, and a coloured sample page give the picture
    // its usual content.
    form->ShowStatusLine("File: " + dir.Dir() + "sample.htm  0K");
    form->InitProgressBar(1, 4);
    form->SetProgressPos(1, 2);
    // Events are processed before grabbing, so the queued layout and colouring work is done when
    // the window is drawn.
    QCoreApplication::processEvents();
    const QImage picture = form->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const std::filesystem::path out = SCREENSHOT_DIR;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(picture.save(QString::fromStdString((out / "main_window.png").string())));
}

}  // namespace
}  // namespace formatter
