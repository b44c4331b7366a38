/*
 * A widget that shows one TFrameSet at a time over its whole area and forwards its settings and
 * host callbacks to the current frameset's TDocViewer objects. It keeps a window history of file,
 * frameset, title and position entries beside each frame's own local history. OpenFrameset builds
 * the new frameset beneath the old one and swaps it in only after its file has loaded; a replaced
 * frameset lives on while current_ or a history entry names it. Link clicks resolve their target
 * to a frame, the whole frameset or the host. Error boxes run under the shared EventHolds, so
 * loads that fall due meanwhile wait.
 */
#include "viewer/frame_viewer.h"

#include <QApplication>
#include <QResizeEvent>
#include <algorithm>
#include <filesystem>

#include "htmldoc/qt_canvas.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"
#include "platform/file_system.h"
#include "viewer/error_report.h"
#include "viewer/file_names.h"
#include "viewer/processing_scope.h"

namespace viewer {

namespace {

std::string Upper(std::string_view text) {
    return htmldoc::UpperCase1252(text);
}

}  // namespace

TFrameViewer::TFrameViewer(QWidget* parent) : QWidget(parent) {
    resize(150, 150);
    setFocusPolicy(Qt::NoFocus);
    ApplyOwnColor();
    // Most methods dereference current_ without a check, so it must point at a frameset from here
    // on.
    current_ = NewFrameSet();
    current_->OuterBorder = 2;
    current_->SetBevel(2);
    current_->show();
}

TFrameViewer::~TFrameViewer() {
    // Framesets kept by the history are children too; they go with the control.
    history_.clear();
    current_ = nullptr;
    for (QObject* child : children())
        if (auto* set = dynamic_cast<TFrameSet*>(child)) delete set;
}

// The control and its framesets show the default background where no page covers them.
void TFrameViewer::ApplyOwnColor() {
    // defBackground_ may name a system colour; the canvas resolves it against this palette before
    // it becomes the Window colour.
    const htmldoc::QtCanvas canvas(htmldoc::DeviceInfo{}, nullptr,
                                   htmldoc::SystemColorsFromPalette(palette()));
    const htmldoc::Color c = canvas.resolveColor(defBackground_);
    QPalette p = palette();
    p.setColor(QPalette::Window,
               QColor(htmldoc::RedOf(c), htmldoc::GreenOf(c), htmldoc::BlueOf(c)));
    setPalette(p);
    setAutoFillBackground(true);
}

TFrameSet* TFrameViewer::NewFrameSet() {
    auto* set = new TFrameSet(*this);
    // A new frameset covers the whole control; resizeEvent keeps only the current one in step, and
    // ShowFrameSet sizes any other one when it is shown.
    set->setGeometry(rect());
    return set;
}

void TFrameViewer::resizeEvent(QResizeEvent*) {
    if (current_) current_->SetBounds(rect());
}

void TFrameViewer::ReportError(const std::string& message) {
    // Under the hold, a load that falls due while the box is open waits until the box has closed.
    const EventHolds::Hold hold = holds_->Take();  // the box may run a while
    ReportViewerError(ShowMessage, this, message);
}

void TFrameViewer::Guarded(const std::function<void()>& work) {
    RunReportingErrors(work, [this](const std::string& message) { ReportError(message); });
}

std::unique_ptr<RefreshTimer> TFrameViewer::NewRefreshTimer() {
    return MakeRefreshTimer ? MakeRefreshTimer() : MakeQtRefreshTimer();
}

void TFrameViewer::SoundOff(QWidget& sender) {
    if (OnSoundRequest) OnSoundRequest(sender, "", 0, true);
}

// ---- viewers

template <typename Change>
void TFrameViewer::ForEachViewer(Change&& change) {
    // Only the current frameset's viewers are touched here; framesets kept by the history keep the
    // values they had.
    for (TDocViewer* v : current_->Viewers)
        change(*v);
}

void TFrameViewer::LimitBudgetForTests(std::size_t bytes) {
    // A fresh budget replaces the shared one for every current viewer; viewers configured later
    // take it through ConfigureViewer.
    budget_ = std::make_shared<htmldoc::MemoryBudget>(bytes);
    ForEachViewer([&](TDocViewer& v) { v.SetBudget(budget_); });
}

void TFrameViewer::ConfigureViewer(TDocViewer& v) {
    // The hold counter and the shown-error list are shared objects, so every viewer of the window
    // uses the same ones.
    v.SetEventHolds(holds_);
    v.SetShownErrors(shownErrors_);
    v.OnHotSpotClick = [this](TDocViewer& sender, const std::string& url, bool& handled) {
        HotSpotClick(sender, url, handled);
    };
    v.OnHotSpotCovered = [this](TDocViewer& sender, const std::string& url) {
        HotSpotCovered(sender, url);
    };
    v.OnProcessing = [this](TDocViewer& sender, bool on) { ViewerProcessing(sender, on); };
    v.SetBudget(budget_);
    v.SetDefBackground(defBackground_);
    v.SetViewImages(viewImages_);
    v.SetImageCacheCount(imageCacheCount_);
    v.SetNoSelect(noSelect_);
    v.SetDefFontColor(defFontColor_);
    v.SetDefHotSpotColor(defHotSpotColor_);
    v.SetDefFontSize(defFontSize_);
    v.SetDefFontName(defFontName_);
    v.SetDefPreFontName(defPreFontName_);
    v.SetCursor(cursor_);
    v.SetHistoryMaxCount(historyMaxCount_);
    v.PrintMarginLeft = printMargins_[0];
    v.PrintMarginRight = printMargins_[1];
    v.PrintMarginTop = printMargins_[2];
    v.PrintMarginBottom = printMargins_[3];
    v.SetCharSet(charSet_);
    v.SetServerRoot(serverRoot_);
    // These handlers are copied as they stand, so a later change on this control reaches the
    // viewers only when ConfigureViewer runs again.
    v.ShowMessage = ShowMessage;
    v.OnFormSubmit = OnFormSubmit;
    v.OnBitmapRequest = OnBitmapRequest;
    v.OnImageRequest = OnImageRequest;
    v.OnScript = OnScript;
    v.OnPrintHeader = OnPrintHeader;
    v.OnPrintFooter = OnPrintFooter;
    // IncludeHandler gives an empty function when OnInclude is unset, so setting OnInclude
    // afterwards needs another configuration.
    v.OnInclude = IncludeHandler();
    v.OnImageClick = OnImageClick;
    v.OnImageOver = OnImageOver;
    v.OnObjectClick = OnObjectClick;
    v.OnRightClick = OnRightClick;
    v.OnMeta = nullptr;
    // The remaining host callbacks are wrapped so each call checks the control's handler again.
    // When none is set at configuration, the viewer's slot stays empty.
    if (OnMeta)
        v.OnMeta = [this](TDocViewer& sender, const std::string& httpEquiv, const std::string& name,
                          const std::string& content) {
            if (OnMeta) OnMeta(sender, httpEquiv, name, content);
        };
    v.OnSoundRequest = nullptr;
    if (OnSoundRequest)
        v.OnSoundRequest = [this](TDocViewer& sender, const std::string& src, int loop,
                                  bool terminate) {
            if (OnSoundRequest) OnSoundRequest(sender, src, loop, terminate);
        };
    v.OnMouseDown = nullptr;
    if (OnMouseDown)
        v.OnMouseDown = [this](TDocViewer& sender, Qt::MouseButton b, Qt::KeyboardModifiers m,
                               int x, int y) {
            if (OnMouseDown) OnMouseDown(sender, b, m, x, y);
        };
    v.OnMouseMove = nullptr;
    if (OnMouseMove)
        v.OnMouseMove = [this](TDocViewer& sender, Qt::KeyboardModifiers m, int x, int y) {
            if (OnMouseMove) OnMouseMove(sender, m, x, y);
        };
    v.OnMouseUp = nullptr;
    if (OnMouseUp)
        v.OnMouseUp = [this](TDocViewer& sender, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                             int y) {
            if (OnMouseUp) OnMouseUp(sender, b, m, x, y);
        };
    v.OnKeyDown = nullptr;
    if (OnKeyDown)
        v.OnKeyDown = [this](TDocViewer& sender, int& key, Qt::KeyboardModifiers m) {
            if (OnKeyDown) OnKeyDown(sender, key, m);
        };
    v.OnKeyUp = nullptr;
    if (OnKeyUp)
        v.OnKeyUp = [this](TDocViewer& sender, int& key, Qt::KeyboardModifiers m) {
            if (OnKeyUp) OnKeyUp(sender, key, m);
        };
    v.OnKeyPress = nullptr;
    if (OnKeyPress)
        v.OnKeyPress = [this](TDocViewer& sender, char& key) {
            if (OnKeyPress) OnKeyPress(sender, key);
        };
}

void TFrameViewer::EndLoadReads() {
    // loadReads_ counts nested reads, and the cache of include answers lives until the outermost
    // one ends. Resetting to 0 keeps an unmatched call from leaving the count negative.
    if (--loadReads_ > 0) return;
    loadReads_ = 0;
    includeAnswers_.clear();
    includeAnswerBytes_ = 0;
}

htmldoc::TIncludeType TFrameViewer::IncludeHandler() {
    if (!OnInclude) return nullptr;
    return [this](const std::string& command, std::vector<std::string> params) {
        if (!OnInclude) return std::string();
        // Outside a load every include goes to the host; during one, an equal request from the
        // same document gets the kept answer.
        if (loadReads_ == 0) return OnInclude(command, std::move(params));
        // The key joins document, command and parameters with NUL separators, so parameters ("a",
        // "bc") and ("ab", "c") give different keys.
        std::string key = readingDocument_;
        key += '\0';
        key += command;
        for (const std::string& param : params) {
            key += '\0';
            key += param;
        }
        if (const auto kept = includeAnswers_.find(key); kept != includeAnswers_.end())
            return kept->second;
        // An answer is kept only while the kept bytes stay within one document's size. One that
        // would pass it is returned but not kept, and later smaller ones may still be kept.
        std::string text = OnInclude(command, std::move(params));
        // What a load keeps is held to the size of one document; past it answers are asked
        // for again.
        if (includeAnswerBytes_ + text.size() <= platform::kMaxDocumentBytes) {
            includeAnswerBytes_ += text.size();
            includeAnswers_.emplace(std::move(key), text);
        }
        return text;
    };
}

void TFrameViewer::ForwardEvents() {
    // Reapplies every setting and callback, so the current viewers pick up handlers the host
    // changed.
    ForEachViewer([&](TDocViewer& v) { ConfigureViewer(v); });
}

// ---- properties

void TFrameViewer::SetViewImages(bool on) {
    // Refused while IsBusy() is true; the stored value then stays as it was.
    if (on == viewImages_ || IsBusy()) return;
    viewImages_ = on;
    ForEachViewer([&](TDocViewer& v) { v.SetViewImages(on); });
}

void TFrameViewer::SetImageCacheCount(int count) {
    if (count == imageCacheCount_ || IsBusy()) return;
    imageCacheCount_ = count;
    ForEachViewer([&](TDocViewer& v) { v.SetImageCacheCount(count); });
}

void TFrameViewer::SetNoSelect(bool on) {
    if (on == noSelect_) return;
    noSelect_ = on;
    ForEachViewer([&](TDocViewer& v) { v.SetNoSelect(on); });
}

void TFrameViewer::SetHistoryMaxCount(int count) {
    // A negative count is ignored. Changing the maximum drops the window history and each current
    // viewer's own history first.
    if (count == historyMaxCount_ || count < 0) return;
    ClearHistory();
    ForEachViewer([&](TDocViewer& v) {
        v.ClearHistory();
        v.SetHistoryMaxCount(count);
    });
    historyMaxCount_ = count;
}

void TFrameViewer::SetDefBackground(htmldoc::Color color) {
    if (color == defBackground_) return;
    defBackground_ = color;
    ApplyOwnColor();
    ForEachViewer([&](TDocViewer& v) { v.SetDefBackground(color); });
}

void TFrameViewer::SetDefFontName(const std::string& name) {
    // Names compare through the Windows-1252 upper case, so "arial" after "Arial" changes nothing.
    if (Upper(name) == Upper(defFontName_)) return;
    defFontName_ = name;
    ForEachViewer([&](TDocViewer& v) { v.SetDefFontName(name); });
}

void TFrameViewer::SetDefPreFontName(const std::string& name) {
    if (Upper(name) == Upper(defPreFontName_)) return;
    defPreFontName_ = name;
    ForEachViewer([&](TDocViewer& v) { v.SetDefPreFontName(name); });
}

void TFrameViewer::SetDefFontSize(int size) {
    if (size == defFontSize_) return;
    defFontSize_ = size;
    ForEachViewer([&](TDocViewer& v) { v.SetDefFontSize(size); });
}

void TFrameViewer::SetDefFontColor(htmldoc::Color color) {
    if (color == defFontColor_) return;
    defFontColor_ = color;
    ForEachViewer([&](TDocViewer& v) { v.SetDefFontColor(color); });
}

void TFrameViewer::SetDefHotSpotColor(htmldoc::Color color) {
    if (color == defHotSpotColor_) return;
    defHotSpotColor_ = color;
    ForEachViewer([&](TDocViewer& v) { v.SetDefHotSpotColor(color); });
}

void TFrameViewer::SetCharSet(int charset) {
    if (charset == charSet_) return;
    charSet_ = charset;
    ForEachViewer([&](TDocViewer& v) { v.SetCharSet(charset); });
}

void TFrameViewer::SetCursor(Qt::CursorShape shape) {
    if (shape == cursor_) return;
    cursor_ = shape;
    ForEachViewer([&](TDocViewer& v) { v.SetCursor(shape); });
}

void TFrameViewer::SetPrintMargin(int which, double cm) {
    // which indexes printMargins_ as left, right, top, bottom, the order in which every viewer
    // receives them.
    if (printMargins_[which] == cm) return;
    printMargins_[which] = cm;
    ForEachViewer([&](TDocViewer& v) {
        v.PrintMarginLeft = printMargins_[0];
        v.PrintMarginRight = printMargins_[1];
        v.PrintMarginTop = printMargins_[2];
        v.PrintMarginBottom = printMargins_[3];
    });
}

void TFrameViewer::SetServerRoot(const std::string& root) {
    std::string r = htmldoc::TrimBlanks(root);
    // One trailing separator is removed, so "/srv/site/" is kept as "/srv/site". The root reaches
    // viewers only through ConfigureViewer.
    if (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
    serverRoot_ = r;
}

int TFrameViewer::SelLength() const {
    TDocViewer* v = CurrentViewer();
    return v ? v->SelLength() : 0;
}

void TFrameViewer::SetSelLength(int length) {
    if (TDocViewer* v = CurrentViewer()) v->SetSelLength(length);
}

// ---- what is shown

const std::string& TFrameViewer::LoadedFileName() const {
    return current_->CurrentFile;
}

TDocViewer* TFrameViewer::CurrentViewer() const {
    return current_->CurrentViewer();
}

bool TFrameViewer::SearchText(const std::string& text, bool matchCase) {
    TDocViewer* v = CurrentViewer();
    return v && v->SearchText(text, matchCase);
}

void TFrameViewer::PrintPages(int fromPage, int toPage) {
    if (TDocViewer* v = CurrentViewer()) v->PrintPages(fromPage, toPage);
}

void TFrameViewer::Repaint() {
    current_->RepaintFrames();
    update();
}

void TFrameViewer::SetFocus() {
    TDocViewer* v = CurrentViewer();
    if (v && v->isVisible() && v->isEnabled()) {
        v->setFocus();
        return;
    }
    setFocus();
}

std::string TFrameViewer::ExpandName(const std::string& name) {
    std::string r = htmldoc::ExpandServerRootPath(htmldoc::TrimBlanks(name), serverRoot_);
    // Names with a drive letter, a leading "\\" or a leading "/" are returned as expanded, without
    // a base.
    if ((r.size() > 1 && r[1] == ':') || r.rfind("\\\\", 0) == 0 || (!r.empty() && r[0] == '/'))
        return r;
    const std::string base = GetActiveBase();
    // A base of "DOSPATH", in any case, leaves the name as given.
    if (Upper(base) == "DOSPATH") return r;
    // The name is resolved against the active base first, then against the current viewer, then
    // against the folder of the frameset's file.
    if (!base.empty()) return htmldoc::UrlToFilePath(base) + r;
    if (TDocViewer* v = CurrentViewer()) return v->ExpandName(r);
    return FolderOf(current_->CurrentFile) + r;
}

std::string TFrameViewer::GetActiveTarget() const {
    TDocViewer* v = CurrentViewer();
    if (!v) return {};
    if (!v->HotSpotTarget().empty()) return v->HotSpotTarget();
    if (!v->BaseTarget().empty()) return v->BaseTarget();
    TFrame* frame = current_->FrameOf(v);
    return frame && frame->OwnerSet ? frame->OwnerSet->BaseTarget : std::string();
}

std::string TFrameViewer::GetActiveBase() const {
    TDocViewer* v = CurrentViewer();
    if (!v) return {};
    if (!v->Base().empty()) return v->Base();
    TFrame* frame = current_->FrameOf(v);
    return frame && frame->OwnerSet ? frame->OwnerSet->Base : std::string();
}

// ---- busy state

void TFrameViewer::SetProcessing(bool own, bool viewers) {
    // OnProcessing fires only when the combined state flips, not for every change of either half.
    const bool before = ownBusy_ || viewersBusy_;
    ownBusy_ = own;
    viewersBusy_ = viewers;
    if ((own || viewers) != before && OnProcessing) OnProcessing(*this, own || viewers);
}

void TFrameViewer::ViewerProcessing(TDocViewer& viewer, bool on) {
    // Each viewer appears at most once, and the viewers' half of the busy state is on while any is
    // listed.
    const auto it = std::find(processingViewers_.begin(), processingViewers_.end(), &viewer);
    if (on && it == processingViewers_.end()) processingViewers_.push_back(&viewer);
    if (!on && it != processingViewers_.end()) processingViewers_.erase(it);
    SetProcessing(ownBusy_, !processingViewers_.empty());
}

// ---- loading

void TFrameViewer::LoadDocument(const std::string& name) {
    if (IsBusy()) return;
    // The name may carry a destination after the file; only the file part must exist.
    RequireExistingFile(SplitDestination(name).first);
    OpenFrameset(name);
}

void TFrameViewer::ShowFrameSet(TFrameSet& set) {
    // Bounds are set before show, so the frameset lays out at the control's current size.
    set.SetBounds(rect());
    set.show();
    // raise puts the set above the framesets kept hidden or being replaced.
    set.raise();
    current_ = &set;
    update();
}

void TFrameViewer::OpenFrameset(const std::string& name) {
    // The callback changes only the control's own half of the busy state and passes viewersBusy_
    // on as it then stands.
    ProcessingScope busy([this](bool on) { SetProcessing(on, viewersBusy_); }, false);
    const auto [n, d] = SplitDestination(name);
    // A link to a missing page says so as a load of it does; the page shown stays.
    if (!current_->RequestEventAssigned()) RequireExistingFile(n);
    processingViewers_.clear();
    SoundOff(*this);
    // Upper makes the comparison case-blind, so "Index.htm" and "INDEX.HTM" count as the file
    // shown, and the same frameset loads it again.
    if (!current_->CurrentFile.empty() && Upper(n) == Upper(current_->CurrentFile)) {
        // A position is remembered only for a single-viewer frameset; with several viewers it is
        // 0.
        const PositionMemo memo =
            current_->Viewers.size() == 1 ? current_->Viewers.front()->Position() : 0;
        current_->LoadFramesetFile(n, d);
        AddSameFramesetHistory(memo);
        return;
    }
    TFrameSet* old = current_;
    const PositionMemo memo = old->Viewers.size() == 1 ? old->Viewers.front()->Position() : 0;
    // The pages shown give their memory back to the window's budget before the new ones take
    // it; they come again when the new document cannot be shown.
    old->ReleaseContents();
    TFrameSet* set = NewFrameSet();
    // The new set starts below the old one, so the page shown stays visible while the new one
    // loads.
    set->lower();
    set->show();
    // current_ points at the new set during its load, so whatever runs in that time sees it.
    current_ = set;
    try {
        set->LoadFramesetFile(n, d);
    } catch (...) {
        // On failure the old frameset becomes current again and gets its contents back, and the
        // exception goes on to the caller; the new set is deleted on a later turn of the event
        // loop.
        current_ = old;
        set->hide();
        set->deleteLater();
        old->RestoreContents(-1);
        throw;
    }
    ShowFrameSet(*set);
    old->hide();
    // The old set is hidden, not deleted: AddFramesetHistory either keeps it in an entry or frees
    // it.
    AddFramesetHistory(old, memo);
}

void TFrameViewer::ReloadDocument() {
    ProcessingScope busy([this](bool on) { SetProcessing(on, viewersBusy_); }, false);
    processingViewers_.clear();
    // Release followed by restore reloads the current frameset's pages in place.
    current_->ReleaseContents();
    current_->RestoreContents(-1);
}

// ---- history

bool TFrameViewer::InHistory(const TFrameSet* set) const {
    return std::any_of(history_.begin(), history_.end(),
                       [set](const Entry& e) { return e.Set == set; });
}

void TFrameViewer::FreeFrameSetIfUnused(TFrameSet* set) {
    // A frameset still shown or still named by an entry stays.
    if (!set || set == current_ || InHistory(set)) return;
    // Deletion waits for the event loop.
    set->hide();
    set->deleteLater();
}

void TFrameViewer::RemoveEntry(int index) {
    TFrameSet* set = history_[static_cast<std::size_t>(index)].Set;
    // The entry goes first; otherwise FreeFrameSetIfUnused would still find the set named.
    history_.erase(history_.begin() + index);
    FreeFrameSetIfUnused(set);
}

// Drops the entries newer than the one shown, puts the current frameset in front and keeps the
// history within its maximum.
void TFrameViewer::StoreAndInsertCurrent() {
    // Entries before historyIndex_ are the forward ones: with index 2, two removals at 0 drop them
    // both.
    for (int i = 0; i < historyIndex_; ++i)
        RemoveEntry(0);
    historyIndex_ = 0;
    history_.insert(history_.begin(), Entry{current_->CurrentFile, current_, current_->Title, 0});
    // With the history within its maximum before the insert, one removal at historyMaxCount_
    // brings it back within.
    if (static_cast<int>(history_.size()) > historyMaxCount_) RemoveEntry(historyMaxCount_);
    if (OnHistoryChange) OnHistoryChange(*this);
}

void TFrameViewer::AddFramesetHistory(TFrameSet* old, PositionMemo memo) {
    // With the history off or no file shown, the old frameset is dropped unless something still
    // names it.
    if (historyMaxCount_ <= 0 || current_->CurrentFile.empty()) {
        FreeFrameSetIfUnused(old);
        return;
    }
    // On the first navigation there is no entry to record the old page in, so it is freed.
    if (history_.empty()) {
        FreeFrameSetIfUnused(old);
    } else {
        // The entry at historyIndex_ is rewritten with the old set and its position, so Back
        // returns to it.
        history_[static_cast<std::size_t>(historyIndex_)] =
            Entry{old->CurrentFile, old, old->Title, memo};
        old->ClearForwards();
    }
    StoreAndInsertCurrent();
}

void TFrameViewer::AddSameFramesetHistory(PositionMemo memo) {
    if (historyMaxCount_ <= 0 || current_->CurrentFile.empty()) return;
    if (!history_.empty())
        history_[static_cast<std::size_t>(historyIndex_)] =
            Entry{current_->CurrentFile, current_, current_->Title, memo};
    StoreAndInsertCurrent();
}

void TFrameViewer::AddSingleViewerHistory(const std::string& previousName,
                                          const std::string& previousTitle, PositionMemo memo) {
    // Records a document change inside a frameset that stays: the entry pairs previousName with
    // the current set.
    if (historyMaxCount_ <= 0 || previousName.empty()) return;
    if (!history_.empty())
        history_[static_cast<std::size_t>(historyIndex_)] =
            Entry{previousName, current_, previousTitle, memo};
    StoreAndInsertCurrent();
}

void TFrameViewer::MoveToHistoryEntry(int index) {
    // Index 0 is the newest entry, and Back moves to higher indexes.
    if (index == historyIndex_ || index < 0 || index >= HistoryCount() || IsBusy()) return;
    TDocViewer* v = current_->Viewers.empty() ? nullptr : current_->Viewers.front();
    // The entry being left takes the current title and the first viewer's position, so coming back
    // restores them.
    if (!current_->CurrentFile.empty()) {
        Entry& left = history_[static_cast<std::size_t>(historyIndex_)];
        left.Title = current_->Title;
        left.Position = v ? v->Position() : 0;
    }
    const Entry& entry = history_[static_cast<std::size_t>(index)];
    TFrameSet* target = entry.Set;
    if (target != current_) {
        target->LastInnerWidth = 0;
        target->SetBounds(rect());
        // The pages left give their memory back before those of the entry take it.
        TFrameSet* old = current_;
        old->ReleaseContents();
        // Only a single-viewer set gets the stored position; any other gets -1, as in
        // OpenFrameset's restore.
        target->RestoreContents(target->Viewers.size() == 1 ? entry.Position : -1);
        ShowFrameSet(*target);
        old->hide();
    } else if (v) {
        if (TFrame* frame = current_->FrameOf(v)) {
            // If the viewer shows another file than the entry names, the entry's file is loaded
            // into the frame, and the frameset's name and title follow it.
            if (current_->Viewers.size() == 1 && Upper(v->LoadedFileName()) != Upper(entry.Name)) {
                // A single-viewer frameset that changed its document inside its frame.
                frame->LoadFrameFile(entry.Name, "", false);
                current_->CurrentFile = entry.Name;
                current_->Title = entry.Title;
            }
            frame->RestorePosition(entry.Name, entry.Position);
        }
    }
    historyIndex_ = index;
    if (OnHistoryChange) OnHistoryChange(*this);
}

void TFrameViewer::StepBack() {
    // Back undoes the latest frame navigation first. Of all frames that can step back, the one
    // whose current local entry has the highest Sequence moves, and only when none can does the
    // window history step.
    TFrame* best = nullptr;
    int bestSequence = 0;
    for (TFrame* frame : current_->Frames) {
        const int count = static_cast<int>(frame->LocalHistory.size());
        // A frame can go back only when an older local entry exists: with 3 entries, LocalIndex
        // must be 0 or 1.
        if (frame->LocalIndex > count - 2) continue;
        const int sequence =
            frame->LocalHistory[static_cast<std::size_t>(frame->LocalIndex)].Sequence;
        if (!best || sequence > bestSequence) {
            best = frame;
            bestSequence = sequence;
        }
    }
    if (best)
        best->GoToFrameHistory(best->LocalIndex + 1);
    else
        MoveToHistoryEntry(historyIndex_ + 1);
    SoundOff(*this);
}

void TFrameViewer::StepForward() {
    // The oldest undone frame navigation, whatever its number.
    TFrame* best = nullptr;
    int bestSequence = 0;
    for (TFrame* frame : current_->Frames) {
        // LocalIndex 0 is a frame's newest local entry, so a frame with nothing undone is skipped.
        if (frame->LocalIndex < 1) continue;
        const int sequence =
            frame->LocalHistory[static_cast<std::size_t>(frame->LocalIndex - 1)].Sequence;
        if (!best || sequence < bestSequence) {
            best = frame;
            bestSequence = sequence;
        }
    }
    if (best)
        best->GoToFrameHistory(best->LocalIndex - 1);
    else
        MoveToHistoryEntry(historyIndex_ - 1);
    SoundOff(*this);
}

bool TFrameViewer::BackButtonEnabled() const {
    // Back is on when an older window entry exists or any frame can step back, by the same test
    // StepBack uses.
    if (historyIndex_ <= HistoryCount() - 2) return true;
    return std::any_of(current_->Frames.begin(), current_->Frames.end(), [](const TFrame* f) {
        return f->LocalIndex <= static_cast<int>(f->LocalHistory.size()) - 2;
    });
}

bool TFrameViewer::FwdButtonEnabled() const {
    if (historyIndex_ > 0) return true;
    return std::any_of(current_->Frames.begin(), current_->Frames.end(),
                       [](const TFrame* f) { return f->LocalIndex > 0; });
}

void TFrameViewer::ClearHistory() {
    // existed records whether any history was dropped, so OnHistoryChange fires only then.
    bool existed = !history_.empty();
    std::vector<TFrameSet*> sets;
    // The sets are collected before the clear, so FreeFrameSetIfUnused finds no entry naming them.
    for (const Entry& e : history_)
        sets.push_back(e.Set);
    history_.clear();
    for (TFrameSet* set : sets)
        FreeFrameSetIfUnused(set);
    for (TFrame* frame : current_->Frames) {
        if (!frame->LocalHistory.empty()) existed = true;
        for (const TFrame::LocalEntry& e : frame->LocalHistory)
            if (e.Set && e.Set != frame->FrameSet) {
                e.Set->hide();
                e.Set->deleteLater();
            }
        frame->LocalHistory.clear();
        frame->LocalIndex = 0;
    }
    historyIndex_ = 0;
    if (existed && OnHistoryChange) OnHistoryChange(*this);
}

// ---- links

void TFrameViewer::HotSpotCovered(TDocViewer& viewer, const std::string& url) {
    if (OnHotSpotTargetCovered) OnHotSpotTargetCovered(viewer, viewer.HotSpotTarget(), url);
}

void TFrameViewer::HotSpotClick(TDocViewer& viewer, const std::string& url, bool& handled) {
    // While busy, a click is marked handled and nothing loads.
    if (IsBusy()) {
        handled = true;
        return;
    }
    linkUrl_ = url;
    // The clicked viewer is the one whose target counts.
    current_->SetActiveViewer(viewer);
    linkTarget_ = GetActiveTarget();
    bool stop = false;
    // The host may stop the navigation; handled is true either way.
    if (OnHotSpotTargetClick) OnHotSpotTargetClick(*this, linkTarget_, url, stop);
    handled = true;
    if (stop) return;

    TFrame* ownFrame = current_->FrameOf(&viewer);
    TFrame* frame = nullptr;
    bool wholeSet = false;
    const std::string target = Upper(linkTarget_);
    // Targets are tried in order: empty or _SELF is the clicked frame, then a frame of that name,
    // then _TOP, then _PARENT, and any other name goes to the host as a new-window request.
    if (target.empty() || target == "_SELF") {
        frame = ownFrame;
        if (!frame) return;
    } else if (TFrame* named = current_->FrameNamed(linkTarget_)) {
        frame = named;
    } else if (target == "_TOP") {
        wholeSet = true;
    } else if (target == "_PARENT") {
        // The nearest frame above the one clicked in, or the whole frameset.
        QWidget* w = ownFrame ? ownFrame->parentWidget() : nullptr;
        while (w && !dynamic_cast<TFrame*>(w) && !dynamic_cast<TFrameSet*>(w))
            w = w->parentWidget();
        frame = dynamic_cast<TFrame*>(w);
        wholeSet = !frame;
    } else {
        if (OnBlankWindowRequest) OnBlankWindowRequest(*this, linkTarget_, url);
        return;
    }
    auto [n, d] = SplitDestination(url);
    // A relative link is made absolute against the clicked viewer, unless the frameset has a
    // request event assigned.
    if (!n.empty() && !current_->RequestEventAssigned()) n = viewer.ExpandName(n);
    ProcessingScope busy([this](bool on) { SetProcessing(on, viewersBusy_); }, false);
    // In a single-viewer frameset, a link to another file replaces the whole set rather than
    // loading into the frame.
    if (frame && current_->Viewers.size() == 1 && !n.empty() &&
        Upper(n) != Upper(current_->CurrentFile))
        wholeSet = true;
    if (wholeSet) {
        OpenFrameset((n.empty() ? current_->CurrentFile : n) + d);  // "#name": this document
        return;
    }
    frame->LoadFrameFile(n, d, true);
    // The frame the page went to is the one the user reads now: find, print and the keys
    // act on it.
    if (frame != ownFrame && frame->Viewer) {
        current_->SetActiveViewer(*frame->Viewer);
        frame->Viewer->setFocus();
    }
}

}  // namespace viewer
