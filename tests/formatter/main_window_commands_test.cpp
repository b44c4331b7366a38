// The main window's commands and keys: which commands are offered when, the file selection,
// saving, Cancel All, restore, the browser copy, help, and the jobs run from the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "components/fly_over_button.h"
#include "components/picture_panel.h"
#include "engine/engine_data.h"
#include "engine/line_files.h"
#include "formatter/add_tag_dialog.h"
#include "formatter/confirm_dialog.h"
#include "formatter/file_chooser.h"
#include "formatter/file_dialog.h"
#include "formatter/file_list_dialog.h"
#include "formatter/find_replace_dialog.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/new_style_dialog.h"
#include "formatter/options_dialog.h"
#include "formatter/progress_bar.h"
#include "formatter/restore_dialog.h"
#include "formatter/shell_facade.h"
#include "formatter/text_codec.h"
#include "formatter/tree_dialog.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/keyboard_walk.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::kPage;
using testing::ReadBytes;

// Ends the next modal dialog that opens with the result; counts how many it saw. A request
// that found no dialog dies with the answerer, so it never answers another test's box.
class DialogAnswerer {
  public:
    void AnswerNext(int result) {
        QTimer::singleShot(0, &context_, [this, result] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            ++shown;
            dialog->done(result);
        });
    }
    int shown = 0;

  private:
    QObject context_;
};

class CommandsTest : public testing::ShownWindowTest {
  protected:
    void BeforeShow() override { form->SetFileChooser(&chooser); }

    static QString Q(const std::string& text) { return QString::fromStdString(text); }
    std::string Editor() const { return ToEngineText(form->Editor()->toPlainText()); }

    // Loads a file into the editor through Select File(s).
    std::string OpenFile(const std::string& relative, const std::string& bytes) {
        const std::string path = dir.Write(relative, bytes);
        chooser.openAnswers.push_back({Q(path)});
        form->BFilesClick();
        EXPECT_EQ(engine::Data().JobKind, engine::kSingleFile);
        return path;
    }

    std::set<std::string> EnabledButtons() const {
        std::set<std::string> names;
        for (auto* b : form->findChildren<components::TrsFlyOverButton*>())
            if (!b->testAttribute(Qt::WA_Disabled)) names.insert(b->objectName().toStdString());
        return names;
    }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const ShownMessage& m : messages.History())
            texts << m.text;
        return texts;
    }

    ScriptedFileChooser chooser;
    DialogAnswerer dialogs;
};

TEST_F(CommandsTest, ButtonStatesFollowJobKindAndModifiedFlag) {
    const std::string page = dir.Write("site/page.htm", kPage);
    dir.Write("site/page.htm.pbak", kPage);
    const std::string other = dir.Write("site/other.htm", kPage);
    const std::set<std::string> always = {"BOptions", "BHelp", "BEarth"};
    const std::set<std::string> repaint = {"BRepaint1", "BRepaint2", "BRepaint3", "BRepaint4",
                                           "BRepaint5"};
    struct Case {
        int kind;
        bool modified;
        bool colour;
        std::string file;
        std::set<std::string> enabled;
    };
    const Case cases[] = {
        {engine::kJobNone, false, true, "", {"BFiles", "BTree", "BNew"}},
        {engine::kSingleFile,
         false,
         true,
         page,
         {"BFiles", "BTree", "BFormat", "BCompress", "BTrim", "BRestore", "BNew", "BSaveAs",
          "BSearchRep", "BBrowser", "BRepaint1", "BRepaint2", "BRepaint3", "BRepaint4",
          "BRepaint5"}},
        {engine::kSingleFile,
         true,
         true,
         page,
         // Undo only when Ctrl+Z would undo something: nothing was typed here.
         {"BSave", "BCancel", "BSaveAs", "BSearchRep", "BBrowser", "BRepaint1", "BRepaint2",
          "BRepaint3", "BRepaint4", "BRepaint5"}},
        {engine::kSingleFile,
         false,
         false,
         other,
         {"BFiles", "BTree", "BFormat", "BCompress", "BTrim", "BNew", "BSaveAs", "BSearchRep",
          "BBrowser"}},
        {engine::kFileList,
         false,
         true,
         "",
         {"BFiles", "BTree", "BNew", "BFormat", "BCompress", "BTrim", "BRestore"}},
        {engine::kDirTree,
         false,
         true,
         "",
         {"BFiles", "BTree", "BNew", "BFormat", "BCompress", "BTrim"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.modified ? " modified" : ""));
        engine::EngineData& d = engine::Data();
        d.JobKind = static_cast<std::uint8_t>(c.kind);
        d.CurrentFile = c.file;
        d.JobFiles = {other, page};
        d.Settings.DoColorTags = c.colour;
        form->SetEditorModified(c.modified);
        form->SetButtonState();
        std::set<std::string> expected = c.enabled;
        expected.insert(always.begin(), always.end());
        EXPECT_EQ(EnabledButtons(), expected);
        EXPECT_EQ(form->EditorMode, c.kind == engine::kSingleFile);
    }
}

