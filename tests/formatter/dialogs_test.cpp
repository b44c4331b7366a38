// The confirmation, restore, tree and file-list dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <climits>
#include <filesystem>

#include "components/file_list_box.h"
#include "components/fly_over_button.h"
#include "engine/engine_data.h"
#include "engine/file_processing.h"
#include "engine/settings_storage.h"
#include "formatter/add_tag_dialog.h"
#include "formatter/confirm_dialog.h"
#include "formatter/dialog_support.h"
#include "formatter/file_dialog.h"
#include "formatter/file_list_dialog.h"
#include "formatter/message_box.h"
#include "formatter/new_style_dialog.h"
#include "formatter/restore_dialog.h"
#include "formatter/text_codec.h"
#include "formatter/tree_dialog.h"
#include "platform/ini_file.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/keyboard_walk.h"

namespace formatter {
namespace {

using engine::testing::TempDir;

// Runs the dialog modally and presses the key once it is up; answers its result.
int AnswerWithKey(QDialog& dialog, int key, const std::function<int()>& execute) {
    // A zero-delay timer fires only once the modal loop started by execute is running, so the key
    // reaches a dialog that is up.
    QTimer::singleShot(0, &dialog, [&dialog, key] {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &press);
        // If the key did not close the dialog, done(-1) ends the loop so the test cannot hang, and
        // -1 matches no expected result.
        if (dialog.isVisible()) dialog.done(-1);  // the key did nothing
    });
    return execute();
}

class DialogsTest : public ::testing::Test {
  protected:
    // Fresh engine data per test, with the program folder in the temp folder so settings and
    // backup folders land there.
    void SetUp() override {
        engine::ResetEngineData();
        engine::Data().ProgramDir = dir.Dir();
        messages.ScriptAnswers({});
    }

