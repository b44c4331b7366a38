/*
 * Builds and runs the tree of frames that a TFrameViewer shows. TFrameSet::LoadFramesetFile reads
 * a document. When the document holds a frameset, the parser drives ApplyAttributes, NewChildSet,
 * NewFrame and CompleteFrameset to build nested TSubFrameSets and TFrames; otherwise the document
 * gets one frame of its own. LoadSources then walks down the tree: each TFrame gets a TDocViewer
 * or a nested frameset, and PlaceFrames and SetFrameBounds lay the frames out along rows or
 * columns. Every node reaches the top TFrameSet through MasterSet, which holds the shared state:
 * frame names, the collected frames and viewers, the frame budget and the nesting depth. Each
 * TFrame keeps a local history (index 0 the newest), and refresh timers reload frames or whole
 * framesets.
 */
#include "viewer/frames.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "htmldoc/symbols.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"
#include "platform/file_system.h"
#include "viewer/error_report.h"
#include "viewer/file_names.h"
#include "viewer/frame_sizes.h"
#include "viewer/frame_viewer.h"
#include "viewer/meta_refresh.h"

namespace viewer {

namespace {

// Frame names and attribute words are compared through this, so "Main" and "MAIN" name one frame.
std::string Upper(std::string_view text) {
    return htmldoc::UpperCase1252(text);
}

// A file a page may be read from (a regular file of stored data, see platform::RegularFile).
bool FileExists(const std::string& name) {
    // An empty name is rejected before any open is tried.
    return !name.empty() && platform::RegularFile(name).IsOpen();
}

// The extension, lower-cased and cut to five characters.
std::string ShortExtension(const std::string& name) {
    // For example, "Page.HTML" gives ".html", which is how IsImageFile and IsTextFile can match
    // extensions in any case.
    return htmldoc::LowerCase1252(ExtensionOf(name).substr(0, 5));
}

// A single-shot QTimer whose callback is kept in fired_. Each Start replaces the callback, so one
// timer object serves every refresh a frame starts.
class QtRefreshTimer : public RefreshTimer {
  public:
    QtRefreshTimer() {
        timer_.setSingleShot(true);
        // The connection belongs to timer_, a member, so the lambda that uses this cannot outlive
        // the object.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fired_) fired_();
        });
    }
    // QTimer::start on a running timer restarts it, so a second refresh replaces the first one
    // rather than adding to it.
    void Start(int intervalMs, std::function<void()> fired) override {
        fired_ = std::move(fired);
        timer_.start(intervalMs);
    }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
    std::function<void()> fired_;
};

// Names the document being read for the time of one load (include handlers resolve their
// relative names against its folder).
class ReadingScope {
  public:
    ReadingScope(TFrameViewer& viewer, const std::string& name)
        : viewer_(viewer), saved_(viewer.ReadingDocument()) {
        viewer_.SetReadingDocument(name);
        viewer_.BeginLoadReads();
    }
    // Members run in reverse of the constructor: the load-read count is closed before the outer
    // document name comes back.
    ~ReadingScope() {
        viewer_.EndLoadReads();
        viewer_.SetReadingDocument(saved_);
    }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

  private:
    TFrameViewer& viewer_;
    std::string saved_;
};

// Resolves a refresh URL (a relative name against the folder of the page that asks for it)
// and, when it names an existing file, starts the timer (made when missing) to fire after
// the delay. Answers the file name. A refresh that falls due while an event of the window's
// pages runs (a message box a click opened) waits until it has returned; it does not run
// when owner has gone by then.
std::string StartRefresh(TFrameViewer& viewer, QObject& owner, std::unique_ptr<RefreshTimer>& timer,
                         const std::string& url, const std::string& page, int delaySeconds,
                         std::function<void()> fired) {
    std::string file = htmldoc::UrlToFilePath(url);
    // A name that neither starts with '/' nor has a drive colon as its second character is
    // relative. For example, "next.htm" asked for by a page in folder F becomes FolderOf(page) +
    // "next.htm".
    if (!file.empty() && file[0] != '/' && !(file.size() > 1 && file[1] == ':'))
        file = FolderOf(page) + file;
    // The "#anchor" part is stripped before the existence test. A missing file starts no timer, so
    // that refresh never happens, but the name is still returned.
    if (!FileExists(SplitDestination(file).first)) return file;
    // The timer is made on the first refresh and reused by later ones.
    if (!timer) timer = viewer.NewRefreshTimer();
    // A delay of more seconds than the timer's milliseconds can count waits as long as it can.
    const long long milliseconds = std::min(delaySeconds * 1000LL, 0x7FFFFFFFLL);
    // The timeout does not load directly. RunWhenFree defers the work while an event of the pages
    // holds them and drops it if owner is gone, and Guarded reports any exception through the
    // frame viewer.
    timer->Start(
        static_cast<int>(milliseconds), [&viewer, owner = &owner, fired = std::move(fired)] {
            viewer.Holds()->RunWhenFree(owner, [&viewer, fired] { viewer.Guarded(fired); });
        });
    return file;
}

// The source points into request (its Lines and its Stream), so request must stay alive for as
// long as the source is read.
htmldoc::FrameSource SourceOf(int kind, const std::string& name, DocumentRequest& request) {
    htmldoc::FrameSource source;
    source.Kind = kind;
    source.FileName = name;
    source.Buffer = request.Buffer;
    source.Lines = &request.Strings;
    source.Stream = request.Stream.get();
    return source;
}

// The frames and framesets a frameset shows, nested ones included.
int FramesInside(const TSubFrameSet& set) {
    int count = 0;
    for (const TFrameBase* child : set.List) {
        ++count;
        if (const auto* frame = dynamic_cast<const TFrame*>(child)) {
            if (frame->FrameSet) count += FramesInside(*frame->FrameSet);
        } else if (const auto* nested = dynamic_cast<const TSubFrameSet*>(child)) {
            count += FramesInside(*nested);
        }
    }
    return count;
}

// Whether two names lead to one document: the same path once made absolute and normal, or the
// same file under two names.
bool SameDocument(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (FullPathOf(a) == FullPathOf(b)) return true;
    std::error_code ec;
    return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(b), ec);
}

// Takes what a frameset parser gives past the frame budget, and keeps none of it.
class DiscardedFrameset final : public htmldoc::FramesetBuilder {
  public:
    void ApplyAttributes(const htmldoc::TAttributeList&) override {}
    htmldoc::FramesetBuilder& NewChildSet() override { return *this; }
    void NewFrame(const htmldoc::TAttributeList*, const std::string&,
                  const htmldoc::DocumentInfo&) override {}
    void CompleteFrameset(const htmldoc::DocumentInfo&) override {}
};