TEST_F(CommandsTest, KeysActOnPressAndAreRefusedWhileAJobRuns) {
    const std::string page = OpenFile("site/page.htm", kPage);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    {
        TForm1::JobGuard guard(*form);
        QTest::keyPress(form->Editor(), Qt::Key_F5);  // would open the confirmation
        QTest::keyPress(form->Editor(), Qt::Key_2, Qt::AltModifier);
        EXPECT_EQ(dialogs.shown, 0);
        EXPECT_EQ(engine::Data().RunMode, engine::kRunNone);
        QTest::keyPress(form->Editor(), Qt::Key_Escape);
        EXPECT_TRUE(engine::Data().UserBreak);
    }
    dialogs.AnswerNext(components::mrCancel);
    QTest::keyPress(form->Editor(), Qt::Key_F5);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(engine::Data().RunMode, engine::kFormat);
    EXPECT_EQ(ReadBytes(page), kPage);

    // A key whose button is disabled does nothing: no backup, so no Restore.
    QTest::keyPress(form->Editor(), Qt::Key_F8);
    EXPECT_EQ(dialogs.shown, 1);
    engine::Data().Settings.DoColorTags = false;
    form->SetButtonState();
    const auto colourBefore = engine::Data().Settings.TagCol;
    QTest::keyPress(form->Editor(), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(engine::Data().Settings.TagCol, colourBefore);
}

// Esc throws no typing away for good: what Cancel All drops is one step of the undo history,
// which Ctrl+Z brings back as unsaved changes, on a page from disk and on a new page alike.
// Without changes Esc reloads nothing; outside the editor it asks a job to stop.
TEST_F(CommandsTest, EscapeCancelsEditingWhichCtrlZBringsBackAndElseAsksForABreak) {
    OpenFile("site/page.htm", "line1\r\nline2\r\nline3\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTextCursor cursor = form->Editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("added");
    ASSERT_TRUE(form->EditorModified());
    form->SetButtonState();
    cursor.setPosition(12);  // the "l" of line3: one character per line break
    form->Editor()->setTextCursor(cursor);

    QTest::keyPress(form->Editor(), Qt::Key_Escape);

    EXPECT_EQ(Editor(), "line1\nline2\nline3\n");
    EXPECT_FALSE(form->EditorModified());
    EXPECT_FALSE(form->BCancel->isEnabled());
    EXPECT_EQ(form->Editor()->textCursor().position(), 12);
    EXPECT_EQ(form->Editor()->document()->characterAt(12), QChar('l'));
    EXPECT_FALSE(engine::Data().UserBreak);

    QTest::keyClick(form->Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor(), "line1\nline2\nline3\nadded");
    EXPECT_TRUE(form->EditorModified());
    EXPECT_TRUE(form->BSave->isEnabled());
    EXPECT_TRUE(form->BCancel->isEnabled());
    EXPECT_TRUE(form->StatusText().startsWith("Unsaved: "));

    // Esc again, then Cancel All without changes: that reloads nothing and adds no undo step,
    // so Ctrl+Z still brings the typing back.
    QTest::keyPress(form->Editor(), Qt::Key_Escape);
    form->BCancelClick();
    EXPECT_EQ(Editor(), "line1\nline2\nline3\n");
    EXPECT_TRUE(form->StatusText().startsWith("Reloaded: "));
    EXPECT_FALSE(engine::Data().UserBreak);
    QTest::keyClick(form->Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor(), "line1\nline2\nline3\nadded");

    // A new page (Ctrl+N) is emptied by Esc, and comes back whole.
    QTest::keyPress(form->Editor(), Qt::Key_Escape);
    QTest::keyClick(form->Editor(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(Editor().find("<BODY>"), std::string::npos);
    form->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Editor(), "typed");
    const std::string page = Editor();
    QTest::keyPress(form->Editor(), Qt::Key_Escape);
    EXPECT_EQ(Editor(), "");
    EXPECT_FALSE(form->BSave->isEnabled());
    QTest::keyClick(form->Editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor(), page);
    EXPECT_TRUE(form->EditorModified());
    EXPECT_TRUE(form->BSave->isEnabled());
    EXPECT_FALSE(engine::Data().UserBreak);

    engine::Data().JobKind = engine::kFileList;
    form->SetButtonState();
    QTest::keyPress(form->Editor(), Qt::Key_Escape);
    EXPECT_TRUE(engine::Data().UserBreak);
}

// The document's text as it holds it (a line end is a paragraph separator), and a text with
// "\n" line ends as the document would hold it.
QString RawText(const QTextDocument& document) {
    return document.toRawText().left(document.characterCount() - 1);
}
QString AsHeld(QString text) {
    return text.replace(u'\n', QChar::ParagraphSeparator);
}

// Cancel All replaces only what differs from the page as saved, yet whatever the edit, the page
// comes back exactly and Ctrl+Z gives the edited text back exactly: where an edit repeats its
// neighbours, where characters read alike (a no-break space for a blank, a line separator for
// a line end), and on a page of 100,000 lines edited in two places.
TEST_F(CommandsTest, CancelAllBringsBackThePageExactlyAndUndoTheEdit) {
    QString big;
    for (int i = 0; i < 100000; ++i)
        big += QStringLiteral("<P>line ") + QString::number(i) + QStringLiteral("</P>\n");
    QString bigEdited = big;
    bigEdited.insert(big.size() / 2, QStringLiteral("typed\n"));
    bigEdited.insert(10, QStringLiteral("x"));
    struct Case {
        const char* name;
        QString saved;
        QString edited;
    };
    const Case cases[] = {
        {"a letter repeated", "abc\n", "abbc\n"},
        {"lines joined", "abc\ndef\n", "abef\n"},
        {"all new", "abc", "xyz\n"},
        {"no-break space", "a b\n", QStringLiteral("a\u00A0b\n")},
        {"line separator", "a\nb\n", QStringLiteral("a\u2028b\n")},
        {"emptied", "abc\n", ""},
        {"100,000 lines", big, bigEdited},
    };
    QTextDocument& document = *form->Editor()->document();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->SetEditorModified(false);
        OpenFile("site/page.htm", ToEngineText(c.saved));
        QTextCursor all(&document);
        all.select(QTextCursor::Document);
        all.insertText(c.edited);
        ASSERT_EQ(RawText(document), AsHeld(c.edited));
        form->BCancelClick();
        EXPECT_EQ(RawText(document), AsHeld(c.saved));
        EXPECT_FALSE(form->EditorModified());
        document.undo();
        EXPECT_EQ(RawText(document), AsHeld(c.edited));
        EXPECT_TRUE(form->EditorModified());
    }
}

// Cancel All of a page whose file is gone or cannot be read keeps the typing and says so,
// whether or not the program's working copy of the page is still there.
TEST_F(CommandsTest, CancelAllThatCannotReadThePageKeepsTheChanges) {
    for (bool snapshotKept : {true, false}) {
        SCOPED_TRACE(snapshotKept ? "working copy kept" : "working copy gone");
        const std::size_t shown = messages.History().size();
        const std::string page = OpenFile("site/page.htm", "<P>x</P>\r\n");
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Editor()->setFocus();
        QTest::keyClicks(form->Editor(), "typed");
        ASSERT_TRUE(fs::exists(form->SnapshotFile.toStdString()));
        if (!snapshotKept) fs::remove(form->SnapshotFile.toStdString());
        fs::remove(page);
        QTest::keyPress(form->Editor(), Qt::Key_Escape);
        EXPECT_NE(Editor().find("typed"), std::string::npos);
        EXPECT_TRUE(form->EditorModified());
        EXPECT_TRUE(form->BCancel->isEnabled());
        EXPECT_TRUE(form->StatusText().startsWith("Unsaved: ")) << form->StatusText().toStdString();
        ASSERT_EQ(messages.History().size(), shown + 1);
        EXPECT_EQ(messages.History().back().text,
                  "The file could not be read:\n" + Q(page) + "\nThe changes stay in the editor.");
        form->SetEditorModified(false);
    }
}

// The Undo button is offered whenever Ctrl+Z would undo something, after Cancel All too; and
// undoing back to the text as saved, across a Cancel All, leaves nothing unsaved.
TEST_F(CommandsTest, UndoFollowsCtrlZAcrossCancelAll) {
    const std::string page = OpenFile("site/page.htm", "<P>x</P>\r\n");
    const QString loaded = form->StatusText();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QPlainTextEdit* editor = form->Editor();
    editor->setFocus();
    EXPECT_FALSE(form->BUndo->isEnabled());
    QTest::keyClicks(editor, "ab");
    EXPECT_TRUE(form->BUndo->isEnabled());
    QTest::keyPress(editor, Qt::Key_Escape);
    ASSERT_EQ(Editor(), "<P>x</P>\n");
    EXPECT_TRUE(form->BUndo->isEnabled()) << "Ctrl+Z would bring the typing back";
    EXPECT_FALSE(form->BSave->isEnabled());

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Editor(), "ab<P>x</P>\n");
    EXPECT_TRUE(form->EditorModified());
    for (int i = 0; i < 5 && editor->document()->isUndoAvailable(); ++i)
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Editor(), "<P>x</P>\n");
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), loaded);
    EXPECT_FALSE(form->BSave->isEnabled());
    EXPECT_FALSE(form->BUndo->isEnabled());

    // Typed again where the undone typing was: the step Cancel All ended at is gone for good.
    editor->redo();
    EXPECT_TRUE(form->EditorModified());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "c");
    EXPECT_TRUE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), "Unsaved: \"" + Q(page) + "\"");
}

