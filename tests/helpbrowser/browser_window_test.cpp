// The main window: start page and language, links, history menu, find, print, includes, page
// objects and submissions (a memo left by Tab), dropped files, and failures that are shown
// instead of ending it.

#include <sys/stat.h>

#include <QCheckBox>
#include <QDate>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <filesystem>

#include "helpbrowser/browser_text.h"
#include "htmldoc/form_controls.h"
#include "platform/file_system.h"
#include "tests/components/drawn_icon.h"
#include "tests/helpbrowser/browser_fixture.h"
#include "tests/platform/scoped_env.h"
#include "viewer/paint_panel.h"
#include "viewer/printing.h"

namespace helpbrowser {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::string bytes;
    platform::ReadFileBytes(path, bytes);
    return bytes;
}

// Each row pairs the language stored in help.ini with the folder whose index.htm must come up. The
// stored code is matched without regard to case, so "GER" shows ger. The last two rows, an unknown
// code and none at all, both expect eng.
TEST_F(BrowserTest, TheStartPageOfTheStoredLanguageIsShown) {
    const std::pair<const char*, const char*> cases[] = {
        {"eng", "eng"}, {"ger", "ger"}, {"GER", "ger"}, {"fra", "eng"}, {"", "eng"}};
    for (const auto& [stored, shown] : cases) {
        // Tags every failure inside the loop with the stored value, so a failing row can be told
        // apart from the other four.
        SCOPED_TRACE(stored);
        // Each round writes the help folder afresh and opens a new window, so no row sees the
        // language a previous row stored.
        WriteHelpFolder(stored);
        Open();
        EXPECT_EQ(Loaded(), dir.Dir() + shown + "/index.htm");
        EXPECT_EQ(form->Language(), shown);
        EXPECT_FALSE(form->RBEng->isChecked());  // the buttons do not tell it at start
        EXPECT_FALSE(form->RBGer->isChecked());
        // Reload and Find are enabled only because a start page loaded; the failure test below
        // expects Reload disabled when none did.
        EXPECT_TRUE(form->ReloadButton->isEnabled());
        EXPECT_TRUE(form->Find1->isEnabled());
    }
    // Checked once after the loop: none of the five starts may have raised a message.
    EXPECT_EQ(form->windowTitle(), "Vornic HTML - Help Browser");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, TheWindowAndItsDialogsCarryTheProgramsIcon) {
    Open();
    const QIcon icon = form->windowIcon();
    EXPECT_TRUE(components::testing::IsDrawnIcon(icon, ICONS_DIR, "tolmer"));
    // Comparing cache keys checks that each dialog holds the window's own icon rather than a copy
    // that merely looks the same; the class name in the output says which dialog failed.
    for (QWidget* dialog :
         {static_cast<QWidget*>(form->FindDialog), static_cast<QWidget*>(form->SubmitForm)})
        EXPECT_EQ(dialog->windowIcon().cacheKey(), icon.cacheKey())
            << dialog->metaObject()->className();
}

