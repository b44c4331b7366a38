// The viewer: construction, properties, loading, layout, scrolling and drawing.
#include "viewer/doc_viewer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <filesystem>

#include "htmldoc/image_loading.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"
#include "viewer/control_widgets.h"
#include "viewer/file_names.h"
#include "viewer/paint_panel.h"
#include "viewer/processing_scope.h"

namespace viewer {

namespace {

// Both names are upper-cased as Windows-1252 text before comparing, so "arial" and "Arial" count
// as the same font name and the setters below skip their relayout.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return htmldoc::UpperCase1252(a) == htmldoc::UpperCase1252(b);
}

}  // namespace

// ---- construction

TDocViewer::TDocViewer(QWidget* parent)
    : QWidget(parent),
      screenCanvas_(htmldoc::DeviceInfo{}, nullptr, htmldoc::SystemColorsFromPalette(palette())),
      root_(screenCanvas_, this) {
    resize(150, 150);
    setFocusPolicy(Qt::ClickFocus);
    // The panel is made before widgetSizer_, which keeps a reference to it, and before
    // PlaceScrollBars at the end of the constructor, which sets its geometry.
    panel_ = new TPaintPanel(*this, this);
    widgetSizer_ = std::make_unique<WidgetSizer>(*panel_);
    panel_->move(1, 1);
    vBar_ = new T32ScrollBar(*this, this);
    vBar_->SmallChange = 16;
    vBar_->hide();
    // The bar's width is read once from its size hint; LayoutDocument subtracts it whenever
    // vertical bars are allowed, even while the bar is hidden.
    scrollBarWidth_ = vBar_->sizeHint().width();
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    hBar_->setSingleStep(15);
    hBar_->setFocusPolicy(Qt::NoFocus);
    hBar_->hide();
    // SetHScrollPos stores hScroll_ before it calls setValue, so the signal from its own change
    // arrives here equal to hScroll_ and is dropped; only a change made on the bar itself takes
    // focus and scrolls.
    connect(hBar_, &QScrollBar::valueChanged, this, [this](int value) {
        Guarded([&] {
            if (value == hScroll_) return;
            setFocus();
            HScrollEvent(value);
        });
    });
    // 50 ms is only the starting interval; SetAnimationTimer replaces it with the interval the
    // document asks for.
    animationTimer_.setInterval(50);
    connect(&animationTimer_, &QTimer::timeout, this,
            [this] { Guarded([&] { root_.AnimationTick(); }); });
    autoScroll_.setInterval(100);
    connect(&autoScroll_, &QTimer::timeout, this, [this] { Guarded([&] { AutoScrollStep(); }); });

    // The root reports background changes and form-control entry through these callbacks; the
    // remaining root events are set by SyncRootEvents from the viewer's own handlers.
    root_.Events.OnBackgroundChanged = [this](htmldoc::TSectionList&) { BackgroundChanged(); };
    root_.Events.OnControlEnter = [this](int documentY) { FormControlEntered(documentY); };
    root_.Defaults.DefaultCharset = 1;
    // 12 is the starting base font size; later loads keep whatever SetDefFontSize stored in
    // root_.Defaults.
    root_.ApplyViewerDefaults(defFontName_, defPreFontName_, 12, defFontColor_, defHotSpotColor_,
                              defBackground_);
    PlaceScrollBars();
}

TDocViewer::~TDocViewer() {
    // The timers stop first so that no tick runs document work while the viewer is being torn
    // down; the root then loses this viewer as its host.
    animationTimer_.stop();
    autoScroll_.stop();
    root_.SetHost(nullptr);
}

// ---- small accessors

void TDocViewer::SetBase(const std::string& base) {
    // explicitBase_ is the fallback that FinishLoad uses when a loaded document names no base of
    // its own.
    base_ = base;
    explicitBase_ = base;
}

int TDocViewer::VScrollPos() const {
    // The view top lives in the vertical bar's position, not in a field of the viewer.
    return vBar_->Position();
}

int TDocViewer::HScrollPos() const {
    return hScroll_;
}

int TDocViewer::SurfaceHeight() const {
    return panel_->height();
}

int TDocViewer::SurfaceWidth() const {
    return panel_->width();
}