    TempDir dir;
    Messages messages;
};

// One confirmation case: the job kind, run mode and backup setting to set, whether a backup
// already exists, and the exact expected text.
struct ConfirmCase {
    const char* name;
    int kind;
    int mode;
    bool backups;
    bool backupExists;
    std::string text;
};

TEST_F(DialogsTest, ConfirmationTextForEveryJobKindAndBackupSetting) {
    const std::string file = dir.Write("page.htm", "x");
    // The backup path as the text shows it, quoted.
    const std::string backup = "\"" + file + ".pbak\"";
    const std::string single =
        "\r\nThe current file will be formatted now.\r\n\r\nNote: following files will be "
        "overwritten:\r\nSOURCE:  \"" +
        file + "\"\r\n";
    // JobFiles holds two entries, hence the "2 files" in the list and tree texts.
    const std::string list = "\r\n2 files will be trimmed now.\r\n\r\n";
    const std::string tree = "\r\n2 files will be compressed now.\r\n\r\n";
    // The list and tree warning; the single-file one differs in spacing, asterisks and the
    // singular "File".
    const std::string warning = "******  WARNING: ******\r\nNo Backup Files will be created!";
    const std::string jobDir = dir.Dir() + "site/";
    // Set before the table because the tree row calls FindFreeBackupDirName while the array is
    // being built, and that name depends on JobDir.
    engine::Data().JobDir = jobDir;  // the tree's backup folder is named after it
    // The restore text ignores the backup setting; a single file names an existing backup,
    // announces a first one, or warns that none will be made.
    const ConfirmCase cases[] = {
        {"single, no backups", engine::kSingleFile, engine::kFormat, false, false,
         single + "\r\n ******** WARNING: *********\r\n  No Backup File will be created!"},
        {"single, backup exists", engine::kSingleFile, engine::kFormat, true, true,
         single + "BACKUP:  " + backup},
        {"single, first backup", engine::kSingleFile, engine::kFormat, true, false,
         single + "\r\nBackup will be saved first time:\r\n" + backup},
        {"list, restore", engine::kFileList, engine::kRestore, true, false,
         "\r\n2 files will be processed now.\r\n\r\nHTML-Files without a corresponding\r\n"
         "Backup File will be skipped.\r\n\r\nNote: Restore doesn't generate new Backup Files!"},
        {"list, backups", engine::kFileList, engine::kTrim, true, false,
         list + "Backup Files will be created.\r\n\r\nExisting Backups will be overwritten."},
        {"list, no backups", engine::kFileList, engine::kTrim, false, false, list + warning},
        {"tree, backups", engine::kDirTree, engine::kCompress, true, false,
         tree + "Backup enabled.\r\nSource Files will be copied to:\r\n\"" +
             engine::FindFreeBackupDirName() + "\""},
        {"tree, no backups", engine::kDirTree, engine::kCompress, false, false, tree + warning},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::EngineData& d = engine::Data();
        d.JobKind = static_cast<std::uint8_t>(c.kind);
        d.RunMode = static_cast<std::uint8_t>(c.mode);
        d.Settings.DoCreateBackUps = c.backups;
        d.CurrentFile = file;
        d.JobDir = jobDir;
        d.JobFiles = {"/a.htm", "/b.htm"};
        // Each row starts with no backup, so only rows with backupExists see one.
        std::filesystem::remove(file + ".pbak");
        if (c.backupExists) dir.Write("page.htm.pbak", "old");
        EXPECT_EQ(MakeConfirmText(), FromEngineText(c.text));
    }
}

TEST_F(DialogsTest, ConfirmationBoxFollowsTheBackupSettingAndAnswersEnterAndEsc) {
    engine::EngineData& d = engine::Data();
    d.JobKind = engine::kFileList;
    d.RunMode = engine::kFormat;
    d.JobFiles = {"/a.htm"};
    d.Settings.DoCreateBackUps = true;
    // FormShow fills the box from the engine data set above.
    TFormMsg form{messages, QImage()};
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Format");
    EXPECT_TRUE(form.CBBackup->isChecked());
    EXPECT_TRUE(form.CBBackup->isEnabled());
    EXPECT_TRUE(form.MemoMsg->toPlainText().contains("Backup Files will be created."));

    // The checkbox writes the setting at once, and the message is rebuilt to show the warning.
    form.CBBackup->click();  // off: the warning at once, and for later runs
    EXPECT_FALSE(d.Settings.DoCreateBackUps);
    EXPECT_TRUE(form.MemoMsg->toPlainText().contains("No Backup Files will be created!"));

    // Restore makes no backups, so the checkbox is disabled in that mode.
    d.RunMode = engine::kRestore;
    form.FormShow();
    EXPECT_FALSE(form.CBBackup->isEnabled());

    EXPECT_EQ(AnswerWithKey(form, Qt::Key_Return, [&] { return form.Execute(); }),
              components::mrOk);
    EXPECT_EQ(AnswerWithKey(form, Qt::Key_Escape, [&] { return form.Execute(); }),
              components::mrCancel);
}

TEST_F(DialogsTest, RestoreDialogShowsTheBackupAndAnswersEnterAndEsc) {
    // The backup's text is shown in the dialog, and its path is in the title.
    engine::Data().BackupFile = dir.Write("page.htm.pbak", "<P>backup</P>\r\n");
    TFormRestore form{QImage()};
    EXPECT_EQ(AnswerWithKey(form, Qt::Key_Return, [&] { return form.Execute(); }),
              components::mrOk);
    EXPECT_EQ(form.windowTitle(),
              QString::fromStdString("Restore from: \"" + engine::Data().BackupFile + "\" ?"));
    // The backup's CRLF line ends show as a single line break.
    EXPECT_EQ(form.RERestore->toPlainText(), "<P>backup</P>\n");
    EXPECT_EQ(AnswerWithKey(form, Qt::Key_Escape, [&] { return form.Execute(); }),
              components::mrCancel);
}

// A backup far longer than the dialog shows, whatever the fixed font's height (25 lines fit
// where the font is small): the view opens on the first line, and its scroll bar at the top.
TEST_F(DialogsTest, RestoreDialogOpensAtTheTopOfALongBackup) {
    // 200 lines of over 300 characters each, far more than the view can show.
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "<P>line " + std::to_string(i) + " " + std::string(300, 'x') + "</P>\r\n";
    engine::Data().BackupFile = dir.Write("long.htm.pbak", text);
    TFormRestore form{QImage()};
    int value = -1;
    int maximum = -1;
    int firstShown = -1;
    QImage picture;
    // Measured inside the modal loop while the dialog is up; reject then ends it.
    QTimer::singleShot(0, &form, [&] {
        const QScrollBar* bar = form.RERestore->verticalScrollBar();
        value = bar->value();
        maximum = bar->maximum();
        // The text block under the view's top-left corner is the first line shown.
        firstShown = form.RERestore->cursorForPosition(QPoint(2, 2)).blockNumber();
        picture = form.grab().toImage();
        form.reject();
    });
    form.Execute();
    // The picture is only saved to the screenshot folder for a person to look at; nothing compares
    // it.
    const std::filesystem::path out = SCREENSHOT_DIR;
    std::filesystem::create_directories(out);
    picture.save(QString::fromStdString((out / "restore_long.png").string()));
    EXPECT_EQ(firstShown, 0);
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(value, 0);
}

TEST_F(DialogsTest, TreeDialogRefusesOnlyTheFileSystemRoot) {
    dir.Write("site/sub/a.htm", "x");
    TFormTree form{messages, QImage()};
    // The folder text has no trailing slash, so one is added before comparing with the temp
    // folder.
    form.show();  // no Tree key yet: the program folder
    EXPECT_EQ(form.Directory() + "/", QString::fromStdString(dir.Dir()));
    EXPECT_TRUE(form.BOK->isEnabled());

    ASSERT_TRUE(form.SetDirectory("/"));
    EXPECT_FALSE(form.BOK->isEnabled());
    // With the root chosen, OK is disabled and a click on it does not close the dialog; the result
    // stays 0.
    form.BOKClick();
    EXPECT_EQ(form.result(), 0);
    ASSERT_TRUE(form.SetDirectory("/tmp"));
    EXPECT_TRUE(form.BOK->isEnabled());

    // The list opens a sub-folder and goes up again with "..".
    ASSERT_TRUE(form.SetDirectory(QString::fromStdString(dir.Dir() + "site")));
    // Only ".." and the "sub" folder are listed; the file a.htm is not.
    ASSERT_EQ(form.LBDir->count(), 2);
    EXPECT_EQ(form.LBDir->item(0)->text(), "..");
    form.LBDirClick(form.LBDir->item(1));
    EXPECT_EQ(form.Directory(), QString::fromStdString(dir.Dir() + "site/sub"));
    form.LBDirClick(form.LBDir->item(0));
    EXPECT_EQ(form.Directory(), QString::fromStdString(dir.Dir() + "site"));

    // The filter choice is written to the engine data as soon as it changes.
    form.FilterComboBox1->setCurrentIndex(5);
    EXPECT_EQ(engine::Data().TreeFilterIndex, 5);

    // Esc cancels; Enter clicks OK, which keeps the folder for the next showing.
    EXPECT_EQ(AnswerWithKey(form, Qt::Key_Escape, [&] { return form.Execute(); }),
              components::mrCancel);
    // Esc leaves the Tree key unwritten.
    EXPECT_EQ(engine::ProgramIni().ReadString("PATHS", "Tree", ""), "");
    ASSERT_TRUE(form.SetDirectory(QString::fromStdString(dir.Dir() + "site")));
    form.BOKClick();
    EXPECT_EQ(form.result(), components::mrOk);
    // OK stores the folder with a trailing slash.
    EXPECT_EQ(engine::ProgramIni().ReadString("PATHS", "Tree", ""), dir.Dir() + "site/");

    // The next showing starts there; a folder that has gone falls back to the program folder.
    form.SetDirectory("/tmp");
    form.show();
    EXPECT_EQ(form.Directory(), QString::fromStdString(dir.Dir() + "site"));
    form.hide();
    std::filesystem::remove_all(dir.path() / "site");
    form.show();
    EXPECT_EQ(form.Directory() + "/", QString::fromStdString(dir.Dir()));
}

// In every dialog a walk with Tab (and with Shift+Tab) comes back to where it started, reaching
// every control on the way, each showing its focus; no stop changes what the dialog holds.
TEST_F(DialogsTest, EveryDialogIsWalkedByKeyboard) {
    // The Multi key points the file dialog at the site folder, so its list is not empty during the
    // walk.
    dir.Write("site/a.htm", "<html>a</html>");
    engine::EngineData& d = engine::Data();
    d.JobKind = engine::kFileList;
    d.RunMode = engine::kFormat;
    d.JobFiles = {"/a.htm"};
    d.Settings.DoCreateBackUps = true;
    d.BackupFile = dir.Write("page.htm.pbak", "<P>backup</P>\r\n");
    engine::ProgramIni().WriteString("PATHS", "Multi", dir.Dir() + "site/");

    TFormMsg confirm{messages, QImage()};
    confirm.FormShow();
    TFormRestore restore{QImage()};
    TFormTree tree{messages, QImage()};
    TFormFile files{messages, QImage()};
    // A new-style dialog with one style name.
    TFormNewStyle newStyle{{QStringLiteral("_default")}, QImage()};
    TFormAddTag addTag{messages, QImage()};
    struct Walk {
        const char* name;
        QDialog* dialog;
        QWidget* start;
    };
    const Walk walks[] = {
        {"confirmation", &confirm, confirm.CBBackup},
        {"restore", &restore, restore.RERestore},
        {"tree", &tree, tree.LBDir},
        {"files", &files, files.LBFile},
        {"new style", &newStyle, newStyle.EditStyle},
        {"add tag", &addTag, addTag.ETag},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.name);
        w.dialog->show();
        QApplication::processEvents();
        // Checks that Tab and Shift+Tab each return to the start and reach every control.
        testing::ExpectAKeyboardWalkReachesEveryControl(w.dialog, w.start);
        w.dialog->hide();
    }
    // The walk only moves focus: the checkbox stop did not toggle backups, and the job list is
    // unchanged.
    EXPECT_TRUE(d.Settings.DoCreateBackUps);
    EXPECT_EQ(d.JobFiles, engine::Lines{"/a.htm"});
}

