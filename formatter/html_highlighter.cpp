/*
 * Colours HTML text in a QTextDocument by setting format ranges directly on each block's layout.
 * ScanLine walks each line as a state machine over text, tag, quoted value and comment. The state
 * a line ends in is stored as its block's user state and becomes the next line's start.
 * statesKnown_ counts the leading blocks whose stored states are current, and an edit lowers it to
 * the edited block. With an editor, only the blocks in its viewport are coloured, just before each
 * paint; without one, every block is coloured after each edit.
 */
#include "formatter/html_highlighter.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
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

bool StartsAt(QStringView line, qsizetype i, QLatin1StringView what) {
    return line.mid(i).startsWith(what);
}

// Whether the quote at i opens a value: the last character before it on the line that is no
// blank is an "=".
bool AfterEquals(QStringView line, qsizetype i) {
    // Example: in 'href = "x"' the blanks before the quote are skipped back to "=", so the quote
    // opens a value. In '<p "x">' it does not, and the quote is coloured as tag text.
    while (i > 0 && (line[i - 1] == u' ' || line[i - 1] == u'\t'))
        --i;
    return i > 0 && line[i - 1] == u'=';
}

// The "<!--" at i opens a comment, whose end a browser looks for past it: "<!--!>" and
// "<!---!>" go on; only "<!-->" and "<!--->" end at once. Answers where the scan goes on.
template <typename Mark>
qsizetype CommentOpened(QStringView line, qsizetype i, LineState& state, Mark&& mark) {
    const qsizetype after = i + 4;
    // "<!-->" finds ">" right after the opener and ends 5 characters on, and "<!--->" finds "->"
    // and ends 6 on. Anything else marks only the opener and leaves the rest to the comment case,
    // starting from after.
    const qsizetype shortEnd = StartsAt(line, after, QLatin1StringView(">"))    ? after + 1
                               : StartsAt(line, after, QLatin1StringView("->")) ? after + 2
                                                                                : -1;
    mark(i, shortEnd < 0 ? after : shortEnd, SyntaxClass::kComment);
    state = shortEnd < 0 ? kInComment : kInText;
    return shortEnd < 0 ? after : shortEnd;
}

// The scan of one line that starts in the given state: mark(from, to, class) is called for
// the characters that get a class other than text; answers the state the line ends in.
template <typename Mark>
LineState ScanLine(QStringView line, LineState start, Mark&& mark) {
    const qsizetype n = line.size();
    LineState state = start;
    qsizetype i = 0;
    while (i < n) {
        switch (state) {
            case kInText: {
                const qsizetype open = line.indexOf(u'<', i);
                // Plain text keeps the text class it already has, so a line with no further "<"
                // ends here in the text state.
                if (open < 0) return state;
                i = open;
                if (StartsAt(line, i, QLatin1StringView("<!--"))) {
                    i = CommentOpened(line, i, state, mark);
                    break;
                }
                mark(i, i + 1, SyntaxClass::kTag);
                state = kInTag;
                ++i;
                break;
            }
            case kInComment: {
                // A comment ends at "-->" or at "--!>", as a browser reads it.
                qsizetype end = line.indexOf(QLatin1StringView("-->"), i);
                qsizetype stop = end < 0 ? n : end + 3;
                const qsizetype bang = line.indexOf(QLatin1StringView("--!>"), i);
                // Whichever closing mark comes first wins: in "a--!>b-->" the comment ends after
                // "--!>" and b is text again.
                if (bang >= 0 && (end < 0 || bang < end)) {
                    end = bang;
                    stop = bang + 4;
                }
                mark(i, stop, SyntaxClass::kComment);
                i = stop;
                // With no closing mark, the rest of the line is comment and the comment state
                // carries into the next line.
                if (end >= 0) state = kInText;
                break;
            }
            case kInTag: {
                const QChar ch = line[i];
                if (ch == u'<') {
                    // i is not advanced, so on the next turn the text case takes this same "<".
                    state = kInText;  // an unclosed tag ends before the next "<"
                } else if ((ch == u'"' || ch == u'\'') && AfterEquals(line, i)) {
                    mark(i, i + 1, SyntaxClass::kQuoted);
                    ++i;
                    state = ch == u'"' ? kInQuoted : kInSingleQuoted;
                } else {
                    mark(i, i + 1, SyntaxClass::kTag);
                    ++i;
                    if (ch == u'>') state = kInText;
                }
                break;
            }
            case kInQuoted:
            case kInSingleQuoted: {
                // The value runs through its closing quote, whatever it holds.
                const QChar quote = state == kInQuoted ? u'"' : u'\'';
                const qsizetype close = line.indexOf(quote, i);
                const qsizetype stop = close < 0 ? n : close + 1;
                mark(i, stop, SyntaxClass::kQuoted);
                i = stop;
                // An unclosed value is coloured to the end of the line, and the quoted state goes
                // on into the next line.
                if (close >= 0) state = kInTag;
                break;
            }
        }
    }
    return state;
}

