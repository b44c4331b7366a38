// Forms in the viewer: real widgets placed on their lines, submitted by a button, by Enter in
// the only edit, and by a click on a submitting picture, with what the user typed and chose.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "htmldoc/form_controls.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

class FormsTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        view->OnFormSubmit = [this](TDocViewer&, const std::string& action, const std::string&,
                                    const std::string&, const std::string& method,
                                    std::vector<std::string> results) {
            submitted.push_back(action + " " + method);
            pairs = std::move(results);
        };
    }
    template <typename W>
    W* Find() const {
        return view->Surface().findChild<W*>();
    }
    // Loads a page and paints it, so its controls are placed.
    void Show(const std::string& page) {
        view->LoadFromBuffer(page);
        view->Surface().repaint();
    }

    std::vector<std::string> submitted;
    std::vector<std::string> pairs;
};

TEST_F(FormsTest, AButtonSubmitsWhatTheUserTypedAndChose) {
    Show(
        "<form action=\"go.cgi\" method=post>Find <input name=q value=hi>"
        "<select name=s><option>a<option selected>b<option>c</select>"
        "<textarea name=t>one</textarea><input type=submit value=Go></form>");
    auto* edit = Find<QLineEdit>();
    auto* combo = Find<QComboBox>();
    auto* memo = Find<QPlainTextEdit>();
    auto* button = Find<QPushButton>();
    ASSERT_TRUE(edit && combo && memo && button);
    EXPECT_EQ(edit->text(), "hi");
    EXPECT_EQ(combo->currentText(), "b");
    EXPECT_EQ(button->text(), "Go");
    EXPECT_GE(edit->y(), 0);  // placed on its line
    EXPECT_LT(edit->y(), view->SurfaceHeight());

    edit->setText(QString::fromUtf8("caf\u00e9"));
    combo->setCurrentIndex(2);
    memo->setPlainText("two\nlines");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(submitted.empty());  // delivered after the click
    QCoreApplication::processEvents();
    ASSERT_EQ(submitted, (std::vector<std::string>{"go.cgi post"}));
    const std::vector<std::string> expected{"q=caf\xE9", "s=c", "t=two", "t=lines"};
    EXPECT_EQ(pairs, expected);
}

TEST_F(FormsTest, ListBoxesAndTextAreasShowTheRowsTheyAskFor) {
    Show(
        "<form><select size=2><option>one<option selected>two<option>three</select>"
        "<select size=3 multiple><option>a<option>b<option>c</select>"
        "<textarea rows=3>first\nsecond\nthird\nfourth</textarea>"
        "<textarea rows=2 wrap=soft>x\ny\nz</textarea></form>");
    const auto lists = view->Surface().findChildren<QListWidget*>();
    ASSERT_EQ(lists.size(), 2);
    for (QListWidget* list : lists) {
        const int rows = list->item(0)->text() == "one" ? 2 : 3;
        const QRect inside = list->viewport()->rect();
        for (int row = 0; row < rows; ++row)
            EXPECT_TRUE(inside.contains(list->visualItemRect(list->item(row))))
                << list->item(row)->text().toStdString();
    }
    const auto memos = view->Surface().findChildren<QPlainTextEdit*>();
    ASSERT_EQ(memos.size(), 2);
    for (QPlainTextEdit* memo : memos) {
        const int rows = memo->toPlainText().startsWith("first") ? 3 : 2;
        QTextCursor line(memo->document()->findBlockByNumber(rows - 1));
        EXPECT_LE(memo->cursorRect(line).bottom(), memo->viewport()->height())
            << memo->toPlainText().toStdString();
    }
}

TEST_F(FormsTest, EnterInTheOnlyEditSubmits) {
    Show("<form action=\"find.cgi\"><input name=q></form>");
    auto* edit = Find<QLineEdit>();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(pairs, (std::vector<std::string>{"q=abc"}));
}