// The main window with a page in the editor is walked with Tab and Shift+Tab: the editor's own
// Tab is a tab character, so the walk starts at the page tabs; every control is reached, each
// showing its focus, and the page stays as it was.
TEST_F(CommandsTest, TheMainWindowIsWalkedByKeyboard) {
    OpenFile("site/page.htm", "<P>x</P>\r\n");
    form->Editor()->setTabChangesFocus(false);
    QWidget* tabs = form->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    form->Editor()->setTabChangesFocus(true);  // for the walk only: Tab types into a page
    testing::ExpectAKeyboardWalkReachesEveryControl(form.get(), tabs);
    form->Editor()->setTabChangesFocus(false);
    EXPECT_EQ(Editor(), "<P>x</P>\n");
    EXPECT_FALSE(form->EditorModified());
}

TEST_F(CommandsTest, CtrlSSavesTheEditedFileAndCtrlFOpensTheSearch) {
    const std::string page = OpenFile("site/page.htm", "<P>x</P>\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Editor(), "y");
    ASSERT_TRUE(form->BSave->isEnabled());
    QTest::keyClick(form->Editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes(page), "<P>x</P>\r\ny");
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(Editor(), "<P>x</P>\ny");  // the key typed nothing
    EXPECT_EQ(form->StatusText(), "Saved: \"" + Q(page) + "\"");

    QTest::keyClick(form->Editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form->FindDialog()->isVisible());
}

TEST_F(CommandsTest, AFileThatCannotBeReadNeverBecomesTheFileToSaveOver) {
    // A folder named like a page stands in for a file that cannot be read.
    const std::string unreadable = dir.Dir() + "locked.htm";
    std::filesystem::create_directories(unreadable);
    form->LoadSingleFile(Q(unreadable));
    EXPECT_TRUE(MessageTexts().join("\n").contains("could not be read"));
    EXPECT_EQ(engine::Data().CurrentFile, "");
    EXPECT_FALSE(form->BSave->isEnabled());
    EXPECT_FALSE(form->BFormat->isEnabled());
}

// Save As, through the program's own file dialog, starts in the page's folder; for a new page
// in the folder of the last page saved or opened, never in the program's own folder, else at
// home.
class SaveAsStartTest : public testing::ShownWindowTest {};

TEST_F(SaveAsStartTest, StartsWhereThePageIs) {
    const std::string page = dir.Write("site/a.htm", kPage);
    const std::string site = dir.Dir() + "site";
    const QString home = QDir::cleanPath(QDir::homePath());
    struct Case {
        const char* what;
        std::string save;
        std::string multi;
        QString expected;
        bool newPage;
    };
    const Case cases[] = {
        {"a page", dir.Dir(), dir.Dir(), QString::fromStdString(site), false},
        {"new, saved there last", site + "/", "", QString::fromStdString(site), true},
        {"new, opened there last", dir.Dir(), site + "/", QString::fromStdString(site), true},
        {"new, nothing but the program's folder", dir.Dir(), dir.Dir(), home, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ProgramIni().WriteString("PATHS", "Save", c.save);
        engine::ProgramIni().WriteString("PATHS", "Multi", c.multi);
        if (c.newPage) {
            form->BNewClick();
        } else {
            engine::Data().JobKind = engine::kSingleFile;
            form->LoadSingleFile(QString::fromStdString(page));
        }
        QString started;
        QTimer::singleShot(0, form.get(), [&started] {
            auto* files = qobject_cast<TFormFile*>(QApplication::activeModalWidget());
            if (files == nullptr) return;
            started = files->Directory();
            files->reject();
        });
        form->BSaveAsClick();
        EXPECT_EQ(started, c.expected);
    }
    form->SetEditorModified(false);
}

TEST_F(CommandsTest, NewPageIsSavedThroughSaveAs) {
    form->BNewClick();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(form->Editor()->toPlainText(),
              "\n<HTML>\n<HEAD>\n    <TITLE>New File: " + today +
                  "</TITLE>\n</HEAD>\n\n<BODY>\n\n\n</BODY>\n</HTML>");
    EXPECT_TRUE(form->EditorModified());
    EXPECT_TRUE(form->StatusText().startsWith("Unsaved: "));

    form->BSaveClick();  // cancelled: nothing written anywhere
    EXPECT_EQ(chooser.saveRequests, 1);
    EXPECT_TRUE(form->EditorModified());
    EXPECT_FALSE(fs::exists(dir.Dir() + "vornic_html_new.htm"));

    const std::string target = dir.Dir() + "site/new.htm";
    fs::create_directories(dir.Dir() + "site");
    chooser.saveAnswers.push_back(Q(target));
    form->BSaveClick();
    EXPECT_EQ(chooser.saveRequests, 2);
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(engine::Data().CurrentFile, target);
    EXPECT_EQ(engine::Data().JobDir, dir.Dir() + "site/");
    EXPECT_NE(ReadBytes(target).find("<TITLE>New File: "), std::string::npos);
    EXPECT_EQ(form->StatusText(), "Saved: \"" + Q(target) + "\"");

    // Nothing loaded at all (after an empty selection): Save asks for a name too.
    engine::Data().CurrentFile.clear();
    form->BSaveClick();
    EXPECT_EQ(chooser.saveRequests, 3);
}

TEST_F(CommandsTest, BrowserCopyIsWrittenBesideTheFileAndExactlyItIsDeleted) {
    const std::string page = OpenFile("site/page.htm", kPage);
    form->BBrowserClick();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].target, Q(page));  // unchanged: the file itself

    form->Editor()->appendPlainText("<!-- more -->");
    const std::string copy = dir.Dir() + "site/$vornichtml_tmp.htm";
    form->BBrowserClick();
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].target, Q(copy));
    EXPECT_NE(ReadBytes(copy).find("<!-- more -->"), std::string::npos);

    // Save As elsewhere: the copy beside the old file goes, a same-named file there stays.
    const std::string elsewhere = dir.Write("other/$vornichtml_tmp.htm", "keep me");
    chooser.saveAnswers.push_back(Q(dir.Dir() + "other/page.htm"));
    form->BSaveAsClick();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(ReadBytes(elsewhere), "keep me");

    // A folder that took the copy's place is never removed.
    form->Editor()->appendPlainText("x");
    form->BBrowserClick();
    const std::string copy2 = dir.Dir() + "other/$vornichtml_tmp.htm";
    fs::remove(copy2);
    fs::create_directories(copy2);
    form->BCancelClick();
    EXPECT_TRUE(fs::is_directory(copy2));
}

