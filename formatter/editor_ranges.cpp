/*
 * Does position and range arithmetic on a QTextDocument for the editor's tag lookups. GetTextRange
 * underlies every read and turns Qt's paragraph and line separators into "\n". FindBackward and
 * FindForward scan in 4096-character windows instead of copying the whole text. FindTagAround
 * combines them with EnclosingTagEnd and QuotedTagEnd, so a "<" or ">" inside a quoted attribute
 * value does not split a tag, and it can widen a span to a whole comment. GetLineInfoAt maps an
 * index to its block.
 */
#include "formatter/editor_ranges.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "engine/tokenizer.h"

namespace formatter {

namespace {

// Searches go through the text in windows of this many characters.
constexpr int kWindow = 4096;

// selectedText gives U+2029 for each block break; each becomes a single "\n", so string indexes
// still equal document positions.
QString PlainLines(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// How many "<" before the one nearest a position are tried as the start of a tag whose quoted
// value holds that "<".
constexpr int kEnclosingTries = 8;

}  // namespace

int TextLength(const QTextDocument& doc) {
    // characterCount includes the final paragraph separator, so an empty document counts 1 and
    // answers 0.
    return std::max(0, doc.characterCount() - 1);
}

QString GetTextRange(const QTextDocument& doc, int start, int count) {
    const int length = TextLength(doc);
    start = std::clamp(start, 0, length);
    // Example: with length 10, start 8 and count 5, end is min(13, 10) = 10, so two characters
    // come back.
    const int end = std::clamp(start + std::max(0, count), start, length);
    if (end <= start) return {};
    // QTextCursor needs a non-const document, but it is only used for reading here.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return PlainLines(cursor.selectedText());
}

int FindBackward(const QTextDocument& doc, const QString& text, int position, int limit) {
    if (text.isEmpty()) return -1;
    position = std::min(position, TextLength(doc));
    // Example: position 10000 with limit 3000 gives a lowest start of 7000; a limit above the
    // position stops at 0.
    const int lowest = position - std::clamp(limit, 0, std::max(0, position));
    // Windows end at `top` (an occurrence may run past it by the text's length - 1).
    for (int top = position; top > lowest;) {
        const int from = std::max(lowest, top - kWindow);
        // The window runs text.size() − 1 past top, so a match that starts just before top is read
        // whole; lastIndexOf from top − from − 1 allows only starts before top.
        const QString window = GetTextRange(doc, from, top - from + text.size() - 1);
        const int found = window.lastIndexOf(text, top - from - 1);
        if (found >= 0) return from + found;
        top = from;
    }
    return -1;
}

int FindForward(const QTextDocument& doc, const QString& text, int position, int limit) {
    if (text.isEmpty()) return -1;
    const int length = TextLength(doc);
    // Computed in qint64 because position + kTagSearchLimit could overflow int.
    const int highest = static_cast<int>(std::min<qint64>(length, qint64(position) + limit));
    for (int from = std::max(0, position); from < highest; from += kWindow) {
        const int count = std::min(kWindow, highest - from);
        const QString window = GetTextRange(doc, from, count + text.size() - 1);
        const int found = window.indexOf(text);
        // A match that starts in the overlap past count is ignored here; it starts at or after the
        // next window's from, so the next window finds it.
        if (found >= 0 && found < count) return from + found;
    }
    return -1;
}

int QuotedTagEnd(const QTextDocument& doc, int open) {
    // Quotes, "=", "<" and ">" are Latin-1: every other character may read as "?".
    const QByteArray text = GetTextRange(doc, open, kWindow).toLatin1();
    // TagEndAt gets a byte view in which each QChar became one Latin-1 byte, so a byte offset is
    // also a document offset from open.
    const std::size_t gt = engine::TagEndAt(std::string_view(text.constData(), text.size()), 0);
    return gt == std::string_view::npos ? -1 : open + static_cast<int>(gt);
}

int EnclosingTagEnd(const QTextDocument& doc, int& open, int position) {
    // A "<" inside a quoted value (href="a#<b>"): the tag that holds it starts further back.
    for (int k = open, tries = 0; tries < kEnclosingTries; ++tries) {
        const int before = FindBackward(doc, QStringLiteral("<"), k, kWindow);
        if (before < 0) break;
        const int end = QuotedTagEnd(doc, before);
        if (end < k) break;  // that tag ends before the "<" at k: k starts a tag of its own
        // This earlier tag reaches position, so it is the enclosing tag; open is moved back to its
        // start.
        if (end >= position) {
            open = before;
            return end;
        }
        k = before;
    }
    // No earlier tag covered position, so the "<" at open is taken as the tag's own start.
    const int end = QuotedTagEnd(doc, open);
    return end >= position ? end : -1;
}

TagSpan FindTagAround(const QTextDocument& doc, int position, bool withComments) {
    TagSpan span;
    span.position = position;
    // Nothing lies before position 0, so the span comes back with kind kSpanNone and start and end
    // at 0.
    if (position <= 0) return span;
    int open = FindBackward(doc, QStringLiteral("<"), position, kTagSearchLimit);
    if (open < 0) return span;
    int close = EnclosingTagEnd(doc, open, position);
    // When no tag starting before position reaches it, the next ">" at or after position closes
    // the span.
    if (close < 0) close = FindForward(doc, QStringLiteral(">"), position, kTagSearchLimit);
    if (close < 0) return span;
    span.start = open;
    span.end = close + 1;
    span.kind = kSpanTag;
    span.text = GetTextRange(doc, span.start, span.end - span.start);
    if (withComments) {
        const bool opening = span.text.contains(QStringLiteral("<!--"));
        const bool ending = span.text.contains(QStringLiteral("-->"));
        // Example: a span "<!-- x" has an opening but no end, so it is extended to the next "-->"
        // with end = k + 3; without one, the kind marks an unclosed comment.
        if (opening && !ending) {
            const int k = FindForward(doc, QStringLiteral("-->"), position, kTagSearchLimit);
            if (k >= 0) {
                span.end = k + 3;
                span.text = GetTextRange(doc, span.start, span.end - span.start);
            }
            span.kind = k >= 0 ? kSpanComment : kSpanOpenComment;
        } else if (ending && !opening) {
            // Symmetric case: a span holding only "-->" is widened back to the last "<!--" before
            // position, and end stays.
            const int k = FindBackward(doc, QStringLiteral("<!--"), position, kTagSearchLimit);
            if (k >= 0) {
                span.start = k;
                span.text = GetTextRange(doc, span.start, span.end - span.start);
            }
            span.kind = k >= 0 ? kSpanComment : kSpanCommentEnd;
        } else if (opening && ending) {
            span.kind = kSpanComment;
        }
    }
    span.length = span.end - span.start;
    return span;
}

LineInfo GetLineInfoAt(const QTextDocument& doc, int index) {
    LineInfo info;
    index = std::clamp(index, 0, TextLength(doc));
    // After clamping, even the end position (TextLength) lies in the last block, so findBlock
    // fails only in unusual documents.
    const QTextBlock block = doc.findBlock(index);
    if (!block.isValid()) return info;
    info.line = block.blockNumber();
    info.first = block.position();
    // block.length counts the block's separator, which is removed here; an empty line gives 0.
    info.length = std::max(0, block.length() - 1);
    info.column = index - info.first;
    info.end = info.first + info.length;
    return info;
}

}  // namespace formatter