TEST_F(FormsTest, AClickOnASubmittingPictureSendsThePoint) {
    Show(
        "<form action=\"map.cgi\"><input type=image name=pt src=\"m.gif\" width=60 "
        "height=40></form>");
    const int x = view->MarginWidth() + 12;
    const int y = view->MarginHeight() + 9;
    view->PanelMouseMove(Qt::NoButton, {}, x, y);
    EXPECT_EQ(view->Surface().cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&view->Surface(), Qt::LeftButton, {}, QPoint(x, y));
    QCoreApplication::processEvents();
    ASSERT_EQ(submitted.size(), 1u);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].substr(0, 5), "pt.x=");
    EXPECT_EQ(pairs[1].substr(0, 5), "pt.y=");
}

// A page of many controls has widgets only for those in view; a widget made again shows what
// the user did with the one before, and the form submits it.
TEST_F(FormsTest, OnlyControlsInViewHaveWidgets) {
    std::string page = "<form action=a.cgi><input name=q>";
    for (int i = 0; i < 5000; ++i)
        page += "<br><input type=checkbox name=c" + std::to_string(i) + ">";
    Show(page + "<input type=submit></form>");
    auto* edit = Find<QLineEdit>();
    ASSERT_TRUE(edit);
    const int top = edit->y();
    const int widgets = static_cast<int>(view->Surface().findChildren<QWidget*>().size());
    EXPECT_LT(widgets, 60);
    QTest::keyClicks(edit, "typed");
    view->setFocus();
    view->SetVScrollPos(1 << 30);
    view->Surface().repaint();
    EXPECT_EQ(Find<QLineEdit>(), nullptr);
    EXPECT_LT(view->Surface().findChildren<QWidget*>().size(), widgets + 4);
    QTest::mouseClick(Find<QPushButton>(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), "q=typed");
    QTest::keyClick(view.get(), Qt::Key_Home);
    view->Surface().repaint();
    edit = Find<QLineEdit>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->y(), top);
    EXPECT_EQ(edit->text(), "typed");
}

// Controls on a line wider than the window have widgets only where the window shows them.
TEST_F(FormsTest, AWideLineOfControlsHasWidgetsOnlyInTheWindow) {
    std::string page = "<pre>";
    for (int i = 0; i < 20000; ++i)
        page += "<input type=checkbox>";
    Show(page + "</pre>");
    const auto boxes = view->Surface().findChildren<QCheckBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_LT(boxes.size(), 1000);
    for (const QCheckBox* box : boxes)
        EXPECT_TRUE(view->Surface().rect().intersects(box->geometry())) << box->x();
}

// Tab goes through the page's controls in order, to ones without a widget too: the viewer
// scrolls to the control, which gets its widget on its line.
TEST_F(FormsTest, TabReachesTheNextControlOutOfView) {
    Show("<form><input name=q>" + LongPage(100) + "<input type=checkbox name=c></form>");
    auto* edit = Find<QLineEdit>();
    ASSERT_TRUE(edit);
    ASSERT_EQ(Find<QCheckBox>(), nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    auto* box = qobject_cast<QCheckBox*>(QApplication::focusWidget());
    ASSERT_TRUE(box);
    EXPECT_GT(view->VScrollPos(), 1000);
    view->Surface().repaint();
    EXPECT_TRUE(view->Surface().rect().contains(box->geometry())) << box->y();
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>());
    view->Surface().repaint();
    EXPECT_TRUE(
        static_cast<htmldoc::TCheckBoxFormControlObj*>(view->Root().AllControls->at(1))->Checked());
}