// Script events go to the viewer that is current when the script runs and are skipped when there
// is none. OnScript is tested again at call time because it may have been cleared since. META
// always reaches the set, whose MetaEvent forwards it and reads refreshes.
htmldoc::FramesetHandlers FramesetHandlersOf(TFrameViewer& viewer, TSubFrameSet& set) {
    htmldoc::FramesetHandlers handlers;
    handlers.OnInclude = viewer.IncludeHandler();
    if (viewer.OnScript) {
        handlers.OnScript = [&viewer](const std::string& language, std::string script) {
            if (TDocViewer* v = viewer.CurrentViewer(); v && viewer.OnScript)
                viewer.OnScript(*v, language, std::move(script));
        };
    }
    if (viewer.OnSoundRequest)
        handlers.OnSoundRequest = [&viewer](const std::string& src, int loop, bool terminate) {
            viewer.OnSoundRequest(viewer, src, loop, terminate);
        };
    handlers.OnMeta = [&set](const std::string& httpEquiv, const std::string& name,
                             const std::string& content) {
        set.MetaEvent(httpEquiv, name, content);
    };
    return handlers;
}

}  // namespace

std::unique_ptr<RefreshTimer> MakeQtRefreshTimer() {
    return std::make_unique<QtRefreshTimer>();
}

// Compared against the lower-cased, five-character extension, so ".JPG" and ".jpeg" both count as
// images.
bool IsImageFile(const std::string& name) {
    const std::string e = ShortExtension(name);
    return e == ".gif" || e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".png";
}

bool IsTextFile(const std::string& name) {
    return ShortExtension(name) == ".txt";
}

// The destination keeps its '#' and is cut to 256 characters. For example, "a.htm#top" gives
// {"a.htm", "#top"}, and "a.htm" gives {"a.htm", ""}.
std::pair<std::string, std::string> SplitDestination(const std::string& text) {
    const auto hash = text.find('#');
    if (hash == std::string::npos) return {text, std::string()};
    return {text.substr(0, hash), text.substr(hash, 256)};
}

// Each character is added whole, as its entity, or not at all, and appending stops once the page
// would pass 255 characters. For example, "a<b" is shown as "a&lt;b".
std::string FrameErrorPage(const std::string& name) {
    // The name is shown as text: markup in it is escaped, and an entity is never cut in two.
    std::string page = "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load ";
    for (char c : name) {
        std::string piece(1, c);
        if (c == '<') piece = "&lt;";
        if (c == '>') piece = "&gt;";
        if (c == '&') piece = "&amp;";
        if (c == '"') piece = "&quot;";
        if (page.size() + piece.size() > 255) break;
        page += piece;
    }
    return page;
}

// ==== TFrameBase

TFrameBase::TFrameBase(QWidget* parent, TFrameSet* master) : QWidget(parent), MasterSet(master) {
    // Mouse tracking delivers moves with no button held, which the border cursor of framesets
    // needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

// Negative widths become 0. The contents are laid out again because the bevel narrows the inner
// area.
void TFrameBase::SetBevel(int width) {
    bevel_ = std::max(0, width);
    LayoutContents();
    update();
}

void TFrameBase::SetBounds(const QRect& bounds) {
    setGeometry(bounds);
    LayoutContents();
}

// Null for the top frameset, whose parent is the TFrameViewer itself.
TFrameBase* TFrameBase::ParentFrame() const {
    return dynamic_cast<TFrameBase*>(parentWidget());
}

// Errors go to the frame viewer's ReportError. With no master set, the report callback does
// nothing.
void TFrameBase::Guarded(const std::function<void()>& work) {
    RunReportingErrors(work, [this](const std::string& message) {
        if (MasterSet) MasterSet->FrameViewer.ReportError(message);
    });
}

// The widget passes itself as sender, so a cursor chosen further up the tree is set on the widget
// under the mouse.
void TFrameBase::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] { FrameMouseDown(*this, event->button(), p.x(), p.y()); });
}

void TFrameBase::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] { FrameMouseMove(*this, p.x(), p.y()); });
}

void TFrameBase::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] { FrameMouseUp(*this, event->button(), p.x(), p.y()); });
}

// Draws bevel_ rings, each one pixel further in, dark on the top and left and light on the bottom
// and right, for a sunken edge.
void TFrameBase::paintEvent(QPaintEvent*) {
    if (bevel_ <= 0) return;
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    for (int i = 0; i < bevel_; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(b.topLeft(), b.topRight());
        painter.drawLine(b.topLeft(), b.bottomLeft());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(b.bottomLeft(), b.bottomRight());
        painter.drawLine(b.topRight(), b.bottomRight());
    }
}

void TFrameBase::resizeEvent(QResizeEvent*) {
    Guarded([&] { LayoutContents(); });
}

// ==== TSubFrameSet

TSubFrameSet::TSubFrameSet(QWidget* owner, TFrameSet* master) : TFrameBase(owner, master) {
    // A nested set takes the master's border size. The top set passes itself as master and sets
    // its own.
    if (master && master != this) BorderSize = master->BorderSize;
}

TSubFrameSet::~TSubFrameSet() = default;

TFrameViewer& TSubFrameSet::Viewer() const {
    return MasterSet->FrameViewer;
}

// rows is read first. cols replaces it only when rows declared at most one size, so rows="*" with
// cols="50%,50%" lays out columns.
void TSubFrameSet::ApplyAttributes(const htmldoc::TAttributeList& attributes) {
    if (const htmldoc::TAttribute* rows = attributes.Find(htmldoc::saRows)) {
        Rows = true;
        Declared = ParseSizes(rows->Text);
    }
    if (const htmldoc::TAttribute* cols = attributes.Find(htmldoc::saCols);
        cols && Declared.size() <= 1) {
        Rows = false;
        Declared = ParseSizes(cols->Text);
    }
    // Border attributes count only on the top frameset document.
    if (MasterSet != this) return;
    const htmldoc::TAttribute* border = attributes.Find(htmldoc::saBorder);
    if (!border) border = attributes.Find(htmldoc::saFrameBorder);
    if (border) {
        // The border is kept within 0..100. OuterBorder is 2 minus the border, not below 0: border
        // 0 gives a 2-pixel outer bevel, and border 2 or more gives none. With no border attribute
        // the size is 2.
        BorderSize = std::clamp(border->Number, 0, 100);
        OuterBorder = std::max(2 - BorderSize, 0);
        SetBevel(OuterBorder);
    } else {
        BorderSize = 2;
    }
}

// Every nested set uses one unit of the frame budget. Past the budget, the shared discard builder
// takes the rest of the subtree.
htmldoc::FramesetBuilder& TSubFrameSet::NewChildSet() {
    if (!MasterSet->TakeFrame()) {
        static DiscardedFrameset discarded;
        return discarded;
    }
    auto* set = new TSubFrameSet(this, MasterSet);
    List.push_back(set);
    set->show();
    return *set;
}

void TSubFrameSet::NewFrame(const htmldoc::TAttributeList* attributes,
                            const std::string& documentName, const htmldoc::DocumentInfo& info) {
    if (MasterSet->TakeFrame()) AddFrame(attributes, documentName, info.Base);
}

// Relative src names of the frame resolve against the folder of documentName. The frame first
// fills the inner rectangle, until SetFrameBounds gives it its slice.
TFrame& TSubFrameSet::AddFrame(const htmldoc::TAttributeList* attributes,
                               const std::string& documentName, const std::string& documentBase) {
    auto* frame = new TFrame(*this, FolderOf(documentName), MasterSet, attributes, documentBase);
    List.push_back(frame);
    frame->SetBounds(rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder));
    frame->show();
    return *frame;
}

