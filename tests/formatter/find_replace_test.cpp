// Find and replace on the editor, through the operations and through the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "engine/engine_data.h"
#include "formatter/find_replace_dialog.h"
#include "formatter/message_box.h"
#include "tests/formatter/keyboard_walk.h"

namespace formatter {
namespace {

// Each test gets a fresh editor, message sink and search state, and Run hands the same three to
// every call, so successive calls within one test continue from where the last one left off.
class FindReplaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Engine data is global, so it is reset to keep one test's LastSearch or LastReplace from
        // seeding the next; the message sink gets an empty answer script.
        engine::ResetEngineData();
        messages.ScriptAnswers({});
    }

    SearchResult Run(const QString& find, const QString& replacement, SearchAction action,
                     SearchOptions options = {}) {
        return FindAndReplace(editor, find, replacement, action, options, state, messages);
    }
    QString Text() const { return editor.toPlainText(); }
    QString Selected() const { return editor.textCursor().selectedText(); }
    QString LastMessage() const {
        // An empty QString stands for "no message yet", so back() is never called on an empty
        // history.
        return messages.History().empty() ? QString() : messages.History().back().text;
    }

    QPlainTextEdit editor;
    Messages messages;
    SearchState state;
};

TEST_F(FindReplaceTest, FindWalksForwardThroughTheOccurrencesThenSaysNotFound) {
    editor.setPlainText("one two\nOne two one");
    // "One" at 8 matches "one", so the default search ignores case; 16 is the last "one", after
    // "One two ".
    for (const int expected : {0, 8, 16}) {
        EXPECT_TRUE(Run("one", "", SearchAction::kFind).found);
        EXPECT_EQ(editor.textCursor().selectionStart(), expected);
    }
    // Past the last occurrence the search reports not found instead of wrapping round to 0.
    EXPECT_FALSE(Run("one", "", SearchAction::kFind).found);
    EXPECT_EQ(LastMessage(), "\"one\" not found.");
    EXPECT_EQ(editor.textCursor().selectionStart(), 16);  // selection left alone
    EXPECT_EQ(Text(), "one two\nOne two one");
}

TEST_F(FindReplaceTest, ReplaceAllCoversTheWholeTextAsOneUndoStep) {
    editor.setPlainText("a b\na b a");
    const SearchResult r = Run("a", "xa", SearchAction::kReplaceAll);
    EXPECT_EQ(r.replaced, 3);
    EXPECT_EQ(Text(), "xa b\nxa b xa");  // the replacement holds the search text: no loop
    EXPECT_EQ(LastMessage(), "\"a\", Replace done: 3 times");
    // One undo brings back all three replacements, so Replace All makes a single edit block.
    editor.undo();
    EXPECT_EQ(Text(), "a b\na b a");
}

TEST_F(FindReplaceTest, MatchCaseAndWholeWordNarrowTheSearch) {
    editor.setPlainText("Cat cat concat cats");
    // With both options on, only the lone lowercase "cat" matches: "Cat" fails on case, "concat"
    // and "cats" fail as whole words.
    EXPECT_EQ(Run("cat", "dog", SearchAction::kReplaceAll, {true, true}).replaced, 1);
    EXPECT_EQ(Text(), "Cat dog concat cats");
    // The cursor is put back at the start before the next Replace All.
    editor.moveCursor(QTextCursor::Start);
    // Without options "Cat", the "cat" in "concat" and the "cat" in "cats" all match; "dog" holds
    // none, hence 3.
    EXPECT_EQ(Run("cat", "cAT", SearchAction::kReplaceAll).replaced, 3);
    EXPECT_EQ(Text(), "cAT dog concAT cATs");
}

TEST_F(FindReplaceTest, ReplaceTakesTheOccurrenceThatFindSelected) {
    editor.setPlainText("x1 x2");
    Run("x", "y", SearchAction::kFind);
    EXPECT_EQ(Run("x", "y", SearchAction::kReplace).replaced, 1);
    EXPECT_EQ(Text(), "y1 x2");
    EXPECT_EQ(Selected(), "y");
    // The selection now holds "y", which is no match, yet this call still replaces the next "x".
    Run("x", "y", SearchAction::kReplace);
    EXPECT_EQ(Text(), "y1 y2");
    EXPECT_FALSE(Run("x", "y", SearchAction::kReplace).found);
}

TEST_F(FindReplaceTest, ReplacingWithTheSameWordMovesOn) {
    editor.setPlainText("A A");
    Run("a", "a", SearchAction::kReplace);
    // Replacing "A" with "a" leaves a match where the cursor stands, yet the second call takes the
    // second "A", and the third finds nothing.
    Run("a", "a", SearchAction::kReplace);
    EXPECT_EQ(Text(), "a a");
    EXPECT_FALSE(Run("a", "a", SearchAction::kReplace).found);
}

TEST_F(FindReplaceTest, NothingIsReplacedInAReadOnlyEditor) {
    editor.setPlainText("abc");
    editor.setReadOnly(true);
    // Both replace actions report 0 replacements on a read-only editor and leave the text as it
    // was.
    EXPECT_EQ(Run("b", "x", SearchAction::kReplaceAll).replaced, 0);
    EXPECT_EQ(Run("b", "x", SearchAction::kReplace).replaced, 0);
    EXPECT_EQ(Text(), "abc");
}

