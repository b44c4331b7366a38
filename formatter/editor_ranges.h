#pragma once
// Text arithmetic on the editor's document: the tag or comment around a position, backward
// search, the line around a position and ranges of text. Positions count characters as the
// editor does, one per line break; texts come back with "\n" between lines.

#include <QString>

class QTextDocument;

namespace formatter {

// How far the tag searches look back and ahead.
inline constexpr int kTagSearchLimit = 1000000;

enum TagSpanKind {
    kSpanNone = 0,
    kSpanTag = 1,
    kSpanComment = 2,
    kSpanOpenComment = 3,  // "<!--" without its end
    kSpanCommentEnd = 4,   // "-->" without its opening
};

struct TagSpan {
    int position = 0;  // asked for
    int start = 0;     // the opening "<"
    int end = 0;       // after the closing ">" or "-->"
    int length = 0;
    QString text;
    int kind = kSpanNone;
};

struct LineInfo {
    int line = 0;
    int column = 0;
    int first = 0;   // index of the line's first character
    int length = 0;  // without the line break
    int end = 0;     // first + length
};

// Characters of the document text, the final paragraph end not counted.
int TextLength(const QTextDocument& doc);

// The text from start, count characters (clipped to the text); empty for count <= 0.
QString GetTextRange(const QTextDocument& doc, int start, int count);

// Start of the last occurrence of text that starts before position, at most
// min(limit, position) characters back; -1 when none.
int FindBackward(const QTextDocument& doc, const QString& text, int position, int limit);

// Start of the first occurrence of text at or after position, at most limit characters on;
// -1 when none.
int FindForward(const QTextDocument& doc, const QString& text, int position, int limit);

// Index of the ">" that ends the tag starting at open (a ">" inside a quoted value ends none),
// looked for within a few thousand characters; -1 when it is not found there.
int QuotedTagEnd(const QTextDocument& doc, int open);

// The ">" at or after position that ends the tag holding it, when that tag starts at open (the
// last "<" before position) or, when that "<" lies inside a quoted value, a few "<" further back
// (open is moved there); -1 when neither holds it.
int EnclosingTagEnd(const QTextDocument& doc, int& open, int position);

// The tag around position: the last "<" before it through the ">" that ends that tag (a ">" in a
// quoted value ending none), or else the next ">" at or after position; a "<" inside a quoted
// value is not taken for a tag's start. With comments, a span that holds a comment opening or
// end is widened to the whole comment.
TagSpan FindTagAround(const QTextDocument& doc, int position, bool withComments);

// The line that holds the index (clipped to the text).
LineInfo GetLineInfoAt(const QTextDocument& doc, int index);

}  // namespace formatter
