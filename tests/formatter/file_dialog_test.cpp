// The program's own file dialog in open and save mode, and a picture of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "components/elided_label.h"
#include "components/file_list_box.h"
#include "components/fly_over_button.h"
#include "engine/engine_data.h"
#include "engine/settings_storage.h"
#include "formatter/file_chooser.h"
#include "formatter/file_dialog.h"
#include "formatter/message_box.h"
#include "formatter/text_codec.h"
#include "platform/ini_file.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/drawn_texts.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// A site with .htm and .html pages, one without a tag, a text file, an XML file and a sub-folder;
// the Multi key makes open mode start in the site.
class FileDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ResetEngineData();
        engine::Data().ProgramDir = dir.Dir();
        messages.ScriptAnswers({});
        site = dir.Dir() + "site";
        dir.Write("site/a.htm", "<html>a</html>");
        dir.Write("site/b.html", "<html>b</html>");
        dir.Write("site/plain.htm", "no tag");
        dir.Write("site/c.txt", "text");
        dir.Write("site/d.xml", "<x/>");
        dir.Write("site/sub/e.htm", "<html>e</html>");
        engine::ProgramIni().WriteString("PATHS", "Multi", site + "/");
    }
    // Resets the engine data again so no later test sees this test's changes.
    void TearDown() override { engine::ResetEngineData(); }

    // Shows the dialog in the mode, runs the work once it is up, and answers its result.
    int Run(TFormFile& dialog, bool saveMode, const std::function<void()>& work) {
        // The work runs inside the modal loop; done(-1) ends a dialog the work left open, so
        // Execute always returns.
        QTimer::singleShot(0, &dialog, [&dialog, work] {
            work();
            if (dialog.isVisible()) dialog.done(-1);  // the work left it open
        });
        return dialog.Execute(saveMode);
    }

    // The file list's entries in the order shown.
    QStringList Listed(const TFormFile& dialog) const {
        QStringList names;
        for (int i = 0; i < dialog.LBFile->count(); ++i)
            names << dialog.LBFile->item(i)->text();
        return names;
    }

    engine::testing::TempDir dir;
    Messages messages;
    std::string site;
};

TEST_F(FileDialogTest, OpenModeSelectsOneOrMoreHtmlFiles) {
    TFormFile dialog(messages, QImage());
    const int result = Run(dialog, false, [&] {
        EXPECT_EQ(dialog.windowTitle(), "File Selection");
        EXPECT_EQ(dialog.Label1->text(), "Select File(s):");
        EXPECT_FALSE(dialog.EFName->isVisible());
        EXPECT_EQ(dialog.Directory(), QString::fromStdString(site));
        // Open mode lists by name alone: plain.htm is offered though it has no tag, while the .txt
        // and .xml files are not.
        EXPECT_EQ(Listed(dialog), (QStringList{"a.htm", "b.html", "plain.htm"}));
        EXPECT_FALSE(dialog.BOK->isEnabled());  // nothing selected: Enter does nothing
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());

        // The XML filter swaps the list to the XML file only.
        dialog.FilterComboBox1->setCurrentIndex(6);  // XML
        EXPECT_EQ(Listed(dialog), QStringList{"d.xml"});
        dialog.FilterComboBox1->setCurrentIndex(0);
        dialog.LBFile->item(0)->setSelected(true);
        dialog.LBFile->item(1)->setSelected(true);
        EXPECT_TRUE(dialog.BOK->isEnabled());
        // With more than one file chosen, no file is checked and no message appears.
        dialog.BOKClick();  // two files: no check here
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedPaths(), (QStringList{QString::fromStdString(site + "/a.htm"),
                                                   QString::fromStdString(site + "/b.html")}));
    EXPECT_TRUE(messages.History().empty());
}

TEST_F(FileDialogTest, OneRefusedFileKeepsTheDialogOpenAndFoldersOpenOnAClick) {
    // Validation is on, so choosing a single file checks it before the dialog may close.
    engine::Data().Settings.DoValidate = true;
    TFormFile dialog(messages, QImage());
    Run(dialog, false, [&] {
        // The third entry, plain.htm, has no HTML tag inside.
        dialog.LBFile->setCurrentRow(2);  // plain.htm: no <HTML> inside
        dialog.BOKClick();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(messages.History().size(), 1u);
        EXPECT_EQ(messages.History()[0].text, "Invalid file: \"\n" + QString::fromStdString(site) +
                                                  "/plain.htm\n\"No <HTML> Tag inside!");

        const auto entries = dialog.LBDir->findItems("sub", Qt::MatchExactly);
        ASSERT_EQ(entries.size(), 1);
        dialog.LBDirClick(entries[0]);
        EXPECT_EQ(dialog.Directory(), QString::fromStdString(site + "/sub"));
        EXPECT_EQ(Listed(dialog), QStringList{"e.htm"});
        dialog.LBDirClick(dialog.LBDir->item(0));  // ".."
        EXPECT_EQ(dialog.Directory(), QString::fromStdString(site));
    });
    // The folder roots offered start with the file-system root and include the home folder.
    EXPECT_TRUE(DriveRoots().startsWith("/"));
    EXPECT_TRUE(DriveRoots().contains(QDir::cleanPath(QDir::homePath())));
}