// Declared sizes are padded with -1 for frames that declared none. Missing frames are then added
// empty while the budget allows, and Declared is cut to the frames that exist. For example,
// cols="100,*,*" with one frame adds two empty frames, or only one if a single budget unit
// remains, in which case Declared becomes two sizes.
void TSubFrameSet::CompleteFrameset(const htmldoc::DocumentInfo& info) {
    if (Declared.size() < List.size()) Declared.resize(List.size(), -1);
    while (List.size() < Declared.size() && MasterSet->TakeFrame())
        AddFrame(nullptr, "", "");
    // Past the budget the frames made share the room.
    Declared.resize(List.size());
    // Fixed has one entry per border, the two outer edges included, so it is one longer than List.
    Fixed.assign(List.size() + 1, false);
    Base = info.Base;
    BaseTarget = info.BaseTarget;
}

void TSubFrameSet::CollectFrames() {
    for (TFrameBase* child : List)
        child->CollectFrames();
}

QRect TSubFrameSet::InnerRect() const {
    return rect().adjusted(OuterBorder, OuterBorder, -OuterBorder, -OuterBorder);
}

// True within 4 pixels of any edge of this set, where the border belongs to the parent set
// instead.
bool TSubFrameSet::NearBoundary(int x, int y) const {
    return std::abs(x) < 4 || std::abs(x - width()) < 4 || std::abs(y) < 4 ||
           std::abs(y - height()) < 4;
}

// One rubber band is made on first use and then moved: a 2-pixel line across the set, horizontal
// for rows and vertical for columns.
void TSubFrameSet::DrawDragLine(int x, int y) {
    if (!dragLine_) dragLine_ = new QRubberBand(QRubberBand::Line, this);
    if (Rows)
        dragLine_->setGeometry(0, y - 1, width(), 2);
    else
        dragLine_->setGeometry(x - 1, 0, 2, height());
    dragLine_->show();
}

// While a drag runs (HotSet is set), any set under the mouse moves the hot set's line, converting
// the point through global coordinates. Otherwise the nearest edge along the set's axis is found;
// only inner borders not marked in Fixed get the split cursor, within 4 pixels.
void TSubFrameSet::FindBorder(QWidget& sender, int x, int y) {
    if (TSubFrameSet* hot = MasterSet->HotSet) {
        // A drag is running: the line follows the mouse.
        const QPoint p = hot->mapFromGlobal(mapToGlobal(QPoint(x, y)));
        hot->DrawDragLine(p.x(), p.y());
        return;
    }
    const int inner = Rows ? y - OuterBorder : x - OuterBorder;
    const BorderHit hit = viewer::FindBorder(Edges, inner);
    HotBorder = hit.Border;
    const bool movable = HotBorder > 0 && static_cast<std::size_t>(HotBorder) < Fixed.size() &&
                         !Fixed[static_cast<std::size_t>(HotBorder)];
    if (std::abs(hit.Distance) <= 4 && movable)
        sender.setCursor(Rows ? Qt::SplitVCursor : Qt::SplitHCursor);
    else
        sender.setCursor(Viewer().Cursor());
}

// Near its own edge, and with no drag running, a nested set hands the move to its parent in the
// parent's coordinates, because that edge is one of the parent's borders.
void TSubFrameSet::FrameMouseMove(QWidget& sender, int x, int y) {
    if (NearBoundary(x, y) && !MasterSet->HotSet) {
        if (TFrameBase* parent = ParentFrame()) {
            parent->FrameMouseMove(sender, x + this->x(), y + this->y());
            return;
        }
    }
    FindBorder(sender, x, y);
}

// The cursor shape that FindBorder set is the hit test: a drag starts only when it shows a split
// cursor and HotBorder is an inner border. HotSet then marks this set as being dragged.
void TSubFrameSet::FrameMouseDown(QWidget& sender, Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    if (NearBoundary(x, y)) {
        if (TFrameBase* parent = ParentFrame()) {
            parent->FrameMouseDown(sender, button, x + this->x(), y + this->y());
            return;
        }
    }
    const Qt::CursorShape shape = sender.cursor().shape();
    if (shape != Qt::SplitVCursor && shape != Qt::SplitHCursor) return;
    const int count = static_cast<int>(Edges.size()) - 1;
    if (HotBorder <= 0 || HotBorder >= count) return;
    MasterSet->HotSet = this;
    DrawDragLine(x, y);
}

// A release in another set is passed up the tree, since the hot set may be an ancestor. The hot
// set turns the release point into new sizes and lays its children out again.
void TSubFrameSet::FrameMouseUp(QWidget& sender, Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    if (MasterSet->HotSet != this) {
        if (TFrameBase* parent = ParentFrame())
            parent->FrameMouseUp(sender, button, x + this->x(), y + this->y());
        return;
    }
    MasterSet->HotSet = nullptr;
    if (dragLine_) dragLine_->hide();
    Computed = SizesAfterDrag(Edges, HotBorder, (Rows ? y : x) - OuterBorder, Total);
    SetFrameBounds();
    update();
}

// Rebuilds Fixed from the children: a child that cannot be resized fixes the borders on both of
// its sides. For example, three children with the middle one fixed give Fixed = [false, true,
// true, false]. The out flags tell the parent whether the first or last child fixes an outer edge.
bool TSubFrameSet::CheckNoResize(bool& lowerFixed, bool& upperFixed) {
    lowerFixed = false;
    upperFixed = false;
    bool result = false;
    Fixed.assign(List.size() + 1, false);
    for (std::size_t i = 0; i < List.size(); ++i) {
        bool lower = false, upper = false;
        if (List[i]->CheckNoResize(lower, upper)) {
            result = true;
            Fixed[i] = true;
            Fixed[i + 1] = true;
            if (lower && i == 0) lowerFixed = true;
            if (upper && i + 1 == List.size()) upperFixed = true;
        }
    }
    return result;
}

void TSubFrameSet::LoadSources() {
    for (TFrameBase* child : List)
        child->LoadSources();
}

// Released makes a refresh that is already due do nothing. Sound is stopped for the whole master
// frameset.
void TSubFrameSet::ReleaseContents() {
    if (refreshTimer_) refreshTimer_->Stop();
    for (TFrameBase* child : List)
        child->ReleaseContents();
    Viewer().SoundOff(*MasterSet);
    Released = true;
}

// The refresh restarts only when a timer was made before, that is, when it had been started for
// this set.
void TSubFrameSet::RestoreContents(PositionMemo position) {
    for (TFrameBase* child : List)
        child->RestoreContents(position);
    if (RefreshDelay > 0 && refreshTimer_) StartRefreshTimer();
    Released = false;
}

// Computed is the length of each child along the set's axis, and Total is their sum. Children get
// consecutive slices: with Computed [100, 300] on rows, the second child starts at top + 100. A
// frame passes its slice on to its nested set.
void TSubFrameSet::PlaceFrames(int left, int top, int width, int height) {
    Computed = viewer::PlaceFrames(Declared, Rows ? height : width);
    Total = 0;
    for (int b : Computed)
        Total += b;
    int pos = 0;
    for (std::size_t i = 0; i < List.size() && i < Computed.size(); ++i) {
        if (Rows)
            List[i]->PlaceFrames(left, top + pos, width, Computed[i]);
        else
            List[i]->PlaceFrames(left + pos, top, Computed[i], height);
        pos += Computed[i];
    }
}

