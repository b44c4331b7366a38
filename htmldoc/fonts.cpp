#include "htmldoc/fonts.h"

#include <algorithm>

#include "htmldoc/geometry.h"

namespace htmldoc {

int SubSuperscriptSize(int htmlSize) {
    return MulDiv(htmlSize, 3, 4);
}

unsigned TMyFont::Style() const {
    return (spec_.bold ? fsBold : 0u) | (spec_.italic ? fsItalic : 0u) |
           (spec_.underline ? fsUnderline : 0u) | (spec_.strikeOut ? fsStrikeOut : 0u);
}

void TMyFont::SetName(std::string name) {
    spec_.family = std::move(name);
    Changed();
}

void TMyFont::SetSize(int points) {
    spec_.pointSize = points;
    Changed();
}

void TMyFont::SetStyle(unsigned style) {
    spec_.bold = (style & fsBold) != 0;
    spec_.italic = (style & fsItalic) != 0;
    spec_.underline = (style & fsUnderline) != 0;
    spec_.strikeOut = (style & fsStrikeOut) != 0;
    Changed();
}

void TMyFont::SetColor(Color c) {
    color_ = c;
    Changed();
}

void TMyFont::SetCharset(std::uint8_t charset) {
    spec_.charset = charset;
    Changed();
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
    Changed();
}

void TMyFont::Assign(const TMyFont& other) {
    HtmlSize = other.HtmlSize;
    UsesFixedPitch = other.UsesFixedPitch;
    spec_ = other.spec_;
    color_ = other.color_;
    Changed();
}

TFontObj::TFontObj(const TMyFont& font, int start, Canvas& screen)
    : RunStart(start), RunFont(font), screen_(&screen) {
    readAt_ = RunFont.Changes() - 1;  // not read yet
}

TFontObj::TFontObj(const TFontObj& source)
    : RunStart(source.RunStart),
      Script(source.Script),
      RunFont(source.RunFont),
      link_(source.link_),
      screen_(source.screen_),
      metrics_(source.metrics_) {
    ReadMetrics();
    screen_ = nullptr;
}

void TFontObj::ReadMetrics() const {
    if (!screen_) return;
    metrics_ = screen_->metrics(FontOn(*screen_));
    readAt_ = RunFont.Changes();
}

const TUrlTarget& TFontObj::LinkTarget() const {
    static const TUrlTarget kNone;
    return link_ ? *link_ : kNone;
}

void TFontObj::SetLinkTarget(const TUrlTarget& link) {
    if (link.Url.empty() && link.Target.empty())
        link_.reset();
    else
        link_ = std::make_shared<const TUrlTarget>(link);
}

void TFontObj::ApplyDefaults(const FontDefaults& root) {
    RunFont.ApplyDefaults(root,
                          LinkTarget().Url.empty() ? root.DefaultTextColor : root.DefaultLinkColor);
}

TFontList::TFontList(const TFontList& source) {
    reserve(source.size());
    for (const TFontObj& run : source)
        push_back(TFontObj(run));
}

void TFontList::ApplyDefaults(const FontDefaults& root) {
    for (TFontObj& run : *this)
        run.ApplyDefaults(root);
}

const TFontObj* TFontList::RunAt(int position, int& index) const {
    if (empty()) {
        index = -1;
        return nullptr;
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
    return run ? &run->RunFont : nullptr;
}

int TFontList::RunLengthAt(int position, int length) const {
    auto it = std::upper_bound(begin(), end(), position,
                               [](int pos, const TFontObj& run) { return pos < run.RunStart; });
    return it == end() ? length - position : it->RunStart - position;
}

}  // namespace htmldoc
