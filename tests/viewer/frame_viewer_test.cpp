// The frame viewer: single documents and framesets, frames and their error page, link targets,
// the two-level history, border dragging and page refreshes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/frame_sizes.h"
#include "viewer/frame_viewer.h"
#include "viewer/paint_panel.h"
#include "viewer_fixture.h"

namespace viewer {
namespace {

// Refresh timers that fire when the test says so.
struct FakeTimers {
    struct Timer : RefreshTimer {
        FakeTimers* owner;
        int interval = 0;
        bool active = false;
        std::function<void()> fired;
        explicit Timer(FakeTimers* o) : owner(o) { owner->timers.push_back(this); }
        ~Timer() override { std::erase(owner->timers, this); }
        void Start(int ms, std::function<void()> f) override {
            interval = ms;
            active = true;
            fired = std::move(f);
        }
        void Stop() override { active = false; }
        bool Active() const override { return active; }
    };
    std::vector<Timer*> timers;
    // Fires the first running timer; false when none runs.
    bool FireOne() {
        for (Timer* t : timers)
            if (t->active) {
                t->active = false;
                t->fired();
                return true;
            }
        return false;
    }
};

class FrameViewerTest : public PageFolderTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fv = std::make_unique<TFrameViewer>();
        fv->resize(600, 400);
        fv->SetHistoryMaxCount(6);
        fv->ShowMessage = [this](const std::string& m) { messages.push_back(m); };
        fv->MakeRefreshTimer = [this] { return std::make_unique<FakeTimers::Timer>(&timers); };
        fv->OnHistoryChange = [this](TFrameViewer&) { ++historyChanges; };
        fv->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fv.get()));
    }
    void TearDown() override {
        fv.reset();
        Flush();
    }

    static std::string Page(const std::string& title, const std::string& body = "") {
        return "<title>" + title + "</title>" + body + " text";
    }
    // A page whose first line is a link.
    std::string LinkPage(const std::string& name, const std::string& href,
                         const std::string& target = "", const std::string& head = "") {
        const std::string t = target.empty() ? "" : " target=\"" + target + "\"";
        return Write(name, head + "<title>" + name + "</title><a href=\"" + href + "\"" + t +
                               ">follow me</a> and words<p>more");
    }
    static std::string LongPage(const std::string& title) {
        std::string page = "<title>" + title + "</title>";
        for (int i = 0; i < 80; ++i)
            page += "<p><a name=p" + std::to_string(i) + ">Paragraph " + std::to_string(i) +
                    "</a> words";
        return page;
    }
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TFrameSet& Set() { return fv->CurrentFrameSet(); }
    TFrame& Frame(const std::string& name) {
        TFrame* f = Set().FrameNamed(name);
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
    static std::string Title(TFrame& frame) {
        return frame.Viewer ? frame.Viewer->PageTitle() : "<no viewer>";
    }
    // Clicks the link on the first line of the frame's viewer.
    static void ClickLink(TFrame& frame) {
        ASSERT_NE(frame.Viewer, nullptr);
        TDocViewer& v = *frame.Viewer;
        const QPoint p(v.MarginWidth() + 6, v.MarginHeight() + 6);
        QTest::mouseMove(&v.Surface(), p);
        QTest::mouseClick(&v.Surface(), Qt::LeftButton, {}, p);
    }
    // Clicks the link to url wherever the viewer shows it.
    static void ClickLinkTo(TDocViewer& v, const std::string& url) {
        for (int y = 0; y < v.Surface().height(); y += 2)
            for (int x = 0; x < v.Surface().width(); x += 4) {
                htmldoc::TFormControlObj* control = nullptr;
                std::optional<htmldoc::TUrlTarget> target;
                if (v.LinkAtPoint(x, y, control, target) && target && target->Url == url) {
                    const QPoint p(x, y);
                    const QPoint global = v.Surface().mapToGlobal(p);
                    QMouseEvent move(QEvent::MouseMove, p, global, Qt::NoButton, {}, {});
                    QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton,
                                      Qt::LeftButton, {});
                    QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, {},
                                        {});
                    for (QMouseEvent* e : {&move, &press, &release})
                        QApplication::sendEvent(&v.Surface(), e);
                    return;
                }
            }
        ADD_FAILURE() << "no link to " << url;
    }
    // Two frames side by side, "a" and "b", each with a link to a second page.
    void TwoFrames() {
        LinkPage("a1.htm", "a2.htm");
        LinkPage("b1.htm", "b2.htm");
        Write("a2.htm", Page("a2"));
        Write("b2.htm", Page("b2"));
        Write("two.htm",
              "<title>Two</title><frameset cols=\"50%,50%\">"
              "<frame name=a src=a1.htm><frame name=b src=b1.htm></frameset>");
        fv->LoadDocument(Path("two.htm"));
    }

    std::unique_ptr<TFrameViewer> fv;
    std::vector<std::string> messages;
    FakeTimers timers;
    int historyChanges = 0;
};

