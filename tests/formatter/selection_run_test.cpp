// Formatting the editor's selection: widening it to whole tags and lines, the run with the
// base indentation, the menu's styles, and the editor routines the widening stands on.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <filesystem>

#include "engine/engine_data.h"
#include "formatter/editor_ranges.h"
#include "formatter/main_window.h"
#include "formatter/message_box.h"
#include "formatter/selection_run.h"
#include "formatter/shell_facade.h"
#include "tests/engine/temp_dir.h"
#include "tests/formatter/window_fixture.h"

namespace formatter {
namespace {

namespace fs = std::filesystem;

// A text with two "|" marking a selection: the text without them and the two positions.
struct Marked {
    QString text;
    int start = 0;
    int end = 0;
};

Marked Unmark(const QString& marked) {
    Marked m;
    m.start = static_cast<int>(marked.indexOf('|'));
    m.end = static_cast<int>(marked.indexOf('|', m.start + 1)) - 1;
    m.text = marked;
    m.text.remove('|');
    return m;
}

TEST(EditorRanges, TagSpansLinesAndBackwardSearch) {
    QTextDocument doc(QStringLiteral("<P>one <B>two</B>\n  <!-- a\ncomment -->x"));
    // Around a position inside "</B>": the tag from its "<" through its ">".
    TagSpan span = FindTagAround(doc, 15, false);
    EXPECT_EQ(span.kind, kSpanTag);
    EXPECT_EQ(span.text, "</B>");
    EXPECT_EQ(span.start, 13);
    EXPECT_EQ(span.end, 17);
    // With comments, a span that holds only the opening reaches to the end of the comment.
    span = FindTagAround(doc, 22, true);
    EXPECT_EQ(span.kind, kSpanComment);
    EXPECT_EQ(span.text, "<!-- a\ncomment -->");
    // Without comments the same position gives the tag-like span only.
    EXPECT_EQ(FindTagAround(doc, 22, false).text, "<!-- a\ncomment -->");
    EXPECT_EQ(FindTagAround(doc, 0, true).kind, kSpanNone);
    EXPECT_EQ(FindTagAround(doc, 38, true).kind, kSpanNone);  // no ">" after the end

    EXPECT_EQ(FindBackward(doc, "<", 13, 1000000), 7);
    EXPECT_EQ(FindBackward(doc, "<", 13, 2), -1);  // limited
    EXPECT_EQ(FindBackward(doc, "<P>", 3, 1000000), 0);

    const LineInfo line = GetLineInfoAt(doc, 20);
    EXPECT_EQ(line.line, 1);
    EXPECT_EQ(line.first, 18);
    EXPECT_EQ(line.column, 2);
    EXPECT_EQ(line.length, 8);
    EXPECT_EQ(line.end, 26);
    EXPECT_EQ(GetTextRange(doc, 16, 4), ">\n  ");
    EXPECT_EQ(GetTextRange(doc, 16, 0), "");
}

TEST(EditorRanges, QuotedValuesHoldingBracketsEndNoTag) {
    QTextDocument doc(QStringLiteral("x <A href=\"#<name>_B\" title='a > b'>link</A>"));
    // Inside the value, after its "<name>": the tag is the whole A tag.
    TagSpan span = FindTagAround(doc, 18, false);
    EXPECT_EQ(span.text, "<A href=\"#<name>_B\" title='a > b'>");
    EXPECT_EQ(span.start, 2);
    // Inside the second value, after its ">".
    EXPECT_EQ(FindTagAround(doc, 34, false).text, "<A href=\"#<name>_B\" title='a > b'>");
    EXPECT_EQ(QuotedTagEnd(doc, 2), 35);
    EXPECT_EQ(QuotedTagEnd(doc, 40), 43);  // "</A>"
}

TEST(EditorRanges, BackwardSearchCrossesItsWindows) {
    QString text = QStringLiteral("<A>");
    text += QString(10000, 'x');
    QTextDocument doc(text);
    EXPECT_EQ(FindBackward(doc, "<A>", text.size(), 1000000), 0);
    EXPECT_EQ(FindTagAround(doc, 5000, false).kind, kSpanNone);  // no ">" after it
}

struct WidenCase {
    const char* name;
    const char* given;
    const char* widened;
    bool before;
    bool after;
};

TEST(SelectionRun, WideningToWholeTagsAndLines) {
    const WidenCase cases[] = {
        {"mid-tag to mid-tag", "<P>Hello <B|OLD>w</B> <I>x</I|></P>",
         "<P>Hello |<BOLD>w</B> <I>x</I>|</P>", true, true},
        {"text inside a tag pair widens to the tag before it", "<P>Hello <B>w|or|ld</B></P>",
         "<P>Hello |<B>world</B>|</P>", true, true},
        {"whole indented lines take their line break",
         "<BODY>\n    <P>|one</P>\n    <P>two</P>|\n</BODY>",
         "<BODY>\n|    <P>one</P>\n    <P>two</P>\n|</BODY>", false, false},
        {"a comment is taken whole", "<P>\n  <!-- a |comment -->\n  <B>x</B|>\n</P>",
         "<P>\n|  <!-- a comment -->\n  <B>x</B>\n|</P>", false, false},
        {"empty selection stays empty", "<P>a||b</P>", "<P>a||b</P>", false, false},
        {"no tag before the text: unchanged", "ab|c|d <B>x</B>", "ab|c|d <B>x</B>", false, false},
        {"a \">\" inside a value ends no tag", "<P>a |<A title=\"x >| y\">z</A></P>",
         "<P>a |<A title=\"x > y\">|z</A></P>", true, true},
    };
    for (const WidenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Marked given = Unmark(QString::fromLatin1(c.given));
        const Marked widened = Unmark(QString::fromLatin1(c.widened));
        QTextDocument doc(given.text);
        const WidenedSelection w = WidenSelection(doc, given.start, given.end);
        EXPECT_EQ(w.start, widened.start);
        EXPECT_EQ(w.end, widened.end);
        EXPECT_EQ(w.textBefore, c.before);
        EXPECT_EQ(w.textAfter, c.after);
    }
}

TEST(SelectionRun, BaseIndentAndLineEnds) {
    QTextDocument doc(QStringLiteral("<A>\n \t  <B>x</B>\n"));
    EXPECT_EQ(GetBaseIndent(doc, 10), " \t  ");
    EXPECT_EQ(GetBaseIndent(doc, 1), "");
    EXPECT_EQ(CrLfToLf("a\r\nb\rc\n"), "a\nb\rc\n");
}

class SelectionMenuTest : public testing::ShownWindowTest {
  protected:
    void Load(const QString& text) {
        const std::string path = dir.Write("page.htm", text.toStdString());
        engine::Data().JobKind = engine::kSingleFile;
        engine::Data().CurrentFile = path;
        ASSERT_TRUE(form->LoadFileColoured(QString::fromStdString(path)));
        form->SetButtonState();
    }

