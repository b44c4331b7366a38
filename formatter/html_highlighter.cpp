#include "formatter/html_highlighter.h"

#include <QApplication>
#include <QPalette>
#include <cstdint>

namespace formatter {

namespace {

constexpr int kGrey = 0xC0C0C0;

struct SchemeColours {
    int text, tag, quoted, comment;
};

// Schemes 1..5: full colours, then one class emphasised against grey.
constexpr std::array<SchemeColours, 5> kSchemes{{
    {0x000000, 0xFF0000, 0x0000FF, 0x808000},
    {kGrey, 0xFF0000, kGrey, kGrey},
    {kGrey, kGrey, 0x0000FF, kGrey},
    {0x000000, kGrey, kGrey, kGrey},
    {kGrey, kGrey, kGrey, 0x808000},
}};

QPalette::ColorRole RoleOfSystemColour(int index) {
    switch (index) {
        case 5:  // window
            return QPalette::Base;
        case 13:  // highlight
            return QPalette::Highlight;
        case 14:  // highlight text
            return QPalette::HighlightedText;
        case 15:  // button face
            return QPalette::Button;
        case 17:  // grey text
            return QPalette::PlaceholderText;
        default:  // window text and everything else
            return QPalette::WindowText;
    }
}

bool StartsAt(const QString& line, qsizetype i, QLatin1StringView what) {
    return QStringView(line).mid(i).startsWith(what);
}

}  // namespace

LineState ClassifyLine(const QString& line, LineState start, std::vector<SyntaxClass>& classes) {
    const qsizetype n = line.size();
    classes.assign(static_cast<std::size_t>(n), SyntaxClass::kText);
    LineState state = start;
    qsizetype i = 0;
    auto mark = [&](qsizetype from, qsizetype to, SyntaxClass c) {
        for (qsizetype k = from; k < to; ++k)
            classes[static_cast<std::size_t>(k)] = c;
    };
    while (i < n) {
        switch (state) {
            case kInText: {
                if (line[i] == u'<') {
                    const bool comment = StartsAt(line, i, QLatin1StringView("<!--"));
                    mark(i, i + 1, comment ? SyntaxClass::kComment : SyntaxClass::kTag);
                    state = comment ? kInComment : kInTag;
                }
                ++i;
                break;
            }
            case kInComment: {
                const qsizetype end = line.indexOf(QLatin1StringView("-->"), i);
                const qsizetype stop = end < 0 ? n : end + 3;
                mark(i, stop, SyntaxClass::kComment);
                i = stop;
                if (end >= 0) state = kInText;
                break;
            }
            case kInTag: {
                const QChar ch = line[i];
                if (ch == u'<') {
                    state = kInText;  // an unclosed tag ends before the next "<"
                } else if (ch == u'"') {
                    mark(i, i + 1, SyntaxClass::kQuoted);
                    ++i;
                    state = kInQuoted;
                } else {
                    mark(i, i + 1, SyntaxClass::kTag);
                    ++i;
                    if (ch == u'>') state = kInText;
                }
                break;
            }
            case kInQuoted: {
                const QChar ch = line[i];
                if (ch == u'<' || ch == u'>') {
                    state = kInTag;  // the tag deals with it
                } else {
                    mark(i, i + 1, SyntaxClass::kQuoted);
                    ++i;
                    if (ch == u'"') state = kInTag;
                }
                break;
            }
        }
    }
    return state;
}

QColor ColorFromPlatform(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (bits & 0x80000000u) {
        return QApplication::palette().color(RoleOfSystemColour(static_cast<int>(bits & 0xFFu)));
    }
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

bool SetColorScheme(int scheme, engine::ProgramSettings& settings) {
    if (scheme < 1 || scheme > static_cast<int>(kSchemes.size())) return false;
    const SchemeColours& s = kSchemes[static_cast<std::size_t>(scheme - 1)];
    settings.TextCol = s.text;
    settings.TagCol = s.tag;
    settings.QuotedCol = s.quoted;
    settings.CommentCol = s.comment;
    return true;
}

HtmlHighlighter::HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    TakeSettings();
}

void HtmlHighlighter::TakeSettings() {
    const engine::ProgramSettings& s = engine::Data().Settings;
    colouring_ = s.DoColorTags;
    const std::array<int, 4> values{s.TextCol, s.TagCol, s.QuotedCol, s.CommentCol};
    for (std::size_t k = 0; k < formats_.size(); ++k) {
        formats_[k] = QTextCharFormat();
        formats_[k].setForeground(ColorFromPlatform(values[k]));
    }
}

void HtmlHighlighter::Recolour() {
    TakeSettings();
    rehighlight();
}

void HtmlHighlighter::ApplyColorScheme(int scheme) {
    if (SetColorScheme(scheme, engine::Data().Settings)) Recolour();
}

QColor HtmlHighlighter::ColourOf(SyntaxClass c) const {
    return formats_[static_cast<std::size_t>(c)].foreground().color();
}

void HtmlHighlighter::highlightBlock(const QString& text) {
    const int previous = previousBlockState();
    const LineState start =
        previous >= kInText && previous <= kInComment ? static_cast<LineState>(previous) : kInText;
    const LineState end = ClassifyLine(text, start, classes_);
    setCurrentBlockState(end);
    const qsizetype n = text.size();
    if (!colouring_) {
        setFormat(0, static_cast<int>(n), formats_[0]);
        return;
    }
    for (qsizetype from = 0; from < n;) {
        qsizetype to = from + 1;
        while (to < n &&
               classes_[static_cast<std::size_t>(to)] == classes_[static_cast<std::size_t>(from)])
            ++to;
        setFormat(static_cast<int>(from), static_cast<int>(to - from),
                  formats_[static_cast<std::size_t>(classes_[static_cast<std::size_t>(from)])]);
        from = to;
    }
}

}  // namespace formatter
