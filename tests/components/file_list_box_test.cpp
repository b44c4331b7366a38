/*
 * Tests the file list box and its helpers: mask matching, listing and sorting a folder, selection
 * with a linked edit, typed paths, double clicks, item height and the per-extension icon cache.
 * The FileList fixture fills a fresh temporary folder and points the list at it before each test,
 * so expectations name its entries directly. Names() reads the rows as shown, which makes each
 * expected list a check of filtering and order together.
 */
#include "components/file_list_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace components;

TEST(FileMask, MatchesLikeTheDirectorySearch) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    const Case cases[] = {
        {"A.HTM", "*.htm", true},
        {"page.html", "*.htm", true},
        {"page.htmlx", "*.htm", true},
        {"page.ht", "*.htm", false},
        {"page.htm.bak", "*.htm", false},
        {"a.htm", "*.h", false},
        {"a.h", "*.h", true},
        {"README", "*.*", true},
        {"README", "READ*.*", true},
        {"README", "*.txt", false},
        {"abc.txt", "a?c.txt", true},
        {"ac.txt", "a?c.txt", false},
        {"index.html", "*.html", true},
        {"index.shtml", "*.htm", false},
        {"x.asp", "*.ASP", true},
        {"x.asp", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

namespace {

// Each test starts with seven files, one hidden by its leading dot, and two folders; every file
// holds the 13 bytes of "<html></html>", which the size check expects.
class FileList : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        for (const char* name :
             {"b.htm", "A.HTM", "index.html", "style.css", "x.asp", ".hidden.htm", "<PRE>.htm"})
            Touch(name);
        QDir(temp.path()).mkdir("sub");
        QDir(temp.path()).mkdir("Zdir");
        list.resize(300, 200);
        ASSERT_TRUE(list.SetDirectory(temp.path()));
    }
    void Touch(const QString& name) {
        QFile file(temp.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
    QStringList Names() const {
        QStringList names;
        for (int i = 0; i < list.count(); ++i)
            names << list.item(i)->text();
        return names;
    }

    QTemporaryDir temp;
    TKvFileListBox list;
};

}  // namespace

TEST_F(FileList, ListsMaskPartsTogetherSortedWithoutRegardToCase) {
    list.SetMask("*.htm");
    EXPECT_EQ(Names(), QStringList({"<PRE>.htm", "A.HTM", "b.htm", "index.html"}));
    list.SetMask("*.htm;*.asp");
    EXPECT_EQ(Names(), QStringList({"<PRE>.htm", "A.HTM", "b.htm", "index.html", "x.asp"}));
    // A file that two parts match is listed twice.
    list.SetMask("*.htm; b.*");
    // The space after the semicolon is ignored, and row 2 is the first b.htm.
    EXPECT_EQ(Names(), QStringList({"<PRE>.htm", "A.HTM", "b.htm", "b.htm", "index.html"}));
    EXPECT_EQ(list.InfoAt(2)->EntryName, "b.htm");
    EXPECT_FALSE(list.InfoAt(2)->EntryIsFolder);
    EXPECT_EQ(list.InfoAt(2)->EntrySize, 13);
}

TEST_F(FileList, FileTypesDecideOnFoldersAndHiddenEntries) {
    list.SetMask("*.*");
    list.SetFileType(ftNormal | ftDirectory);
    // Folders come before files, each group sorted ignoring case; the hidden file is still left
    // out.
    EXPECT_EQ(Names(), QStringList({"sub", "Zdir", "<PRE>.htm", "A.HTM", "b.htm", "index.html",
                                    "style.css", "x.asp"}));
    EXPECT_TRUE(list.InfoAt(0)->EntryIsFolder);
    list.SetFileType(ftArchive | ftNormal);  // the file dialog's choice: no folders
    EXPECT_EQ(Names().size(), 6);
    list.SetFileType(ftNormal | ftHidden);
    EXPECT_TRUE(Names().contains(".hidden.htm"));
}

TEST_F(FileList, SelectsByNameAndFeedsTheLinkedEdit) {
    QLineEdit edit;
    list.SetMask("*.htm");
    list.SetFileEdit(&edit);
    // Linking the edit copies the current mask into it at once.
    EXPECT_EQ(edit.text(), "*.htm");
    QSignalSpy changes(&list, &TKvFileListBox::OnChange);
    list.SelectFileName("b.htm");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.SelectedFileName(), "b.htm");
    EXPECT_EQ(list.SelectedFilePath(), temp.path() + "/b.htm");
    EXPECT_EQ(edit.text(), "b.htm");
    list.SelectFileName("B.HTM");  // names are compared exactly
    // A failed selection clears the selection and puts the mask back into the edit.
    EXPECT_EQ(list.SelectedFileName(), "");
    EXPECT_EQ(list.SelectedFilePath(), "");
    EXPECT_EQ(edit.text(), "*.htm");
}

TEST_F(FileList, ApplyPathTextEntersSelectsMasksAndReportsAMissingFile) {
    list.SetMask("*.htm");
    list.ApplyPathText("*.asp");
    EXPECT_EQ(list.Mask(), "*.asp");
    EXPECT_EQ(Names(), QStringList({"x.asp"}));

    // A file the mask hides becomes the mask and is selected.
    list.ApplyPathText(temp.filePath("style.css"));
    EXPECT_EQ(list.Mask(), "style.css");
    EXPECT_EQ(list.SelectedFileName(), "style.css");

    const QString missing = temp.filePath("gone.htm");
    // A missing file throws EFileListError with a readable message and leaves the folder
    // unchanged.
    try {
        list.ApplyPathText(missing);
        FAIL() << "no error for a missing file";
    } catch (const EFileListError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), "The " + missing + " file does not exist");
    }
    EXPECT_EQ(list.Directory(), temp.path());
    // A missing folder leaves the list where it was.
    EXPECT_THROW(list.ApplyPathText(temp.filePath("nodir/a.htm")), EFileListError);
    EXPECT_EQ(list.Directory(), temp.path());
    EXPECT_EQ(list.Mask(), "style.css");

    // A bare folder name is taken relative to the listed folder, not the working directory.
    list.ApplyPathText("sub");
    EXPECT_EQ(list.Directory(), temp.filePath("sub"));
    // SetDirectory reports a missing folder with false and stays where it was.
    EXPECT_FALSE(list.SetDirectory(temp.filePath("nowhere")));
    EXPECT_EQ(list.Directory(), temp.filePath("sub"));
}