TEST_F(FindReplaceTest, DialogIsSeededFromTheSettingsAndStoresItsTexts) {
    engine::Data().Settings.LastSearch = "<b>";
    engine::Data().Settings.LastReplace = "<strong>";
    editor.setPlainText("<b>x</b> <b>y</b>");
    FindReplaceDialog dialog(editor, messages);
    dialog.OpenSeeded();
    EXPECT_EQ(dialog.FindEdit()->text(), "<b>");
    EXPECT_EQ(dialog.ReplaceEdit()->text(), "<strong>");
    EXPECT_TRUE(dialog.FindButton()->isEnabled());

    dialog.FindEdit()->clear();
    // An empty find field disables all three action buttons.
    EXPECT_FALSE(dialog.FindButton()->isEnabled());
    EXPECT_FALSE(dialog.ReplaceButton()->isEnabled());
    EXPECT_FALSE(dialog.ReplaceAllButton()->isEnabled());

    dialog.FindEdit()->setText(QString::fromUtf8("</b>"));
    dialog.ReplaceEdit()->setText(QString::fromUtf8("</strong>é"));
    int changes = 0;
    // Connected only now, so the count covers just the Replace All click: one signal for two
    // replacements.
    QObject::connect(&dialog, &FindReplaceDialog::EditorChanged, [&] { ++changes; });
    dialog.ReplaceAllButton()->click();
    // Only "</b>" is replaced; the "<b>" openings stay.
    EXPECT_EQ(editor.toPlainText(), QString::fromUtf8("<b>x</strong>é <b>y</strong>é"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(engine::Data().Settings.LastSearch, "</b>");
    // The settings keep the texts as UTF-8 bytes, so "é" is stored as the two bytes C3 A9.
    EXPECT_EQ(engine::Data().Settings.LastReplace, "</strong>\xC3\xA9");
}

// Every field and button answers its underlined Alt+letter, no two share one; Enter is Find
// Next and Esc closes the dialog; Tab reaches every control, each showing its focus.
TEST_F(FindReplaceTest, DialogWorksByKeyboardAlone) {
    editor.setPlainText("one two one two");
    FindReplaceDialog dialog(editor, messages);
    dialog.OpenSeeded();
    // Key events go to the focused widget of the active window, so the dialog must be active
    // before any key is simulated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    testing::ExpectAKeyboardWalkReachesEveryControl(&dialog, dialog.FindEdit());

    QSet<QChar> letters;
    // Every visible button or label with a caption must carry an "&" mnemonic, and no two may
    // share a letter, whatever its case.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
        if (caption.isEmpty() || !w->isVisible()) continue;
        const qsizetype amp = caption.indexOf(u'&');
        ASSERT_GE(amp, 0) << "no accelerator: " << caption.toStdString();
        const QChar letter = caption[amp + 1].toLower();
        EXPECT_FALSE(letters.contains(letter)) << caption.toStdString();
        letters.insert(letter);
    }

    // A button's Alt+letter clicks it as a user sees it clicked: a moment later.
    const auto alt = [](Qt::Key key) {
        // The key goes to whatever holds focus right now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QTest::qWait(200);
    };
    alt(Qt::Key_P);
    // Alt+P lands in the replace field, so the "2" typed next becomes the replacement.
    EXPECT_EQ(QApplication::focusWidget(), dialog.ReplaceEdit());
    QTest::keyClicks(dialog.ReplaceEdit(), "2");
    alt(Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), dialog.FindEdit());
    QTest::keyClicks(dialog.FindEdit(), "two");
    // Alt+W and Alt+C each toggle their box on.
    alt(Qt::Key_W);
    EXPECT_TRUE(dialog.WholeWordBox()->isChecked());
    alt(Qt::Key_C);
    EXPECT_TRUE(dialog.MatchCaseBox()->isChecked());
    // The dialog is made active again and the find field focused, so Return reaches the dialog.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.FindEdit()->setFocus();
    QTest::keyClick(dialog.FindEdit(), Qt::Key_Return);  // Find Next
    EXPECT_EQ(editor.textCursor().selectedText(), "two");
    // In "one two one two" the first "two" starts at 4.
    EXPECT_EQ(editor.textCursor().selectionStart(), 4);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    alt(Qt::Key_N);
    // Find Next moves on to the second "two", at 12.
    EXPECT_EQ(editor.textCursor().selectionStart(), 12);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Alt+R replaces the selected "two" at 12 with "2".
    alt(Qt::Key_R);
    EXPECT_EQ(editor.toPlainText(), "one two one 2");
    editor.moveCursor(QTextCursor::Start);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Alt+A replaces the one "two" still left, at 4.
    alt(Qt::Key_A);
    EXPECT_EQ(editor.toPlainText(), "one 2 one 2");
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Alt+O closes the dialog; it is then reopened to check that Esc from the find field closes it
    // too.
    alt(Qt::Key_O);
    EXPECT_FALSE(dialog.isVisible());
    dialog.OpenSeeded();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.FindEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace formatter
