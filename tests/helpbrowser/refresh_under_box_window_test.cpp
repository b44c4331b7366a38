// A refresh that falls due while a page's own message box is open waits until the box and the
// click that opened it have returned, then shows its page; so does one that falls due between
// a click that submits and the submission reaching the window. The boxes are the program's
// own modal boxes, answered by the test while they are open.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <optional>

#include "htmldoc/form_controls.h"
#include "htmldoc/url_target.h"

#include "tests/helpbrowser/browser_fixture.h"
#include "viewer/frames.h"
#include "viewer/paint_panel.h"

namespace helpbrowser {
namespace {

// Refresh timers that fire when the test says so.
struct FakeTimers {
    struct Timer : viewer::RefreshTimer {
        FakeTimers* owner;
        bool active = false;
        std::function<void()> fired;
        explicit Timer(FakeTimers* o) : owner(o) { owner->timers.push_back(this); }
        ~Timer() override { std::erase(owner->timers, this); }
        void Start(int, std::function<void()> f) override {
            active = true;
            fired = std::move(f);
        }
        void Stop() override { active = false; }
        bool Active() const override { return active; }
    };
    // Fires every running timer once (a timer may go while another fires).
    void FireAll() {
        for (bool fired = true; fired;) {
            fired = false;
            for (Timer* t : timers)
                if (t->active) {
                    t->active = false;
                    t->fired();
                    fired = true;
                    break;
                }
        }
    }
    std::vector<Timer*> timers;
};

class RefreshUnderBoxTest : public BrowserTest {
  protected:
    // A window that shows its messages in its own modal boxes; with fake, refreshes fire when
    // the test says so, else after their delay.
    void OpenWithBoxes(bool fake = true) {
        BrowserSetup setup;
        setup.ProgramDir = dir.Dir();
        setup.OutsidePrograms = &launcher;
        setup.Dialogs = &dialogs;
        form = std::make_unique<TFormBrowser>(std::move(setup));
        if (fake)
            form->FrameViewer->MakeRefreshTimer = [this] {
                return std::make_unique<FakeTimers::Timer>(&timers);
            };
        form->resize(700, 500);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Answers the next message box: once it is open, lets the refreshes fall due (the fake
    // ones fire, real ones are given waitMs), notes the page shown then, and presses OK.
    void AnswerNextBox(int waitMs = 0) {
        auto* poll = new QTimer(form.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, waitMs] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll->deleteLater();
            poll->stop();
            boxText = box->text();
            timers.FireAll();
            QTest::qWait(waitMs);
            loadedUnderBox = Loaded();
            box->button(QMessageBox::Ok)->click();
        });
        poll->start(5);
    }

    // The help folder, next.htm and form.htm: a page that asks for next.htm after a second,
    // with another form before form (its controls are what a freed form's memory may hold).
    // Answers the page's path.
    std::string FormPage(const std::string& form) {
        WriteHelpFolder();
        Page("next.htm");
        return Page("form.htm",
                    "<meta http-equiv=refresh content=\"1; URL=next.htm\">"
                    "<form action=other.cgi><input name=o value=x></form>" +
                        form);
    }

  public:
    // The widget of kind shown on the page of v (the current viewer when null).
    template <typename W>
    W* Widget(viewer::TDocViewer* v = nullptr) {
        if (!v) v = form->FrameViewer->CurrentViewer();
        if (!v) return nullptr;
        v->Surface().repaint();
        return v->Surface().template findChild<W*>();
    }

  protected:
    void TearDown() override { form.reset(); }