class FileListTest : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        root = dir.Dir() + "site";
        // 2500 bytes, listed as "2K"; the one-byte c.htm is listed as "0K", so sizes are rounded
        // down.
        dir.Write("site/a.htm", std::string(2500, 'a'));
        dir.Write("site/b.htm", "b");
        dir.Write("site/sub/c.htm", "c");
        // Left out of the search; the three .htm files count though none holds an HTML tag, and
        // the sub-folder is searched too.
        dir.Write("site/notes.txt", "n");
    }

    std::unique_ptr<TForm2> MakeDialog() {
        auto form = std::make_unique<TForm2>(messages, QImage(), QString::fromStdString(root),
                                             [this](const QString& text) { protocol << text; });
        form->show();
        // The search runs after the dialog is shown, so pending events must run before the list is
        // read.
        QApplication::processEvents();  // the search runs once the dialog is up
        return form;
    }

    std::string root;
    QStringList protocol;
};

TEST_F(FileListTest, SearchesOncePerShowingAndKeepsTheUsersChoice) {
    auto form = MakeDialog();
    EXPECT_EQ(form->windowTitle(),
              QString::fromStdString("3 valid HTML files found in: " + root + "/..."));
    ASSERT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->ListBox1->selectedItems().size(), 3);
    // Deselects b.htm, the second of the three, so a new search would show up as three selections
    // again.
    form->ListBox1->item(1)->setSelected(false);

    // Switching windows does not search again.
    QEvent deactivate(QEvent::WindowDeactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &deactivate);
    QApplication::sendEvent(form.get(), &activate);
    QApplication::processEvents();
    EXPECT_EQ(form->ListBox1->selectedItems().size(), 2);

    form->BOKClick();
    EXPECT_EQ(engine::Data().JobFiles, (engine::Lines{root + "/a.htm", root + "/sub/c.htm"}));
    // One log line per chosen file, joined by newlines, with the size after a tab.
    EXPECT_EQ(protocol, QStringList{QString::fromStdString("-->  " + root + "/a.htm\t2K\n-->  " +
                                                           root + "/sub/c.htm\t0K")});
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(FileListTest, IsWalkedByKeyboard) {
    auto form = MakeDialog();
    testing::ExpectAKeyboardWalkReachesEveryControl(form.get(), form->ListBox1);
    EXPECT_EQ(form->ListBox1->selectedItems().size(), 3);
}