// Edges holds one more entry than the children; child i spans Edges[i] to Edges[i + 1]. Sizes are
// computed first when they do not match the child count.
void TSubFrameSet::SetFrameBounds() {
    if (List.empty()) return;
    const QRect r = InnerRect();
    if (Computed.size() != List.size()) PlaceFrames(r.left(), r.top(), r.width(), r.height());
    Edges = viewer::SetFrameBounds(Computed, Rows ? r.height() : r.width());
    for (std::size_t i = 0; i < List.size(); ++i) {
        const int pos = Edges[i];
        const int size = Edges[i + 1] - Edges[i];
        if (Rows)
            List[i]->SetBounds(QRect(r.left(), r.top() + pos, r.width(), size));
        else
            List[i]->SetBounds(QRect(r.left() + pos, r.top(), size, r.height()));
    }
}

void TSubFrameSet::ClearFrameset() {
    // Deferred: a link click in one of the viewers may be what cleared the frameset.
    for (auto it = List.rbegin(); it != List.rend(); ++it) {
        (*it)->hide();
        (*it)->deleteLater();
    }
    List.clear();
    Declared.clear();
    Computed.clear();
    Edges.clear();
    Fixed.clear();
    Total = 0;
    Rows = false;
    Base.clear();
    BaseTarget.clear();
}

// OnMeta hears every META. A refresh is only recorded here, and only with fvMetaRefresh; loads
// start its timer after the frameset is built.
void TSubFrameSet::MetaEvent(const std::string& httpEquiv, const std::string& name,
                             const std::string& content) {
    TFrameViewer& fv = Viewer();
    if (fv.OnMeta) fv.OnMeta(*this, httpEquiv, name, content);
    if (!(fv.fvOptions & fvMetaRefresh)) return;
    if (auto refresh = ReadMetaRefresh(httpEquiv, content)) {
        RefreshUrl = std::move(refresh->Url);
        RefreshDelay = refresh->Delay;
    }
}

// The refresh URL resolves against the folder of the top frameset's current file.
void TSubFrameSet::StartRefreshTimer() {
    RefreshFile = StartRefresh(Viewer(), *this, refreshTimer_, RefreshUrl, MasterSet->CurrentFile,
                               RefreshDelay, [this] { RefreshTimerFired(); });
}

// A nested set's refresh reloads the frame that holds it, as a new local history entry.
void TSubFrameSet::RefreshTimerFired() {
    if (refreshTimer_) refreshTimer_->Stop();
    if (Released) return;
    const ShownErrors::RefreshScope refreshing(Viewer().Errors());
    if (auto* frame = dynamic_cast<TFrame*>(parentWidget())) {
        const auto [name, destination] = SplitDestination(RefreshFile);
        frame->LoadFrameFile(name, destination, true);
    }
}

// ==== TFrameSet

TFrameSet::TFrameSet(TFrameViewer& viewer) : TSubFrameSet(&viewer, this), FrameViewer(viewer) {
    // The top frameset starts with 2 until the document's border attribute says otherwise.
    BorderSize = 2;
}

TFrameSet::~TFrameSet() {
    // The frames leave the lists while they go, so they go while the lists are alive (also
    // those waiting for a deferred delete).
    List.clear();
    // Only direct children that are frames or framesets are deleted; the dynamic_cast passes over
    // other children.
    for (QObject* child : children())
        if (auto* frame = dynamic_cast<TFrameBase*>(child)) delete frame;
}

// The top set is laid out at once, in its current inner rectangle.
void TFrameSet::CompleteFrameset(const htmldoc::DocumentInfo& info) {
    Title = info.Title;
    TSubFrameSet::CompleteFrameset(info);
    const QRect r = InnerRect();
    PlaceFrames(r.left(), r.top(), r.width(), r.height());
}

// Frames is rebuilt in tree order: each frame first, then the frames of its nested set.
void TFrameSet::CollectFrames() {
    Frames.clear();
    TSubFrameSet::CollectFrames();
}

// Over its outer edges (border 0 or the last one), the normal cursor is set on both the sender and
// the top set.
void TFrameSet::FrameMouseMove(QWidget& sender, int x, int y) {
    FindBorder(sender, x, y);
    if (HotBorder == 0 || HotBorder == static_cast<int>(List.size())) {
        sender.setCursor(FrameViewer.Cursor());
        setCursor(FrameViewer.Cursor());
    }
}

void TFrameSet::ClearFrameset() {
    TSubFrameSet::ClearFrameset();
    FrameNames.clear();
    Viewers.clear();
    Frames.clear();
    HotSet = nullptr;
    Title.clear();
    CurrentFile.clear();
    FramesetDocument = false;
    LastInnerWidth = 0;
    LastInnerHeight = 0;
    ActiveViewer = nullptr;
}

// Reopens the file only while this set is the one the viewer shows. A set kept in history does not
// load.
void TFrameSet::RefreshTimerFired() {
    if (refreshTimer_) refreshTimer_->Stop();
    const ShownErrors::RefreshScope refreshing(FrameViewer.Errors());
    if (&FrameViewer.CurrentFrameSet() == this) FrameViewer.OpenFrameset(RefreshFile);
}

bool TFrameSet::RequestEventAssigned() const {
    return FrameViewer.OnStringsRequest || FrameViewer.OnStreamRequest ||
           FrameViewer.OnBufferRequest || FrameViewer.OnFileRequest;
}

// Only the first assigned event is asked, in the order strings, stream, buffer, file. A stream,
// buffer or new name that comes back empty counts as unanswered. For example, OnBufferRequest
// returning true with an empty buffer leaves the name read as a file.
bool TFrameSet::RequestDocument(const std::string& name, DocumentRequest& request) {
    request = DocumentRequest();
    TFrameViewer& fv = FrameViewer;
    bool answered = false;
    if (fv.OnStringsRequest) {
        request.Kind = htmldoc::skStringList;
        answered = fv.OnStringsRequest(fv, name, request.Strings);
    } else if (fv.OnStreamRequest) {
        request.Kind = htmldoc::skStream;
        answered = fv.OnStreamRequest(fv, name, request.Stream) && request.Stream;
    } else if (fv.OnBufferRequest) {
        request.Kind = htmldoc::skMemoryBlock;
        answered = fv.OnBufferRequest(fv, name, request.Buffer) && !request.Buffer.empty();
    } else if (fv.OnFileRequest) {
        answered = fv.OnFileRequest(fv, name, request.NewName) && !request.NewName.empty();
    }
    // Unanswered, the name is read as a file.
    if (!answered) request = DocumentRequest();
    return answered;
}

bool TFrameSet::TakeFrame() {
    if (FramesLeft <= 0) return false;
    --FramesLeft;
    return true;
}

// The budget left is kMaxFrames minus the frames now shown, nested ones included.
void TFrameSet::ResetFrameBudget() {
    FramesLeft = kMaxFrames - FramesInside(*this);
}

TDocViewer* TFrameSet::CurrentViewer() const {
    if (Viewers.size() == 1) return Viewers.front();
    return ActiveViewer;
}

void TFrameSet::SetActiveViewer(TDocViewer& viewer) {
    ActiveViewer = &viewer;
}