TEST_F(BrowserTest, AChosenLanguageIsStoredAndItsStartPageShown) {
    WriteHelpFolder("eng");
    Open();
    // A radio click does two things, checked in turn: the chosen language's start page loads and
    // help.ini beside the program is rewritten with that language.
    form->RBGer->click();
    EXPECT_EQ(Loaded(), dir.Dir() + "ger/index.htm");
    EXPECT_NE(ReadText(dir.Dir() + "help.ini").find("Language=ger"), std::string::npos);
    form->RBEng->click();
    EXPECT_EQ(Loaded(), dir.Dir() + "eng/index.htm");
    EXPECT_NE(ReadText(dir.Dir() + "help.ini").find("Language=eng"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
}

// An installed copy: the user may not write beside the program. His choice goes to help.ini in
// his settings folder, without a message, and the next start shows that language; the shipped
// file is read until he has chosen one.
TEST_F(BrowserTest, AnInstalledCopyKeepsTheChosenLanguageInTheUsersFolder) {
    WriteHelpFolder("ger");
    engine::testing::TempDir home;
    // Points the per-user settings folder at a fresh temporary one, so the user's own help.ini
    // starts absent and is read from a known place.
    const platform::testing::ScopedEnv config("XDG_CONFIG_HOME", home.Dir() + "config");
    // With on true, the lambda removes the write bits for owner, group and others from both
    // help.ini and its folder; with false it adds them back. Both are needed so the shipped file
    // can neither be rewritten nor replaced.
    const auto readOnly = [this](bool on) {
        for (const fs::path& p : {dir.path() / "help.ini", dir.path()})
            fs::permissions(
                p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                on ? fs::perm_options::remove : fs::perm_options::add);
    };
    readOnly(true);
    Open();
    EXPECT_EQ(Loaded(), dir.Dir() + "ger/index.htm");
    form->RBEng->click();
    EXPECT_EQ(Loaded(), dir.Dir() + "eng/index.htm");
    const std::string own = home.Dir() + "config/vornichtml/help.ini";
    // The choice lands in the per-user copy under the temporary config folder, while the shipped
    // file below still says ger.
    EXPECT_NE(ReadText(own).find("Language=eng"), std::string::npos);
    EXPECT_NE(ReadText(dir.Dir() + "help.ini").find("Language=ger"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty());
    // A second start, with the shipped file still saying ger, must prefer the user's copy and show
    // eng.
    Open();
    EXPECT_EQ(Loaded(), dir.Dir() + "eng/index.htm");
    // Gives the write bits back to the file and its folder.
    readOnly(false);
}

TEST_F(BrowserTest, LoadingFailuresAreShownAndTheWindowGoesOn) {
    // No help folder was written, so the eng start page is missing and exactly one error names its
    // full path. Reload stays disabled and the history menu hidden because nothing was loaded.
    Open();  // no start page at all
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].error);
    EXPECT_EQ(messages.shown[0].text,
              QString::fromStdString("Can't locate file: " + dir.Dir() + "eng/index.htm"));
    EXPECT_FALSE(form->ReloadButton->isEnabled());
    EXPECT_FALSE(form->HistoryMenuItem->menuAction()->isVisible());

    // A link to a missing page, a new-window request for one and the Open dialog's answer.
    const std::string page = Page("a.htm");
    // The fake Open dialog answers with this page; the next check also shows that the dialog was
    // asked to start in the help folder.
    dialogs.file = page;
    form->Open1->trigger();
    EXPECT_EQ(Loaded(), page);
    EXPECT_EQ(dialogs.asked_folder, dir.Dir());
    // Cleared so that the count below holds only the two failures that follow.
    messages.shown.clear();
    ClickLink(*form, "missing.htm");
    // The "_blank" target takes the new-window path rather than the link path. Each failure names
    // its own file, and the page opened through the dialog stays loaded.
    form->FrameViewer->OnBlankWindowRequest(*form->FrameViewer, "_blank", "gone.htm");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.contains("missing.htm"));
    EXPECT_TRUE(messages.shown[1].text.contains("gone.htm"));
    EXPECT_EQ(Loaded(), page);
    EXPECT_TRUE(form->isVisible());
}

// A link or the Open dialog naming a device or a FIFO gives the load error at once, as a
// missing page does, and the page shown stays.
TEST_F(BrowserTest, ADeviceOrAFifoIsRefusedAsAMissingPage) {
    WriteHelpFolder();
    const std::string fifo = dir.Dir() + "eng/fifo.htm";
    // Creates a named pipe with owner read and write access inside the help folder, beside the
    // real pages.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Open();
    const std::string start = Loaded();
    // Opening a FIFO with no writer blocks and /dev/zero never reaches end of file, so a load that
    // tried to read them would hang the test rather than fail it. The kernel pseudo-file is a
    // third special case.
    for (const std::string& name :
         {std::string("/dev/zero"), fifo, std::string("/proc/self/pagemap")}) {
        SCOPED_TRACE(name);
        messages.shown.clear();
        ClickLink(*form, name);
        dialogs.file = name;
        form->Open1->trigger();
        // Each name is tried twice, once as a link and once through Open, hence two messages per
        // round.
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_TRUE(messages.shown[0].text.contains(QString::fromStdString(name)));
        EXPECT_TRUE(messages.shown[1].text.contains(QString::fromStdString(name)));
        EXPECT_EQ(Loaded(), start);
    }
}