void TDocViewer::SetVScrollPos(int y) {
    // The requested top is clamped first; MoveViewTop with false repaints the whole panel instead
    // of scrolling pixels.
    y = ClampViewTop(y, documentHeight_, SurfaceHeight());
    if (y != VScrollPos()) MoveViewTop(y, false);
}

PositionMemo TDocViewer::Position() {
    // Example: view top 940 inside section 3, whose top is at 900, gives (3 << 32) | 40; when no
    // section lies at the view top the memo is 0, which SetPosition reads as the top of section 0.
    int top = 0;
    int index = 0;
    const int y = VScrollPos();
    if (!root_.SectionAtY(y, top, index)) return 0;
    // The offset is cast to an unsigned 32-bit value so a negative difference cannot spread sign
    // bits into the index word.
    return (static_cast<PositionMemo>(index) << 32) | static_cast<std::uint32_t>(y - top);
}

void TDocViewer::SetPosition(PositionMemo memo) {
    // Negative memos, and indexes past the current section count, leave the view where it is.
    if (memo < 0) return;
    const PositionMemo index = memo >> 32;
    if (index >= static_cast<PositionMemo>(root_.size())) return;
    // Example: memo (3 << 32) | 40 after a relayout that made the first three sections 1200 high
    // scrolls to 1240; ScrollTo clamps the result.
    ScrollTo(root_.HeightOfFirstSections(static_cast<int>(index)) +
             static_cast<int>(memo & 0xFFFFFFFF));
}

void TDocViewer::SetProcessing(bool on) {
    // OnProcessing is raised only on a real change, so nested scopes that set the same state raise
    // it once.
    if (on == processing_) return;
    processing_ = on;
    if (OnProcessing) OnProcessing(*this, on);
}

void TDocViewer::ReportError(const std::string& message) {
    const EventHolds::Hold hold = holds_->Take();  // the box may run a while
    ReportViewerError(ShowMessage, this, message);
}

// ---- properties

void TDocViewer::ChangeWithLayout(const std::function<void()>& change) {
    // The memo is taken after change() but before the relayout, so it still names a section and
    // offset of the old layout; an empty document is only repainted.
    ProcessingScope scope([this](bool on) { SetProcessing(on); }, true);
    change();
    if (!root_.empty()) {
        const PositionMemo memo = Position();
        LayoutDocument();
        SetPosition(memo);
    }
    panel_->update();
}

void TDocViewer::SetViewImages(bool on) {
    // A change requested while the viewer is processing is dropped, not deferred.
    if (on == root_.ImagesShown || processing_) return;
    ChangeWithLayout([&] {
        root_.ImagesShown = on;
        // A background left unfetched while pictures were off is fetched now.
        if (on && !root_.empty()) root_.FetchBackgroundImage();
    });
}

void TDocViewer::SetDefBackground(htmldoc::Color color) {
    if (processing_) return;
    defBackground_ = color;
    // A background colour does not change the layout, so only a repaint follows.
    root_.ChangeBackgroundColor(color);
    panel_->update();
}

void TDocViewer::SetBorderStyle(THTMLBorderStyle style) {
    borderStyle_ = style;
    update();
}

void TDocViewer::ApplyDefaultsChange(bool relayout, bool repaint) {
    // Fonts are refreshed for every change; only names and sizes relayout. Text colour passes
    // neither flag and shows at the next paint, while link colour repaints at once.
    root_.RefreshFonts();
    if (relayout && !root_.empty()) {
        const PositionMemo memo = Position();
        LayoutDocument();
        SetPosition(memo);
    }
    if (repaint) panel_->update();
}

void TDocViewer::SetDefFontName(const std::string& name) {
    // The comparison is against the name the root holds, which has already been through
    // CutFontName.
    if (SameIgnoringCase(name, root_.Defaults.DefaultFontName)) return;
    defFontName_ = name;
    root_.Defaults.DefaultFontName = htmldoc::CutFontName(name);
    ApplyDefaultsChange(true, true);
}

void TDocViewer::SetDefPreFontName(const std::string& name) {
    if (SameIgnoringCase(name, root_.Defaults.DefaultFixedFontName)) return;
    defPreFontName_ = name;
    root_.Defaults.DefaultFixedFontName = htmldoc::CutFontName(name);
    ApplyDefaultsChange(true, true);
}