// Another run from the same program folder may write its page into the snapshot meanwhile:
// Cancel All then brings back the page as saved, never the other page.
TEST_F(CommandsTest, CancelAllNeverShowsAnotherRunsPage) {
    OpenFile("site/page.htm", "<P>mine</P>\r\n");
    form->Editor()->appendPlainText("<!-- edited -->");
    ASSERT_TRUE(platform::WriteFileAtomic(form->SnapshotFile.toStdString(), "<P>theirs</P>\r\n"));
    form->BCancelClick();
    const std::string shown = form->Editor()->toPlainText().toStdString();
    EXPECT_NE(shown.find("mine"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("theirs"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("edited"), std::string::npos) << shown;
}

TEST_F(CommandsTest, BrowserThatCannotBeStartedIsReported) {
    const std::string page = OpenFile("site/page.htm", kPage);
    shell.result = false;  // as on a desktop without an opener
    form->BBrowserClick();
    ASSERT_EQ(shell.calls.size(), 1u);
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History()[0].kind, MessageKind::kError);
    EXPECT_TRUE(messages.History()[0].text.contains(Q(page)));
    shell.result = true;
    form->BBrowserClick();
    EXPECT_EQ(messages.History().size(), 1u);
}

TEST_F(CommandsTest, HelpStartsTheBrowserOrSaysItIsMissing) {
    form->BHelpClick();
    EXPECT_TRUE(shell.calls.empty());
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(messages.History()[0].text.contains("help/Tolmer"));

    const std::string help = dir.Write("help/Tolmer", "#!/bin/sh\n");
    fs::permissions(help, fs::perms::owner_all);
    form->BHelpClick();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, ShellCall::kStart);
    EXPECT_EQ(shell.calls[0].target, Q(help));
    EXPECT_TRUE(shell.calls[0].arguments.isEmpty());
}

