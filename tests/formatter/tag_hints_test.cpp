// Tag hints under the caret, Shift+F1 inserting them, and files dropped on the window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "engine/engine_data.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/shell_facade.h"
#include "formatter/tag_hints.h"
#include "formatter/text_codec.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/batch_fakes.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

// Each line's key is the tag before the colon, matched in any case; the lowercase "<table>" line
// comes after the uppercase one, so a TABLE lookup returns the first line's text after the key and
// never reaches it.
const QStringList kHints = {
    "<TABLE> a table: <TABLE BORDER=\"n\">rows</TABLE>",
    "<A> anchor: <A HREF=\"url\">text</A>",
    "<ABBR> abbreviation: <ABBR TITLE=\"x\">",
    "<table> a second line for TABLE: never shown",
};

TEST(TagHints, LookupByTheTagThatBeginsTheSpan) {
    struct Case {
        const char* span;
        const char* hint;
    };
    // Each span is what stands under the caret; the hint expected is the part of the matching line
    // after "<TAG> name: ".
    const Case cases[] = {
        {"</TABLE>", "<TABLE BORDER=\"n\">rows</TABLE>"},          // a closing finds its opening
        {"<table border=1>", "<TABLE BORDER=\"n\">rows</TABLE>"},  // any case, attributes cut
        {"<A HREF=\"x\">text</A>", "<A HREF=\"url\">text</A>"},    // the key is "<A>", not "<ABBR>"
        {"<ABBR>", "<ABBR TITLE=\"x\">"},
        {"<B>", ""},  // no line for it
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagHintFor(kHints, c.span), c.hint) << c.span;
    // A hint line that begins with a tag gets the insert prompt as its tooltip; a note line,
    // "Note: text", gets none.
    EXPECT_TRUE(HintLineToolTip("<A>").startsWith("Press <SHIFT>-<F1> to insert"));
    EXPECT_EQ(HintLineToolTip("Note: text"), "");
}

TEST(TagHints, ShippedFileHasAnInsertableHintForTheCommonTags) {
    // The shipped data folder comes from the environment, and the test stops at once without it.
    const char* dataDir = std::getenv("TEST_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    const auto file = LoadTextFile(QString::fromLocal8Bit(dataDir) + "/tagsyntax.txt");
    ASSERT_TRUE(file.has_value());
    const QStringList lines = file->text.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Every shipped line must begin with a tag whose first '>' comes before the first ':', so
        // that the key ends before the separator.
        EXPECT_TRUE(line.startsWith('<') && line.indexOf('>') < line.indexOf(':'))
            << line.toStdString();
    }
    // Closing tags, attributes and the DOCTYPE declaration must each find a line that begins with
    // an insertable tag.
    for (const char* tag : {"<HTML>", "<TABLE>", "</TD>", "<A HREF=x>", "<IMG>", "<FORM>", "<PRE>",
                            "<H1>", "<LI>", "<FONT>", "<!DOCTYPE html>"})
        EXPECT_TRUE(TagHintFor(lines, tag).startsWith('<')) << tag;
}

class HintWindowTest : public testing::ShownWindowTest {
  protected:
    // Opens the file the way a drop does, by filling DropList and calling FormDropFiles, and
    // answers the written path.
    std::string Open(const std::string& name, const std::string& bytes) {
        const std::string path = dir.Write(name, bytes);
        form->DropList = {QString::fromStdString(path)};
        form->FormDropFiles();
        return path;
    }

    // Moving the caret is what makes the window look up the hint for the span around it.
    void Caret(int position) {
        QTextCursor cursor = form->Editor()->textCursor();
        cursor.setPosition(position);
        form->Editor()->setTextCursor(cursor);
    }

    QString Editor() const { return form->Editor()->toPlainText(); }
};

TEST_F(HintWindowTest, CaretInsideOrRightAfterATagShowsItsHint) {
    Open("page.htm", "<html><TABLE border=1><tr><td>cell text</td></tr></TABLE></html>");
    form->TagHintList = kHints;
    // In this page "<TABLE border=1>" takes positions 6 to 21, so 10 lies inside it and 22 lies
    // just after its '>'.
    Caret(10);  // inside "<TABLE border=1>"
    EXPECT_EQ(form->Edit1->text(), "<TABLE BORDER=\"n\">rows</TABLE>");
    // Positions 33 and 34 both fall in "cell text": moving within plain text leaves the hint box
    // as it was, so the "kept" set by hand survives.
    Caret(34);  // in the text between <td> and </td>: the hint stays
    form->Edit1->setText("kept");
    Caret(33);
    EXPECT_EQ(form->Edit1->text(), "kept");
    Caret(22);  // right after "<TABLE border=1>"
    EXPECT_EQ(form->Edit1->text(), "<TABLE BORDER=\"n\">rows</TABLE>");
    Caret(Editor().indexOf("</TABLE>") + 3);
    EXPECT_EQ(form->Edit1->text(), "<TABLE BORDER=\"n\">rows</TABLE>");
    EXPECT_FALSE(form->Edit1->toolTip().isEmpty());
    // A tag with no line empties both the hint and its tooltip.
    Caret(2);  // inside <html>: no line for it
    EXPECT_EQ(form->Edit1->text(), "");
    EXPECT_TRUE(form->Edit1->toolTip().isEmpty());
}