TEST_F(FileList, SizesBeyondFourGigabytesAreKept) {
    QFile big(temp.filePath("big.htm"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 << 30 is 5368709120 bytes, above 2^32; a 32-bit size would read 1073741824. The file is
    // sparse, so the test is skipped where resize fails.
    if (!big.resize(qint64(5) << 30)) GTEST_SKIP() << "no sparse files here";
    big.close();
    list.SetMask("big.htm");
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.InfoAt(0)->EntrySize, qint64(5) << 30);
}

TEST_F(FileList, DoubleClickEntersAFolderAndLeavesAFileAlone) {
    list.SetFileType(ftNormal | ftDirectory);
    list.SetMask("*");
    list.show();
    QSignalSpy doubleClicks(&list, &TKvFileListBox::OnDblClick);
    const auto doubleClickRow = [this](int row) {
        list.setCurrentRow(row);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                           list.visualItemRect(list.item(row)).center());
    };
    // Without AllowOpen a file is neither opened nor entered: only OnDblClick fires.
    doubleClickRow(Names().indexOf("b.htm"));
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(list.Directory(), temp.path());
    EXPECT_EQ(list.SelectedFileName(), "b.htm");

    // Row 0 is the folder "sub", as folders sort first and "sub" precedes "Zdir" ignoring case.
    doubleClickRow(0);
    EXPECT_EQ(doubleClicks.count(), 2);
    EXPECT_EQ(list.Directory(), temp.filePath("sub"));
}

TEST(FileListStart, ListsTheWorkingDirectoryFromTheStart) {
    QTemporaryDir temp;
    ASSERT_TRUE(QFile(temp.filePath("page.htm")).open(QIODevice::WriteOnly));
    const QString before = QDir::currentPath();
    QDir::setCurrent(temp.path());
    TKvFileListBox list;
    list.SetDirectory(temp.path());  // the same directory: already listed
    // The working directory is restored before any assertion, so an early ASSERT exit cannot leave
    // it changed for later tests.
    QDir::setCurrent(before);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), "page.htm");
}

TEST_F(FileList, ItemHeightFollowsTheGlyphSetting) {
    const int fontHeight = list.fontMetrics().height();
    // With glyphs rows are at least 18 pixels: a font height of 15 gives 18, and 14 once glyphs
    // are off.
    EXPECT_EQ(list.ItemHeight(), std::max(fontHeight - 1, 18));
    list.SetShowGlyphs(false);
    EXPECT_EQ(list.ItemHeight(), fontHeight - 1);
}

TEST(ExtIconCacheTest, KeepsTheFirstIconPerExtension) {
    ExtIconCache cache;
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    cache.Add(".htm", QIcon(red));
    // The second Add for the same extension is ignored; the red pixel shows the first icon stays.
    cache.Add(".htm", QIcon(blue));
    QIcon found;
    ASSERT_TRUE(cache.Find(".htm", &found));
    EXPECT_EQ(found.pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
    // A null out-pointer only asks whether the extension is known.
    EXPECT_FALSE(cache.Find(".asp", nullptr));
}

TEST_F(FileList, FilesShareOneCachedIconPerExtension) {
    list.SetMask("*.htm");
    EXPECT_TRUE(ExtIconCache::Shared().Find(".htm", nullptr));
    // Rows 1 and 2 are A.HTM and b.htm, so the icon is shared although their extensions differ in
    // case.
    EXPECT_EQ(list.InfoAt(1)->EntryIcon.cacheKey(), list.InfoAt(2)->EntryIcon.cacheKey());
}