    FakeTimers timers;
    QString boxText;
    std::string loadedUnderBox;
};

const char* const kRefresh = "<meta http-equiv=refresh content=\"1; URL=next.htm\">";

TEST_F(RefreshUnderBoxTest, ARefreshWaitsForTheBoxAControlOpened) {
    struct Case {
        const char* name;
        std::string control;
        std::function<QWidget*(RefreshUnderBoxTest&)> widget;
        const char* box;
        const char* submitted;  // the last pair the submission shows, or none
    };
    const Case cases[] = {
        {"button", "<input type=button name=b value=Go onclick=\"hello\">",
         [](RefreshUnderBoxTest& t) { return t.Widget<QPushButton>(); }, "hello", nullptr},
        {"submit", "<input type=submit name=go value=Go onclick=\"Sending now\">",
         [](RefreshUnderBoxTest& t) { return t.Widget<QPushButton>(); }, "Sending now", "go=Go"},
        {"reset", "<input type=reset onclick=\"Clearing\">",
         [](RefreshUnderBoxTest& t) { return t.Widget<QPushButton>(); }, "Clearing", nullptr},
        {"checkbox", "<input type=checkbox name=c value=Alpha onclick=display>",
         [](RefreshUnderBoxTest& t) { return t.Widget<QCheckBox>(); }, "Alpha is checked", nullptr},
        {"radio",
         "<input type=radio name=r value=Beta onclick=display>"
         "<input type=radio name=R value=Gamma checked>",
         [](RefreshUnderBoxTest& t) { return t.Widget<QRadioButton>(); }, "Beta is checked",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page =
            FormPage("<form action=send.cgi>" + c.control + "<input name=t value=typed></form>");
        OpenWithBoxes();
        form->FrameViewer->LoadDocument(page);
        QWidget* control = c.widget(*this);
        ASSERT_NE(control, nullptr);
        AnswerNextBox();
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(boxText, c.box);
        EXPECT_EQ(loadedUnderBox, page);
        Settle();
        EXPECT_EQ(Loaded(), dir.Dir() + "next.htm");
        if (c.submitted) {
            ASSERT_TRUE(form->SubmitForm->isVisible());
            EXPECT_EQ(form->SubmitForm->ActionText->text(), "send.cgi");
            const QListWidget* results = form->SubmitForm->ResultBox;
            ASSERT_GT(results->count(), 0);
            EXPECT_EQ(results->item(results->count() - 1)->text(), c.submitted);
        }
        form.reset();
        Settle();
    }
}

// The program's own timer, as the page asks for it: it falls due a second after the load.
TEST_F(RefreshUnderBoxTest, TheProgramsOwnRefreshTimerWaitsForTheBox) {
    const std::string page = FormPage(
        "<form action=send.cgi><input type=submit name=go value=Go onclick=\"hello\"></form>");
    OpenWithBoxes(false);
    form->FrameViewer->LoadDocument(page);
    QPushButton* button = Widget<QPushButton>();
    ASSERT_NE(button, nullptr);
    AnswerNextBox(1500);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(boxText, "hello");
    EXPECT_EQ(loadedUnderBox, page);
    Settle();
    EXPECT_EQ(Loaded(), dir.Dir() + "next.htm");
    EXPECT_TRUE(form->SubmitForm->isVisible());
}

// A click on a submitting picture opens no box: a refresh that falls due before its
// submission reaches the window waits for it, and the submission comes from the page clicked.
TEST_F(RefreshUnderBoxTest, ARefreshWaitsForTheSubmissionOfAPicture) {
    const std::string page = FormPage(
        "<form action=map.cgi><input type=image name=pt src=\"m.gif\" width=60 height=40>"
        "</form>");
    OpenWithBoxes();
    form->FrameViewer->LoadDocument(page);
    viewer::TDocViewer* v = form->FrameViewer->CurrentViewer();
    ASSERT_NE(v, nullptr);
    v->Surface().repaint();
    htmldoc::TFormControlObj* control = nullptr;
    std::optional<htmldoc::TUrlTarget> link;
    QPoint at;
    for (int y = 0; y < 200 && !control; y += 4)
        for (int x = 0; x < 300 && !control; x += 4)
            if (v->LinkAtPoint(x, y, control, link)) at = QPoint(x, y);
    ASSERT_NE(control, nullptr);
    // The window's own handler, after a note of the page shown when the submission arrives.
    std::string shownAtSubmit;
    auto submit = form->FrameViewer->OnFormSubmit;
    form->FrameViewer->OnFormSubmit = [&](viewer::TDocViewer& sender, const std::string& action,
                                          const std::string& target, const std::string& encType,
                                          const std::string& method,
                                          std::vector<std::string> results) {
        shownAtSubmit = Loaded();
        submit(sender, action, target, encType, method, std::move(results));
    };
    form->FrameViewer->ForwardEvents();
    QTest::mouseClick(&v->Surface(), Qt::LeftButton, {}, at);
    timers.FireAll();
    Settle();
    EXPECT_EQ(shownAtSubmit, page);
    ASSERT_TRUE(form->SubmitForm->isVisible());
    EXPECT_EQ(form->SubmitForm->ActionText->text(), "map.cgi");
    ASSERT_EQ(form->SubmitForm->ResultBox->count(), 2);
    EXPECT_TRUE(form->SubmitForm->ResultBox->item(0)->text().startsWith("pt.x="));
    EXPECT_EQ(Loaded(), dir.Dir() + "next.htm");
}

// In frames: the refresh of the clicked frame's page, and the refresh of the frameset document
// that replaces every frame.
TEST_F(RefreshUnderBoxTest, ARefreshInFramesWaitsForTheBox) {
    FormPage("<form action=send.cgi><input type=submit name=go value=Go onclick=\"hello\"></form>");
    Page("other.htm");
    const std::string frames =
        "<frameset cols=\"50%,50%\"><frame src=form.htm name=a><frame src=other.htm name=b>"
        "</frameset>";
    const std::pair<const char*, std::string> cases[] = {
        {"the frame's page", frames},
        {"the frameset document", std::string("<head>") + kRefresh + "</head>" + frames}};
    for (const auto& [name, frameset] : cases) {
        SCOPED_TRACE(name);
        const std::string top = Page("frames.htm", frameset);
        OpenWithBoxes();
        form->FrameViewer->LoadDocument(top);
        viewer::TFrame* frame = form->FrameViewer->CurrentFrameSet().FrameNamed("a");
        ASSERT_TRUE(frame && frame->Viewer);
        QPushButton* button = Widget<QPushButton>(frame->Viewer);
        ASSERT_NE(button, nullptr);
        AnswerNextBox();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(boxText, "hello");
        Settle();
        EXPECT_TRUE(form->SubmitForm->isVisible());
        const viewer::TFrameSet& shown = form->FrameViewer->CurrentFrameSet();
        if (shown.Frames.size() == 1) {
            EXPECT_EQ(Loaded(), dir.Dir() + "next.htm");
        } else {
            const viewer::TFrame* a = shown.FrameNamed("a");
            ASSERT_TRUE(a && a->Viewer);
            EXPECT_EQ(a->Viewer->LoadedFileName(), dir.Dir() + "next.htm");
        }
        form.reset();
        Settle();
    }
}

// A page that refreshes itself and drops a table it cannot lay out says so once, not at every
// refresh; so do two pages that refresh each other, alone and in a frame. Reload and loading the
// page again let it say so again.
TEST_F(RefreshUnderBoxTest, PagesThatRefreshSayTheirErrorOnce) {
    std::string table = "<table><tr>";
    for (int i = 0; i < 31; ++i)
        table += "<td>c";
    table += "</table>";
    const auto refreshingTo = [&](const std::string& next) {
        return "<meta http-equiv=refresh content=\"1; URL=" + next + "\">" + table;
    };
    const std::string again = Page("again.htm", refreshingTo("again.htm"));
    const std::string first = Page("first.htm", refreshingTo("second.htm"));
    Page("second.htm", refreshingTo("first.htm"));
    const std::string other = Page("other.htm");
    const struct {
        const char* name;
        std::string top;
        int pages;  // the pages that take turns
    } cases[] = {
        {"itself", again, 1},
        {"each other", first, 2},
        {"each other in a frame",
         Page("frames.htm",
              "<frameset cols=\"50%,50%\"><frame src=first.htm><frame src=other.htm></frameset>"),
         2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        form->FrameViewer->MakeRefreshTimer = [this] {
            return std::make_unique<FakeTimers::Timer>(&timers);
        };
        const auto errors = [this] {
            return std::count_if(messages.shown.begin(), messages.shown.end(), [](const auto& m) {
                return m.error && m.text.contains("too many Columns");
            });
        };
        messages.shown.clear();
        form->FrameViewer->LoadDocument(c.top);
        Settle();
        EXPECT_EQ(errors(), 1);
        for (int i = 0; i < 6; ++i) {
            const auto running = std::find_if(timers.timers.begin(), timers.timers.end(),
                                              [](const FakeTimers::Timer* t) { return t->active; });
            ASSERT_NE(running, timers.timers.end());
            (*running)->active = false;
            (*running)->fired();
            Settle();
        }
        EXPECT_EQ(errors(), c.pages);
        form->FrameViewer->ReloadDocument();
        Settle();
        EXPECT_EQ(errors(), c.pages + 1);
        form->FrameViewer->LoadDocument(other);
        Settle();
        form->FrameViewer->LoadDocument(c.top);
        Settle();
        EXPECT_EQ(errors(), c.pages + 2);
        form.reset();
        Settle();
    }
}

}  // namespace
}  // namespace helpbrowser