TEST_F(FrameViewerTest, ADocumentIsOneFrameWithOneViewer) {
    Write("one.htm", LongPage("One"));
    fv->LoadDocument(Path("one.htm") + "#p40");
    ASSERT_EQ(Set().Frames.size(), 1u);
    ASSERT_EQ(Set().Viewers.size(), 1u);
    TDocViewer* v = fv->CurrentViewer();
    ASSERT_EQ(v, Set().Viewers.front());
    EXPECT_EQ(v->PageTitle(), "One");
    EXPECT_GT(v->VScrollPos(), 0);  // scrolled to the anchor
    EXPECT_EQ(fv->LoadedFileName(), Path("one.htm"));
    EXPECT_EQ(Set().Title, "One");
    EXPECT_TRUE(fv->SearchText("Paragraph 79", false));
    EXPECT_EQ(v->geometry().width(), 600 - 2 * 2);  // inside the frame's bevel
    EXPECT_EQ(fv->HistoryCount(), 1);
    // Settings reach the viewer shown and the control itself.
    fv->SetDefBackground(0x00FFFFFF);
    fv->SetDefFontSize(14);
    EXPECT_EQ(v->DefBackground(), 0x00FFFFFFu);
    EXPECT_EQ(v->DefFontSize(), 14);
    EXPECT_EQ(fv->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_THROW(fv->LoadDocument(Path("missing.htm")), std::runtime_error);
    EXPECT_EQ(fv->LoadedFileName(), Path("one.htm"));
}

TEST_F(FrameViewerTest, AFramesetDocumentIsSizedAndEveryFrameLoaded) {
    Write("top.htm", Page("Top"));
    Write("main.htm", Page("Main"));
    Write("set.htm",
          "<title>Set</title><frameset rows=\"100,*\" border=0>"
          "<frame name=top src=top.htm noresize><frame name=main src=\"main.htm\" scrolling=no "
          "marginwidth=3 marginheight=7></frameset>");
    fv->LoadDocument(Path("set.htm"));
    EXPECT_EQ(Set().Title, "Set");
    ASSERT_EQ(Set().Frames.size(), 2u);
    EXPECT_EQ(Title(Frame("TOP")), "Top");
    TFrame& main = Frame("main");
    EXPECT_EQ(Title(main), "Main");
    EXPECT_EQ(main.Viewer->ScrollBars(), ssNone);
    EXPECT_EQ(main.Viewer->MarginWidth(), 3);
    EXPECT_EQ(main.Viewer->MarginHeight(), 7);
    // BORDER=0: an outer border of 2, the rows share the rest.
    EXPECT_EQ(Set().OuterBorder, 2);
    EXPECT_EQ(Frame("top").geometry(), QRect(2, 2, 596, 100));
    EXPECT_EQ(main.geometry(), QRect(2, 102, 596, 296));
    EXPECT_EQ(fv->CurrentViewer(), nullptr);  // no frame has had the focus yet
    EXPECT_FALSE(fv->SearchText("Main", false));
    EXPECT_EQ(fv->SelLength(), 0);
    fv->resize(600, 600);
    EXPECT_EQ(main.geometry(), QRect(2, 102, 596, 496));
}

TEST_F(FrameViewerTest, FramesAndSizeEntriesAreMatched) {
    Write("p.htm", Page("P"));
    struct Case {
        std::string frameset;
        bool rows;
        std::vector<int> edges;
    } cases[] = {
        // COLS replaces a ROWS list of one entry.
        {"rows=* cols=\"50%,50%\"><frame src=p.htm><frame src=p.htm>", false, {0, 300, 600}},
        // More frames than entries: the others get a weight of one.
        {"rows=\"200\"><frame src=p.htm><frame src=p.htm><frame src=p.htm>",
         true,
         {0, 200, 300, 400}},
        // A size of too many digits is clamped; the frameset stays.
        {"rows=\"99999999999999999999,*\"><frame src=p.htm><frame src=p.htm>", true, {0, 400, 400}},
        // More entries than frames: empty frames fill the set.
        {"cols=\"*,*,*\"><frame src=p.htm>", false, {0, 200, 400, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameset);
        Write("set.htm", "<frameset " + c.frameset + "</frameset>");
        fv->LoadDocument(Path("set.htm"));
        EXPECT_EQ(Set().Rows, c.rows);
        EXPECT_EQ(Set().Edges, c.edges);
        EXPECT_EQ(Set().Frames.size(), c.edges.size() - 1);
        EXPECT_EQ(Set().Viewers.size(),
                  c.frameset.find("<frame src=p.htm><frame") != std::string::npos
                      ? Set().Frames.size()
                      : 1u);
    }
}

TEST_F(FrameViewerTest, IncludesAreToldTheDocumentBeingReadAndAskedOncePerLoad) {
    std::vector<std::string> reading;
    fv->OnInclude = [&](const std::string& command, std::vector<std::string>) {
        reading.push_back(command + " " + fv->ReadingDocument());
        return std::string("<b>included</b>");
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    Write("sub/page.htm", "<title>Page</title><!--#date -->");
    Write("set.htm", "<!--#top --><frameset rows=*><frame src=\"sub/page.htm\"></frameset>");
    fv->LoadDocument(Path("set.htm"));
    // Each document is read twice (the frameset test, then the frames or the page), its
    // includes asked for once.
    const std::string set = "top " + Path("set.htm"), page = "date " + Path("sub/page.htm");
    EXPECT_EQ(reading, (std::vector<std::string>{set, page}));
    EXPECT_EQ(fv->ReadingDocument(), "");
    EXPECT_GE(Set().Frames.front()->Viewer->Root().SearchFrom(0, "included", true), 0);

    // A page without frames is read three times in a load (the frame viewer's frameset test,
    // its frame's, the page); a directive given twice is asked for once as well. The next load
    // asks again.
    Write("plain.htm", "<!--#date --><p>one<!--#date --><!--#time -->");
    const std::string date = "date " + Path("plain.htm"), time = "time " + Path("plain.htm");
    reading.clear();
    fv->LoadDocument(Path("plain.htm"));
    EXPECT_EQ(reading, (std::vector<std::string>{date, time}));
    fv->LoadDocument(Path("plain.htm"));
    EXPECT_EQ(reading, (std::vector<std::string>{date, time, date, time}));
    EXPECT_GE(Set().Frames.front()->Viewer->Root().SearchFrom(0, "oneincluded", true), 0);
}

TEST_F(FrameViewerTest, TheHelpContentsFramesetShowsContentsBesideThePage) {
    const std::string frames = std::string(HELP_PAGES_DIR) + "/eng/frames.htm";
    fv->resize(800, 500);
    fv->LoadDocument(frames);
    EXPECT_EQ(Set().Title, "Vornic HTML Help - Contents");
    ASSERT_EQ(Set().Frames.size(), 2u);
    TFrame& toc = Frame("toc");
    TFrame& page = Frame("page");
    EXPECT_EQ(Title(toc), "Contents");
    ASSERT_NE(page.Viewer, nullptr);
    EXPECT_FALSE(page.Viewer->PageTitle().empty());
    EXPECT_EQ(toc.geometry().width(), 190);
    EXPECT_EQ(toc.BevelWidth(), 4);
    EXPECT_GT(page.Viewer->DocumentHeight(), 100);
    EXPECT_TRUE(messages.empty());
    // A contents link goes to the page frame, which is then the one read: find and print act
    // on it.
    ClickLinkTo(*toc.Viewer, "keys.htm");
    EXPECT_EQ(page.Viewer->LoadedFileName(), std::string(HELP_PAGES_DIR) + "/eng/keys.htm");
    EXPECT_EQ(fv->LoadedFileName(), frames);
    EXPECT_EQ(fv->CurrentViewer(), page.Viewer);
    EXPECT_TRUE(fv->SearchText("Reload", false));
    EXPECT_EQ(QApplication::focusWidget() == page.Viewer ||
                  page.Viewer->isAncestorOf(QApplication::focusWidget()),
              QApplication::focusWidget() != nullptr);
    // A link in the page to the page frame keeps it the one read.
    page.Viewer->SetVScrollPos(0);
    ClickLinkTo(*page.Viewer, "index.htm");
    EXPECT_EQ(page.Viewer->LoadedFileName(), std::string(HELP_PAGES_DIR) + "/eng/index.htm");
    EXPECT_EQ(fv->CurrentViewer(), page.Viewer);
}

TEST_F(FrameViewerTest, LinkTargetsChooseTheFrame) {
    Write("new.htm", Page("New"));
    Write("r1.htm", Page("R1"));
    Write("r2.htm", Page("R2"));
    struct Case {
        std::string target;
        std::string head;        // of the page with the link
        std::string loadedInto;  // frame name, "*" the whole frameset, "" nothing loaded
    } cases[] = {
        {"", "", "left"},
        {"_self", "", "left"},
        {"rIGHT", "", "right"},  // names ignore case, the last frame of a name wins
        {"", "<base target=right>", "right"},
        {"_top", "", "*"},
        {"nowhere", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + c.head);
        fv->SetHistoryMaxCount(0);
        LinkPage("left.htm", "new.htm", c.target, c.head);
        Write("set.htm",
              "<frameset cols=\"*,*,*\"><frame name=left src=left.htm>"
              "<frame name=Right src=r1.htm><frame name=right src=r2.htm></frameset>");
        fv->LoadDocument(Path("set.htm"));
        std::vector<std::string> requests;
        fv->OnBlankWindowRequest = [&](TFrameViewer&, const std::string& target,
                                       const std::string& url) {
            requests.push_back(target + url);
        };
        TFrame& left = Frame("left");
        TFrame& right = Frame("RIGHT");
        ASSERT_EQ(Title(right), "R2");
        ClickLink(left);
        if (c.loadedInto == "*") {
            EXPECT_EQ(fv->LoadedFileName(), Path("new.htm"));
            EXPECT_EQ(Set().Frames.size(), 1u);
            continue;
        }
        EXPECT_EQ(fv->LoadedFileName(), Path("set.htm"));
        EXPECT_EQ(Title(left), c.loadedInto == "left" ? "New" : "left.htm");
        EXPECT_EQ(Title(right), c.loadedInto == "right" ? "New" : "R2");
        EXPECT_EQ(requests, c.loadedInto.empty() ? std::vector<std::string>{"nowherenew.htm"}
                                                 : std::vector<std::string>{});
    }
}

TEST_F(FrameViewerTest, ParentAndTopFromANestedFrameset) {
    Write("new.htm", Page("New"));
    Write("other.htm", Page("Other"));
    Write("nested.htm",
          "<frameset rows=\"*,*\"><frame name=inner src=inner.htm>"
          "<frame name=below src=other.htm></frameset>");
    Write("outer.htm",
          "<frameset cols=\"*,*\"><frame name=holder src=nested.htm>"
          "<frame name=side src=other.htm></frameset>");
    for (const std::string target : {"_parent", "_top"}) {
        SCOPED_TRACE(target);
        LinkPage("inner.htm", "new.htm", target);
        fv->LoadDocument(Path("outer.htm"));
        TFrame& holder = Frame("holder");
        ASSERT_NE(holder.FrameSet, nullptr);
        EXPECT_EQ(Set().Frames.size(), 4u);
        ClickLink(Frame("inner"));
        if (target == "_parent") {
            // The frame holding the nested frameset shows the page instead.
            EXPECT_EQ(fv->LoadedFileName(), Path("outer.htm"));
            EXPECT_EQ(holder.FrameSet, nullptr);
            EXPECT_EQ(Title(holder), "New");
            EXPECT_EQ(Set().FrameNamed("inner"), nullptr);
            // Back brings the same nested frameset again.
            const TSubFrameSet* nested = holder.LocalHistory.at(1).Set;
            fv->StepBack();
            EXPECT_EQ(holder.FrameSet, nested);
            EXPECT_NE(Set().FrameNamed("inner"), nullptr);
        } else {
            EXPECT_EQ(fv->LoadedFileName(), Path("new.htm"));
        }
    }
    // "_top" with only an anchor stays in this document.
    LinkPage("inner.htm", "#here", "_top");
    fv->LoadDocument(Path("outer.htm"));
    ClickLink(Frame("inner"));
    EXPECT_EQ(fv->LoadedFileName(), Path("outer.htm"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrameViewerTest, BackUndoesFrameNavigationsNewestFirst) {
    Write("start.htm", Page("Start"));
    fv->LoadDocument(Path("start.htm"));
    TwoFrames();
    TFrame& a = Frame("a");
    TFrame& b = Frame("b");
    EXPECT_FALSE(fv->FwdButtonEnabled());
    ClickLink(a);
    ClickLink(b);
    EXPECT_EQ(Title(a), "a2");
    EXPECT_EQ(Title(b), "b2");
    EXPECT_EQ(fv->HistoryCount(), 2);  // frame navigations stay inside the frameset's entry
    fv->StepBack();
    EXPECT_EQ(Title(b), "b1.htm");
    EXPECT_EQ(Title(a), "a2");
    fv->StepBack();
    EXPECT_EQ(Title(a), "a1.htm");
    EXPECT_TRUE(fv->BackButtonEnabled());
    QPointer<TFrameSet> frameset = &Set();
    fv->StepBack();
    EXPECT_EQ(fv->LoadedFileName(), Path("start.htm"));
    EXPECT_EQ(fv->HistoryIndex(), 1);
    fv->StepForward();
    ASSERT_EQ(&Set(), frameset.data());  // the same frameset, kept by the history
    EXPECT_EQ(Title(a), "a1.htm");
    fv->StepForward();
    EXPECT_EQ(Title(a), "a2");  // the oldest undone navigation first
    EXPECT_EQ(Title(b), "b1.htm");
    fv->StepForward();
    EXPECT_EQ(Title(b), "b2");
    EXPECT_FALSE(fv->FwdButtonEnabled());
    EXPECT_EQ(fv->HistoryName(0), Path("two.htm"));
    EXPECT_EQ(fv->HistoryTitle(1), "Start");
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrameViewerTest, ForwardKeepsWorkingAfterManyNavigations) {
    std::string page = "<title>Long</title>";
    for (int i = 0; i < 200; ++i)
        page += "<p><a name=p" + std::to_string(i) + ">x</a>";
    Write("long.htm", page);
    Write("two.htm",
          "<frameset cols=\"*,*\"><frame name=a src=long.htm><frame name=b "
          "src=long.htm></frameset>");
    fv->SetHistoryMaxCount(0);
    fv->LoadDocument(Path("two.htm"));
    TFrame& a = Frame("a");
    for (int i = 0; i < 10000; ++i)
        a.LoadFrameFile("", i % 2 ? "#p10" : "#p150", true);
    EXPECT_GT(a.LocalHistory.front().Sequence, 9999);
    const PositionMemo newest = a.Viewer->Position();
    fv->StepBack();
    EXPECT_NE(a.Viewer->Position(), newest);
    fv->StepForward();
    EXPECT_EQ(a.LocalIndex, 0);
    EXPECT_EQ(a.Viewer->Position(), newest);
}

TEST_F(FrameViewerTest, TheHistoryKeepsItsMaximumAndDropsForwardEntries) {
    for (int i = 1; i <= 7; ++i)
        Write("d" + std::to_string(i) + ".htm", Page("D" + std::to_string(i)));
    for (int i = 1; i <= 7; ++i)
        fv->LoadDocument(Path("d" + std::to_string(i) + ".htm"));
    ASSERT_EQ(fv->HistoryCount(), 6);
    EXPECT_EQ(fv->HistoryTitle(0), "D7");
    EXPECT_EQ(fv->HistoryTitle(5), "D2");  // the oldest went
    fv->StepBack();
    fv->StepBack();
    EXPECT_EQ(fv->HistoryIndex(), 2);
    EXPECT_EQ(fv->CurrentViewer()->PageTitle(), "D5");
    QPointer<TFrameSet> dropped = nullptr;
    fv->MoveToHistoryEntry(0);
    dropped = &Set();
    fv->MoveToHistoryEntry(2);
    fv->LoadDocument(Path("d1.htm"));  // in the middle: the two newer entries go
    Flush();
    EXPECT_TRUE(dropped.isNull());
    ASSERT_EQ(fv->HistoryCount(), 5);
    EXPECT_EQ(fv->HistoryTitle(0), "D1");
    EXPECT_EQ(fv->HistoryTitle(1), "D5");
    EXPECT_EQ(fv->HistoryIndex(), 0);
    EXPECT_FALSE(fv->FwdButtonEnabled());

    const int changes = historyChanges;
    fv->SetHistoryMaxCount(0);
    EXPECT_EQ(fv->HistoryCount(), 0);
    EXPECT_GT(historyChanges, changes);
    QPointer<TFrameSet> before = &Set();
    fv->LoadDocument(Path("d2.htm"));
    Flush();
    EXPECT_TRUE(before.isNull());  // nothing recorded: the old frameset is freed
    EXPECT_EQ(fv->HistoryCount(), 0);
    EXPECT_FALSE(fv->BackButtonEnabled());
}

TEST_F(FrameViewerTest, AFramesetNamedByTheHistoryIsNeverFreed) {
    Write("long.htm", LongPage("Long"));
    fv->LoadDocument(Path("long.htm"));
    fv->OpenFrameset(Path("long.htm") + "#p30");  // the same document: the same frameset
    fv->OpenFrameset(Path("long.htm") + "#p60");
    QPointer<TFrameSet> shown = &Set();
    ASSERT_EQ(fv->HistoryCount(), 3);
    fv->MoveToHistoryEntry(2);
    fv->OpenFrameset(Path("long.htm") + "#p10");  // drops entries that name the shown one
    Flush();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(&Set(), shown.data());
    EXPECT_EQ(fv->CurrentViewer()->PageTitle(), "Long");
    EXPECT_EQ(fv->HistoryCount(), 2);
}

TEST_F(FrameViewerTest, FramesShowTheirAnchorAnErrorPageOrNothing) {
    Write("long.htm", LongPage("Long"));
    Write("set.htm",
          "<frameset rows=\"*,*,*\"><frame name=a src=\"long.htm#p50\">"
          "<frame name=b src=\"missing<b>&.htm\"><frame name=c></frameset>");
    fv->LoadDocument(Path("set.htm"));
    EXPECT_GT(Frame("a").Viewer->VScrollPos(), 0);
    EXPECT_EQ(Frame("a").Destination, "#p50");
    TDocViewer* error = Frame("b").Viewer;
    ASSERT_NE(error, nullptr);
    // The name is shown as it stands, markup and all.
    EXPECT_GE(error->Root().SearchFrom(0, "Can't load " + Path("missing<b>&.htm"), true), 0);
    TFrame& empty = Frame("c");
    EXPECT_EQ(empty.Viewer, nullptr);
    EXPECT_EQ(empty.FrameSet, nullptr);
    EXPECT_TRUE(messages.empty());
    // Reloading keeps the anchor's place.
    const int y = Frame("a").Viewer->VScrollPos();
    fv->ReloadDocument();
    EXPECT_EQ(Frame("a").Viewer->VScrollPos(), y);
}

// A device, a FIFO or a file of /proc named as a page is refused at once, as a missing file is,
// by every way a page is loaded: the frame viewer's and the viewer's LoadDocument, a link
// clicked in a single page or in a frame, and a frame's source (which shows the error page).
// (/proc/self/pagemap calls itself a regular file and gives about 256 GB.)
TEST_F(FrameViewerTest, ADeviceOrAFifoIsRefusedAsAMissingPage) {
    const std::string fifo = Path("fifo.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Write("other.htm", Page("Other"));
    for (const std::string& name :
         {std::string("/dev/zero"), fifo, Path("missing.htm"), std::string("/proc/self/pagemap")}) {
        SCOPED_TRACE(name);
        messages.clear();
        LinkPage("link.htm", name);
        fv->LoadDocument(Path("link.htm"));
        EXPECT_THROW(fv->LoadDocument(name), std::runtime_error);
        TDocViewer single;
        EXPECT_THROW(single.LoadDocument(name), std::runtime_error);

        ClickLink(*Set().Frames.front());
        EXPECT_EQ(fv->LoadedFileName(), Path("link.htm"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(name), std::string::npos) << messages[0];

        Write("set.htm", "<frameset cols=\"*,*\"><frame name=a src=link.htm><frame name=b src=\"" +
                             name + "\"></frameset>");
        fv->LoadDocument(Path("set.htm"));
        ASSERT_NE(Frame("b").Viewer, nullptr);
        EXPECT_GE(Frame("b").Viewer->Root().SearchFrom(0, "Can't load " + name, true), 0);
        ClickLink(Frame("a"));
        EXPECT_EQ(Title(Frame("a")), "link.htm");
        EXPECT_EQ(messages.size(), 2u);
    }
}

TEST_F(FrameViewerTest, FrameDocumentsNestAtMostFourDeep) {
    // d0 holds a frame of d1, d1 one of d2, and so on.
    for (int i = 0; i < 7; ++i)
        Write("d" + std::to_string(i) + ".htm",
              "<frameset rows=\"*\"><frame src=d" + std::to_string(i + 1) + ".htm></frameset>");
    fv->LoadDocument(Path("d0.htm"));
    int depth = 0;
    TFrame* frame = Set().Frames.front();
    while (frame->FrameSet) {
        ++depth;
        frame = dynamic_cast<TFrame*>(frame->FrameSet->List.front());
        ASSERT_NE(frame, nullptr);
    }
    EXPECT_EQ(depth, 4);
    EXPECT_EQ(frame->Viewer, nullptr);  // the fifth stays empty
}

// A frame whose source is the document of a frameset it sits in would show that frameset
// inside itself again and again: it shows the error page instead.
TEST_F(FrameViewerTest, AFrameNamingItsOwnFramesetShowsTheErrorPage) {
    std::string tenOfItself = "<frameset rows=\"*,*,*,*,*,*,*,*,*,*\">";
    for (int i = 0; i < 10; ++i)
        tenOfItself += "<frame src=\"itself.htm\">";
    Write("itself.htm", tenOfItself + "</frameset>");
    Write("a.htm", "<frameset cols=\"*,*\"><frame src=b.htm><frame src=./a.htm></frameset>");
    Write("b.htm", "<frameset rows=\"*,*\"><frame src=a.htm><frame src=b.htm></frameset>");
    std::filesystem::create_symlink(Path("itself.htm"), Path("link.htm"));
    Write("linked.htm", "<frameset rows=\"*\"><frame src=link.htm></frameset>");
    struct Case {
        std::string page;
        std::size_t viewers;  // each showing the error page
    } cases[] = {
        {"itself.htm", 10},
        {"a.htm", 3},  // a: b (b: a refused, b refused), a refused
        // itself.htm under another name holds ten frames of itself.htm, the frame's own
        {"linked.htm", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        fv->LoadDocument(Path(c.page));
        EXPECT_EQ(Set().Viewers.size(), c.viewers);
        for (TDocViewer* v : Set().Viewers)
            EXPECT_GE(v->Root().SearchFrom(0, "Can't load", true), 0);
        EXPECT_TRUE(messages.empty());
    }
}

// Frames whose pages hold many frames each stop at the frame budget of the top frameset, and
// the frames of a load are collected (and the history told) once, not once per frame.
TEST_F(FrameViewerTest, AFramesetMakesAtMostItsBudgetOfFrames) {
    std::string page = Page("leaf");
    for (int level = 3; level >= 0; --level) {
        const std::string name = "level" + std::to_string(level) + ".htm";
        const std::string inner =
            level == 3 ? std::string("leaf.htm") : "level" + std::to_string(level + 1) + ".htm";
        std::string set = "<frameset cols=\"*,*,*,*,*,*,*,*,*,*\">";
        for (int i = 0; i < 10; ++i)
            set += "<frame src=" + inner + ">";
        Write(name, set + "</frameset>");
    }
    Write("leaf.htm", page);
    const int changes = historyChanges;
    fv->LoadDocument(Path("level0.htm"));
    EXPECT_LE(Set().Frames.size(), static_cast<std::size_t>(TFrameSet::kMaxFrames));
    EXPECT_LE(Set().Viewers.size(), static_cast<std::size_t>(TFrameSet::kMaxFrames));
    EXPECT_GE(Set().Viewers.size(), 100u);
    EXPECT_LE(historyChanges - changes, 2);
    // A link that loads a frameset into a frame gets what the frames shown leave of the budget.
    TFrame* first = Set().Frames.front();
    ASSERT_NE(first->FrameSet, nullptr);
    first->LoadFrameFile(Path("level1.htm"), "", true);
    Flush();
    EXPECT_LE(Set().Frames.size(), static_cast<std::size_t>(TFrameSet::kMaxFrames));
}

TEST_F(FrameViewerTest, BordersDragBetweenNeighboursButNotBesideNoResize) {
    Write("p.htm", Page("P"));
    Write("set.htm",
          "<frameset cols=\"100,100,*,*\"><frame src=p.htm><frame src=p.htm>"
          "<frame src=p.htm noresize><frame src=p.htm></frameset>");
    fv->LoadDocument(Path("set.htm"));
    TFrameSet& set = Set();
    ASSERT_EQ(set.Edges, (std::vector<int>{0, 100, 200, 400, 600}));
    QWidget& sender = *set.List[0];
    set.FrameMouseMove(sender, 101, 50);
    EXPECT_EQ(set.HotBorder, 1);
    EXPECT_EQ(sender.cursor().shape(), Qt::SplitHCursor);
    for (int x : {200, 400}) {  // both borders of the NORESIZE frame
        set.FrameMouseMove(sender, x, 50);
        EXPECT_NE(sender.cursor().shape(), Qt::SplitHCursor) << x;
    }
    // Dragged far to the right, the border stops short of its right neighbour: the frame
    // between keeps a few pixels, its border can be grabbed again.
    set.FrameMouseMove(sender, 100, 50);
    set.FrameMouseDown(sender, Qt::LeftButton, 100, 50);
    EXPECT_EQ(set.HotSet, &set);
    set.FrameMouseMove(sender, 500, 50);
    set.FrameMouseUp(sender, Qt::LeftButton, 500, 50);
    EXPECT_EQ(set.HotSet, nullptr);
    EXPECT_EQ(set.Edges[1], 200 - kMinDraggedExtent);
    EXPECT_EQ(set.List[1]->width(), kMinDraggedExtent);
    EXPECT_EQ(set.List[0]->width(), 200 - kMinDraggedExtent);

    // With the mouse: the first frame's edge next to the second (its bevel) starts a drag.
    QWidget* first = set.List[0];
    QTest::mouseMove(first, QPoint(191, 50));
    EXPECT_EQ(first->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(191, 50));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(149, 50));
    EXPECT_EQ(set.Edges[1], 149);

    // Dragged out at the window's edge, the first frame keeps a few pixels too, and the mouse
    // finds its border again.
    QTest::mouseMove(first, QPoint(148, 50));
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(148, 50));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(-40, 50));
    EXPECT_EQ(set.Edges[1], kMinDraggedExtent);
    EXPECT_EQ(first->width(), kMinDraggedExtent);
    QTest::mouseMove(first, QPoint(kMinDraggedExtent - 2, 50));
    EXPECT_EQ(first->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(kMinDraggedExtent - 2, 50));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(120, 50));
    EXPECT_EQ(set.Edges[1], 120);
}

TEST_F(FrameViewerTest, PageRefreshesReloadTheirFrame) {
    fv->fvOptions = fvMetaRefresh;
    Write("next.htm", Page("Next"));
    Write("left.htm", "<meta http-equiv=refresh content=\"3; url=next.htm\">" + Page("Left"));
    Write("right.htm", Page("Right"));
    Write("set.htm",
          "<frameset cols=\"*,*\"><frame name=l src=left.htm>"
          "<frame name=r src=right.htm></frameset>");
    fv->LoadDocument(Path("set.htm"));
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0]->interval, 3000);
    ASSERT_TRUE(timers.FireOne());
    EXPECT_EQ(Title(Frame("l")), "Next");
    EXPECT_EQ(Title(Frame("r")), "Right");
    EXPECT_EQ(fv->LoadedFileName(), Path("set.htm"));

    // A single document is replaced as a whole; a refresh to a missing file never starts.
    Write("single.htm", "<meta http-equiv=refresh content=\"1; url=next.htm\">" + Page("One"));
    fv->LoadDocument(Path("single.htm"));
    ASSERT_TRUE(timers.FireOne());
    EXPECT_EQ(fv->LoadedFileName(), Path("next.htm"));
    Write("gone.htm", "<meta http-equiv=refresh content=\"1; url=nothere.htm\">" + Page("G"));
    fv->LoadDocument(Path("gone.htm"));
    EXPECT_FALSE(timers.FireOne());
    // Nor one to a file of /proc (it would read for ever).
    Write("proc.htm",
          "<meta http-equiv=refresh content=\"1; url=/proc/self/pagemap\">" + Page("P"));
    fv->LoadDocument(Path("proc.htm"));
    EXPECT_FALSE(timers.FireOne());
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrameViewerTest, ARefreshDelayBeyondTheTimersRangeWaitsAsLongAsItCan) {
    fv->fvOptions = fvMetaRefresh;
    Write("next.htm", Page("Next"));
    for (const char* delay : {"2147484", "999999999"}) {
        SCOPED_TRACE(delay);
        Write("far.htm", std::string("<meta http-equiv=refresh content=\"") + delay +
                             "; url=next.htm\">" + Page("Far"));
        fv->LoadDocument(Path("far.htm"));
        Flush();
        int running = 0;
        for (const FakeTimers::Timer* t : timers.timers)
            if (t->active) {
                ++running;
                EXPECT_EQ(t->interval, 2147483647);
            }
        EXPECT_EQ(running, 1);
    }
}

TEST_F(FrameViewerTest, DocumentsCanComeFromARequestEvent) {
    std::vector<std::string> asked;
    fv->OnStringsRequest = [&](TFrameViewer&, const std::string& src,
                               std::vector<std::string>& lines) {
        asked.push_back(src);
        if (src == "set")
            lines = {"<title>Asked</title><frameset cols=\"*,*\">",
                     "<frame name=a src=\"pa#end\"><frame name=b src=pb></frameset>"};
        else if (src == "pa")
            lines = {LongPage("PA"), "<a name=end>end</a>"};
        return !lines.empty();
    };
    fv->OpenFrameset("set");
    EXPECT_EQ(fv->LoadedFileName(), "set");
    EXPECT_EQ(Set().Title, "Asked");
    EXPECT_EQ(Title(Frame("a")), "PA");
    EXPECT_GT(Frame("a").Viewer->VScrollPos(), 0);  // at its anchor
    // Unanswered, the name is read as a file, which is missing here: the error page.
    ASSERT_NE(Frame("b").Viewer, nullptr);
    EXPECT_GE(Frame("b").Viewer->Root().SearchFrom(0, "Can't load", true), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"set", "pa", "pb"}));
}

}  // namespace
}  // namespace viewer