// Clears the active viewer too, so CurrentViewer never returns a viewer that has gone.
void TFrameSet::ForgetViewer(TDocViewer* viewer) {
    Viewers.erase(std::remove(Viewers.begin(), Viewers.end(), viewer), Viewers.end());
    if (ActiveViewer == viewer) ActiveViewer = nullptr;
}

// True while a frame shows set or any frame's local history still holds it.
bool TFrameSet::LocallyReferred(const TSubFrameSet* set) const {
    for (const TFrame* frame : Frames) {
        if (frame->FrameSet == set) return true;
        for (const TFrame::LocalEntry& e : frame->LocalHistory)
            if (e.Set == set) return true;
    }
    return false;
}

// Entries before LocalIndex are forward entries, since 0 is the newest. They are erased in every
// frame. A set they held is deleted once (sort and unique) and only when no remaining entry or
// frame refers to it.
void TFrameSet::ClearForwards() {
    std::vector<TSubFrameSet*> dropped;
    for (TFrame* frame : Frames) {
        for (int i = 0; i < frame->LocalIndex; ++i)
            if (TSubFrameSet* set = frame->LocalHistory[static_cast<std::size_t>(i)].Set)
                dropped.push_back(set);
        frame->LocalHistory.erase(frame->LocalHistory.begin(),
                                  frame->LocalHistory.begin() + frame->LocalIndex);
        frame->LocalIndex = 0;
    }
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    for (TSubFrameSet* set : dropped)
        if (!LocallyReferred(set)) {
            UnregisterFrameNames(*set);
            set->hide();
            set->deleteLater();
        }
}

void TFrameSet::RepaintFrames() {
    for (TFrame* frame : Frames)
        frame->RepaintFrame();
}

// The layout is redone only when the inner size changed. Loads set the last size to -1 to force
// it.
void TFrameSet::FrameSetResize() {
    const QRect r = InnerRect();
    if (r.width() != LastInnerWidth || r.height() != LastInnerHeight) {
        PlaceFrames(r.left(), r.top(), r.width(), r.height());
        SetFrameBounds();
    }
    LastInnerWidth = r.width();
    LastInnerHeight = r.height();
}

// Registers only the direct child frames of set, and a later frame of the same name takes the
// name.
void TFrameSet::RegisterFrameNames(TSubFrameSet& set) {
    for (TFrameBase* child : set.List)
        if (auto* frame = dynamic_cast<TFrame*>(child); frame && !frame->Name.empty())
            FrameNames[Upper(frame->Name)] = frame;
}

// A name is removed only while it still points at the same frame, so a frame registered later
// under the same name keeps it.
void TFrameSet::UnregisterFrameNames(TSubFrameSet& set) {
    for (TFrameBase* child : set.List)
        if (auto* frame = dynamic_cast<TFrame*>(child); frame && !frame->Name.empty()) {
            const auto it = FrameNames.find(Upper(frame->Name));
            if (it != FrameNames.end() && it->second == frame) FrameNames.erase(it);
        }
}

TFrame* TFrameSet::FrameNamed(const std::string& name) const {
    const auto it = FrameNames.find(Upper(name));
    return it == FrameNames.end() ? nullptr : it->second;
}

TFrame* TFrameSet::FrameOf(const TDocViewer* viewer) const {
    for (TFrame* frame : Frames)
        if (frame->Viewer == viewer) return frame;
    return nullptr;
}

// With a request event assigned, every name goes through RequestDocument, even image or text
// names. When answered, CurrentFile stays the given name; otherwise the full path is read as a
// file. The frame budget and nesting depth start afresh for each load.
void TFrameSet::LoadFramesetFile(const std::string& name, const std::string& destination) {
    ClearFrameset();
    NestLevel = 0;
    FramesLeft = kMaxFrames;
    const bool requested = RequestEventAssigned();
    const bool image = IsImageFile(name) && !requested;
    const bool text = IsTextFile(name) && !requested;
    DocumentRequest request;
    std::string source;
    int kind = htmldoc::skTextFile;
    if (!image && !text && RequestDocument(name, request)) {
        CurrentFile = name;
        kind = request.Kind;
        source = request.NewName.empty() ? name : request.NewName;
    } else {
        source = FullPathOf(name);
        CurrentFile = source;
    }
    RefreshDelay = 0;
    const ReadingScope reading(FrameViewer, source);
    if (!image && !text &&
        htmldoc::HoldsFrameset(SourceOf(kind, source, request), FrameViewer.IncludeHandler())) {
        FramesetDocument = true;
        htmldoc::DocumentInfo info;
        htmldoc::ReadFrameset(*this, SourceOf(kind, source, request), source,
                              FramesetHandlersOf(FrameViewer, *this), info);
        // With no children made, CompleteFrameset runs here, which also adds empty frames for any
        // declared sizes.
        if (List.empty()) CompleteFrameset(info);
        for (TFrameBase* child : List)
            child->LoadSources();
        LastInnerWidth = LastInnerHeight = -1;
        FrameSetResize();
        bool lower = false, upper = false;
        CheckNoResize(lower, upper);
        if (RefreshDelay > 0) StartRefreshTimer();
        FramesLoaded();
        return;
    }
    // A plain document is one frame using one budget unit. When a request answered its name, the
    // frame keeps the original name so its own load asks the event again.
    TakeFrame();
    TFrame& frame = AddFrame(nullptr, "", "");
    frame.Source = (image || text || !requested) ? source : name;
    frame.Destination = destination;
    CompleteFrameset(htmldoc::DocumentInfo());
    frame.LoadSources();
    // The single frame's page title and base target become the frameset's.
    if (frame.Viewer) {
        Title = frame.Viewer->PageTitle();
        BaseTarget = frame.Viewer->BaseTarget();
    }
    LastInnerWidth = LastInnerHeight = -1;
    FrameSetResize();
    FramesLoaded();
}

void TFrameSet::FramesLoaded() {
    CollectFrames();
    if (FrameViewer.OnHistoryChange) FrameViewer.OnHistoryChange(FrameViewer);
}

// ==== TFrame

TFrame::TFrame(TSubFrameSet& owner, const std::string& basePath, TFrameSet* master,
               const htmldoc::TAttributeList* attributes, const std::string& documentBase)
    : TFrameBase(&owner, master), OwnerSet(&owner) {
    SetBevel(owner.BorderSize);
    if (attributes) {
        for (const htmldoc::TAttribute& a : *attributes) {
            switch (a.Code) {
                case htmldoc::saName:
                    Name = a.Text;
                    break;
                case htmldoc::saNoResize:
                    NoResize = true;
                    break;
                case htmldoc::saScrolling:
                    // scrolling="no" in any case turns scroll bars off; any other value leaves
                    // them on.
                    NoScroll = Upper(a.Text) == "NO";
                    break;
                case htmldoc::saMarginWidth:
                    MarginWidth = a.Number;
                    break;
                case htmldoc::saMarginHeight:
                    MarginHeight = a.Number;
                    break;
                case htmldoc::saSrc: {
                    auto [n, d] = SplitDestination(htmldoc::TrimBlanks(a.Text));
                    Destination = d;
                    if (!master->RequestEventAssigned()) {
                        n = htmldoc::ExpandServerRootPath(n, master->FrameViewer.ServerRoot());
                        const bool absolute =
                            n.find(':') != std::string::npos || (!n.empty() && n[0] == '/');
                        if (!absolute) {
                            const std::string& base = documentBase;
                            if (!base.empty() && Upper(base) != "DOSPATH")
                                n = FolderOf(htmldoc::UrlToFilePath(base)) + n;
                            else if (!base.empty())
                                n = FullPathOf(n);
                            else
                                n = basePath + n;
                        }
                    }
                    Source = n;
                    break;
                }
                default:
                    break;
            }
        }
    }
    // Registered at once and case-insensitively, so link targets find the frame as soon as it
    // exists.
    if (!Name.empty()) master->FrameNames[Upper(Name)] = this;
}