// Tab and Ctrl+Tab leave a memo for the next control, Shift+Tab (with Ctrl too) for the one
// before, as in a browser; no tab character goes into the memo or its submitted value.
TEST_F(FormsTest, TabLeavesAMemoAndNoTabIsSubmitted) {
    Show(
        "<form action=t.cgi><input name=q><textarea name=t>one</textarea>"
        "<input type=submit value=Go></form>");
    auto* edit = Find<QLineEdit>();
    auto* memo = Find<QPlainTextEdit>();
    auto* button = Find<QPushButton>();
    ASSERT_TRUE(edit && memo && button);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    memo->setFocus();
    QTest::keyClicks(memo, "ab");
    const struct {
        Qt::KeyboardModifiers modifiers;
        QWidget* reached;
    } moves[] = {
        {Qt::NoModifier, button},
        {Qt::ShiftModifier, edit},
        {Qt::ControlModifier, button},
        {Qt::ControlModifier | Qt::ShiftModifier, edit},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(static_cast<int>(move.modifiers));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab, move.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), move.reached);
    }
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_EQ(submitted, (std::vector<std::string>{"t.cgi Get"}));
    EXPECT_EQ(pairs, (std::vector<std::string>{"q=", "t=abone"}));

    // Past the document's last control a memo's Tab still puts in no tab.
    Show("<form><textarea name=t>last</textarea></form>");
    memo = Find<QPlainTextEdit>();
    ASSERT_TRUE(memo);
    const Qt::KeyboardModifiers plainAndControl[] = {Qt::NoModifier, Qt::ControlModifier};
    for (const Qt::KeyboardModifiers modifiers : plainAndControl) {
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab, modifiers);
        EXPECT_EQ(memo->toPlainText(), "last");
    }
}

// A page loaded from a control's own click lets that control's widget go while the click runs,
// and the click stops there: a submit or reset button does nothing more with its form, which
// went with the page.
TEST_F(FormsTest, AClickThatLoadsAnotherPageLetsItsWidgetGoSafely) {
    view->OnObjectClick = [this](TDocViewer&, void*, const std::string&) {
        view->LoadFromBuffer("<form><input name=next></form>");
    };
    const std::pair<const char*, std::string> cases[] = {
        {"checkbox", "<input type=checkbox name=c onclick=go>"},
        {"submit", "<input type=submit name=s onclick=go>"},
        {"reset", "<input type=reset onclick=go>"}};
    for (const auto& [name, control] : cases) {
        SCOPED_TRACE(name);
        Show("<form><input name=a value=1></form><form action=b.cgi>" + control +
             "<input name=t></form>");
        QPointer<QAbstractButton> button = Find<QAbstractButton>();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Find<QAbstractButton>(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(button.isNull());
        QCoreApplication::processEvents();
        EXPECT_TRUE(submitted.empty());
    }
}

// A check box is as big as the style's indicator, and a drop-down wide enough for its longest
// item in the font it shows it in.
TEST_F(FormsTest, CheckBoxesAndDropDownsFitWhatTheStyleDraws) {
    Show(
        "<form><input type=checkbox><input type=radio>"
        "<select><option>First<option selected>Second option</select></form>");
    auto* box = Find<QCheckBox>();
    auto* radio = Find<QRadioButton>();
    auto* combo = Find<QComboBox>();
    ASSERT_TRUE(box && radio && combo);
    QStyleOptionButton boxOption;
    boxOption.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &boxOption, box);
    EXPECT_TRUE(box->rect().contains(indicator)) << box->width() << "x" << box->height();
    EXPECT_GE(box->width(), box->style()->pixelMetric(QStyle::PM_IndicatorWidth));
    EXPECT_GE(radio->height(), radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight));
    QStyleOptionComboBox comboOption;
    comboOption.initFrom(combo);
    comboOption.editable = false;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption,
                                                       QStyle::SC_ComboBoxEditField, combo);
    EXPECT_GE(field.width(), QFontMetrics(combo->font()).horizontalAdvance("Second option"));
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

TEST_F(ViewerTest, AFocusedControlGoesWithItsPage) {
    view->LoadFromBuffer("<form><input name=a><input name=b></form>");
    view->Surface().repaint();
    auto* edit = view->Surface().findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->setFocus();
    EXPECT_TRUE(view->FocusInDocumentControl());
    view->LoadFromBuffer("plain");
    EXPECT_TRUE(view->Surface().findChildren<QLineEdit*>().isEmpty());
    view.reset();  // and with the viewer
}

}  // namespace
}  // namespace viewer
