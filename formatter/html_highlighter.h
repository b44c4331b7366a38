#pragma once
// Syntax colouring of the HTML editor: text outside tags, tags, quoted values inside tags and
// comments, each in its colour from the program settings. Colours live in the layout only, so
// colouring never enters the undo history nor marks the document modified. Tags, quoted
// values and comments may run over several lines; each line starts in the state the line
// before it ended in.

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <vector>

#include "engine/engine_data.h"

namespace formatter {

enum class SyntaxClass : unsigned char { kText = 0, kTag = 1, kQuoted = 2, kComment = 3 };

// A line's state at its end: what the next line starts in.
enum LineState : int { kInText = 0, kInTag = 1, kInQuoted = 2, kInComment = 3 };

// Classes of every character of one line that starts in the given state; answers the state the
// line ends in. A tag ends after ">" or before the next "<"; a quoted value ends after its
// closing quote or before "<" or ">"; a comment runs from "<!--" through the next "-->".
LineState ClassifyLine(const QString& line, LineState start, std::vector<SyntaxClass>& classes);

// A platform colour value 0x00BBGGRR; with the flag 0x80000000 the low byte names a system colour.
QColor ColorFromPlatform(int value);

// Puts colour scheme 1..5 into the settings' four editor colours; other numbers change nothing
// and answer false.
bool SetColorScheme(int scheme, engine::ProgramSettings& settings);

class HtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit HtmlHighlighter(QTextDocument* document);

    // Takes the colours and the colouring switch from the program settings and colours the
    // whole text again.
    void Recolour();
    // Scheme 1..5 into the program settings, then Recolour (other numbers change nothing).
    void ApplyColorScheme(int scheme);

    QColor ColourOf(SyntaxClass c) const;

  protected:
    void highlightBlock(const QString& text) override;

  private:
    void TakeSettings();

    std::array<QTextCharFormat, 4> formats_;
    bool colouring_ = true;
    std::vector<SyntaxClass> classes_;  // reused between lines
};

}  // namespace formatter
