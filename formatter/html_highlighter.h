#pragma once
// Syntax colouring of the HTML editor: text outside tags, tags, quoted values inside tags and
// comments, each in its colour from the program settings. Colours live in the layout only, so
// colouring never enters the undo history nor marks the document modified. Tags, quoted
// values and comments may run over several lines; each line starts in the state the line
// before it ended in.
//
// With an editor to show the document, only what the editor shows is coloured: the lines on
// screen before they are painted, and the lines scrolled to when they come into view. The
// state each line ends in is kept in the line (QTextBlock::userState) and worked out, in
// order, only as far as a shown line needs it; an edit makes the states from its line on
// unknown again. Without an editor every line is coloured at once.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>
#include <array>
#include <vector>

#include "engine/engine_data.h"

class QPlainTextEdit;
class QTextDocument;

namespace formatter {

enum class SyntaxClass : unsigned char { kText = 0, kTag = 1, kQuoted = 2, kComment = 3 };

// A line's state at its end: what the next line starts in.
enum LineState : int {
    kInText = 0,
    kInTag = 1,
    kInQuoted = 2,
    kInComment = 3,
    kInSingleQuoted = 4
};

// Classes of every character of one line that starts in the given state; answers the state the
// line ends in. A tag ends after its first ">" outside a quoted value, or before the next "<"
// outside one; a quote after an "=" (blanks between) opens a value, which runs through the same
// quote ("<" and ">" inside it are part of it); a comment runs from "<!--" through the next
// "-->" or "--!>".
LineState ClassifyLine(const QString& line, LineState start, std::vector<SyntaxClass>& classes);
// The state a line that starts in the given state ends in (ClassifyLine without the classes).
LineState EndStateOf(QStringView line, LineState start);

// A platform colour value 0x00BBGGRR; with the flag 0x80000000 the low byte names a system colour.
QColor ColorFromPlatform(int value);

// Puts colour scheme 1..5 into the settings' four editor colours; other numbers change nothing
// and answer false.
bool SetColorScheme(int scheme, engine::ProgramSettings& settings);

class HtmlHighlighter : public QObject {
    Q_OBJECT
  public:
    // view: the editor that shows the document (null: every line is coloured at once).
    explicit HtmlHighlighter(QTextDocument* document, QPlainTextEdit* view = nullptr);
    ~HtmlHighlighter() override;

    QTextDocument* document() const { return document_; }
    // Colours another document (null: none). The colours of the one before are taken away.
    void setDocument(QTextDocument* document);

    // Takes the colours and the colouring switch from the program settings and colours the
    // text again (with an editor: what it shows; the rest when it comes into view).
    void Recolour();
    // Scheme 1..5 into the program settings, then Recolour (other numbers change nothing).
    void ApplyColorScheme(int scheme);
    // Colours the lines the editor shows (every line without an editor).
    void ColourShown();

    QColor ColourOf(SyntaxClass c) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void TakeSettings();
    void ContentsChange(int from, int removed, int added);
    // The state the block starts in; the states of the lines before it are worked out first.
    LineState StartStateOf(const QTextBlock& block);
    // Colours the blocks from first through last (in order; states known up to first).
    void ColourBlocks(QTextBlock first, const QTextBlock& last);
    void ClearColours();

    QPointer<QTextDocument> document_;
    QPointer<QPlainTextEdit> view_;
    QMetaObject::Connection contentsChange_;
    std::array<QTextCharFormat, 4> formats_;
    bool colouring_ = true;
    bool applying_ = false;             // the highlighter's own format changes are no edits
    int statesKnown_ = 0;               // the blocks before this number hold their end states
    std::vector<SyntaxClass> classes_;  // reused between lines
};

}  // namespace formatter