TEST_F(BrowserTest, LinksGoToOutsideProgramsOrToTheViewer) {
    WriteHelpFolder();
    const std::string tool = dir.Write("eng/tool.exe", "#!/bin/sh\n");
    // Grants the owner read, write and execute, so the script counts as a program that the
    // launcher is asked to start.
    fs::permissions(tool, fs::perms::owner_all);
    Page("eng/next.htm");
    Open();
    struct Case {
        std::string url;
        bool consent;
        std::vector<std::string> calls;
        std::string loaded;  // relative to the folder
        QString edit2;
    };
    const std::string eng = dir.Dir() + "eng/";
    // Addresses go to the launcher exactly as written and leave Edit2 empty. Local names are
    // resolved against the eng folder, for example "sound <dir>eng/chime.wav". After "?" comes one
    // argument, shown as [-x]. A program is started only after consent, so the refused row records
    // only "ask". An .htm link loads in the viewer with no hand-over, and every local link is
    // echoed into Edit2.
    const Case cases[] = {
        {"mailto:help@example.org", true, {"address mailto:help@example.org"}, "index.htm", ""},
        {"https://example.org/", true, {"address https://example.org/"}, "index.htm", ""},
        {"chime.wav", true, {"sound " + eng + "chime.wav"}, "index.htm", "chime.wav"},
        {"song.mid", true, {"media " + eng + "song.mid"}, "index.htm", "song.mid"},
        {"tool.exe?-x",
         true,
         {"ask " + tool + " [-x]", "start " + tool + " [-x]"},
         "index.htm",
         "tool.exe?-x"},
        {"tool.exe", false, {"ask " + tool}, "index.htm", "tool.exe"},
        {"next.htm", true, {}, "next.htm", "next.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Each row starts from index.htm with Edit2 and the recorded calls cleared, so no row
        // depends on the one before.
        form->FrameViewer->LoadDocument(eng + "index.htm");
        form->Edit2->clear();
        launcher.calls.clear();
        launcher.consent = c.consent;
        ClickLink(*form, c.url);
        EXPECT_EQ(launcher.calls, c.calls);
        EXPECT_EQ(Loaded(), eng + c.loaded);
        EXPECT_EQ(form->Edit2->text(), c.edit2);
    }
    EXPECT_TRUE(messages.shown.empty());

    // A failed hand-over is told.
    launcher.succeed = false;
    // With succeed false, the fake's Record returns false, and the window must report the URL it
    // failed to hand over.
    ClickLink(*form, "mailto:help@example.org");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("mailto:help@example.org"));

    // The status line names the link under the mouse.
    form->HotSpotTargetChange("page", "next.htm");
    // The target and the URL are separated by two spaces; with an empty target, as below, only the
    // "URL: " part is shown.
    EXPECT_EQ(form->StatusText->text(), "Target: page  URL: next.htm");
    // A long address is cut in the middle: the page's name stays readable.
    std::string deep = "docs";
    // The path is "docs" plus sixteen "/chapter-N" parts and the file name, 192 characters in all;
    // the middle is replaced by an ellipsis while both ends stay.
    for (int i = 0; i < 16; ++i)
        deep += "/chapter-" + std::to_string(i);
    form->HotSpotTargetChange("", deep + "/users-and-groups.html");
    const QString shown = form->StatusText->text();
    EXPECT_TRUE(shown.startsWith("URL: docs/chapter-")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/users-and-groups.html")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(BrowserTest, ANewWindowRequestLoadsThePageHere) {
    // The BASE TARGET makes every plain link in a.htm ask for a named window that does not exist.
    // The window loads b.htm itself, dropping the "#end" fragment from the file name, and starts
    // nothing outside.
    Page("a.htm", "<BASE TARGET=\"elsewhere\"><TITLE>A</TITLE>text");
    Page("b.htm", "<TITLE>B</TITLE>" + std::string(200, 'x') + "<P><A NAME=end>end</A>");
    Open();
    form->FrameViewer->LoadDocument(dir.Dir() + "a.htm");
    ClickLink(*form, "b.htm#end");
    EXPECT_EQ(Loaded(), dir.Dir() + "b.htm");
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(BrowserTest, TheHistoryMenuFollowsTheHistory) {
    Open();  // no start page: no history
    messages.shown.clear();
    EXPECT_FALSE(form->HistoryMenuItem->menuAction()->isVisible());
    EXPECT_FALSE(form->BackButton->isEnabled());
    // A 100-character title forces the menu text past its 80-character cut.
    const std::string long_title(100, 'T');
    const std::string pages[] = {Page("a.htm", "<TITLE>Q&amp;A</TITLE>a"), Page("b.htm", "b"),
                                 Page("c.htm", "<TITLE>" + long_title + "</TITLE>c")};
    for (const std::string& page : pages)
        form->FrameViewer->LoadDocument(page);
    ASSERT_TRUE(form->HistoryMenuItem->menuAction()->isVisible());
    // Newest entry first. A page with a title reads "path--title", cut to 80 characters; a page
    // without one shows only its path. The entity in "Q&amp;A" becomes "&", which is then doubled
    // so the menu shows a literal ampersand instead of a mnemonic.
    const QString expected[] = {
        QString::fromStdString((pages[2] + "--" + long_title).substr(0, 80)),
        QString::fromStdString(pages[1]),
        QString::fromStdString(pages[0] + "--Q&&A"),
    };
    // There are six fixed history slots; only as many as there are pages are visible, and the
    // check mark sits on the current page, the newest.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QAction* item = form->HistoryItems[static_cast<std::size_t>(i)];
        EXPECT_EQ(item->isVisible(), i < 3);
        EXPECT_EQ(item->isChecked(), i == 0);
        if (i < 3) {
            EXPECT_EQ(item->text(), expected[i]);
            EXPECT_LE(item->text().size(), 81);  // 80 and the doubled "&"
        }
    }
    EXPECT_TRUE(form->BackButton->isEnabled());
    EXPECT_FALSE(form->FwdButton->isEnabled());

    // Slot 2 is the oldest page. Jumping there leaves nothing behind it, so Back is disabled and
    // Forward enabled; Forward and Back then step between a and b.
    form->HistoryItems[2]->trigger();
    EXPECT_EQ(Loaded(), pages[0]);
    EXPECT_TRUE(form->HistoryItems[2]->isChecked());
    EXPECT_FALSE(form->HistoryItems[0]->isChecked());
    EXPECT_FALSE(form->BackButton->isEnabled());
    EXPECT_TRUE(form->FwdButton->isEnabled());
    form->FwdButton->click();
    EXPECT_EQ(Loaded(), pages[1]);
    form->BackButton->click();
    EXPECT_EQ(Loaded(), pages[0]);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, FindGoesFromMatchToMatchAndSaysWhenThereIsNoFurtherOne) {
    Page("a.htm", "<TITLE>A</TITLE>Alpha beta alpha gamma");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(dir.Dir() + "a.htm");
    form->Find1->trigger();
    EXPECT_TRUE(form->FindDialog->isVisible());
    form->FindDialog->FindText->setText("alpha");
    // Without Match case, "alpha" matches both "Alpha" and "alpha", so two clicks find them
    // silently and the third gives an information message, not an error.
    form->FindDialog->FindNext->click();
    form->FindDialog->FindNext->click();
    EXPECT_TRUE(messages.shown.empty());
    form->FindDialog->FindNext->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(messages.shown[0].error);
    EXPECT_EQ(messages.shown[0].text, "No further occurrences of \"alpha\"");

    // With the case to match, the capital one is not found again from the start.
    form->FrameViewer->LoadDocument(dir.Dir() + "a.htm");
    form->FindDialog->MatchCase->setChecked(true);
    form->FindDialog->FindText->setText("Gamma");
    form->FindDialog->FindNext->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "No further occurrences of \"Gamma\"");
}

