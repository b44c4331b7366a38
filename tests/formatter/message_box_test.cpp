// The message facade: scripted answers, plain-text boxes and the unattended run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <sstream>
#include <stdexcept>

#include "engine/engine_data.h"
#include "formatter/message_box.h"

namespace formatter {
namespace {

class MessagesTest : public ::testing::Test {
  protected:
    // Each test starts and ends with the engine data reset, so the unattended command-line state
    // set by one test cannot reach the next.
    void SetUp() override { engine::ResetEngineData(); }
    void TearDown() override { engine::ResetEngineData(); }
    Messages messages;
};

TEST_F(MessagesTest, ScriptedAnswersComeInOrderThenTheDefault) {
    // Only the confirmations use up scripted answers: the first gets No, Information takes none,
    // so the Yes/No/Cancel question gets Cancel. Once the script runs out, the last question
    // returns its own default, No.
    messages.ScriptAnswers({kAnswerNo, kAnswerCancel});
    EXPECT_EQ(messages.ConfirmYesNo("Save?", kAnswerYes), kAnswerNo);
    messages.Information("Done");
    EXPECT_EQ(messages.ConfirmYesNoCancel("Save before opening?", kAnswerYes), kAnswerCancel);
    EXPECT_EQ(messages.ConfirmYesNo("Overwrite?", kAnswerNo), kAnswerNo);
    // The history holds every call in order, the Information included: index 0 is "Save?", 1 is
    // "Done" and 2 is the three-way question.
    ASSERT_EQ(messages.History().size(), 4u);
    EXPECT_EQ(messages.History()[1].kind, MessageKind::kInformation);
    EXPECT_EQ(messages.History()[1].text, "Done");
    EXPECT_EQ(messages.History()[2].kind, MessageKind::kConfirmYesNoCancel);
}

TEST_F(MessagesTest, UnattendedRunWritesToTheStreamAndAnswersTheDefault) {
    // In the unattended state no box appears. Each message goes to the stream given next, and each
    // question returns the default passed in.
    engine::Data().CmdLineState = engine::CmdLineStates::kUnattended;
    std::ostringstream out;
    messages.SetUnattendedStream(&out);
    // Not scripted: a box would block the test; the unattended run never shows one.
    EXPECT_EQ(messages.ConfirmYesNoCancel("Save:\r\n/x.htm\r\nbefore close?", kAnswerNo),
              kAnswerNo);
    messages.Error("Disk full");
    // The "\r\n" pairs come out as "\n", and each entry is labelled by its kind ("Question: ",
    // "Error: ").
    EXPECT_NE(out.str().find("Question: Save:\n/x.htm\nbefore close?"), std::string::npos);
    EXPECT_NE(out.str().find("Error: Disk full"), std::string::npos);
}

TEST_F(MessagesTest, BoxShowsItsTextAsPlainTextAndAnswersTheButton) {
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    // A zero-delay timer fires once the box's own event loop is running. It reads the box as shown
    // and clicks No, so the call returns No rather than its default Yes. With no modal box up, it
    // does nothing.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    // "<HTML>" in the text checks that the box shows markup literally instead of treating it as
    // rich text.
    EXPECT_EQ(messages.ConfirmYesNo("Remove <HTML> tag?", kAnswerYes), kAnswerNo);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, "Remove <HTML> tag?");
}

TEST_F(MessagesTest, GuardedWorkReportsAnExceptionInsteadOfPassingItOn) {
    // An empty script still counts as scripted, so the error is only recorded and no box blocks
    // the test.
    messages.ScriptAnswers({});
    // RunGuarded turns the exception into one recorded error that carries the exception's message
    // and returns false. Work that finishes returns true.
    EXPECT_FALSE(RunGuarded(messages, [] { throw std::runtime_error("bad index"); }));
    ASSERT_EQ(messages.History().size(), 1u);
    EXPECT_EQ(messages.History()[0].kind, MessageKind::kError);
    EXPECT_TRUE(messages.History()[0].text.contains("bad index"));
    EXPECT_TRUE(RunGuarded(messages, [] {}));
}

// A long path in an error box is cut in the middle, its file name kept, so the box stays
// narrower than the screen; short words stay as they are.
TEST_F(MessagesTest, ErrorBoxCutsALongPathInTheMiddle) {
    // The path is built from 20 folders of 28 or 29 characters each, plus a 22-character file
    // name: 592 characters, far more than the 120 average character widths the box may take.
    std::string path;
    for (int i = 0; i < 20; ++i)
        path += "/a-folder-with-a-long-name-" + std::to_string(i);
    path += "/users-and-groups.html";
    QString shown;
    int boxWidth = 0;
    int fontWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->text();
        boxWidth = box->width();
        fontWidth = box->fontMetrics().averageCharWidth();
        box->button(QMessageBox::Ok)->click();
    });
    messages.Error(QString::fromStdString("Could not restore:\r\n" + path));
    // The "\r\n" becomes "\n", giving two lines. The path line keeps its start and its file name,
    // with an ellipsis (U+2026) where the middle was cut.
    const QStringList lines = shown.split('\n');
    ASSERT_EQ(lines.size(), 2) << shown.toStdString();
    EXPECT_EQ(lines[0], "Could not restore:");
    EXPECT_TRUE(lines[1].startsWith("/a-folder")) << shown.toStdString();
    EXPECT_TRUE(lines[1].endsWith("/users-and-groups.html")) << shown.toStdString();
    EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
    EXPECT_LT(boxWidth, fontWidth * 120);
}

}  // namespace
}  // namespace formatter