// Unregisters the name only while it still points here, and removes the frame and its viewer from
// the master's lists.
TFrame::~TFrame() {
    if (refreshTimer_) refreshTimer_->Stop();
    if (!Name.empty()) {
        const auto it = MasterSet->FrameNames.find(Upper(Name));
        if (it != MasterSet->FrameNames.end() && it->second == this)
            MasterSet->FrameNames.erase(it);
    }
    auto& frames = MasterSet->Frames;
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (Viewer) MasterSet->ForgetViewer(Viewer);
    // The viewer, the nested framesets of the history and the one shown are children.
}

TFrameViewer& TFrame::FrameViewer() const {
    return MasterSet->FrameViewer;
}

void TFrame::CollectFrames() {
    MasterSet->Frames.push_back(this);
    if (FrameSet) FrameSet->CollectFrames();
}

// A frame with neither viewer nor nested set reports the mouse to the frame viewer's events, with
// no modifiers. Otherwise the event goes to the owner set, shifted into its coordinates.
void TFrame::FrameMouseDown(QWidget& sender, Qt::MouseButton button, int x, int y) {
    if (!Viewer && !FrameSet) {
        // An empty frame behaves as the frame viewer's own surface.
        if (FrameViewer().OnMouseDown) FrameViewer().OnMouseDown(sender, button, {}, x, y);
        return;
    }
    if (OwnerSet) OwnerSet->FrameMouseDown(sender, button, x + this->x(), y + this->y());
}

void TFrame::FrameMouseMove(QWidget& sender, int x, int y) {
    if (!Viewer && !FrameSet) {
        if (FrameViewer().OnMouseMove) FrameViewer().OnMouseMove(sender, {}, x, y);
        return;
    }
    // Moves over a no-resize frame stop here, so no split cursor is offered next to it.
    if (NoResize) return;
    if (OwnerSet) OwnerSet->FrameMouseMove(sender, x + this->x(), y + this->y());
}

void TFrame::FrameMouseUp(QWidget& sender, Qt::MouseButton button, int x, int y) {
    if (!Viewer && !FrameSet) {
        if (FrameViewer().OnMouseUp) FrameViewer().OnMouseUp(sender, button, {}, x, y);
        return;
    }
    if (OwnerSet) OwnerSet->FrameMouseUp(sender, button, x + this->x(), y + this->y());
}

bool TFrame::CheckNoResize(bool& lowerFixed, bool& upperFixed) {
    lowerFixed = NoResize;
    upperFixed = NoResize;
    return NoResize;
}

void TFrame::PlaceFrames(int left, int top, int width, int height) {
    if (FrameSet) FrameSet->PlaceFrames(left, top, width, height);
}

// The viewer sits inside the bevel. A nested set takes the whole rectangle; loading it sets the
// bevel to 0.
void TFrame::LayoutContents() {
    const int b = BevelWidth();
    const QRect inner = rect().adjusted(b, b, -b, -b);
    if (Viewer) Viewer->setGeometry(inner);
    if (FrameSet) FrameSet->SetBounds(rect());
}

void TFrame::RepaintFrame() {
    if (Viewer) Viewer->update();
    if (FrameSet) FrameSet->update();
    update();
}

// The viewer gets the frameset's border and scroll settings and the frame viewer's settings and
// events. Its refresh comes back to this frame, and taking the focus makes it the active viewer.
// It is added to Viewers, whose count decides CurrentViewer and whether loads use frameset
// history.
void TFrame::CreateViewer() {
    auto* viewer = new TDocViewer(this);
    Viewer = viewer;
    viewer->OwningFrame = this;
    TFrameViewer& fv = FrameViewer();
    if (MasterSet->BorderSize == 0) viewer->SetBorderStyle(htNone);
    if (NoScroll) viewer->SetScrollBars(ssNone);
    fv.ConfigureViewer(*viewer);
    viewer->OnMetaRefresh = [this](TDocViewer& sender, int delay, const std::string& url) {
        RefreshEvent(sender, delay, url);
    };
    viewer->SetMarginWidth(MarginWidth);
    viewer->SetMarginHeight(MarginHeight);
    viewer->OnEnter = [master = MasterSet](TDocViewer& v) { master->SetActiveViewer(v); };
    viewer->SetTabStop(true);
    LayoutContents();
    viewer->lower();
    viewer->show();
    MasterSet->Viewers.push_back(viewer);
}

// Walks up the parents. Any enclosing frame whose Source is the same document counts. At the top
// set, only a frameset document read from the same file counts, and the walk ends there.
bool TFrame::ShowsAncestorDocument(const std::string& name) const {
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* top = dynamic_cast<const TFrameSet*>(w))
            return top->FramesetDocument && SameDocument(name, top->CurrentFile);
        if (const auto* frame = dynamic_cast<const TFrame*>(w);
            frame && SameDocument(name, frame->Source))
            return true;
    }
    return false;
}

// Any exception the error page raises is swallowed here.
void TFrame::ShowErrorPage(const std::string& name) {
    if (!Viewer) CreateViewer();
    try {
        Viewer->LoadFromBuffer(FrameErrorPage(name));
    } catch (...) {
        // The error page itself is plain markup; nothing more can be shown.
    }
}

// Loads a requested or file document into the viewer by kind; the anchor is shown after a
// load from memory, lines or a stream (a file takes it as part of its name).
void TFrame::LoadRequested(DocumentRequest& request, const std::string& name,
                           const std::string& destination, bool anchorAlways) {
    switch (request.Kind) {
        case htmldoc::skMemoryBlock:
            Viewer->LoadFromBuffer(request.Buffer);
            break;
        case htmldoc::skStringList:
            Viewer->LoadFromStrings(request.Strings);
            break;
        case htmldoc::skStream:
            if (request.Stream) Viewer->LoadFromStream(*request.Stream);
            break;
        default:
            Viewer->LoadDocument(name + destination);
            return;
    }
    if (anchorAlways || !destination.empty()) Viewer->ShowAnchor(destination);
}

// The set replaces the frame's contents: the frame becomes its parent and loses its bevel. A parse
// that made no frames still runs CompleteFrameset.
TSubFrameSet* TFrame::BuildNestedFrameset(int kind, const std::string& name,
                                          DocumentRequest& request) {
    auto* set = new TSubFrameSet(this, MasterSet);
    FrameSet = set;
    set->SetBounds(rect());
    set->lower();
    set->show();
    htmldoc::DocumentInfo info;
    htmldoc::ReadFrameset(*set, SourceOf(kind, name, request), name,
                          FramesetHandlersOf(FrameViewer(), *set), info);
    if (set->List.empty()) set->CompleteFrameset(info);
    SetBevel(0);
    return set;
}