TEST_F(BrowserTest, PagesArePrintedWithTheirHeaderAndFooter) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // pdftotext is used below to turn the printed PDF back into text; without it the test cannot
    // check anything.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    const std::string page = Page("printed.htm", "<TITLE>Printed page</TITLE>Body text");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(page);
    const QString pdf = PrintToPdf();

    dialogs.print = false;  // a cancelled print dialog prints nothing
    form->Print1->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    dialogs.print = true;
    // A range starting past the document's only page must produce no file, just as a cancelled
    // dialog does.
    dialogs.range_from = dialogs.range_to = 2;  // the page has no second page
    form->Print1->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    dialogs.range_from = dialogs.range_to = 1;
    form->Print1->trigger();
    ASSERT_TRUE(QFile::exists(pdf));

    // The header carries the title and the file's full path; the footer carries "Page 1" and
    // today's date in the locale's short format.
    const QString text = PdfText(pdftotext, pdf);
    EXPECT_TRUE(text.contains("Printed page")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(page))) << text.toStdString();
    EXPECT_TRUE(text.contains("Body text"));
    EXPECT_TRUE(text.contains("Page 1"));
    EXPECT_TRUE(text.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    EXPECT_TRUE(messages.shown.empty());
    // The printer is shared, so its output file name is cleared to keep later tests from printing
    // into this file.
    viewer::SelectedPrinter().setOutputFileName(QString());
}