TEST_F(FileListTest, DeselectAllCancelAndClosingLeaveNoJob) {
    auto form = MakeDialog();
    // With nothing selected, OK leaves no job and writes no log.
    form->BDeselectClick();
    form->BOKClick();
    EXPECT_TRUE(engine::Data().JobFiles.empty());
    EXPECT_TRUE(protocol.isEmpty());

    form = MakeDialog();
    form->BSelectClick();
    EXPECT_EQ(form->ListBox1->selectedItems().size(), 3);
    form->BCancelClick();
    EXPECT_TRUE(engine::Data().JobFiles.empty());

    form = MakeDialog();
    // Showing the dialog already fills JobFiles with every file found, so Cancel and the close box
    // must empty it again.
    EXPECT_EQ(engine::Data().JobFiles.size(), 3u);
    form->close();  // the window's close box is a Cancel too
    EXPECT_TRUE(engine::Data().JobFiles.empty());

    // An empty folder still opens, reporting 0 files.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    form = MakeDialog();
    EXPECT_EQ(form->windowTitle(),
              QString::fromStdString("0 valid HTML files found in: " + root + "/..."));
}

}  // namespace
}  // namespace formatter

namespace formatter {
namespace {

TEST(KeepOnScreen, WindowPlacesFromTheSettingsStayOnTheScreen) {
    // The free area starts 30 pixels down and is 1000 by 700.
    const QRect screen(0, 30, 1000, 700);  // the free area below a top bar
    struct Case {
        int left, top, width, height;
        QRect expected;
    };
    // A place that fits is kept. INT_MAX everywhere gives the whole area. INT_MIN puts the window
    // at the area's top-left, (0,30). (900,600) with 400 by 300 is moved back to (600,430), so its
    // right edge is 1000 and its bottom 730. A size of zero or less becomes 800 by 560 at the same
    // place.
    const Case cases[] = {
        {50, 50, 400, 300, QRect(50, 50, 400, 300)},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, QRect(0, 30, 1000, 700)},
        {INT_MIN, INT_MIN, 400, 300, QRect(0, 30, 400, 300)},
        {900, 600, 400, 300, QRect(600, 430, 400, 300)},
        {10, 40, 0, -5, QRect(10, 40, 800, 560)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        EXPECT_EQ(KeepOnScreen(c.left, c.top, c.width, c.height, screen), c.expected);
    }
}

}  // namespace
}  // namespace formatter