TEST_F(FileDialogTest, SaveModeProposesTheNameAsksBeforeOverwritingAndNeverFakesASave) {
    // The Save key points at sub, matching the target's own folder.
    engine::ProgramIni().WriteString("PATHS", "Save", site + "/sub/");
    TFormFile dialog(messages, QImage());
    QString written;
    bool failWrites = false;
    // The writer fails on demand, so the test can show that a failed write is never counted as a
    // save.
    dialog.SetSaveTarget(QString::fromStdString(site + "/sub/index.htm"), [&](const QString& file) {
        if (failWrites) return false;
        written = file;
        return SaveTextFile(file, "<html>saved</html>", FileEncoding{});
    });
    int result = Run(dialog, true, [&] {
        EXPECT_EQ(dialog.Label1->text(), "Save file as:");
        EXPECT_EQ(dialog.BOK->text(), "&SAVE");
        EXPECT_EQ(dialog.EFName->text(), "index.htm");
        EXPECT_EQ(dialog.windowTitle(),
                  "Save file as: \"" + QString::fromStdString(site) + "/sub/index.htm\"");
        dialog.SetDirectory("/");
        // At the root, the title shows "/index.htm" with no doubled slash.
        EXPECT_EQ(dialog.windowTitle(), "Save file as: \"/index.htm\"");
        dialog.SetDirectory(QString::fromStdString(site));

        // An existing file: No writes nothing and the dialog stays.
        dialog.EFName->setText(" a.htm ");
        messages.ScriptAnswers({kAnswerNo});
        dialog.BOKClick();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(ReadBytes(site + "/a.htm"), "<html>a</html>");
        EXPECT_EQ(messages.History().back().text,
                  "File exists:\n" + QString::fromStdString(site) + "/a.htm\n\nOverwrite? \n");

        // A failed write is reported and nothing counts as saved.
        failWrites = true;
        dialog.EFName->setText("new.htm");
        dialog.BOKClick();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(messages.History().back().text,
                  "Invalid Filename: " + QString::fromStdString(site) + "/new.htm");
        // Even with writes working again, a name containing a mask writes nothing and the dialog
        // stays.
        dialog.EFName->setText("*.htm");  // a mask is no name
        failWrites = false;
        dialog.BOKClick();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(fs::exists(site + "/*.htm"));

        messages.ScriptAnswers({kAnswerYes});
        dialog.EFName->setText("  a.htm  ");  // saved without the blanks, overwriting
        dialog.BOKClick();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.SavedPath(), QString::fromStdString(site + "/a.htm"));
    EXPECT_EQ(written, dialog.SavedPath());
    EXPECT_EQ(ReadBytes(site + "/a.htm"), "<html>saved</html>");
    // The save folder is remembered apart from the open folder.
    EXPECT_EQ(engine::ProgramIni().ReadString("PATHS", "Save", ""), site + "/");
    EXPECT_EQ(engine::ProgramIni().ReadString("PATHS", "Multi", ""), site + "/");

    // Cancel changes nothing.
    engine::ProgramIni().WriteString("PATHS", "Save", site + "/sub/");
    // Cancel ends the dialog without touching the Save key.
    result = Run(dialog, true, [&] { dialog.reject(); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(engine::ProgramIni().ReadString("PATHS", "Save", ""), site + "/sub/");
}

TEST_F(FileDialogTest, ChooserOpensThroughTheDialogEvenWhenItsParentGoesFirst) {
    FileChooser chooser(&messages);
    // Declared after the chooser, so it is destroyed first at the end of the test.
    QWidget parent;
    // The dialog is fetched first so the timer can be set on it before ChooseFilesToOpen shows it.
    TFormFile& dialog = chooser.Dialog(&parent);
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_GT(dialog.LBFile->count(), 0);
        dialog.LBFile->setCurrentRow(0);
        dialog.BOKClick();
        if (dialog.isVisible()) dialog.done(-1);
    });
    EXPECT_EQ(chooser.ChooseFilesToOpen(&parent, {}),
              QStringList{QString::fromStdString(site + "/a.htm")});
}

// A name is drawn whole where its column has room: a few names share the list's whole width.
// A name wider than its column is drawn cut in the middle, its end and extension kept. A long
// folder is cut in the middle too, its own name kept whole.
TEST_F(FileDialogTest, NamesAreWholeWhereThereIsRoomAndElseCutInTheMiddle) {
    // A name too long for a narrow column, kept at the bottom of six nested folders so the folder
    // label is long too.
    const QString longName = QStringLiteral("chapter-eleven-of-the-guide-users-and-groups.html");
    std::string deep = site;
    for (int i = 0; i < 6; ++i)
        deep += "/dir-" + std::to_string(i);
    // Write takes a path inside the temp folder, so that folder's own prefix is cut from the path.
    dir.Write(deep.substr(dir.Dir().size()) + "/" + longName.toStdString(), "<html>u</html>");
    TFormFile dialog(messages, QImage());
    struct Case {
        const char* name;
        int files;  // more files beside the long name
        bool whole;
    };
    // The rows run in order; the second adds 80 short names so the list splits into narrow
    // columns.
    for (const Case& c : {Case{"a few files", 0, true}, Case{"three columns full", 80, false}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.files; ++i)
            dir.Write(deep.substr(dir.Dir().size()) + "/f" + std::to_string(i) + ".htm", "x");
        QStringList drawn;
        int column = 0;
        QString label;
        Run(dialog, false, [&] {
            dialog.SetDirectory(QString::fromStdString(deep));
            QCoreApplication::processEvents();
            // The texts the list actually paints, as opposed to the item texts.
            drawn = testing::DrawnTexts(*dialog.LBFile->viewport());
            column = dialog.LBFile->ColumnWidth();
            label = dialog.LabelDir->text();
            // The cut folder label must fit the label's width.
            EXPECT_LE(dialog.LabelDir->fontMetrics().horizontalAdvance(label),
                      dialog.LabelDir->contentsRect().width());
        });
        // The label ends with the last folder whole and holds an ellipsis where the middle was
        // cut.
        EXPECT_TRUE(label.endsWith("/dir-5")) << label.toStdString();
        EXPECT_TRUE(label.contains(QChar(0x2026))) << label.toStdString();
        if (c.whole) {
            EXPECT_TRUE(drawn.contains(longName)) << drawn.join(" | ").toStdString();
            continue;
        }
        QString cut;
        for (const QString& text : drawn)
            if (text.contains(QChar(0x2026))) cut = text;
        EXPECT_TRUE(cut.startsWith("chapter")) << drawn.join(" | ").toStdString();
        // The end of the name and its extension survive the cut, and the cut text fits one column.
        EXPECT_TRUE(cut.endsWith("s.html")) << cut.toStdString();
        EXPECT_LE(dialog.LBFile->fontMetrics().horizontalAdvance(cut), column);
    }
}

// Save As starts in the page's folder, whatever folder was saved to last; the program's
// working files are never offered, in either mode, while a page of the same folder is.
TEST_F(FileDialogTest, SaveAsStartsInThePagesFolderAndNeverOffersWorkingFiles) {
    // Working files and one ordinary page, all in the program folder.
    for (const char* name : {"$tmp.htm", "0tmp_htm.htm", "0tmp_nftags.htm", "own.htm"})
        dir.Write(name, "<html></html>");
    // The Save key points at the program folder, yet Save As must start in the page's own folder.
    engine::ProgramIni().WriteString("PATHS", "Save", dir.Dir());
    TFormFile dialog(messages, QImage());
    dialog.SetSaveTarget(QString::fromStdString(site + "/a.htm"),
                         [](const QString&) { return false; });
    QString started;
    QStringList listed[2];
    Run(dialog, true, [&] {
        started = dialog.Directory();
        dialog.SetDirectory(QString::fromStdString(dir.Dir()));
        listed[0] = Listed(dialog);
    });
    EXPECT_EQ(started, QString::fromStdString(site));
    // Open mode is then pointed at the program folder, so both modes list it.
    engine::ProgramIni().WriteString("PATHS", "Multi", dir.Dir());
    Run(dialog, false, [&] { listed[1] = Listed(dialog); });
    for (const QStringList& names : listed) {
        EXPECT_TRUE(names.contains("own.htm")) << names.join(" ").toStdString();
        for (const char* name : {"$tmp.htm", "0tmp_htm.htm", "0tmp_nftags.htm"})
            EXPECT_FALSE(names.contains(name)) << name;
    }
}

TEST_F(FileDialogTest, RendersTheDialog) {
    // The skin bitmap is found through the TEST_DATA_DIR environment variable; the test stops if
    // it is not set.
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    QImage skin(QString::fromLocal8Bit(dataDir) + "/skin/main.bmp");
    TFormFile dialog(messages, skin);
    Run(dialog, false, [&] {
        dialog.LBFile->item(0)->setSelected(true);
        QCoreApplication::processEvents();
        // The picture is grabbed with a file selected and saved for viewing; only a failed grab or
        // save fails the test.
        const QImage picture = dialog.grab().toImage();
        ASSERT_FALSE(picture.isNull());
        const fs::path out = SCREENSHOT_DIR;
        fs::create_directories(out);
        EXPECT_TRUE(picture.save(QString::fromStdString((out / "file_dialog.png").string())));
    });
}

}  // namespace
}  // namespace formatter