// New, Save As and Help answer Ctrl+N, Ctrl+Shift+S and F1; the buttons with a caption answer
// Alt and their underlined letter (Alt+B the Browser), each only while it is enabled.
TEST_F(CommandsTest, NewSaveAsHelpAndTheCaptionedButtonsAnswerTheKeyboard) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->Editor(), Qt::Key_F1);
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_TRUE(messages.History()[0].text.contains("help/Tolmer"));

    QTest::keyClick(form->Editor(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(Editor().find("<TITLE>New File: "), std::string::npos);
    const std::string target = dir.Dir() + "new.htm";
    chooser.saveAnswers.push_back(Q(target));
    QTest::keyClick(form->Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(chooser.saveRequests, 1);
    EXPECT_EQ(engine::Data().CurrentFile, target);
    EXPECT_NE(ReadBytes(target).find("<TITLE>New File: "), std::string::npos);

    const auto alt = [this](Qt::Key key) { QTest::keyClick(form->Editor(), key, Qt::AltModifier); };
    form->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Editor(), "one");
    alt(Qt::Key_S);  // Save
    EXPECT_NE(ReadBytes(target).find("one"), std::string::npos);
    EXPECT_FALSE(form->EditorModified());
    QTest::keyClicks(form->Editor(), "two");
    alt(Qt::Key_L);  // Cancel All
    EXPECT_EQ(Editor().find("two"), std::string::npos);
    QTest::keyClicks(form->Editor(), "q");
    alt(Qt::Key_U);  // Undo
    EXPECT_EQ(Editor().find("q"), std::string::npos);
    alt(Qt::Key_B);  // Browser
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].kind, ShellCall::kOpen);
    alt(Qt::Key_R);  // Restore: no backup, so it is disabled and does nothing
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_FALSE(form->EditorModified());
    EXPECT_TRUE(form->BFormat->isEnabled());
    dialogs.AnswerNext(components::mrCancel);
    alt(Qt::Key_F);  // Format asks first
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(engine::Data().RunMode, engine::kFormat);
}