LineState StateOf(const QTextBlock& block) {
    const int state = block.userState();
    // Blocks never scanned hold the default user state -1, which is read as text. The range check
    // needs the LineState values from kInText to kInSingleQuoted to be contiguous.
    return state >= kInText && state <= kInSingleQuoted ? static_cast<LineState>(state) : kInText;
}

}  // namespace

LineState ClassifyLine(const QString& line, LineState start, std::vector<SyntaxClass>& classes) {
    // classes ends with one entry per character of the line; each entry is text unless the scan
    // marks it.
    classes.assign(static_cast<std::size_t>(line.size()), SyntaxClass::kText);
    return ScanLine(line, start, [&classes](qsizetype from, qsizetype to, SyntaxClass c) {
        std::fill(classes.begin() + from, classes.begin() + to, c);
    });
}

LineState EndStateOf(QStringView line, LineState start) {
    return ScanLine(line, start, [](qsizetype, qsizetype, SyntaxClass) {});
}

QColor ColorFromPlatform(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    // A value with the top bit set names a system colour by its low byte, looked up in the
    // application palette; for example 0x8000000D gives the palette's Highlight. Any other value
    // holds red, green and blue in its three low bytes, lowest first: 0x123456 gives red 0x56,
    // green 0x34 and blue 0x12.
    if (bits & 0x80000000u) {
        return QApplication::palette().color(RoleOfSystemColour(static_cast<int>(bits & 0xFFu)));
    }
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

bool SetColorScheme(int scheme, engine::ProgramSettings& settings) {
    // A scheme out of range answers false and leaves the settings alone. A valid scheme only
    // writes the colours and does not recolour anything itself.
    if (scheme < 1 || scheme > static_cast<int>(kSchemes.size())) return false;
    const SchemeColours& s = kSchemes[static_cast<std::size_t>(scheme - 1)];
    settings.TextCol = s.text;
    settings.TagCol = s.tag;
    settings.QuotedCol = s.quoted;
    settings.CommentCol = s.comment;
    return true;
}

HtmlHighlighter::HtmlHighlighter(QTextDocument* document, QPlainTextEdit* view) : view_(view) {
    // The formats are built before setDocument, which colours with them straight away.
    TakeSettings();
    // The filter on the viewport lets each paint colour the visible blocks first.
    if (view_ != nullptr) view_->viewport()->installEventFilter(this);
    setDocument(document);
}

HtmlHighlighter::~HtmlHighlighter() {
    QObject::disconnect(contentsChange_);
}

void HtmlHighlighter::setDocument(QTextDocument* document) {
    if (document == document_) return;
    if (document_ != nullptr) {
        QObject::disconnect(contentsChange_);
        // The old document has its formats removed, so it does not keep colours that this object
        // no longer updates.
        ClearColours();
    }
    document_ = document;
    // States stored in another document do not count here, so everything is rescanned from block
    // 0.
    statesKnown_ = 0;
    if (document_ == nullptr) return;
    contentsChange_ =
        connect(document_, &QTextDocument::contentsChange, this,
                [this](int from, int removed, int added) { ContentsChange(from, removed, added); });
    ColourShown();
}

void HtmlHighlighter::ClearColours() {
    // applying_ makes ContentsChange ignore change signals raised while the formats are cleared,
    // and it is restored on return.
    const QScopedValueRollback<bool> applying(applying_, true);
    for (QTextBlock b = document_->begin(); b.isValid(); b = b.next()) {
        if (b.layout()->formats().isEmpty()) continue;
        b.layout()->clearFormats();
        document_->markContentsDirty(b.position(), b.length());
    }
}

void HtmlHighlighter::TakeSettings() {
    const engine::ProgramSettings& s = engine::Data().Settings;
    colouring_ = s.DoColorTags;
    // formats_ is filled in this order and read by SyntaxClass value, so the class values must
    // follow the same order, text first.
    const std::array<int, 4> values{s.TextCol, s.TagCol, s.QuotedCol, s.CommentCol};
    for (std::size_t k = 0; k < formats_.size(); ++k) {
        formats_[k] = QTextCharFormat();
        formats_[k].setForeground(ColorFromPlatform(values[k]));
    }
}

void HtmlHighlighter::Recolour() {
    TakeSettings();
    ColourShown();
}

void HtmlHighlighter::ApplyColorScheme(int scheme) {
    if (SetColorScheme(scheme, engine::Data().Settings)) Recolour();
}

QColor HtmlHighlighter::ColourOf(SyntaxClass c) const {
    return formats_[static_cast<std::size_t>(c)].foreground().color();
}

void HtmlHighlighter::ContentsChange(int from, int, int) {
    if (applying_ || document_ == nullptr) return;
    // States from the edited block on must be recomputed: with statesKnown_ at 50 and an edit in
    // block 12, it drops to 12.
    statesKnown_ = std::min(statesKnown_, document_->findBlock(from).blockNumber());
    // Without an editor the edited lines and all after them are coloured now; an editor
    // colours what it shows before it paints.
    if (view_ != nullptr) return;
    try {
        ColourShown();
    } catch (...) {
        // An edit never fails for its colours: the lines stay as they were coloured.
    }
}

bool HtmlHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && view_ != nullptr && watched == view_->viewport()) {
        try {
            ColourShown();
        } catch (...) {
            // Colours are no reason to fail a paint: the lines show uncoloured.
        }
    }
    // Returning false lets the viewport paint as usual, now with the fresh formats.
    return false;
}

