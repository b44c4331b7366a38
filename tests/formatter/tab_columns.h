#pragma once
// Where the editor widget draws a character, in columns of its font.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <cmath>

namespace formatter::testing {

// Whether the box draws the character at the position at the column, counted from its line's
// start in widths of a blank of the box's font, to the pixel (the line is scrolled into view
// first, so that it is laid out).
inline ::testing::AssertionResult DrawnAtColumn(QPlainTextEdit& box, int position, int column) {
    QTextCursor cursor(box.document());
    cursor.setPosition(position);
    box.setTextCursor(cursor);
    box.ensureCursorVisible();
    const int x = box.cursorRect(cursor).left();
    cursor.setPosition(cursor.block().position());
    const int drawn = x - box.cursorRect(cursor).left();
    const double expected = column * QFontMetricsF(box.font()).horizontalAdvance(QChar(' '));
    if (std::abs(drawn - expected) <= 1.0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drawn at " << drawn << " px, column " << column << " is at " << expected << " px";
}

// The column of the first character after a line's TABs and blanks, as 8-column tab stops put it.
inline int ExpectedIndentColumn(const QString& line) {
    int column = 0;
    for (const QChar c : line) {
        if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (c == ' ') {
            ++column;
        } else {
            break;
        }
    }
    return column;
}

}  // namespace formatter::testing