void TDocViewer::SetDefFontSize(int size) {
    // Sizes below 6 are raised to 6; for example 4 becomes 6.
    root_.Defaults.BaseFontSize = std::max(6, size);
    ApplyDefaultsChange(true, true);
}

void TDocViewer::SetDefFontColor(htmldoc::Color color) {
    defFontColor_ = color;
    root_.Defaults.DefaultTextColor = color;
    ApplyDefaultsChange(false, false);
}

void TDocViewer::SetDefHotSpotColor(htmldoc::Color color) {
    defHotSpotColor_ = color;
    root_.Defaults.DefaultLinkColor = color;
    ApplyDefaultsChange(false, true);
}

void TDocViewer::SetImageCacheCount(int count) {
    // Counts are clamped to 0..20, so 50 stores 20.
    imageCacheCount_ = std::clamp(count, 0, 20);
    // One cache serves every viewer: the count given last holds.
    htmldoc::Images().BitmapList.ChangeCacheLimit(imageCacheCount_);
}

void TDocViewer::SetScrollBars(TScrollStyle style) {
    // The style is stored even while processing; it then takes effect at the next layout.
    scrollBars_ = style;
    if (processing_) return;
    {
        ProcessingScope scope([this](bool on) { SetProcessing(on); }, false);
        LayoutDocument();
        // Scrolling to the current position re-clamps it against the new document height.
        ScrollTo(VScrollPos());
    }
    panel_->update();
}

void TDocViewer::SetCharSet(int charset) {
    // The cast keeps only the low byte, so 256 becomes 0.
    root_.Defaults.DefaultCharset = static_cast<std::uint8_t>(charset);
    ApplyDefaultsChange(true, true);
}

void TDocViewer::SetMarginHeight(int margin) {
    // Margins outside 0..50 are ignored rather than clamped.
    if (margin == marginHeight_ || processing_ || margin < 0 || margin > 50) return;
    ChangeWithLayout([&] { marginHeight_ = margin; });
}

void TDocViewer::SetMarginWidth(int margin) {
    if (margin == marginWidth_ || processing_ || margin < 0 || margin > 50) return;
    ChangeWithLayout([&] { marginWidth_ = margin; });
}