// Nothing loads for an empty source or at nesting depth 4 or more. NestLevel counts the depth of
// loads in progress, and while it is above 0 history entries skip collecting frames. A document
// that is an ancestor of the frame is refused. Any std::exception removes a half-built nested set,
// restores the bevel and shows the error page.
void TFrame::LoadSources() {
    TFrameViewer& fv = FrameViewer();
    if (Source.empty() || MasterSet->NestLevel >= 4) return;
    const bool requested = MasterSet->RequestEventAssigned();
    const bool image = IsImageFile(Source) && !requested;
    const bool text = IsTextFile(Source) && !requested;
    DocumentRequest request;
    std::string name;
    if (image || text) {
        name = fv.ExpandName(Source);
    } else if (MasterSet->RequestDocument(Source, request)) {
        name = request.NewName.empty() ? Source : request.NewName;
    } else {
        name = fv.ExpandName(Source);
    }
    ++MasterSet->NestLevel;
    const ReadingScope reading(fv, name);
    try {
        if (ShowsAncestorDocument(name) || ShowsAncestorDocument(Source))
            throw std::runtime_error("a frame of its own frameset");
        if (!image && !text &&
            htmldoc::HoldsFrameset(SourceOf(request.Kind, name, request), fv.IncludeHandler())) {
            TSubFrameSet* set = BuildNestedFrameset(request.Kind, name, request);
            // A frameset entry records the set; its position is 0.
            AddFrameHistory(Source, 0);
            for (TFrameBase* child : set->List)
                child->LoadSources();
            bool lower = false, upper = false;
            set->CheckNoResize(lower, upper);
            if (set->RefreshDelay > 0) set->StartRefreshTimer();
        } else {
            CreateViewer();
            Viewer->SetBase(MasterSet->Base);
            if (image)
                Viewer->LoadImageDocument(name);
            else if (text)
                Viewer->LoadTextDocument(name);
            else
                LoadRequested(request, name, Destination, true);
            AddFrameHistory(Source, Viewer->Position());
        }
    } catch (const std::exception&) {
        if (FrameSet) {
            MasterSet->UnregisterFrameNames(*FrameSet);
            delete FrameSet;
            FrameSet = nullptr;
            SetBevel(OwnerSet->BorderSize);
        }
        ShowErrorPage(name);
    }
    --MasterSet->NestLevel;
    LayoutContents();
}

// The viewer leaves Viewers first, then is hidden and deleted later, since it may be running the
// event that caused this.
void TFrame::DropViewer() {
    if (!Viewer) return;
    MasterSet->ForgetViewer(Viewer);
    TDocViewer* old = Viewer;
    Viewer = nullptr;
    old->hide();
    old->deleteLater();
}

// Loads into this frame. Names equal ignoring case only move to the destination, and an empty name
// reuses Source that way. With request events, a new name may be replaced by the answered name,
// while history keeps the name as given. Without them, RequireExistingFile runs first. Any
// exception restores Source and goes on to the caller.
void TFrame::LoadFrameFile(const std::string& name, const std::string& destination,
                           bool addHistory) {
    TFrameViewer& fv = FrameViewer();
    const std::string old = Source;
    std::string n = name.empty() ? old : name;
    Source = n;
    const std::string historyName = n;
    const bool different = Upper(n) != Upper(old);
    const bool requested = MasterSet->RequestEventAssigned();
    const bool image = IsImageFile(n) && !requested;
    const bool text = IsTextFile(n) && !requested;
    DocumentRequest request;
    if (!image && !text && different && MasterSet->RequestDocument(n, request) &&
        !request.NewName.empty())
        n = request.NewName;
    try {
        const ReadingScope reading(fv, n);
        bool isFrameset = false;
        if (different && !requested) RequireExistingFile(n);
        if (different && !image && !text) {
            try {
                isFrameset =
                    htmldoc::HoldsFrameset(SourceOf(request.Kind, n, request), fv.IncludeHandler());
            } catch (const std::exception&) {
                // Any failure while testing for a frameset is raised as "Can't load: " plus the
                // name.
                throw std::runtime_error("Can't load: " + n);
            }
        }
        if (!different) {
            if (!Viewer) return;
            const PositionMemo memo = Viewer->Position();
            Viewer->ShowAnchor(destination);
            // A move within the page becomes a history entry only if the position changed.
            if (addHistory && Viewer->Position() != memo)
                AddVisitedPosition(historyName, Viewer->Position(), memo);
            return;
        }
        // Same kind of content: the viewer is reused.
        if (Viewer && !isFrameset) {
            const PositionMemo memo = Viewer->Position();
            const std::string oldTitle = Viewer->PageTitle();
            if (image)
                Viewer->LoadImageDocument(n);
            else if (text)
                Viewer->LoadTextDocument(n + destination);
            else
                LoadRequested(request, n, destination, false);
            // In a frameset of several viewers the load becomes a local history entry.
            if (MasterSet->Viewers.size() > 1 && addHistory)
                AddVisitedPosition(historyName, Viewer->Position(), memo);
            Viewer->SetBase(MasterSet->Base);
            // With one viewer, the frame is the whole document. The frameset adopts its file,
            // title and base, and history goes to the frame viewer's frameset history with the old
            // name and title.
            if (MasterSet->Viewers.size() == 1 && addHistory) {
                MasterSet->CurrentFile = Viewer->LoadedFileName();
                MasterSet->Title = Viewer->PageTitle();
                MasterSet->Base = Viewer->Base();
                MasterSet->BaseTarget = Viewer->BaseTarget();
                fv.AddSingleViewerHistory(old, oldTitle, memo);
            }
            return;
        }
        // A new kind of content: the old viewer or nested frameset goes.
        TDocViewer* oldViewer = Viewer;
        TSubFrameSet* oldSet = FrameSet;
        const PositionMemo oldPosition = oldViewer ? oldViewer->Position() : 0;
        Viewer = nullptr;
        FrameSet = nullptr;
        if (oldSet) MasterSet->UnregisterFrameNames(*oldSet);
        // Undoes the swap after a failed load: the new viewer or set is removed and the old ones
        // come back with their frame names.
        const auto restoreOld = [&] {
            DropViewer();
            if (FrameSet) {
                MasterSet->UnregisterFrameNames(*FrameSet);
                delete FrameSet;
            }
            Viewer = oldViewer;
            FrameSet = oldSet;
            if (oldSet) MasterSet->RegisterFrameNames(*oldSet);
        };
        try {
            if (!isFrameset) {
                CreateViewer();
                if (image)
                    Viewer->LoadImageDocument(n);
                else if (text)
                    Viewer->LoadTextDocument(n);
                else
                    LoadRequested(request, n, destination, true);
                AddVisitedPosition(historyName, Viewer->Position(), oldPosition);
                Viewer->SetBase(MasterSet->Base);
            } else {
                // The budget is recounted without the old set, which is no longer in the tree.
                MasterSet->ResetFrameBudget();
                TSubFrameSet* set = BuildNestedFrameset(request.Kind, n, request);
                for (TFrameBase* child : set->List)
                    child->LoadSources();
                bool lower = false, upper = false;
                set->CheckNoResize(lower, upper);
                if (set->RefreshDelay > 0) set->StartRefreshTimer();
                AddVisitedPosition(historyName, 0, oldPosition);
            }
        } catch (...) {
            restoreOld();
            throw;
        }
        if (FrameSet) {
            FrameSet->SetBounds(rect());
            FrameSet->PlaceFrames(0, 0, width(), height());
            FrameSet->SetFrameBounds();
        } else {
            SetBevel(MasterSet->BorderSize);
            if (!destination.empty()) Viewer->ShowAnchor(destination);
        }
        // The old viewer is deleted later, since the load may run inside one of its events.
        if (oldViewer) {
            MasterSet->ForgetViewer(oldViewer);
            oldViewer->hide();
            oldViewer->deleteLater();
        }
        if (oldSet) {
            // The local history keeps it.
            oldSet->ReleaseContents();
            oldSet->hide();
        }
        LayoutContents();
        RepaintFrame();
    } catch (...) {
        Source = old;
        throw;
    }
}