LineState HtmlHighlighter::StartStateOf(const QTextBlock& block) {
    const int number = block.blockNumber();
    if (number <= 0) return kInText;
    if (number > statesKnown_) {
        QTextBlock b = document_->findBlockByNumber(statesKnown_);
        // The walk starts at the first block whose state is not current, from the state its
        // previous block stored. Example: with statesKnown_ at 3, block 7 scans blocks 3 to 6 with
        // EndStateOf, stores their end states and leaves statesKnown_ at 7.
        LineState state = statesKnown_ == 0 ? kInText : StateOf(b.previous());
        for (; b.isValid() && statesKnown_ < number; b = b.next(), ++statesKnown_) {
            state = EndStateOf(b.text(), state);
            b.setUserState(state);
        }
    }
    return StateOf(block.previous());
}

void HtmlHighlighter::ColourShown() {
    if (document_ == nullptr || document_->isEmpty()) return;
    if (view_ == nullptr) {
        ColourBlocks(document_->begin(), document_->lastBlock());
        return;
    }
    // The first and last blocks are the ones under the viewport's top-left and bottom-left pixels.
    const QTextBlock first = view_->cursorForPosition(QPoint(0, 0)).block();
    const int bottom = std::max(0, view_->viewport()->height() - 1);
    const QTextBlock last = view_->cursorForPosition(QPoint(0, bottom)).block();
    // When the bottom lookup gives no valid block, or one before the first, only the first shown
    // block is coloured.
    ColourBlocks(first, last.isValid() && last.blockNumber() >= first.blockNumber() ? last : first);
}

void HtmlHighlighter::ColourBlocks(QTextBlock first, const QTextBlock& last) {
    if (!first.isValid()) return;
    const QScopedValueRollback<bool> applying(applying_, true);
    // StartStateOf has already brought the states up to first, so raising statesKnown_ below still
    // counts a run with no gaps.
    LineState state = StartStateOf(first);
    const int stop = last.blockNumber();
    int dirtyFrom = -1;
    int dirtyTo = -1;
    QList<QTextLayout::FormatRange> ranges;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        const QString text = b.text();
        const int number = b.blockNumber();
        state = ClassifyLine(text, state, classes_);
        // The states are known in order up to this block now.
        b.setUserState(state);
        statesKnown_ = std::max(statesKnown_, number + 1);
        ranges.clear();
        const qsizetype n = text.size();
        for (qsizetype from = 0; from < n;) {
            const SyntaxClass c =
                colouring_ ? classes_[static_cast<std::size_t>(from)] : SyntaxClass::kText;
            qsizetype to = from + 1;
            while (to < n && (!colouring_ || classes_[static_cast<std::size_t>(to)] == c))
                ++to;
            ranges.append({static_cast<int>(from), static_cast<int>(to - from),
                           formats_[static_cast<std::size_t>(c)]});
            from = to;
        }
        // Unchanged blocks are left alone. The changed ones widen a single span, from the first of
        // them to the end of the last, which is marked dirty once after the loop.
        if (b.layout()->formats() != ranges) {
            b.layout()->setFormats(ranges);
            if (dirtyFrom < 0) dirtyFrom = b.position();
            dirtyTo = b.position() + b.length();
        }
        // The loop stops at last, or after first alone when last lies before it.
        if (number >= stop) break;
    }
    if (dirtyFrom >= 0) document_->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
}

}  // namespace formatter