void TDocViewer::SetServerRoot(const std::string& root) {
    std::string s = htmldoc::TrimBlanks(root);
    // Blanks are trimmed first, then one trailing separator is removed: "/srv//" becomes "/srv/".
    if (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    serverRoot_ = s;
}

// ---- loading

htmldoc::ParseHandlers TDocViewer::Handlers(bool withMeta) {
    htmldoc::ParseHandlers handlers;
    // Include handling reaches every parse; sound and meta handlers reach only pages read with
    // withMeta, so a picture page built by ImagePageSource gets neither.
    handlers.OnInclude = OnInclude;
    if (withMeta) {
        if (OnSoundRequest)
            handlers.OnSoundRequest = [this](const std::string& src, int loop, bool terminate) {
                OnSoundRequest(*this, src, loop, terminate);
            };
        handlers.OnMeta = [this](const std::string& httpEquiv, const std::string& name,
                                 const std::string& content) {
            MetaEvent(httpEquiv, name, content);
        };
    }
    return handlers;
}

void TDocViewer::StopSound() {
    // An empty source with terminate set asks the handler to stop whatever sound is playing.
    if (OnSoundRequest) OnSoundRequest(*this, "", 0, true);
}

void TDocViewer::SyncRootEvents() {
    // Each root event is cleared before it is wrapped again, so a viewer handler that was emptied
    // also empties the root's. This runs before every load, layout and draw, so handlers assigned
    // later still reach the document.
    htmldoc::ViewerEvents& e = root_.Events;
    e.OnBitmapRequest = nullptr;
    if (OnBitmapRequest)
        e.OnBitmapRequest = [this](const std::string& src) { return OnBitmapRequest(*this, src); };
    e.OnImageRequest = nullptr;
    if (OnImageRequest)
        e.OnImageRequest = [this](const std::string& src) { return OnImageRequest(*this, src); };
    e.OnScript = nullptr;
    if (OnScript)
        e.OnScript = [this](const std::string& language, std::string script) {
            OnScript(*this, language, std::move(script));
        };
    e.OnObjectClick = nullptr;
    if (OnObjectClick)
        e.OnObjectClick = [this](void* object, const std::string& onClick) {
            OnObjectClick(*this, object, onClick);
        };
    e.OnFormSubmit = nullptr;
    if (OnFormSubmit)
        e.OnFormSubmit = [this](const std::string& action, const std::string& target,
                                const std::string& encType, const std::string& method,
                                std::vector<std::string> results) {
            // Submissions go through FormSubmitRequest rather than straight to OnFormSubmit.
            FormSubmitRequest(action, target, encType, method, std::move(results));
        };
}

void TDocViewer::PrepareDocument() {
    // Events are synced before the document is cleared. The defaults are then reapplied with the
    // current base font size, and the caret, selection and the per-load message list start fresh.
    SyncRootEvents();
    root_.ClearDocument();
    // Pictures the cleared document used age; those unused for too many documents go.
    htmldoc::Images().BitmapList.AgeAndPurge();
    root_.ApplyViewerDefaults(defFontName_, defPreFontName_, root_.Defaults.BaseFontSize,
                              defFontColor_, defHotSpotColor_, defBackground_);
    caret_ = 0;
    selectionAnchor_ = -1;
    messagesThisLoad_.clear();
}

void TDocViewer::FinishLoad(const htmldoc::DocumentInfo& info) {
    title_ = info.Title;
    // A document without a base falls back to the one set by SetBase.
    base_ = info.Base.empty() ? explicitBase_ : info.Base;
    baseTarget_ = info.BaseTarget;
    // The title is kept twice (here and by the frameset or history entry that shows the page),
    // a refresh's address three times (here, and the frame's address and file name of it).
    root_.KeepOutside(2 * htmldoc::HeldStringBytes(title_) + htmldoc::HeldStringBytes(base_) +
                      htmldoc::HeldStringBytes(baseTarget_) +
                      (refreshDelay_ > 0 ? 3 * htmldoc::HeldStringBytes(refreshUrl_) : 0));
    // LayoutDocument sets and clears layingOut_ itself.
    layingOut_ = false;
    root_.FetchBackgroundImage();
    LayoutDocument();
}

namespace {

// The bytes of a regular file, 0 for anything else (which the reader refuses on its own).
std::size_t SourceSizeOf(const std::string& name) {
    std::error_code error;
    // The error_code overloads turn a missing or unreadable file into 0 instead of throwing.
    if (!std::filesystem::is_regular_file(name, error)) return 0;
    const auto size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

}  // namespace

void TDocViewer::RaiseMetaRefresh() {
    // Only a positive delay raises the event; each load resets the delay to 0 before it parses.
    if (refreshDelay_ > 0 && OnMetaRefresh) OnMetaRefresh(*this, refreshDelay_, refreshUrl_);
}

namespace {

// The one-picture page of an image file. Quotes and ampersands of the name are written as
// character references, so every file name reaches the picture as it is.
std::string ImagePageSource(const std::string& name) {
    // Example: the name a"b&c.png becomes <IMG SRC="a&#34;b&#38;c.png">.
    std::string source = "<IMG SRC=\"";
    for (char c : name) {
        if (c == '"')
            source += "&#34;";
        else if (c == '&')
            source += "&#38;";
        else
            source += c;
    }
    return source + "\">";
}

}  // namespace

void TDocViewer::LoadFile(const std::string& fileName, int kind) {
    std::string name = fileName;
    std::string destination;
    // Everything after the first '#' is the anchor, cut to 255 characters: "page.htm#top" loads
    // page.htm and then looks for top.
    if (const auto hash = name.find('#'); hash != std::string::npos) {
        destination = name.substr(hash + 1, 255);
        name.erase(hash);
    }
    // Cleared before the parse, so the previous document's refresh is never raised for this one.
    refreshDelay_ = 0;
    std::exception_ptr failure;
    {
        ProcessingScope scope([this](bool on) { SetProcessing(on); }, true);
        // The missing-file check runs before PrepareDocument, so a name that cannot be located
        // throws while the old document is still intact.
        RequireExistingFile(name);
        PrepareDocument();
        errorPage_ = FullPathOf(name);
        shownErrors_->ReaderLoads(errorPage_);
        htmldoc::DocumentInfo info;
        // A parse failure is captured rather than propagated, so FinishLoad, the scroll reset and
        // the repaint still run on whatever was read, and the processing scope closes before the
        // rethrow.
        try {
            // A picture page skips the budget check because its source is only the generated tag.
            if (kind != ldImage) RequireBudgetFor(SourceSizeOf(name), "Can't open file: " + name);
            if (kind == ldHtml) {
                StopSound();
                htmldoc::ReadDocumentFile(root_, name, Handlers(true), info);
            } else if (kind == ldText) {
                htmldoc::ReadPlainTextFile(root_, name);
            } else {
                htmldoc::ReadDocumentBuffer(root_, ImagePageSource(name), Handlers(false), info);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const std::string previous = currentFile_;
        currentFile_ = FullPathOf(name);
        currentKind_ = kind;
        FinishLoad(info);
        // A found anchor has already placed the view; only when there is none does the file
        // comparison decide whether to go to the top.
        if (destination.empty() || !ShowAnchor(destination)) {
            // The same file again keeps its place; another one starts at the top.
            if (currentFile_ != previous) {
                ScrollTo(0);
                SetHScrollPos(0);
            }
        }
        panel_->update();
    }
    // After a failure the refresh event is not raised.
    if (failure) std::rethrow_exception(failure);
    RaiseMetaRefresh();
}

void TDocViewer::LoadWithHistory(const std::string& fileName, int kind) {
    // Empty names, and requests made while processing, are ignored.
    if (fileName.empty() || processing_) return;
    // The old name, title, kind and position are captured before LoadFile overwrites them.
    const std::string previousName = currentFile_;
    const std::string previousTitle = title_;
    const int previousKind = currentKind_;
    const PositionMemo memo = Position();
    LoadFile(fileName, kind);
    // A history entry is added only when the file or the kind changed; reloading the same file
    // adds none, and a load that throws adds none because the exception leaves before this line.
    if (currentFile_ != previousName || currentKind_ != previousKind)
        AddHistory(previousName, previousTitle, previousKind, memo);
}

void TDocViewer::LoadDocument(const std::string& fileName) {
    LoadWithHistory(fileName, ldHtml);
}

void TDocViewer::LoadTextDocument(const std::string& fileName) {
    LoadWithHistory(fileName, ldText);
}

void TDocViewer::LoadImageDocument(const std::string& fileName) {
    LoadWithHistory(fileName, ldImage);
}

void TDocViewer::LoadFromSource(
    std::size_t sourceBytes,
    const std::function<void(const htmldoc::ParseHandlers&, htmldoc::DocumentInfo&)>& parse) {
    // A load requested while processing is silently dropped.
    if (processing_) return;
    std::exception_ptr failure;
    {
        ProcessingScope scope([this](bool on) { SetProcessing(on); }, false);
        refreshDelay_ = 0;
        PrepareDocument();
        errorPage_.clear();
        shownErrors_->ReaderLoads(errorPage_);
        StopSound();
        htmldoc::DocumentInfo info;
        try {
            RequireBudgetFor(sourceBytes, "Can't load the document");
            parse(Handlers(true), info);
        } catch (...) {
            failure = std::current_exception();
        }
        // Unlike a file load, a source load always starts at the top, and currentFile_ is cleared
        // last, after FinishLoad and the repaint.
        FinishLoad(info);
        ScrollTo(0);
        SetHScrollPos(0);
        panel_->update();
        currentFile_.clear();
    }
    if (failure) std::rethrow_exception(failure);
    RaiseMetaRefresh();
}

void TDocViewer::RequireBudgetFor(std::size_t sourceBytes, const std::string& refusal) const {
    // The budget is shared by every viewer of the window, so a source may be refused here because
    // of pages held elsewhere.
    if (!root_.Budget().MayRead(sourceBytes))
        throw std::runtime_error(refusal +
                                 " (the pages of this window hold all the memory they may)");
}

void TDocViewer::SetBudget(std::shared_ptr<htmldoc::MemoryBudget> budget) {
    root_.SetBudget(std::move(budget));
}

void TDocViewer::LoadFromBuffer(std::string_view buffer) {
    LoadFromSource(buffer.size(),
                   [&](const htmldoc::ParseHandlers& handlers, htmldoc::DocumentInfo& info) {
                       htmldoc::ReadDocumentBuffer(root_, buffer, handlers, info);
                   });
}

void TDocViewer::LoadFromStrings(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    // Each line counts two extra bytes, so the lines "ab" and "c" are checked as 4 + 3 = 7 bytes.
    for (const std::string& line : lines)
        bytes += line.size() + 2;
    LoadFromSource(bytes, [&](const htmldoc::ParseHandlers& handlers, htmldoc::DocumentInfo& info) {
        htmldoc::ReadDocumentStrings(root_, lines, handlers, info);
    });
}

void TDocViewer::LoadFromStream(std::istream& stream) {
    // Of a size not known: read only while the budget has more room than a small page needs.
    LoadFromSource(htmldoc::kSmallSource + 1,
                   [&](const htmldoc::ParseHandlers& handlers, htmldoc::DocumentInfo& info) {
                       htmldoc::ReadDocumentStream(root_, stream, handlers, info);
                   });
}

void TDocViewer::ClearDocument() {
    if (processing_) return;
    // Unlike a load, clearing also drops the base, target and title, zeroes the document height
    // and hides both bars; the history is left alone.
    root_.ClearDocument();
    root_.ApplyViewerDefaults(defFontName_, defPreFontName_, root_.Defaults.BaseFontSize,
                              defFontColor_, defHotSpotColor_, defBackground_);
    base_.clear();
    explicitBase_.clear();
    baseTarget_.clear();
    title_.clear();
    documentHeight_ = 0;
    // Vertical position, minimum and maximum all go to 0, while the page size is kept.
    vBar_->SetParams(0, vBar_->Page(), 0, 0);
    root_.SetViewTop(0);
    vBar_->hide();
    vBar_->resize(vBar_->width(), SurfaceHeight());
    hBar_->hide();
    caret_ = 0;
    selectionAnchor_ = -1;
    StopSound();
    update();
    panel_->update();
}

// ---- layout and scroll bars

void TDocViewer::LayoutDocument() {
    widestLine_ = 0;
    // The Reset guard clears layingOut_ on every exit, including an exception from the root's
    // layout, so DrawDocument does not stay blocked.
    layingOut_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{layingOut_};
    SyncRootEvents();
    const int border = borderStyle_ == htNone ? 1 : 3;
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    // Example: a 600-wide viewer with a 3-pixel border, a 17-pixel vertical bar and margins of 10
    // lays out at 600 - 17 - 3 - 20 = 560; max(1, …) keeps a tiny window from passing 0 or a
    // negative width.
    const int width = this->width() - (vertical ? scrollBarWidth_ : 0) - border - 2 * marginWidth_;
    const int height =
        root_.LayoutDocument(screenCanvas_, marginHeight_, std::max(1, width), widestLine_);
    // The height margin is added twice when vertical bars are allowed and once otherwise: content
    // 1000 high with a margin of 5 gives 1010 or 1005.
    documentHeight_ = height + (vertical ? 2 : 1) * marginHeight_;
    laidOutWidth_ = this->width();
    PlaceScrollBars();
}

void TDocViewer::PlaceScrollBars() {
    // Wide content is reached as far as the engine lays it out, as tall content is.
    widestLine_ = std::clamp(widestLine_, 0, htmldoc::kMaxExtent);
    ScrollBarInput in;
    in.width = width();
    in.height = height();
    in.barWidth = scrollBarWidth_;
    in.style = scrollBars_;
    in.noBorder = borderStyle_ == htNone;
    in.documentHeight = documentHeight_;
    in.widestLine = widestLine_;
    in.marginWidth = marginWidth_;
    in.verticalSmallChange = vBar_->SmallChange;
    // PlanScrollBars only computes; the geometry of the panel and both bars is applied from its
    // plan below.
    const ScrollBarPlan plan = PlanScrollBars(in);
    auto toQRect = [](const htmldoc::Rect& r) {
        return QRect(r.left, r.top, std::max(0, r.width()), std::max(0, r.height()));
    };
    panel_->setGeometry(toQRect(plan.surface));

    const int surfaceWidth = std::max(0, plan.surface.width());
    hBar_->setGeometry(toQRect(plan.horizontalBar));
    hBar_->setPageStep(std::max(1, surfaceWidth));
    // Example: a maximum of 900 with a 560-wide surface gives a range of 0..340 and a page step of
    // 560.
    hBar_->setRange(0, std::max(0, plan.horizontalMaximum - surfaceWidth));
    hBar_->setVisible(plan.horizontal);

    vBar_->setGeometry(toQRect(plan.verticalBar));
    vBar_->LargeChange = plan.verticalLargeChange;
    vBar_->setVisible(plan.vertical);
    // The bar keeps its current position; only the page size and range change.
    vBar_->SetParams(vBar_->Position(), plan.verticalPage, 0, plan.verticalMaximum);
}

void TDocViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Guarded([&] {
        // A change of height alone, or a resize during processing, only re-places the bars; a new
        // width lays the document out again at its old place.
        if (width() == laidOutWidth_ || processing_) {
            PlaceScrollBars();
        } else {
            RelayoutKeepingPlace();
            laidOutWidth_ = width();
        }
        // A document shorter than the surface goes to the top; otherwise the current top is
        // re-clamped, and the horizontal offset is then re-clamped against the bar's new range.
        if (documentHeight_ < SurfaceHeight())
            ScrollTo(0);
        else
            ScrollTo(VScrollPos());
        SetHScrollPos(hScroll_);
    });
}

void TDocViewer::RelayoutKeepingPlace() {
    if (processing_) return;
    ProcessingScope scope([this](bool on) { SetProcessing(on); }, false);
    const PositionMemo memo = Position();
    LayoutDocument();
    SetPosition(memo);
}

void TDocViewer::ScrollTo(int y) {
    // The whole panel is repainted even when y is unchanged.
    y = ClampViewTop(y, documentHeight_, SurfaceHeight());
    vBar_->SetPosition(y);
    root_.SetViewTop(y);
    panel_->update();
}

void TDocViewer::MoveViewTop(int y, bool scrollContents) {
    const int old = VScrollPos();
    vBar_->SetPosition(y);
    root_.SetViewTop(y);
    // Moving the window contents moves the form controls too, which the next paint would take
    // for undrawn ones; a document with controls is repainted whole.
    const bool hasControls = root_.AllControls && !root_.AllControls->empty();
    // Example: moving from 0 to 100 on a 400-high surface scrolls the pixels up by 100; a jump of
    // a full surface height or more repaints everything.
    if (scrollContents && !hasControls && std::abs(old - y) < SurfaceHeight())
        panel_->scroll(0, old - y);
    else
        panel_->update();
}

void TDocViewer::VerticalScroll(ScrollRequest request, int trackPosition) {
    setFocus();
    // ScrollRequestPosition gives the raw target for the request; clamping it afterwards keeps
    // line and page steps inside the document.
    const int position =
        ScrollRequestPosition(request, VScrollPos(), trackPosition, vBar_->SmallChange,
                              vBar_->LargeChange, documentHeight_, SurfaceHeight());
    const int y = ClampViewTop(position, documentHeight_, SurfaceHeight());
    if (y != VScrollPos()) MoveViewTop(y, true);
}

void TDocViewer::SetHScrollPos(int x) {
    // The value is limited to 0..maximum and stored in hScroll_ before setValue, so the
    // valueChanged handler sees no change.
    const int limit = std::max(0, hBar_->maximum());
    x = std::max(0, std::min(x, limit));
    hScroll_ = x;
    if (hBar_->value() != x) hBar_->setValue(x);
}

void TDocViewer::HScrollEvent(int& position) {
    // The clamped value is written back through the reference for the caller.
    position = std::max(0, std::min(position, hBar_->maximum()));
    hScroll_ = position;
    panel_->update();
}

// ---- drawing

void TDocViewer::DrawDocument(htmldoc::Canvas& canvas, const htmldoc::Rect& area) {
    // Painting is skipped while a layout is running, since the document is then only half laid
    // out.
    if (layingOut_) return;
    SyncRootEvents();
    // Only the vertical extent is clipped to the painted area; horizontally the clip is the
    // surface.
    const htmldoc::Rect surface{marginWidth_, 0, SurfaceWidth(), SurfaceHeight()};
    htmldoc::Rect clip = surface;
    clip.top = std::max(surface.top, area.top);
    clip.bottom = std::min(surface.bottom, area.bottom);
    if (clip.bottom <= clip.top) return;
    // Preformatted text is clipped at the document's width, never inside the window.
    const int clipWidth = std::max(widestLine_, htmldoc::ExtentSum(hScroll_, SurfaceWidth()));
    // The x offset marginWidth_ - hScroll_ shifts the contents left as the page scrolls: a margin
    // of 10 scrolled by 50 draws from x = -40.
    root_.DrawContents(canvas, clip, clipWidth, marginWidth_ - hScroll_, marginHeight_);
}

void TDocViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the viewer's frame is painted here; the document itself is drawn on the panel.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // A border line shows with htSingle, or with htFocused while the viewer has focus; otherwise
    // the frame is drawn in the surface colour.
    const bool lineShown = (hasFocus() && borderStyle_ == htFocused) || borderStyle_ == htSingle;
    const QColor line = lineShown ? palette().color(QPalette::ButtonText) : [this] {
        const htmldoc::Color c = screenCanvas_.resolveColor(surfaceColor_);
        return QColor(htmldoc::RedOf(c), htmldoc::GreenOf(c), htmldoc::BlueOf(c));
    }();
    painter.setPen(line);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TDocViewer::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The frame is repainted because its line depends on focus.
    update();
    if (OnEnter) Guarded([&] { OnEnter(*this); });
}

void TDocViewer::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TDocViewer::BackgroundChanged() {
    // The flag marks the colour for resolveColor, which paintEvent uses when it draws the frame.
    surfaceColor_ = root_.BackgroundColor | htmldoc::kPaletteRelativeFlag;
    panel_->update();
}

// ---- the document's host

void TDocViewer::SetAnimationTimer(bool enabled, int intervalMs) {
    // The interval is set before start, so a restarted timer uses the new value.
    animationTimer_.setInterval(intervalMs);
    if (enabled)
        animationTimer_.start();
    else
        animationTimer_.stop();
}

void TDocViewer::InvalidatePanel(const htmldoc::Rect& area) {
    // The area is in panel coordinates.
    panel_->update(QRect(area.left, area.top, area.width(), area.height()));
}

void TDocViewer::ShowErrorMessage(const std::string& message) {
    // A few different ones at most, so that a page cannot open box after box either way.
    constexpr std::size_t kMaxMessagesPerLoad = 4;
    // Duplicates are refused before they take a slot, so a message repeated a thousand times uses
    // one of the four slots for the load.
    if (messagesThisLoad_.size() >= kMaxMessagesPerLoad ||
        std::find(messagesThisLoad_.begin(), messagesThisLoad_.end(), message) !=
            messagesThisLoad_.end())
        return;
    messagesThisLoad_.push_back(message);
    // A page that comes again by a refresh says each error once.
    if (!shownErrors_->FirstTime(errorPage_, message)) return;
    // Shown once the layout that dropped the section has finished: a message box in the middle
    // of a layout would run events against a half-laid-out document.
    QMetaObject::invokeMethod(
        this, [this, message] { ReportError(message); }, Qt::QueuedConnection);
}

std::unique_ptr<htmldoc::ControlWidget> TDocViewer::CreateWidget(htmldoc::ControlWidgetKind kind) {
    // Control widgets are children of the panel and share the viewer's event holds.
    return MakeControlWidget(kind, panel_, holds_);
}

htmldoc::WidgetSize TDocViewer::SizeWidget(const htmldoc::WidgetSizeRequest& request) {
    return widgetSizer_->SizeFor(request);
}

htmldoc::Rect TDocViewer::WidgetArea() {
    // The area starts at the panel's own origin, matching the coordinates of InvalidatePanel.
    return {0, 0, panel_->width(), panel_->height()};
}

bool TDocViewer::FocusInDocumentControl() {
    QWidget* focused = QApplication::focusWidget();
    // A focused widget inside the panel can only be one of the document's control widgets, which
    // CreateWidget places there.
    return focused && panel_->isAncestorOf(focused);
}

}  // namespace viewer