    void Select(int start, int end) {
        QTextCursor cursor = form->Editor()->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        form->Editor()->setTextCursor(cursor);
    }

    int ActionIndex(const QString& text) const {
        const QList<QAction*> actions = form->StylePopup()->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i]->text() == text) return i;
        return -1;
    }

    QString Text() const { return form->Editor()->toPlainText(); }
};

TEST_F(SelectionMenuTest, EmptySelectionDisablesEveryItem) {
    Load("<P>one</P>\n");
    Select(2, 2);
    form->PopMenPoP();
    for (const QAction* action : form->StylePopup()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    Select(1, 5);
    form->PopMenPoP();
    EXPECT_TRUE(form->StylePopup()->actions().front()->isEnabled());
}

TEST_F(SelectionMenuTest, FormattedLinesContinueTheIndentationAsOneUndoStep) {
    const QString page =
        "<HTML>\n<BODY>\n    <TABLE><TR><TD>a</TD></TR></TABLE><P>x</P>\n</BODY>\n";
    Load(page);
    const int start = static_cast<int>(page.indexOf("<TABLE>")) + 2;
    Select(start, static_cast<int>(page.indexOf("</TABLE>")) + 4);
    form->PopMenPoP();
    EXPECT_FALSE(form->TextBefore);
    EXPECT_TRUE(form->TextAfter);  // "<P>x</P>" follows on the line
    const QString widened = form->Editor()->textCursor().selectedText();
    EXPECT_EQ(widened, "    <TABLE><TR><TD>a</TD></TR></TABLE>");

    form->PopupMenuItemClick(ActionIndex("Format selection with: \"_default\""));
    const QString text = Text();
    EXPECT_TRUE(text.startsWith("<HTML>\n<BODY>\n\n    <!--~-") &&
                text.contains("\n    <TABLE>\n      <TR>\n"))
        << text.toStdString();
    // Every formatted line begins with the selection's indentation, and the text that
    // followed starts indented on a line of its own.
    const QString inserted =
        form->Editor()->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
    for (const QString& line : inserted.split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("    ")) << line.toStdString();
    EXPECT_TRUE(text.endsWith("\n    <P>x</P>\n</BODY>\n")) << text.toStdString();
    EXPECT_TRUE(form->EditorModified());
    EXPECT_FALSE(engine::Data().PartialRun);

    form->Editor()->undo();
    EXPECT_EQ(Text(), page);
}

TEST_F(SelectionMenuTest, AnotherStyleIsUsedOnceAndBecomesTheFirstItem) {
    // A style whose name holds a double quote and "&" still loads by its name.
    const std::string odd = "my \"best\" & co";
    fs::copy(dir.path() / "styles" / "compact", dir.path() / "styles" / odd);
    form->FormShow();  // the style menu again, with the new style
    Load("<P>a</P><P>b</P>\n");
    ASSERT_EQ(engine::Data().Style.StyleName, "_default");

    Select(0, 8);
    form->PopMenPoP();
    const int item = ActionIndex("Format selection with: \"my \"best\" && co\"");
    ASSERT_GE(item, 0);
    form->PopupMenuItemClick(item);
    EXPECT_EQ(engine::Data().Settings.PopUpStyleName, odd);
    EXPECT_EQ(engine::Data().Style.StyleName, "_default");  // the main style is back
    const QAction* first = form->StylePopup()->actions().front();
    EXPECT_EQ(first->text(), "Format selection with: \"my \"best\" && co\"");
    EXPECT_EQ(PopupItemStyle(first->data()), QString::fromStdString(odd));
}

TEST_F(SelectionMenuTest, CompressAndTrimWorkInPlace) {
    Load("<DIV>\n<P>\n  one\n</P>\n<TD>  two  </TD>\n</DIV>\n");
    Select(6, 20);  // "<P>" through "</P>"
    form->PopMenPoP();
    form->PopupMenuItemClick(ActionIndex("Compress Selection"));
    EXPECT_EQ(Text(), "<DIV>\n<P> one </P>\n<TD>  two  </TD>\n</DIV>\n");

    const int td = static_cast<int>(Text().indexOf("<TD>"));
    Select(td, td + 16);
    form->PopMenPoP();
    form->PopupMenuItemClick(ActionIndex("Trim Selection"));
    EXPECT_EQ(Text(), "<DIV>\n<P> one </P>\n<TD>two</TD>\n</DIV>\n");
    EXPECT_EQ(engine::Data().Style.StyleName, "_default");
}

// The editor reads a line end inside a value as one line break, whatever page's line ends the
// engine wrote it with.
TEST_F(SelectionMenuTest, QuotedValuesStayAsWritten) {
    const QString page = "<P>x <A onclick=\"f(); // c\n g();\" title='a  b'>y</A></P>\n";
    for (const char* action : {"Format selection with: \"_default\"", "Compress Selection"}) {
        SCOPED_TRACE(action);
        Load(page);
        engine::Data().PageLineEnd = "\r\n";  // as after a run on a page with CR LF
        Select(0, static_cast<int>(page.size()) - 1);
        form->PopMenPoP();
        form->PopupMenuItemClick(ActionIndex(action));
        EXPECT_TRUE(Text().contains("<A onclick=\"f(); // c\n g();\" title='a  b'>"))
            << Text().toStdString();
        EXPECT_EQ(engine::Data().PageLineEnd, "\r\n");
    }
}

// The page's stylesheets keep an element's whitespace in a selection as in the whole page, also
// where the STYLE block lies outside the selection.
TEST_F(SelectionMenuTest, WhitespaceThePagesStylesheetKeepsStaysInTheSelection) {
    const QString page =
        "<HTML><HEAD><STYLE>div.line { white-space: pre-wrap }</STYLE></HEAD>\n<BODY>\n"
        "<DIV CLASS=fragment><DIV CLASS=line>int   x;</DIV>\n<DIV CLASS=line>  y();</DIV></DIV>"
        "\n<P>a   b</P>\n</BODY>\n";
    for (const char* action :
         {"Format selection with: \"_default\"", "Compress Selection", "Trim Selection"}) {
        SCOPED_TRACE(action);
        Load(page);
        const int start = static_cast<int>(page.indexOf("<DIV CLASS=fragment>"));
        Select(start, static_cast<int>(page.indexOf("</BODY>")));
        form->PopMenPoP();
        form->PopupMenuItemClick(ActionIndex(action));
        EXPECT_TRUE(Text().contains("<DIV CLASS=line>int   x;</DIV>") &&
                    Text().contains("<DIV CLASS=line>  y();</DIV>"))
            << Text().toStdString();
        if (std::string(action) != "Trim Selection") EXPECT_TRUE(Text().contains("a b"));
    }
}

}  // namespace
}  // namespace formatter
