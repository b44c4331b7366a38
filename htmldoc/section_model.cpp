/*
 * Holds the section tree of a document. TSectionBase is the default leaf that answers every query
 * with nothing. TCell owns an ordered list of sections stacked top to bottom and remembers each
 * section's vertical band, so that drawing and hit tests visit only the sections near a given y.
 * TSectionList is the root cell, holding document-wide state: names, forms and controls, image
 * maps, background, selection, animations and the memory charge. Its ComputeLayout bumps
 * LayoutGeneration so that cells can reuse memoised results within one pass. LayoutDocument
 * charges the document to its MemoryBudget, and ClearDocument gives the charge back.
 */
#include "htmldoc/section_model.h"

#include <algorithm>

#include "htmldoc/form_controls.h"
#include "htmldoc/image_map.h"
#include "htmldoc/image_object.h"
#include "htmldoc/viewer_utils.h"

namespace htmldoc {

// ---- TSectionBase

TSectionBase::~TSectionBase() {
    // A named section leaves the root's name list as it dies, so Find cannot return a destroyed
    // section.
    if (RootList) RootList->NameList.Forget(this);
}

std::unique_ptr<TSectionBase> TSectionBase::CreateClone(TSectionList&) const {
    // The default clone is a member-wise copy; it is tied to its new root when a cell adds it
    // through AttachToRoot.
    return std::unique_ptr<TSectionBase>(new TSectionBase(*this));
}

void TSectionBase::CopySelectionText() {}

int TSectionBase::ComputeLayout(Canvas&, int y, IndentManager& indents, int& maxWidth, int& pos) {
    // A plain section is as tall as ContentHeight at any width, reports the full cell width as its
    // widest, and uses no text positions.
    TopY = y;  // (drawing visits only the sections in view)
    FirstPos = pos;
    PaintHeight = ContentHeight;
    maxWidth = indents.CellWidth;
    return ContentHeight;
}

int TSectionBase::DrawSection(Canvas&, const Rect&, IndentManager&, int, int y) {
    TopY = y;
    // Returns the y where the next section starts.
    return y + ContentHeight;
}

bool TSectionBase::UrlAtPoint(Canvas&, int, int, LinkHit&) {
    return false;
}

bool TSectionBase::ImageAtPoint(int, int, TImageObj*&, int&, int&) {
    return false;
}

int TSectionBase::PositionAtPoint(Canvas&, int, int, TextHit&) {
    // -1 means that no text position lies here; callers test for pos >= 0.
    return -1;
}

int TSectionBase::SearchFrom(int, std::string_view, bool) {
    return -1;
}

bool TSectionBase::PointOfPosition(Canvas&, int, int&, int&) {
    return false;
}

bool TSectionBase::CharAtPosition(int, char&, TSectionBase*&) {
    return false;
}

void TSectionBase::RefreshFonts() {
    RecalcSpacing();
}

void TSectionBase::RecalcSpacing() {}

void TSectionBase::MeasureWidths(Canvas&, int& minWidth, int& maxWidth) {
    minWidth = 0;
    maxWidth = 0;
}

std::size_t TSectionBase::HeldBytes() const {
    return 96;  // a small section (space, rule, page break) with its heap block
}

void TSectionBase::AttachToRoot(TSectionList& root) {
    RootList = &root;
    // Spacing is worked out again once the root is known.
    RecalcSpacing();
}

// ---- TCell

TCell::TCell(TSectionList* root) : RootList(root) {}

TCell::TCell(TSectionList& root, const TCell& source) : RootList(&root) {
    HasBackground = source.HasBackground;
    BackgroundColor = source.BackgroundColor;
    // Each section is cloned against the new root, so the clones refer to the new root's lists,
    // not to the source's.
    for (const auto& section : source)
        AddSection(section->CreateClone(root));
}

TCell::~TCell() = default;

void TCell::AddSection(std::unique_ptr<TSectionBase> section) {
    if (!section) return;
    section->PrepareForCell();
    // A table cell mostly holds a few sections: room for four at once.
    if (capacity() == 0 && RootList != this) reserve(4);
    TSectionBase* s = Add(std::move(section));
    // A cell with no root leaves its sections unattached.
    if (RootList) s->AttachToRoot(*RootList);
    // The bands and memos no longer describe the list, so they are dropped.
    bands_.clear();
    ForgetMemos();
}

unsigned TCell::ActiveLayout() const {
    // 0 means no memo may be used: there is no root, this is the root, or no layout pass is
    // running. The root therefore never reuses its own layout.
    if (!RootList || RootList == this || !RootList->LayingOut()) return 0;
    return RootList->LayoutGeneration;
}

void TCell::RefreshFonts() {
    for (const auto& section : *this)
        section->RefreshFonts();
}

std::size_t TCell::HeldBytes() const {
    std::size_t bytes =
        sizeof(TCell) + capacity() * sizeof(value_type) + bands_.capacity() * sizeof(Band);
    for (const auto& section : *this)
        bytes += section->HeldBytes();
    return bytes;
}

std::size_t TCell::KeptTextBytes() const {
    std::size_t bytes = 0;
    for (const auto& section : *this)
        bytes += section->KeptTextBytes();
    return bytes;
}

int TCell::ComputeLayout(Canvas& canvas, int y, int width, int& maxWidth, int& pos) {
    const unsigned generation = ActiveLayout();
    const LayoutMemo& m = layoutMemo_;
    // A memo is reused only within the same pass, on the same canvas, at the same y, width and
    // starting text position. pos is then advanced by the cell's CharCount, as a real layout would
    // advance it.
    if (generation != 0 && m.Generation == generation && m.OnCanvas == &canvas && m.Y == y &&
        m.Width == width && m.Pos == pos) {
        maxWidth = m.MaxWidth;
        pos += CharCount;
        return m.Height;
    }
    // The memo is invalidated first, so a layout that throws half-way leaves nothing that could
    // match.
    layoutMemo_.Generation = 0;
    Indents.DropAll();
    Indents.SetEdges(0, width);
    Indents.CellWidth = width;
    TopY = y;
    FirstPos = pos;
    maxWidth = 0;
    bands_.clear();
    // One band per section plus a closing band whose top is the cell's total height.
    bands_.reserve(size() + 1);
    int h = 0;
    int bottom = 0;  // the lowest band bottom so far
    for (std::size_t i = 0; i < size();) {
        TSectionBase& section = *(*this)[i];
        int sectionMax = 0;
        int height = 0;
        try {
            height = section.ComputeLayout(canvas, ExtentSum(y, h), Indents, sectionMax, pos);
        } catch (const EProcessError& e) {
            if (RootList) RootList->Host().ShowErrorMessage(e.what());
            // A failing section is removed and reported, and i stays put so the next section takes
            // its index. The widths memo describes the old list and is dropped.
            erase(begin() + static_cast<std::ptrdiff_t>(i));
            widthsMemo_.Generation = 0;
            continue;
        }
        // (A section's band is its own: laying out later sections leaves it as it is.)
        bottom = std::max(bottom, ExtentSum(h, section.PaintHeight));
        bands_.push_back({h, bottom});
        h = ExtentSum(h, height);
        maxWidth = std::max(maxWidth, sectionMax);
        ++i;
    }
    bands_.push_back({h, bottom});
    CharCount = pos - FirstPos;
    // The cell is as tall as its sections or as its lowest float measured from the cell's top,
    // whichever is more: sections of 120 with a float ending at 300 and y 100 give 200.
    const int height = std::max(h, ExtentSum(Indents.LowestFloatBottom(), -std::int64_t{y}));
    // Outside a pass the generation is 0, so this memo never matches.
    layoutMemo_ = {generation, &canvas, y, width, FirstPos, height, maxWidth};
    return height;
}

void TCell::MeasureWidths(Canvas& canvas, int& minWidth, int& maxWidth) {
    const unsigned generation = ActiveLayout();
    if (generation != 0 && widthsMemo_.Generation == generation &&
        widthsMemo_.OnCanvas == &canvas) {
        minWidth = widthsMemo_.Min;
        maxWidth = widthsMemo_.Max;
        return;
    }
    minWidth = 0;
    maxWidth = 0;
    for (std::size_t i = 0; i < size();) {
        int mn = 0;
        int mx = 0;
        try {
            (*this)[i]->MeasureWidths(canvas, mn, mx);
        } catch (const EProcessError& e) {
            // As in the layout: the section that cannot be laid out goes, and only it (a
            // table nested in a cell is measured before its cell is laid out).
            if (RootList) RootList->Host().ShowErrorMessage(e.what());
            erase(begin() + static_cast<std::ptrdiff_t>(i));
            // Removing a section shifts every later one, so the bands and the layout memo are
            // dropped.
            bands_.clear();
            layoutMemo_.Generation = 0;
            continue;
        }
        minWidth = std::max(minWidth, mn);
        maxWidth = std::max(maxWidth, mx);
        ++i;
    }
    widthsMemo_ = {generation, &canvas, minWidth, maxWidth};
}

int TCell::DrawContents(Canvas& canvas, const Rect& clip, int clipWidth, int x, int y) {
    // Layout placed the sections from 0; drawing moves the indents to x.
    Indents.SetEdges(x, x + Indents.CellWidth);
    Indents.PaintClipWidth = clipWidth;
    if (!UpToDate()) {
        // Without valid bands every section is drawn in order, each returning the y of the next
        // one, capped at kMaxExtent.
        for (const auto& section : *this)
            y = std::min(section->DrawSection(canvas, clip, Indents, x, y), kMaxExtent);
        return y;
    }
    // Only the sections whose bands reach the clip are visited: a section wholly above it or
    // starting below it draws nothing (and, while printing, leaves the page's end where it
    // is), so a paint or a printed page costs what it shows, not the length of the cell.
    // (The clip relative to the cell's top; sections past the largest extent stand at it.)
    const std::int64_t viewTop = RootList ? RootList->ViewTop : 0;
    // The clip is converted to the cell's own coordinates: screen y plus ViewTop minus the cell's
    // top. A clip top of 0 with ViewTop 500 and y 5 gives 495.
    const std::int64_t clipTop = clip.top + viewTop - y;
    const std::int64_t clipBottom = clip.bottom + viewTop - y;
    // Starts at the first band whose bottom is at or below clipTop and stops at the first band
    // that starts at or past clipBottom.
    for (std::size_t i = FirstBandAt(ExtentSum(clipTop, -1));
         i < size() && bands_[i].Top < clipBottom; ++i)
        (*this)[i]->DrawSection(canvas, clip, Indents, x, ExtentSum(y, bands_[i].Top));
    // Returns the closing band's top, the cell's end, however much was actually drawn.
    return ExtentSum(y, bands_.back().Top);
}

std::size_t TCell::FirstBandAt(int y) const {
    if (!UpToDate()) return 0;
    // Band bottoms are a running maximum, so the first band reaching below y is found by a
    // binary search; no band before it can hold y.
    const auto last = bands_.end() - 1;  // the extra band holds no section
    return static_cast<std::size_t>(
        std::upper_bound(bands_.begin(), last, y,
                         [](int v, const Band& band) { return v < band.Bottom; }) -
        bands_.begin());
}

bool TCell::UrlAtPoint(Canvas& canvas, int x, int y, LinkHit& hit) {
    hit = {};
    if (UpToDate()) {
        // Visits bands from the first one reaching below y until a band starts beyond y. Each
        // section is tested only within its PaintHeight, with y relative to its own top.
        for (std::size_t i = FirstBandAt(y); i < size() && bands_[i].Top <= y; ++i) {
            TSectionBase& s = *(*this)[i];
            const int top = bands_[i].Top;
            if (y < top + s.PaintHeight && s.UrlAtPoint(canvas, x, y - top, hit)) return true;
        }
        return false;
    }
    // Without bands the tops are rebuilt by summing content heights, while hits still count the
    // full paint height.
    int h = 0;
    for (const auto& section : *this) {
        if (h <= y && y < ExtentSum(h, section->PaintHeight) &&
            section->UrlAtPoint(canvas, x, y - h, hit))
            return true;
        h = ExtentSum(h, section->ContentHeight);
    }
    return false;
}

bool TCell::ImageAtPoint(int x, int y, TImageObj*& image, int& imageX, int& imageY) {
    image = nullptr;
    if (UpToDate()) {
        for (std::size_t i = FirstBandAt(y); i < size() && bands_[i].Top <= y; ++i) {
            TSectionBase& s = *(*this)[i];
            const int top = bands_[i].Top;
            if (y < top + s.PaintHeight && s.ImageAtPoint(x, y - top, image, imageX, imageY))
                return true;
        }
        return false;
    }
    int h = 0;
    for (const auto& section : *this) {
        if (h <= y && y < ExtentSum(h, section->PaintHeight) &&
            section->ImageAtPoint(x, y - h, image, imageX, imageY))
            return true;
        h = ExtentSum(h, section->ContentHeight);
    }
    return false;
}

TSectionBase* TCell::SectionAtY(int y, int& top, int& index) {
    if (UpToDate()) {
        // The top of band i + 1 is the bottom of section i: the first bottom above y.
        auto it = std::upper_bound(bands_.begin() + 1, bands_.end(), y,
                                   [](int v, const Band& band) { return v < band.Top; });
        if (it == bands_.end()) return nullptr;
        index = static_cast<int>(it - bands_.begin()) - 1;
        top = bands_[static_cast<std::size_t>(index)].Top;
        return (*this)[static_cast<std::size_t>(index)].get();
    }
    int h = 0;
    for (std::size_t i = 0; i < size(); ++i) {
        // Without bands, the first section whose running bottom lies below y is chosen.
        if (y < ExtentSum(h, (*this)[i]->ContentHeight)) {
            top = h;
            index = static_cast<int>(i);
            return (*this)[i].get();
        }
        h = ExtentSum(h, (*this)[i]->ContentHeight);
    }
    return nullptr;
}

int TCell::PositionAtPoint(Canvas& canvas, int x, int y, TextHit& hit) {
    int top = 0;
    int index = 0;
    TSectionBase* s = SectionAtY(y, top, index);
    if (!s) return -1;
    const int pos = s->PositionAtPoint(canvas, x, y - top, hit);
    // LineTop is moved into the cell's coordinates even on a miss. Only the innermost cell that
    // reports a position records itself in hit.Cell.
    hit.LineTop += top;
    if (pos >= 0 && !hit.Cell) hit.Cell = this;
    return pos;
}

int TCell::SearchFrom(int position, std::string_view text, bool matchCase) {
    for (const auto& section : *this) {
        // A section with CharCount 0 is always asked.
        if (section->CharCount > 0 && position >= section->FirstPos + section->CharCount)
            continue;  // wholly before the start: cannot match
        const int found = section->SearchFrom(position, text, matchCase);
        if (found >= 0) return found;
    }
    return -1;
}

bool TCell::PointOfPosition(Canvas& canvas, int position, int& x, int& y) {
    for (const auto& section : *this)
        if (section->PointOfPosition(canvas, position, x, y)) return true;
    return false;
}

bool TCell::CharAtPosition(int position, char& ch, TSectionBase*& section) {
    // Both ends are inclusive: the position just past the cell's last character still counts.
    if (position < FirstPos || position > FirstPos + CharCount) return false;
    for (const auto& s : *this)
        if (s->CharAtPosition(position, ch, section)) return true;
    return false;
}

void TCell::CopySelection() {
    // An empty or reversed selection copies nothing.
    if (!RootList || RootList->SelectionStart >= RootList->SelectionEnd) return;
    const int start = RootList->SelectionStart;
    const int end = RootList->SelectionEnd;
    for (const auto& section : *this) {
        if (start >= section->FirstPos + section->CharCount) continue;
        // Stops at the first section starting at or after the selection's end, since FirstPos
        // grows along the list.
        if (section->FirstPos >= end) break;
        section->CopySelectionText();
    }
}

// ---- TNameList

void TNameList::Add(std::string upperName, const TSectionBase* section) {
    // Names come already upper-cased. Duplicates are kept, and Find returns the first one added.
    entries_.push_back({std::move(upperName), section});
}

const TSectionBase* TNameList::Find(std::string_view upperName) const {
    for (const auto& e : entries_)
        if (e.Name == upperName) return e.Section;
    return nullptr;
}

void TNameList::Forget(const TSectionBase* section) {
    // Removes every entry of the section, whatever its name.
    std::erase_if(entries_, [section](const TNameEntry& e) { return e.Section == section; });
}

// ---- TSectionList

std::string CutFontName(const std::string& name) {
    // Keeps at most 33 characters; shorter names are returned whole.
    return name.substr(0, 33);
}

TSectionList::TSectionList(Canvas& screen, DocumentHost* host)
    : TCell(nullptr),
      AllControls(std::vector<TFormControlObj*>{}),
      screen_(&screen),
      host_(host ? host : &nullHost_) {
    // The root is its own RootList, which AddSection uses to attach every section to it.
    RootList = this;
}

TSectionList::TSectionList(const TSectionList& source, DocumentHost* host)
    : TCell(nullptr), screen_(source.screen_), host_(host ? host : &nullHost_) {
    RootList = this;
    ImagesShown = source.ImagesShown;
    PrintMode = source.PrintMode;
    ViewTop = source.ViewTop;
    ViewTopChanged = source.ViewTopChanged;
    SelectionStart = source.SelectionStart;
    SelectionEnd = source.SelectionEnd;
    Defaults = source.Defaults;
    Events = source.Events;
    BackgroundColor = source.BackgroundColor;
    // The copy starts with its animation timer off.
    HasAnimationTimer = false;
    for (const auto& section : source)
        AddSection(section->CreateClone(*this));
}

TSectionList::~TSectionList() {
    // Clearing on destruction gives the document's charge back to the shared budget.
    ClearDocument();
}

void TSectionList::SetHost(DocumentHost* host) {
    host_ = host ? host : &nullHost_;
}

void TSectionList::ApplyViewerDefaults(const std::string& fontName,
                                       const std::string& fixedFontName, int fontSize,
                                       Color fontColor, Color linkColor, Color background) {
    Defaults.DefaultFontName = CutFontName(fontName);
    Defaults.DefaultFixedFontName = CutFontName(fixedFontName);
    Defaults.BaseFontSize = fontSize;
    Defaults.DefaultTextColor = fontColor;
    Defaults.DefaultLinkColor = linkColor;
    ChangeBackgroundColor(background);
    RefreshFonts();
}

void TSectionList::ChangeBackgroundColor(Color color) {
    BackgroundColor = color;
    if (Events.OnBackgroundChanged) Events.OnBackgroundChanged(*this);
}

void TSectionList::SetBackgroundName(const std::string& name) {
    // The old picture and its charge are dropped; the new one is fetched on the next request
    // because BackgroundFetched is false.
    BackgroundImage.reset();
    BackgroundUse.Release();
    BackgroundName = name;
    BackgroundFetched = false;
}

void TSectionList::SetViewTop(int y) {
    // An unchanged top leaves the controls' Drawn flags as they are.
    if (y == ViewTop) return;
    ViewTop = y;
    ViewTopChanged = true;
    // Once the view moves, every control counts as undrawn until the next paint draws it again;
    // DrawContents then hides the rest.
    for (const auto& form : Forms)
        for (const auto& control : form->Controls)
            control->Drawn = false;
}

void TSectionList::ClearDocument() {
    // Emptying the names first leaves each section destructor's Forget nothing to search.
    NameList.Clear();
    BackgroundImage.reset();
    BackgroundUse.Release();
    BackgroundName.reset();
    BackgroundFetched = false;
    if (AllControls) AllControls->clear();
    Forms.FreeAll();
    AnimatedGifs.clear();
    SelectionStart = 0;
    SelectionEnd = 0;
    ImageMaps.FreeAll();
    PendingImages.clear();
    FreeAll();
    // Exactly what was charged is given back and the counters are zeroed, so a second clear gives
    // back nothing.
    budget_->Give(pictureBytes_ + documentBytes_);
    pictureBytes_ = 0;
    documentBytes_ = 0;
    keptOutside_ = 0;
    keptText_ = 0;
    keptTextSections_ = 0;
    pictureCharges_.clear();
}

void TSectionList::SetBudget(std::shared_ptr<MemoryBudget> budget) {
    if (!budget || budget == budget_) return;
    // The document already exists, so the new budget takes it with Force, even past its limit. A
    // null budget or the same budget changes nothing.
    budget_->Give(pictureBytes_ + documentBytes_);
    budget->Force(pictureBytes_ + documentBytes_);
    budget_ = std::move(budget);
}

std::size_t TSectionList::HeldPageTextBytes() {
    // What the sections keep is counted once: it does not change after the document is built.
    if (keptTextSections_ != size()) {
        keptText_ = KeptTextBytes();
        keptTextSections_ = size();
    }
    std::size_t bytes = keptOutside_ + keptText_;
    if (AllControls)
        for (const TFormControlObj* control : *AllControls)
            bytes += control->HeldBytes();
    for (const auto& form : Forms)
        bytes += form->HeldBytes();
    for (const auto& map : ImageMaps) {
        bytes += sizeof(TMapItem) + HeldStringBytes(map->MapName) +
                 map->Areas.capacity() * sizeof(TMapArea) +
                 map->Targets.capacity() * sizeof(std::string);
        for (const TMapArea& area : map->Areas)
            bytes += HeldStringBytes(area.Url) + area.Region.points.capacity() * sizeof(Point);
        for (const std::string& target : map->Targets)
            bytes += HeldStringBytes(target);
    }
    bytes += NameList.Entries().capacity() * sizeof(TNameEntry);
    for (const TNameEntry& entry : NameList.Entries())
        bytes += HeldStringBytes(entry.Name);
    if (BackgroundName) bytes += HeldStringBytes(*BackgroundName);
    for (const PendingImage& pending : PendingImages)
        bytes += sizeof(PendingImage) + HeldStringBytes(pending.Name);
    return bytes;
}

void TSectionList::ChargeDocument() {
    // The earlier charge is given back before the new total is forced, so repeated layouts replace
    // the charge rather than add to it: with 10 MB charged and 12 MB now held, the budget ends 2
    // MB higher.
    const std::size_t bytes = HeldBytes() + HeldPageTextBytes();
    budget_->Give(documentBytes_);
    budget_->Force(bytes);
    documentBytes_ = bytes;
}

void TSectionList::CopySelectionInto(SelTextCount& sink) {
    TextSink = &sink;
    // The guard clears TextSink even when CopySelection throws, so it never points at the sink
    // after this returns.
    struct Reset {
        SelTextCount*& sink;
        ~Reset() { sink = nullptr; }
    } reset{TextSink};
    CopySelection();
}

int TSectionList::CountSelectedText() {
    if (SelectionStart >= SelectionEnd) return 0;
    SelTextCount sink;
    CopySelectionInto(sink);
    return sink.Total();
}

namespace {

// The sink of a selection copy that keeps the text (placeholders dropped).
class SelTextCollector : public SelTextCount {
  public:
    void AddChars(std::string_view text) override {
        for (char c : text)
            if (c != kImageChar && c != kControlChar) text_.push_back(c);
        // The base count still sees every character, placeholders included; only the kept text
        // drops them.
        SelTextCount::AddChars(text);
    }
    std::string text_;
};

}  // namespace

std::string TSectionList::SelectedText() {
    if (SelectionStart >= SelectionEnd) return {};
    SelTextCollector sink;
    CopySelectionInto(sink);
    return std::move(sink.text_);
}

int TSectionList::HeightOfFirstSections(int n) const {
    // The last section is never counted: with 5 sections and n 10, m is 3, so sections 0 to 3 are
    // summed. For n of 0 or less the result is 0.
    const int m = std::min(n - 1, static_cast<int>(size()) - 2);
    int h = 0;
    for (int i = 0; i <= m; ++i)
        h = ExtentSum(h, (*this)[static_cast<std::size_t>(i)]->ContentHeight);
    return h;
}

void TSectionList::HideUndrawnControls() {
    // In print mode nothing is hidden; otherwise each control left undrawn is set aside.
    if (PrintMode || !AllControls) return;
    for (TFormControlObj* control : *AllControls)
        if (!control->Drawn) control->SetAside(true);
}

void TSectionList::AnimationTick() {
    if (PrintMode) return;
    // Only pictures drawn in the last paint advance a frame; the timer is then set again at 50 ms.
    for (AnimatedPicture* picture : AnimatedGifs)
        if (picture->DrawnInLastPaint) picture->Step(*host_);
    host_->SetAnimationTimer(true, 50);
}

int TSectionList::ComputeLayout(Canvas& canvas, int y, int width, int& maxWidth, int& pos) {
    ++LayoutGeneration;
    // The counter skips 0 when it wraps, so a memo from "no layout" can never match a pass.
    if (LayoutGeneration == 0) ++LayoutGeneration;  // 0 stands for no layout
    // The guard ends the pass and drops the run fonts even when the layout throws.
    struct Running {
        TSectionList& root;
        ~Running() {
            root.layingOut_ = false;
            root.measures_.ForgetRunFonts();
        }
    } running{*this};
    measures_.ForgetRunFonts();
    layingOut_ = true;
    // The animation timer is stopped during layout and started again afterwards only when
    // animations exist.
    if (HasAnimationTimer) host_->SetAnimationTimer(false, 50);
    for (const auto& form : Forms)
        form->FitControls(canvas);
    const int h = TCell::ComputeLayout(canvas, y, width, maxWidth, pos);
    for (AnimatedPicture* picture : AnimatedGifs) {
        // Each animation restarts from frame 1; in print mode it stays stopped.
        picture->SetCurrentFrame(1);
        picture->SetAnimate(false);
        if (!PrintMode) picture->SetAnimate(true);
    }
    if (HasAnimationTimer && !AnimatedGifs.empty()) host_->SetAnimationTimer(true, 50);
    HideUndrawnControls();
    return h;
}

int TSectionList::LayoutDocument(Canvas& canvas, int y, int width, int& maxWidth) {
    int pos = 0;
    const int height = ComputeLayout(canvas, y, width, maxWidth, pos);
    // Every full layout charges the budget again.
    ChargeDocument();
    return height;
}

int TSectionList::DrawContents(Canvas& canvas, const Rect& clip, int clipWidth, int x, int y) {
    ClipBottom = clip.bottom;
    if (HasAnimationTimer) host_->SetAnimationTimer(false, 50);
    for (AnimatedPicture* picture : AnimatedGifs)
        picture->DrawnInLastPaint = false;
    const int bottom = TCell::DrawContents(canvas, clip, clipWidth, x, y);
    // Undrawn controls are hidden only after the view has moved.
    if (ViewTopChanged) {
        HideUndrawnControls();
        ViewTopChanged = false;
    }
    if (HasAnimationTimer && !AnimatedGifs.empty()) host_->SetAnimationTimer(true, 50);
    return bottom;
}

}  // namespace htmldoc