// Every key sequence a window answers, once: its buttons' Alt+letters and its own shortcuts.
// Every fly-over button with a caption has its letter.
void ExpectEveryKeyOwnedOnce(QWidget* window, const char* name) {
    SCOPED_TRACE(name);
    std::map<QString, QString> owners;
    const auto take = [&owners](const QKeySequence& key, const QString& owner) {
        if (key.isEmpty()) return;
        const auto [taken, fresh] = owners.emplace(key.toString(), owner);
        EXPECT_TRUE(fresh) << key.toString().toStdString() << ": " << owner.toStdString() << " and "
                           << taken->second.toStdString();
    };
    int buttons = 0;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window) continue;
        if (!b->text().isEmpty()) ++buttons;
        if (qobject_cast<components::TrsFlyOverButton*>(b) != nullptr && !b->text().isEmpty()) {
            EXPECT_FALSE(components::AcceleratorOf(b->text()).isNull())
                << b->objectName().toStdString();
        }
        take(QKeySequence::mnemonic(b->text()), b->objectName());
    }
    EXPECT_GT(buttons, 0);
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        for (const QKeySequence& key : shortcut->keys())
            take(key, QStringLiteral("shortcut"));
}

TEST_F(CommandsTest, NoTwoButtonsOfAWindowShareAnAccelerator) {
    ExpectEveryKeyOwnedOnce(form.get(), "main window");
    ExpectEveryKeyOwnedOnce(form->FindDialog(), "search and replace");
    TFormOptions options(OptionsEnvironment{&messages, QImage(), QImage(), Q(dir.Dir()),
                                            Q(dir.Dir() + "preview/"), QRect()});
    ExpectEveryKeyOwnedOnce(&options, "options");
    TFormNewStyle newStyle({"_default"}, QImage());
    ExpectEveryKeyOwnedOnce(&newStyle, "new style");
    TFormAddTag addTag(messages, QImage());
    ExpectEveryKeyOwnedOnce(&addTag, "add tag");
    TFormMsg confirm(messages, QImage());
    ExpectEveryKeyOwnedOnce(&confirm, "confirmation");
    TFormRestore restore{QImage()};
    ExpectEveryKeyOwnedOnce(&restore, "restore");
    TFormTree tree(messages, QImage());
    ExpectEveryKeyOwnedOnce(&tree, "tree");
    TForm2 list(messages, QImage(), Q(dir.Dir()), [](const QString&) {});
    ExpectEveryKeyOwnedOnce(&list, "file list");
    TFormFile file(messages, QImage());
    for (const bool saveMode : {false, true}) {
        QTimer::singleShot(0, &file, [&file, saveMode] {
            ExpectEveryKeyOwnedOnce(&file, saveMode ? "file dialog, save" : "file dialog, open");
            file.done(QDialog::Rejected);
        });
        file.Execute(saveMode);
    }
}

TEST_F(CommandsTest, RestoreOfTheEditedFileCopiesTheBackupBack) {
    const std::string page = OpenFile("site/page.htm", "<HTML>formatted</HTML>\r\n");
    const std::string backup = dir.Write("site/page.htm.pbak", "<HTML>original</HTML>\r\n");
    const auto date = fs::last_write_time(backup);
    form->SetButtonState();
    ASSERT_TRUE(form->BRestore->isEnabled());

    dialogs.AnswerNext(components::mrCancel);
    form->BRestoreClick();
    EXPECT_EQ(ReadBytes(page), "<HTML>formatted</HTML>\r\n");

    dialogs.AnswerNext(components::mrOk);
    form->BRestoreClick();
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(ReadBytes(page), "<HTML>original</HTML>\r\n");
    EXPECT_EQ(fs::last_write_time(page), date);
    EXPECT_EQ(Editor(), "<HTML>original</HTML>\n");
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), "Restored and saved: \"" + Q(page) + "\"");
    EXPECT_EQ(ReadBytes(form->SnapshotFile.toStdString()), "<HTML>original</HTML>\r\n");
}

TEST_F(CommandsTest, SelectFilesListsTheAcceptedOnesAndRunsTheJob) {
    const std::string a = dir.Write("site/a.htm", kPage);
    const std::string b = dir.Write("site/b.htm", kPage);
    dir.Write("site/b.htm.pbak", kPage);
    const std::string text = dir.Write("site/notes.txt", kPage);
    chooser.openAnswers.push_back({Q(a), Q(text), Q(b)});

    form->BFilesClick();

    engine::EngineData& d = engine::Data();
    EXPECT_EQ(d.JobKind, engine::kFileList);
    EXPECT_EQ(d.JobFiles, (engine::Lines{a, b}));
    EXPECT_EQ(form->StatusText(), "2 files selected");
    EXPECT_EQ(form->Notebook()->currentIndex(), kPageProtocol);
    const QString protocol = form->ProtocolText();
    EXPECT_TRUE(protocol.contains("--> " + Q(a) + "\t0K\n")) << protocol.toStdString();
    EXPECT_TRUE(protocol.contains("--> " + Q(b) + "\t0K  (Backup found: " + Q(b) + ".pbak)"));
    EXPECT_TRUE(
        protocol.endsWith("Then press <Format>, <Compress>, <Trim> or <Restore> to "
                          "process."));
    EXPECT_TRUE(form->BRestore->isEnabled());

    dialogs.AnswerNext(components::mrOk);
    form->BCompressClick();

    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(form->PanelButtons->isEnabled());
    EXPECT_NE(ReadBytes(a), kPage);
    EXPECT_TRUE(form->ProtocolText().contains("==> Compressed: " + Q(a)));
    const std::string report = ReadBytes(dir.Dir() + "report.txt");
    std::string shown = ToEngineText(form->ProtocolText());
    shown = shown.substr(0, shown.rfind("\nReport saved ==> "));
    EXPECT_EQ(report, engine::JoinLines(ProtocolLinesOf(shown)));

    // A listed file gone before the run: its line says why it was skipped.
    chooser.openAnswers.push_back({Q(a), Q(b)});
    form->BFilesClick();
    fs::remove(b);
    dialogs.AnswerNext(components::mrOk);
    form->BFormatClick();
    EXPECT_TRUE(form->ProtocolText().contains("==> " + Q(b) + "   -  skip: not found"))
        << form->ProtocolText().toStdString();

    const std::string text2 = dir.Write("site/notes2.txt", kPage);
    chooser.openAnswers.push_back({Q(text), Q(text2)});
    form->BFilesClick();
    EXPECT_EQ(form->StatusText(), "No valid HTML-Files found ...");
    EXPECT_TRUE(d.JobFiles.empty());
    messages.ClearHistory();
    form->BFormatClick();  // the list kind stays, with nothing in it
    EXPECT_EQ(MessageTexts(), QStringList{"Vornic HTML:\nNo Files selected, nothing to do ...!"});
    EXPECT_EQ(dialogs.shown, 2);
}