TEST_F(BrowserTest, IncludesAreFoundBesideTheirPage) {
    // part.inc sits in pages/ beside the page, so the include is resolved from the page's own
    // folder. The missing none.inc adds no text and no message.
    dir.Write("pages/part.inc", "<B>Included words</B>");
    const std::string page = Page("pages/inc.htm",
                                  "<TITLE>Inc</TITLE><!--#include file=\"part.inc\"--> and "
                                  "<!--#date--> <!--#include file=\"none.inc\"-->");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(page);
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    // Selecting positions 0 to 1000 takes in the whole short document, so SelectedText returns its
    // full text.
    v->Root().SelectionStart = 0;
    v->Root().SelectionEnd = 1000;
    // The expected date is converted to Windows-1252 to compare in the encoding that SelectedText
    // returns.
    const std::string date =
        ToWindows1252(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_EQ(v->SelectedText().find("Included words and " + date), 0u) << v->SelectedText();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BrowserTest, PageObjectsSpeakAndSubmissionsAreShown) {
    // An ONCLICK of "display" makes a checkbox or radio button report "<value> is checked" or "is
    // unchecked"; any other ONCLICK text is shown as written.
    Page("form.htm",
         "<TITLE>Form</TITLE><FORM ACTION=\"send.cgi\" METHOD=\"post\">"
         "<INPUT TYPE=checkbox NAME=c VALUE=\"Alpha\" ONCLICK=\"display\">"
         "<INPUT TYPE=radio NAME=r VALUE=\"Beta\" ONCLICK=\"display\">"
         "<INPUT TYPE=text NAME=t VALUE=\"typed\">"
         "<INPUT TYPE=submit NAME=go VALUE=\"Go\" ONCLICK=\"Sending now\"></FORM>");
    Open();
    messages.shown.clear();
    form->FrameViewer->LoadDocument(dir.Dir() + "form.htm");
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->Root().AllControls);
    const std::vector<htmldoc::TFormControlObj*>& controls = *v->Root().AllControls;
    ASSERT_EQ(controls.size(), 4u);
    // The handlers are called directly, in document order. The resulting messages show the
    // checkbox still unchecked and the radio button checked.
    static_cast<htmldoc::TCheckBoxFormControlObj*>(controls[0])->BoxClicked();
    static_cast<htmldoc::TRadioButtonFormControlObj*>(controls[1])->RadioClicked();
    static_cast<htmldoc::TButtonFormControlObj*>(controls[3])->ButtonClicked();
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Alpha is unchecked");
    EXPECT_EQ(messages.shown[1].text, "Beta is checked");
    EXPECT_EQ(messages.shown[2].text, "Sending now");

    // The submission dialog is checked only after pending events are processed; the check below
    // expects it visible at that point.
    Settle();
    ASSERT_TRUE(form->SubmitForm->isVisible());
    EXPECT_EQ(form->SubmitForm->ActionText->text(), "send.cgi");
    EXPECT_EQ(form->SubmitForm->MethodText->text(), "post");
    QStringList results;
    for (int i = 0; i < form->SubmitForm->ResultBox->count(); ++i)
        results << form->SubmitForm->ResultBox->item(i)->text();
    EXPECT_TRUE(results.contains("t=typed")) << results.join('|').toStdString();
    EXPECT_TRUE(results.contains("go=Go"));
    // Button1 closes the submission dialog.
    form->SubmitForm->Button1->click();
    EXPECT_FALSE(form->SubmitForm->isVisible());
}