// Inserts the newest entry at 0 and makes it current. The entry records the nested set shown now
// (null for a viewer) and a number from the frame viewer's rising counter.
void TFrame::AddFrameHistory(const std::string& name, PositionMemo position) {
    LocalIndex = 0;
    LocalHistory.insert(LocalHistory.begin(),
                        LocalEntry{name, FrameSet, position, FrameViewer().NextSequence()});
    // Frames loaded inside a load are collected once, when the whole load is done.
    if (MasterSet->NestLevel > 0) return;
    MasterSet->CollectFrames();
    if (FrameViewer().OnHistoryChange) FrameViewer().OnHistoryChange(FrameViewer());
}

// The entry being left keeps the position being left. Frames are collected before ClearForwards
// because it walks that list. For example, with LocalIndex 1 and three entries, entry 0 is erased
// and the new entry goes in front of the remaining two.
void TFrame::AddVisitedPosition(const std::string& name, PositionMemo position,
                                PositionMemo oldPosition) {
    if (!LocalHistory.empty())
        LocalHistory[static_cast<std::size_t>(LocalIndex)].Position = oldPosition;
    // The frames shown now: those a nested frameset just brought, not those it put aside.
    MasterSet->CollectFrames();
    MasterSet->ClearForwards();
    AddFrameHistory(name, position);
}

// The current index or one outside the history does nothing. The position being left is saved. A
// nested set being left is released and hidden but kept, since history entries refer to it.
void TFrame::GoToFrameHistory(int index) {
    if (index == LocalIndex || index < 0 || index >= static_cast<int>(LocalHistory.size())) return;
    if (refreshTimer_) refreshTimer_->Stop();
    LocalEntry& leaving = LocalHistory[static_cast<std::size_t>(LocalIndex)];
    if (Viewer) leaving.Position = Viewer->Position();
    if (FrameSet) {
        FrameSet->ReleaseContents();
        MasterSet->UnregisterFrameNames(*FrameSet);
        FrameSet->hide();
        FrameSet = nullptr;
    }
    const LocalEntry entering = LocalHistory[static_cast<std::size_t>(index)];
    if (entering.Set) {
        FrameSet = entering.Set;
        SetBevel(0);
        FrameSet->SetBounds(rect());
        FrameSet->show();
        // -1 makes every frame return to the position it saved when released.
        FrameSet->RestoreContents(-1);
        MasterSet->RegisterFrameNames(*FrameSet);
        DropViewer();
    } else {
        if (!Viewer) {
            CreateViewer();
            SetBevel(MasterSet->BorderSize);
        }
        // The document is read again only when the name differs or the viewer holds nothing, and
        // without adding history.
        if (entering.Name != Source || Viewer->LoadedFileName().empty())
            LoadFrameFile(entering.Name, "", false);
        Viewer->SetPosition(entering.Position);
    }
    Source = entering.Name;
    LocalIndex = index;
    MasterSet->CollectFrames();
    LayoutContents();
    if (FrameViewer().OnHistoryChange) FrameViewer().OnHistoryChange(FrameViewer());
}

void TFrame::RestorePosition(const std::string&, PositionMemo position) {
    if (Viewer) Viewer->SetPosition(position);
}

// The position is saved before the document is cleared, so RestoreContents can return to it.
// Released makes a refresh that falls due do nothing.
void TFrame::ReleaseContents() {
    if (refreshTimer_) refreshTimer_->Stop();
    if (FrameSet) FrameSet->ReleaseContents();
    if (Viewer) {
        SavedPosition = Viewer->Position();
        Viewer->ClearDocument();
        Viewer->OnSoundRequest = nullptr;
    }
    Released = true;
}

// The viewer is configured again, since settings may have changed while it was released, and
// reloads by the same kind rules as LoadSources. A failed read shows the error page. A negative
// position means the saved one.
void TFrame::RestoreContents(PositionMemo position) {
    if (Source.empty()) return;
    if (FrameSet) {
        for (TFrameBase* child : FrameSet->List)
            child->RestoreContents(position);
        bool lower = false, upper = false;
        FrameSet->CheckNoResize(lower, upper);
    } else if (Viewer) {
        FrameViewer().ConfigureViewer(*Viewer);
        Viewer->SetBase(MasterSet->Base);
        const bool requested = MasterSet->RequestEventAssigned();
        const ReadingScope reading(FrameViewer(), Source);
        try {
            if (IsImageFile(Source) && !requested) {
                Viewer->LoadImageDocument(Source);
            } else if (IsTextFile(Source) && !requested) {
                Viewer->LoadTextDocument(Source);
            } else {
                DocumentRequest request;
                MasterSet->RequestDocument(Source, request);
                LoadRequested(request, request.NewName.empty() ? Source : request.NewName, "",
                              false);
            }
        } catch (const std::exception&) {
            ShowErrorPage(Source);
        }
        Viewer->SetPosition(position < 0 ? SavedPosition : position);
    }
    Released = false;
}

// The URL resolves against the viewer's loaded file, or the frame's Source when the viewer has
// none.
void TFrame::RefreshEvent(TDocViewer& sender, int delay, const std::string& url) {
    if (!(FrameViewer().fvOptions & fvMetaRefresh)) return;
    const std::string& page = sender.LoadedFileName().empty() ? Source : sender.LoadedFileName();
    RefreshFile = StartRefresh(FrameViewer(), *this, refreshTimer_, url, page, delay,
                               [this] { RefreshTimerTimer(); });
}

void TFrame::RefreshTimerTimer() {
    if (refreshTimer_) refreshTimer_->Stop();
    if (Released) return;
    const ShownErrors::RefreshScope refreshing(FrameViewer().Errors());
    // A lone viewer is the whole document, so its refresh reopens through the frame viewer.
    // Otherwise only this frame reloads, as a new history entry.
    if (MasterSet->Viewers.size() == 1) {
        FrameViewer().OpenFrameset(RefreshFile);
    } else {
        const auto [name, destination] = SplitDestination(RefreshFile);
        LoadFrameFile(name, destination, true);
    }
}

}  // namespace viewer