TEST_F(HintWindowTest, ShiftF1InsertsTheHintOrItsSelectedPart) {
    Open("page.htm", "<html>\n\n</html>");
    // The key clicks are sent only after the window is active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Edit1->setText("<A HREF=\"url\">text</A>");
    Caret(7);
    QTest::keyClick(form->Editor(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(Editor(), "<html>\n<A HREF=\"url\">text</A>\n</html>");
    EXPECT_EQ(form->Editor()->textCursor().selectedText(), "<A HREF=\"url\">text</A>");
    EXPECT_TRUE(form->EditorModified());

    // With "<A" selected in the hint box, only that part is inserted, as the prefix "<A<A HREF"
    // shows.
    form->Edit1->setSelection(0, 2);  // only "<A"
    // Setting the position again drops the editor's selection from the first insert, so the second
    // insert goes in at 7 and replaces nothing.
    Caret(7);
    QTest::keyClick(form->Editor(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(Editor().startsWith("<html>\n<A<A HREF")) << Editor().toStdString();

    form->Edit1->setText("Note: no tag");  // a note is never inserted
    const QString before = Editor();
    QTest::keyClick(form->Editor(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(Editor(), before);
}

TEST_F(HintWindowTest, OnlyTheFirstDroppedFileOpensAfterTheSaveQuestion) {
    using testing::ReadBytes;
    const std::string a = dir.Write("a.htm", "<html>a</html>");
    const std::string b = dir.Write("b.htm", "<html>b</html>");
    // The third URL names a file that does not exist; only the first file is opened.
    ASSERT_TRUE(
        form->TakeDroppedFiles({QUrl::fromLocalFile(QString::fromStdString(a)),
                                QUrl::fromLocalFile(QString::fromStdString(b)),
                                QUrl::fromLocalFile(QString::fromStdString(dir.Dir() + "c.htm"))}));
    EXPECT_EQ(Editor(), "<html>a</html>");
    EXPECT_EQ(engine::Data().CurrentFile, a);
    EXPECT_EQ(engine::Data().JobKind, engine::kSingleFile);

    // A refused file: a message, and the editor stays as it was.
    const std::string text = dir.Write("notes.txt", "plain");
    form->DropList = {QString::fromStdString(text)};
    form->FormDropFiles();
    // A dropped .txt file is refused with exactly one message, and the current file stays the
    // same.
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History()[0].text,
              "Vornic HTML:\nFile not accepted.\n" + QString::fromStdString(text));
    EXPECT_EQ(engine::Data().CurrentFile, a);

    // Unsaved changes: Cancel keeps everything, No drops the changes, Yes saves them first.
    form->Editor()->appendPlainText("<!-- changed -->");
    messages.ScriptAnswers({kAnswerCancel});
    form->DropList = {QString::fromStdString(b)};
    form->FormDropFiles();
    EXPECT_EQ(engine::Data().CurrentFile, a);
    EXPECT_TRUE(Editor().contains("changed"));

    // DropList still holds b from the cancelled drop; Yes writes the changes into a before b
    // opens.
    messages.ScriptAnswers({kAnswerYes});
    form->FormDropFiles();
    EXPECT_EQ(engine::Data().CurrentFile, b);
    EXPECT_NE(ReadBytes(a).find("<!-- changed -->"), std::string::npos);

    form->Editor()->appendPlainText("<!-- dropped -->");
    // No discards the edits made to b, so b on disk keeps its first bytes.
    messages.ScriptAnswers({kAnswerNo});
    form->DropList = {QString::fromStdString(a)};
    form->FormDropFiles();
    EXPECT_EQ(engine::Data().CurrentFile, a);
    EXPECT_EQ(ReadBytes(b), "<html>b</html>");
}

TEST_F(HintWindowTest, AFailedSaveBeforeADropKeepsTheChanges) {
    const std::string a = Open("a.htm", "<html>a</html>");
    const std::string b = dir.Write("b.htm", "<html>b</html>");
    form->Editor()->appendPlainText("<!-- changed -->");
    // A directory where the file was makes the save fail.
    std::filesystem::remove(a);
    std::filesystem::create_directory(a);  // the save cannot write there
    messages.ScriptAnswers({kAnswerYes});
    form->DropList = {QString::fromStdString(b)};
    form->FormDropFiles();
    // A failed save stops the drop, so the current file and the unsaved changes stay.
    EXPECT_EQ(engine::Data().CurrentFile, a);
    EXPECT_TRUE(Editor().contains("changed"));
}

}  // namespace
}  // namespace formatter