TEST_F(CommandsTest, FormatOfTheEditedFileReloadsTheResult) {
    const std::string page = OpenFile("site/page.htm", kPage);
    dialogs.AnswerNext(components::mrOk);
    form->BFormatClick();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(Editor(), ToEngineText(NormalizeLineEnds(FromEngineText(ReadBytes(page)))));
    EXPECT_NE(ReadBytes(page), kPage);
    EXPECT_EQ(ReadBytes(page + ".pbak"), kPage);
    EXPECT_FALSE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), "Formatted and saved: " + Q(page));
    EXPECT_TRUE(form->PanelButtons->isEnabled());
    EXPECT_FALSE(form->JobRunning());
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

TEST_F(CommandsTest, DiskFullEndsTheProgramWithItsStatus) {
    const std::string a = dir.Write("site/a.htm", kPage);
    const std::string b = dir.Write("site/b.htm", kPage);
    chooser.openAnswers.push_back({Q(a), Q(b)});
    form->BFilesClick();
    engine::SetFreeSpaceQuery([](const std::string&) { return std::optional<std::uint64_t>(1); });
    dialogs.AnswerNext(components::mrOk);

    form->BFormatClick();
    engine::SetFreeSpaceQuery({});

    EXPECT_TRUE(form->EndRequested());
    EXPECT_EQ(form->ExitStatus(), engine::kExitDiskFull);
    EXPECT_EQ(ReadBytes(a), kPage);
    EXPECT_EQ(ReadBytes(b), kPage);
    EXPECT_FALSE(fs::exists(b + ".pbak"));
    EXPECT_FALSE(form->JobRunning());
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A tree job over many small pages: the engine reports progress every 1,000 bytes, thousands of
// times, but the bars are painted at the pace of the clock (about 30 times a second at most),
// and they and the protocol still follow the job to its end.
TEST_F(CommandsTest, ATreeJobKeepsProgressAndProtocolLiveAtAPaceOfItsOwn) {
    constexpr int kPages = 150;
    const std::string body = "<HTML><BODY>" + std::string(4000, 'x') + "<P>a</P></BODY></HTML>\r\n";
    engine::EngineData& d = engine::Data();
    d.Settings.DoCreateBackUps = false;
    form->ResetJobDisplay();
    for (int i = 0; i < kPages; ++i)
        d.JobFiles.push_back(dir.Write(
            "tree/sub" + std::to_string(i % 3) + "/p" + std::to_string(i) + ".htm", body));
    d.JobDir = dir.Dir() + "tree/";
    d.JobKind = engine::kDirTree;
    form->SetButtonState();
    PaintCounter fileBar(form->ProgressActFile);
    PaintCounter jobBar(form->ProgressAll);
    int fileSteps = 0;
    int jobTop = 0;
    QObject::connect(form->ProgressActFile, &JobProgressBar::valueChanged, form.get(),
                     [&](int) { ++fileSteps; });
    QObject::connect(form->ProgressAll, &JobProgressBar::valueChanged, form.get(),
                     [&](int value) { jobTop = std::max(jobTop, value); });
    dialogs.AnswerNext(components::mrOk);
    const auto start = std::chrono::steady_clock::now();
    form->BFormatClick();
    QCoreApplication::processEvents();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();

    EXPECT_EQ(jobTop, kPages - 1);  // the job's bar reached its end
    const QString protocol = form->ProtocolText();
    for (const std::string& file : d.JobFiles)
        EXPECT_TRUE(protocol.contains(Q("==> Formatted: " + file))) << file;
    EXPECT_TRUE(protocol.contains("Job done..."));
    // Paintings are bounded by the time the job took, not by the bytes it read.
    EXPECT_GE(fileSteps, 4 * kPages);
    const long bound = 4 + ms / (JobProgressBar::kPaintIntervalMs - 3);
    EXPECT_LE(fileBar.paints, bound) << ms << " ms, " << fileSteps << " steps";
    EXPECT_LE(jobBar.paints, bound) << ms << " ms";
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

// A long path in the status line is cut in the middle: the file's name and what follows it
// stay whole, and the line keeps the whole text for what reads it.
TEST_F(CommandsTest, StatusLineCutsALongPathInTheMiddle) {
    std::string folder = "site/";
    for (int i = 0; i < 12; ++i)
        folder += "a-folder-with-a-long-name-" + std::to_string(i) + "/";
    const std::string page = OpenFile(folder + "users-and-groups.html", kPage);
    const QString full = "File: " + Q(page) + "  0K";
    EXPECT_EQ(form->StatusText(), full);
    const QLabel* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    const QString shown = label->text();
    EXPECT_TRUE(shown.startsWith("File: /")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/users-and-groups.html  0K")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());

    // A wider window shows more of the path.
    form->resize(form->width() + 300, form->height());
    QCoreApplication::processEvents();
    EXPECT_GT(label->text().size(), shown.size());
    EXPECT_TRUE(label->text().endsWith("/users-and-groups.html  0K"));
}

// Undoing every edit gives the text as saved: the status line no longer says "Unsaved".
TEST_F(CommandsTest, UndoingEveryEditLeavesNoUnsavedStatus) {
    const std::string page = OpenFile("site/page.htm", "<P>x</P>\r\n");
    const QString loaded = form->StatusText();
    EXPECT_EQ(loaded, "File: " + Q(page) + "  0K");
    form->Editor()->setFocus();
    QTest::keyClicks(form->Editor(), "ab");
    ASSERT_TRUE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), "Unsaved: \"" + Q(page) + "\"");

    form->Editor()->undo();
    if (form->EditorModified()) form->Editor()->undo();
    ASSERT_FALSE(form->EditorModified());
    EXPECT_EQ(form->StatusText(), loaded);
    EXPECT_FALSE(form->BSave->isEnabled());

    form->Editor()->redo();  // an edit again
    EXPECT_TRUE(form->StatusText().startsWith("Unsaved: "));
}

// After a list or tree job the status line tells how many of its files were done, in the
// job's own word; a list restore no longer ends on "Processing: ".
TEST_F(CommandsTest, ListAndTreeJobsSayHowManyFilesWereDone) {
    const std::string a = dir.Write("site/a.htm", "<HTML>new</HTML>\r\n");
    const std::string b = dir.Write("site/b.htm", kPage);
    dir.Write("site/a.htm.pbak", "<HTML>old</HTML>\r\n");
    chooser.openAnswers.push_back({Q(a), Q(b)});
    form->BFilesClick();
    dialogs.AnswerNext(components::mrOk);
    form->BRestoreClick();
    EXPECT_EQ(ReadBytes(a), "<HTML>old</HTML>\r\n");
    EXPECT_EQ(form->StatusText(), "Job done: 1 of 2 files restored");

    engine::EngineData& d = engine::Data();
    form->ResetJobDisplay();
    for (const char* name : {"tree/p1.htm", "tree/sub/p2.htm", "tree/sub/p3.htm"})
        d.JobFiles.push_back(dir.Write(name, kPage));
    d.JobDir = dir.Dir() + "tree/";
    d.JobKind = engine::kDirTree;
    form->SetButtonState();
    dialogs.AnswerNext(components::mrOk);
    form->BFormatClick();
    EXPECT_EQ(form->StatusText(), "Job done: 3 of 3 files formatted");
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

// The sizes of the selected files stand in one column of the protocol, however long the names
// before them are; the column moves right when a longer name comes.
TEST_F(CommandsTest, TheProtocolsSizeColumnLinesUp) {
    const auto sizeColumns = [this] {
        form->ProtocolText();  // every line shown
        auto* protocol = form->findChild<QPlainTextEdit*>(QStringLiteral("RichProtokoll"));
        std::set<int> columns;
        for (QTextBlock block = protocol->document()->begin(); block.isValid();
             block = block.next()) {
            const int tab = static_cast<int>(block.text().indexOf('\t'));
            if (tab < 0) continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + tab + 1);
            columns.insert(protocol->cursorRect(cursor).x());
        }
        return columns;
    };
    QStringList files;
    for (const std::string name : {"a.htm", "much-longer-name-of-a-page.htm", "b.htm",
                                   "a-folder-with-a-name/and-a-page-in-it-with-its-name.htm"})
        files << Q(dir.Write("site/" + name, kPage));
    chooser.openAnswers.push_back(files.mid(0, 3));
    form->BFilesClick();
    QCoreApplication::processEvents();
    const std::set<int> three = sizeColumns();
    EXPECT_EQ(three.size(), 1u);

    chooser.openAnswers.push_back(files);
    form->BFilesClick();
    QCoreApplication::processEvents();
    const std::set<int> four = sizeColumns();
    ASSERT_EQ(four.size(), 1u);
    EXPECT_GT(*four.begin(), *three.begin());
}

}  // namespace
}  // namespace formatter