// A keyboard user types into a memo, tabs out of it onto the submit button and presses it:
// the submission shows what was typed, with no tab in it.
TEST_F(BrowserTest, TabLeavesAMemoForTheSubmitButton) {
    Page("memo.htm",
         "<TITLE>Memo</TITLE><FORM ACTION=\"send.cgi\"><TEXTAREA NAME=m>note</TEXTAREA>"
         "<INPUT TYPE=submit VALUE=\"Send\"></FORM>");
    Open();
    // The window must be active so that keyboard focus, Tab and Space reach the page's controls.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->FrameViewer->LoadDocument(dir.Dir() + "memo.htm");
    Settle();
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    // The surface is repainted first, so the page's controls are in place before the memo widget
    // is searched for among its children.
    v->Surface().repaint();
    auto* memo = v->Surface().findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    // The cursor starts before "note", so typing "my " yields "my note".
    QTest::keyClicks(memo, "my ");
    // Tab must move focus to the next control instead of inserting a tab character, which would
    // otherwise end up in the submitted value.
    QTest::keyClick(memo, Qt::Key_Tab);
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Send");
    // Space presses the focused button as a keyboard user would; exactly one pair, with no tab
    // character, is expected.
    QTest::keyClick(button, Qt::Key_Space);
    Settle();
    ASSERT_TRUE(form->SubmitForm->isVisible());
    QStringList results;
    for (int i = 0; i < form->SubmitForm->ResultBox->count(); ++i)
        results << form->SubmitForm->ResultBox->item(i)->text();
    EXPECT_EQ(results, QStringList{"m=my note"});
    form->SubmitForm->Button1->click();
}

TEST_F(BrowserTest, ADroppedFileIsLoadedByItsFullPath) {
    Open();
    messages.shown.clear();
    // A path much longer than 200 characters.
    std::string folder;
    // Six folders of 40 repeated letters plus a slash make 246 characters before the temporary
    // folder and the file name are added.
    for (int i = 0; i < 6; ++i)
        folder += std::string(40, static_cast<char>('a' + i)) + "/";
    const std::string page = Page(folder + "dropped page.htm");
    ASSERT_GT(page.size(), 250u);

    const auto drop = [this](const std::string& path) {
        QMimeData data;
        // The file names contain spaces; the path is first converted with FromLocal and then
        // turned into a file URL, as a file manager would supply it.
        data.setUrls({QUrl::fromLocalFile(FromLocal(path))});
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Handed to the window as the drag-and-drop system hands it over.
        static_cast<QObject*>(form.get())->event(&event);
    };
    drop(page);
    EXPECT_EQ(Loaded(), page);
    EXPECT_TRUE(messages.shown.empty());
    // Dropping a missing file must give one message naming it and keep the page that is already
    // shown.
    drop(dir.Dir() + "not there.htm");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("not there.htm"));
    EXPECT_EQ(Loaded(), page);
}

TEST_F(BrowserTest, WakingBringsTheWindowBack) {
    WriteHelpFolder();
    Open();
    form->showMinimized();
    // Lets the window actually become minimized before Wake is called, so Wake has a minimized
    // window to restore.
    QApplication::processEvents();
    form->Wake();
    QApplication::processEvents();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

}  // namespace
}  // namespace helpbrowser

namespace helpbrowser {
namespace {

// File > Open shows its folder with every column of the list whole: each at least as wide as
// its heading, the date column as a date of the user's format, and the list wide enough for
// them all.
TEST_F(BrowserTest, TheOpenDialogShowsItsColumnsWhole) {
    WriteHelpFolder();
    // The long file name widens the name column that the checks below measure.
    const std::string page = Page("eng/a-page-with-a-rather-long-name-of-its-own.htm");
    Open();
    int shown = 0;
    // Fires while ChooseFile's modal dialog runs its own event loop. The lambda inspects that
    // dialog and rejects it, so ChooseFile returns an empty string. If no modal dialog is found,
    // shown stays 0 and the final check fails.
    QTimer::singleShot(200, form.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        QCoreApplication::processEvents();
        // The file list is found by its object name among the dialog's children.
        const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QHeaderView* header = list->header();
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            ++shown;
            EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
        }
        const QString date = QLocale::system().toString(
            QFileInfo(QString::fromStdString(page)).lastModified(), QLocale::ShortFormat);
        // Section 3 is the date column. It must be at least as wide as the page file's
        // modification time written in the system's short format.
        EXPECT_GE(header->sectionSize(3), list->fontMetrics().horizontalAdvance(date));
        // The total of all columns must fit in the viewport, so no column is cut off at the right
        // edge.
        EXPECT_LE(header->length(), list->viewport()->width());
        dialog->reject();
    });
    // The real dialogs, not the fixture's fake, so that an actual file dialog opens.
    BrowserDialogs real;
    EXPECT_EQ(real.ChooseFile(form.get(), dir.Dir() + "eng/"), "");
    // Four visible columns: name, size, type and date.
    EXPECT_EQ(shown, 4);
}

}  // namespace
}  // namespace helpbrowser
