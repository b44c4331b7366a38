#include "htmldoc/fonts.h"

#include <algorithm>
#include <array>
#include <memory>

#include "htmldoc/geometry.h"

namespace htmldoc {

int SubSuperscriptSize(int htmlSize) {
    return MulDiv(htmlSize, 3, 4);
}

void TMyFont::SetName(std::string name) {
    spec_.family = std::move(name);
}

void TMyFont::SetSize(int points) {
    spec_.pointSize = points;
}

void TMyFont::SetColor(Color c) {
    color_ = c;
}

void TMyFont::SetCharset(std::uint8_t charset) {
    spec_.charset = charset;
}

void TMyFont::SetHtmlSize(const FontDefaults& root, int size) {
    HtmlSize = size;
    SetSize(MulDiv(root.BaseFontSize, size, 12));
}

void TMyFont::ApplyDefaults(const FontDefaults& root, Color color) {
    spec_.family = UsesFixedPitch ? root.DefaultFixedFontName : root.DefaultFontName;
    spec_.charset = root.DefaultCharset;
    spec_.pointSize = MulDiv(root.BaseFontSize, HtmlSize, 12);
    color_ = color | kPaletteRelativeFlag;
}

namespace {

// The style of font and link on screen, shared with the runs made before in it: a document
// has a run or more per paragraph and few fonts. The styles made last are kept in a small
// table found by a hash of what tells most styles apart (two places per hash, the one used
// last first), so a look costs one or two comparisons; a new link has no style yet. (A style
// read on a canvas that is gone serves a new canvas at the same address as well: it keeps
// nothing read on its screen.)
StyleRef SharedStyle(const TMyFont& font, std::shared_ptr<const TUrlTarget> link, Canvas* screen,
                     bool newLink) {
    // Each style kept with what tells most styles apart, so that a look needs no visit to it.
    struct Kept {
        StyleRef style;
        const Canvas* screen = nullptr;
        const TUrlTarget* link = nullptr;
        int pointSize = 0;
        Color color = 0;
    };
    constexpr std::size_t kPairs = 32;
    static thread_local std::array<Kept, kPairs * 2> kept;
    const std::size_t hash =
        (reinterpret_cast<std::uintptr_t>(link.get()) >> 4) * 0x9E3779B1u ^
        (reinterpret_cast<std::uintptr_t>(screen) >> 4) ^
        static_cast<std::size_t>(font.Size()) * 0x85EBCA6Bu ^ font.FontColor() * 0xC2B2AE35u ^
        font.Style() * 0x27D4EB2Fu ^ static_cast<std::size_t>(font.HtmlSize) * 0x165667B1u ^
        font.Name().size() * 0xD3A2646Cu ^ (font.UsesFixedPitch ? 0x5bd1e995u : 0u);
    Kept* pair = &kept[((hash ^ (hash >> 15)) % kPairs) * 2];
    auto matches = [&](const Kept& k) {
        return k.screen == screen && k.link == link.get() && k.pointSize == font.Size() &&
               k.color == font.FontColor() && k.style.get() && k.style->Font.SameAs(font);
    };
    if (!newLink) {
        if (matches(pair[0])) return pair[0].style;
        if (matches(pair[1])) {
            std::swap(pair[0], pair[1]);
            return pair[0].style;
        }
    }
    // The new style takes the first place; the one there moves to the second.
    pair[1] = std::move(pair[0]);
    const TUrlTarget* key = link.get();
    pair[0] = Kept{StyleRef(RunStyle{font, std::move(link), screen, {}}), screen, key, font.Size(),
                   font.FontColor()};
    return pair[0].style;
}

}  // namespace

TFontObj::TFontObj(const TMyFont& font, int start, Canvas& screen)
    : RunStart(start), style_(SharedStyle(font, nullptr, &screen, false)) {}

TFontObj::TFontObj(const TMyFont& font, int start, Canvas& screen, const TUrlTarget* link)
    : RunStart(start) {
    std::shared_ptr<const TUrlTarget> shared = NewLink(link);
    const bool fresh = shared != nullptr;
    style_ = SharedStyle(font, std::move(shared), &screen, fresh);
}

TFontObj::TFontObj(const TMyFont& font, int start, Canvas& screen, const TFontObj& before)
    : RunStart(start) {
    const std::shared_ptr<const TUrlTarget>& link = before.style_->Link;
    if (!link || link->Url.empty())
        style_ = SharedStyle(font, nullptr, &screen, false);
    else if (before.style_->Screen == &screen && before.style_->Font.SameAs(font))
        style_ = before.style_;  // the same font and link: the same style
    else
        style_ = SharedStyle(font, link, &screen, false);
}

std::shared_ptr<const TUrlTarget> TFontObj::NewLink(const TUrlTarget* link) {
    if (!link || (link->Url.empty() && link->Target.empty())) return nullptr;
    return std::make_shared<const TUrlTarget>(*link);
}

void TFontObj::SetFontAndLink(const TMyFont& font, const TUrlTarget* link) {
    std::shared_ptr<const TUrlTarget> shared = NewLink(link);
    const bool fresh = shared != nullptr;
    Restyle(font, std::move(shared), fresh);
}

TFontObj::TFontObj(const TFontObj& source)
    : RunStart(source.RunStart),
      Script(source.Script),
      style_(RunStyle{source.RunFont(), source.style_->Link, nullptr, source.Metrics()}) {}

FontMetrics TFontObj::Metrics() const {
    Canvas* screen = style_->Screen;
    return screen ? screen->metrics(FontOn(*screen)) : style_->Kept;
}

void TFontObj::Restyle(const TMyFont& font, std::shared_ptr<const TUrlTarget> link, bool newLink) {
    if (!newLink && style_->Link == link && style_->Font.SameAs(font)) return;
    if (style_->Screen)
        style_ = SharedStyle(font, std::move(link), style_->Screen, newLink);
    else  // a print copy keeps the metrics it read
        style_ = StyleRef(RunStyle{font, std::move(link), nullptr, style_->Kept});
}

void TFontObj::SetFont(const TMyFont& font) {
    Restyle(font, style_->Link);
}

const TUrlTarget& TFontObj::LinkTarget() const {
    static const TUrlTarget kNone;
    return style_->Link ? *style_->Link : kNone;
}

void TFontObj::SetLinkTarget(const TUrlTarget& link) {
    if (link.Url.empty() && link.Target.empty())
        Restyle(RunFont(), nullptr);
    else
        Restyle(RunFont(), std::make_shared<const TUrlTarget>(link), true);
}

void TFontObj::ApplyDefaults(const FontDefaults& root) {
    TMyFont font = RunFont();
    font.ApplyDefaults(root,
                       LinkTarget().Url.empty() ? root.DefaultTextColor : root.DefaultLinkColor);
    SetFont(font);
}

TFontList::TFontList(const TFontList& source) : many_(nullptr) {
    if (source.size_ > 1) MoveTo(std::allocator<TFontObj>().allocate(source.size_), source.size_);
    for (const TFontObj& run : source)
        emplace_back(run);
}

void TFontList::MoveTo(TFontObj* fresh, std::uint32_t capacity) {
    TFontObj* old = Data();
    for (std::uint32_t i = 0; i < size_; ++i) {
        std::construct_at(fresh + i, std::move(old[i]));
        std::destroy_at(old + i);
    }
    if (capacity_ > 1) std::allocator<TFontObj>().deallocate(many_, capacity_);
    many_ = fresh;
    capacity_ = capacity;
}

void TFontList::TakeFrom(TFontList& other) noexcept {
    if (other.capacity_ == 1) {
        if (other.size_ == 1) {
            std::construct_at(&one_, std::move(other.one_));
            std::destroy_at(&other.one_);
        }
    } else {
        many_ = std::exchange(other.many_, nullptr);
    }
    size_ = std::exchange(other.size_, 0u);
    capacity_ = std::exchange(other.capacity_, 1u);
}

void TFontList::Release() noexcept {
    std::destroy_n(Data(), size_);
    if (capacity_ > 1) std::allocator<TFontObj>().deallocate(many_, capacity_);
    many_ = nullptr;
    size_ = 0;
    capacity_ = 1;
}

void TFontList::ApplyDefaults(const FontDefaults& root) {
    for (TFontObj& run : *this)
        run.ApplyDefaults(root);
}

const TFontObj* TFontList::RunAt(int position, int& index) const {
    if (size_ <= 1) {  // most sections have one run
        index = size_ == 1 ? 0 : -1;
        return size_ == 1 ? Data() : nullptr;
    }
    // First run whose start is at or past position; one back when it starts past it.
    auto it = std::lower_bound(begin(), end(), position,
                               [](const TFontObj& run, int pos) { return run.RunStart < pos; });
    if (it == end() || (it->RunStart > position && it != begin())) --it;
    index = static_cast<int>(it - begin());
    return &*it;
}

const TMyFont* TFontList::FontAt(int position, int& overhang) const {
    int index = 0;
    const TFontObj* run = RunAt(position, index);
    overhang = run ? run->ItalicOverhang() : 0;
    return run ? &run->RunFont() : nullptr;
}

int TFontList::RunLengthAt(int position, int length) const {
    auto it = std::upper_bound(begin(), end(), position,
                               [](int pos, const TFontObj& run) { return pos < run.RunStart; });
    return it == end() ? length - position : it->RunStart - position;
}

}  // namespace htmldoc
